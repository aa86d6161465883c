#pragma once
#include "presets/PresetBank.h"
#include <cstring>

// Bank files read back from disk for unit and end-to-end tests, so that they
// check what an operation left in the file and not only in memory.
namespace bankfiles
{
inline juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

inline juce::String entryText (const juce::File& file, const juce::String& entryName)
{
    ResourceFile reader;
    juce::String error;
    if (! reader.open (file, error))
        return "<" + error + ">";
    return resourceDataToString (reader.readEntry (entryName, {}));
}

// A bank file as it lies on disk.
struct DiskBank
{
    bool opened = false;
    juce::var meta;
    juce::String displayName;
    juce::StringArray presetNames, folderNames;
    bool hasFolderNames = false;
    juce::Array<juce::var> presets;          // parsed entry of each listed preset (void when unreadable)
    juce::StringArray entryNames;            // the container's entry table, in file order
    bool allPlain = true;                    // every entry compressed, none enciphered

    juce::String paramOf (int index, const juce::String& key) const
    {
        return presets[index].getProperty ("params", {}).getProperty (juce::Identifier (key), {}).toString();
    }
};

inline DiskBank readDiskBank (const juce::File& file)
{
    DiskBank disk;
    ResourceFile reader;
    juce::String error;
    if (! reader.open (file, error))
        return disk;

    disk.opened = true;
    for (const auto& entry : reader.getEntries())
    {
        disk.entryNames.add (juce::String::fromUTF8 (entry.name, (int) strnlen (entry.name, ResourceEntry::nameSize)));
        disk.allPlain = disk.allPlain && entry.flags == ResourceEntry::compressedFlag;
    }

    disk.meta = parseBankJson (reader.readEntry (PresetBank::metaEntryName, {}));
    disk.displayName = disk.meta.getProperty ("display_name", {}).toString();
    if (auto* names = disk.meta.getProperty ("preset_names", {}).getArray())
        for (const auto& n : *names)
            disk.presetNames.add (n.toString());
    if (auto* folders = disk.meta.getProperty ("folder_names", {}).getArray())
    {
        disk.hasFolderNames = true;
        for (const auto& f : *folders)
            disk.folderNames.add (f.toString());
    }
    for (int i = 0; i < disk.presetNames.size(); ++i)
        disk.presets.add (parseBankJson (reader.readEntry (makePresetEntryName (i), {})));
    return disk;
}

// A bank file's meta entry as it lies on disk, and the preset names it lists.
inline juce::var metaOf (const juce::File& bank)          { return readDiskBank (bank).meta; }
inline juce::StringArray presetNamesOf (const juce::File& bank) { return readDiskBank (bank).presetNames; }
} // namespace bankfiles
