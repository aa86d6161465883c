#pragma once
#include "engine/ParameterTable.h"
#include "presets/PresetBank.h"
#include <juce_data_structures/juce_data_structures.h>
#include <cstddef>

namespace orv
{
// The host state block is the framework's XML block ("VC2!", a length, the
// text). Its text has a fixed, shallow shape: an optional declaration, then
// the root with a few attributes and one empty child per parameter. The
// framework's XML parser and ValueTree::fromXml trust what they are given: a
// DTD's entities expand without bound or recurse, nesting recurses until the
// stack runs out, a repeated attribute is read as its first occurrence by one
// and its last by the other, and the parser appends each character reference
// to its string one at a time, copying the string each time. So a project
// file's block is held against that shape before they see it.
//
// The current preset's bank and preset names are the one part whose length
// a user decides: a name is as long as it was typed or imported, and every
// character beyond ASCII is written as a reference of up to ten bytes. Those
// two root attributes are read here, in one pass, and reach the parser empty;
// every other byte of the text counts against maxStateTextBytes.
inline constexpr size_t maxStateTextBytes = 64 * 1024;   // a real state is about 1 kB
inline constexpr int maxStateDepth = 2;                  // the root and its children
inline constexpr int maxStateChildren = (int) parameterTable.size();
// The longest bank or preset name (UTF-8 bytes) a state links to: as much as
// a bank's meta entry, which holds every name of the bank, may hold, so no
// bank can have a longer one.
inline constexpr size_t maxPresetLinkNameBytes = BankLimits::maxEntryBytes;

struct StateBlock
{
    // Invalid when the block is refused.
    juce::ValueTree tree;
    // True when the block named a current preset that the tree leaves out: a
    // name beyond maxPresetLinkNameBytes or not UTF-8. Such a link could name
    // no preset; the parameters are kept.
    bool presetLinkDropped = false;
};

// The tree of a state block whose text has the shape the plug-in writes:
// valid UTF-8 (but for the two names, see StateBlock); at most one
// processing instruction (the declaration), before the root; no DTD, comment
// or CDATA section; no text but whitespace between the tags; closing tags
// that match; no attribute twice in one element, also not once with the
// framework's "base64:" prefix; references only to the five predefined
// entities and to characters; a root tagged rootType (in any letter case)
// with at most maxStateChildren children, none with children of its own; a
// finite number in every "value", or the framework's text for a number that
// is none ("nan", "-nan", "inf", "-inf": what earlier versions saved for a
// parameter a host had set to NaN), which the tree leaves out so that the
// parameter takes its default. The text is what the framework would read:
// after the 8-byte header, as far as the header's length field and the data
// reach, up to a zero byte. Anything else, a block the framework refuses
// unread included, gives an invalid tree.
StateBlock readStateBlock (const void* data, int sizeInBytes, const juce::Identifier& rootType);
}
