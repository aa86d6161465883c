#pragma once
#include <juce_core/juce_core.h>
#include <string_view>

// Preset names and folder paths: the levels joined by "/" ("Pads/Soft/Warm"),
// the last one a preset's or folder's own name. Every comparison is byte for
// byte.

// The text before the last "/"; empty when there is none.
juce::String parentPathOf (const juce::String& path);

// The text after the last "/"; the whole path when there is none.
juce::String leafNameOf (const juce::String& path);

// The text up to and with the last "/" ("Pads/Soft/" for "Pads/Soft/Warm");
// empty when there is none.
juce::String parentPrefixOf (const juce::String& path);

// A leaf under a parent path; the leaf alone under an empty one.
juce::String joinPath (const juce::String& parent, const juce::String& leaf);

// True when the name lies inside the folder, directly or below: it starts
// with the folder's path followed by "/".
bool isInsideFolder (const juce::String& name, const juce::String& folder);

// A name inside the folder `from` put at the same place inside `to`.
juce::String movedToFolder (const juce::String& name, const juce::String& from, const juce::String& to);

// How deep the preset menu and the manager's tree nest folders: a folder
// path is shown level by level down to this many levels, and the rest of a
// deeper path as one folder named by that rest (which still stands for the
// real folder). However deep a bank's paths, nothing on screen nests deeper,
// and showing a path costs no more than its length.
constexpr int shownFolderLevels = 16;

// The length in bytes of the folder shown at `level` (0 at a bank's top
// level) at the start of `rest`, the part of a folder path below the folders
// shown above it: up to the first "/", or all of it at the last shown level.
size_t shownFolderLength (std::string_view rest, int level);

// What a folder's row shows of its path: its leaf, or at the last shown
// level the whole rest of the path ("e/f/g" for a path 16 levels down).
juce::String shownFolderNameOf (const juce::String& path);

// A name cut to at most `maxCharacters` characters, an ellipsis ending a cut
// one: a row or a menu item shows no more, and laying out the rest of a
// very long name would only cost time.
juce::String shortenedForShowing (const juce::String& text, int maxCharacters = 200);

// A typed path made tidy: every level trimmed, empty and blank levels
// dropped ("Leads / / Bright" gives "Leads/Bright", "Pads/" gives "Pads").
juce::String normalisePresetPath (const juce::String& text);
