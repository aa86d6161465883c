#include "presets/PresetPaths.h"
#include <cstring>

juce::String parentPathOf (const juce::String& path)
{
    return path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", false, false) : juce::String();
}

juce::String leafNameOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false);
}

juce::String parentPrefixOf (const juce::String& path)
{
    return path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", true, false) : juce::String();
}

juce::String joinPath (const juce::String& parent, const juce::String& leaf)
{
    return parent.isEmpty() ? leaf : parent + "/" + leaf;
}

bool isInsideFolder (const juce::String& name, const juce::String& folder)
{
    // Asked for every preset of a bank at a time: compared in place, without
    // making the text folder + "/".
    const auto* nameBytes = name.toRawUTF8();
    const auto* folderBytes = folder.toRawUTF8();
    const auto folderLength = std::strlen (folderBytes);
    return std::strncmp (nameBytes, folderBytes, folderLength) == 0 && nameBytes[folderLength] == '/';
}

juce::String movedToFolder (const juce::String& name, const juce::String& from, const juce::String& to)
{
    return to + "/" + name.substring (from.length() + 1);
}

juce::String normalisePresetPath (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, "/", {});
    parts.removeEmptyStrings (true);
    parts.trim();
    return parts.joinIntoString ("/");
}
