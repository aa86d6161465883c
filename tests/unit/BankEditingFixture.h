#pragma once
#include "unit/BanksFixture.h"
#include <map>

// Helpers for tests of the operations that change banks: bank files written
// from preset names and values, and the files read back from disk, so tests
// check what an operation left in the file and not only in memory.
namespace banktest
{
using Values = std::vector<std::pair<juce::String, juce::String>>;

struct PresetSpec
{
    juce::String name;
    Values values;
};

inline juce::StringPairArray toPairs (const Values& values)
{
    juce::StringPairArray pairs;
    for (const auto& [key, value] : values)
        pairs.set (key, value);
    return pairs;
}

inline juce::var makePresetJson (const juce::String& name, const Values& values)
{
    auto* params = new juce::DynamicObject();
    for (const auto& [key, value] : values)
        params->setProperty (juce::Identifier (key), value);

    auto* preset = new juce::DynamicObject();
    preset->setProperty ("name", name);
    preset->setProperty ("params", juce::var (params));
    return juce::var (preset);
}

// Writes a plain bank file. An entry text given in rawEntries replaces the
// JSON of the preset at that index (to make unreadable presets).
inline void writeBankFile (const juce::File& file, const juce::String& displayName,
                           const std::vector<PresetSpec>& presets,
                           const juce::StringArray& folders = {},
                           const std::map<int, juce::String>& rawEntries = {})
{
    juce::StringArray names, texts;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto& p = presets[(size_t) i];
        const auto raw = rawEntries.find (i);
        names.add (p.name);
        texts.add (raw != rawEntries.end() ? raw->second : toBankJson (makePresetJson (p.name, p.values)));
    }
    auto* meta = new juce::DynamicObject();
    meta->setProperty ("display_name", displayName);
    meta->setProperty ("version", 1);
    meta->setProperty ("preset_names", juce::Array<juce::var> (names.strings.begin(), names.size()));
    if (! folders.isEmpty())
        meta->setProperty ("folder_names", juce::Array<juce::var> (folders.strings.begin(), folders.size()));
    bankfiles::write (file, toBankJson (juce::var (meta)), texts);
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

// Checks that the collection's bank is what a fresh read of its file gives:
// display name, preset names (each under the entry that holds it), folder
// list and every preset's contents.
inline void expectBankAsOnDisk (orv::SharedBanks& banks, int bankIndex)
{
    auto& bank = *banks.banks[bankIndex];
    const auto disk = readDiskBank (bank.file);
    ASSERT_TRUE (disk.opened);

    juce::StringArray names, entries, positional;
    for (int i = 0; i < bank.presets.size(); ++i)
    {
        names.add (bank.presets.getReference (i).name);
        entries.add (bank.presets.getReference (i).entryName);
        positional.add (makePresetEntryName (i));
    }

    EXPECT_EQ (bank.displayName, disk.displayName);
    EXPECT_EQ (names, disk.presetNames);
    EXPECT_EQ (entries, positional);
    EXPECT_EQ (bank.folderNames, disk.folderNames);
    ASSERT_EQ (bank.presetCache.size(), bank.presets.size());
    for (int i = 0; i < juce::jmin (names.size(), disk.presets.size()); ++i)
        EXPECT_EQ (toBankJson (banks.getPresetVar (bank, i)), toBankJson (disk.presets[i])) << names[i];
}

inline juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

using bankfiles::tempFileFor;

// Makes every write of target fail, also for root: a non-empty folder sits
// where the writer must create its temporary file.
inline void blockWritesTo (const juce::File& target)
{
    const auto blocker = tempFileFor (target);
    ASSERT_TRUE (blocker.createDirectory().wasOk());
    ASSERT_TRUE (blocker.getChildFile ("keep").replaceWithText ("x"));
}

class BankEditing : public Banks
{
protected:
    int indexOf (const juce::String& displayName) const
    {
        for (int i = 0; i < banks.banks.size(); ++i)
            if (banks.banks[i]->displayName == displayName)
                return i;
        return -1;
    }
};
} // namespace banktest
