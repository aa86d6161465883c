#pragma once
#include "engine/ParameterTable.h"
#include <cstddef>

namespace orv
{
// The XML text of the host state block has a fixed, shallow shape: an
// optional declaration, then the root with a few attributes and one empty
// child per parameter. The framework's XML parser and ValueTree::fromXml
// trust what they are given: a DTD's entities expand without bound or
// recurse, nesting recurses until the stack runs out, and a repeated
// attribute is read as its first occurrence by one and its last by the
// other. So a project file's block is held against that shape before they
// see it.
inline constexpr size_t maxStateTextBytes = 64 * 1024;   // a real state is about 1 kB
inline constexpr int maxStateDepth = 2;                  // the root and its children
inline constexpr int maxStateChildren = (int) parameterTable.size();

// True when the XML text of a state block has that shape: at most
// maxStateTextBytes of UTF-8; at most one processing instruction (the
// declaration), before the root; no DTD, comment or CDATA section; no text
// but whitespace between the tags; closing tags that match; no attribute
// twice in one element; references only to the five predefined entities
// and to characters; at most maxStateChildren children of the root, none
// with children of its own. The text is what the framework hands its
// parser: after the 8-byte header, as far as the header's length field and
// the data reach, up to a zero byte. Blocks that the framework refuses
// unread (too short, length 0 or less) pass.
bool isStateTextAcceptable (const void* data, int sizeInBytes);
}
