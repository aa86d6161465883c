#pragma once
#include <juce_core/juce_core.h>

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

// A typed path made tidy: every level trimmed, empty and blank levels
// dropped ("Leads / / Bright" gives "Leads/Bright", "Pads/" gives "Pads").
juce::String normalisePresetPath (const juce::String& text);
