#include "presets/PresetPaths.h"
#include <algorithm>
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

size_t shownFolderLength (std::string_view rest, int level)
{
    return level < shownFolderLevels - 1 ? std::min (rest.find ('/'), rest.size()) : rest.size();
}

juce::String shownFolderNameOf (const juce::String& path)
{
    // The row of a folder at level k has k "/" above it in its path; past the
    // last shown level its row shows everything after that level's "/".
    auto at = path.getCharPointer();
    auto shownFrom = at;
    for (int slashes = 0; slashes < shownFolderLevels - 1 && ! at.isEmpty();)
    {
        if (at.getAndAdvance() == '/')
        {
            ++slashes;
            shownFrom = at;
        }
    }
    return juce::String (shownFrom);
}

juce::String shortenedForShowing (const juce::String& text, int maxCharacters)
{
    auto end = text.getCharPointer();
    for (int i = 0; i < maxCharacters; ++i)
        if (end.getAndAdvance() == 0)
            return text;
    return end.isEmpty() ? text : juce::String (text.getCharPointer(), end) + juce::String::fromUTF8 ("\xe2\x80\xa6");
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
