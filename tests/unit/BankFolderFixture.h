#pragma once
#include <gtest/gtest.h>
#include "presets/SharedBanks.h"
#include "unit/TempFolder.h"
#include <map>

// A factory and a user bank folder in a fresh temporary directory, with
// helpers that write bank files directly and read them back from disk, so
// tests check what an operation left in the file and not only in memory.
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

inline juce::MemoryBlock utf8 (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Writes a plain bank file. An entry text given in rawEntries replaces the
// JSON of the preset at that index (to make unreadable presets).
inline void writeBankFile (const juce::File& file, const juce::String& displayName,
                           const std::vector<PresetSpec>& presets,
                           const juce::StringArray& folders = {},
                           const std::map<int, juce::String>& rawEntries = {})
{
    auto* meta = new juce::DynamicObject();
    meta->setProperty ("display_name", displayName);
    meta->setProperty ("version", 1);
    juce::Array<juce::var> names;
    for (const auto& p : presets)
        names.add (p.name);
    meta->setProperty ("preset_names", names);
    if (! folders.isEmpty())
    {
        juce::Array<juce::var> folderList;
        for (const auto& f : folders)
            folderList.add (f);
        meta->setProperty ("folder_names", folderList);
    }

    juce::Array<ResourceInput> inputs;
    inputs.add ({ PresetBank::metaEntryName, PresetBank::metaEntryType, utf8 (toBankJson (juce::var (meta))) });

    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto raw = rawEntries.find (i);
        const auto text = raw != rawEntries.end() ? raw->second
                                                  : toBankJson (makePresetJson (presets[(size_t) i].name, presets[(size_t) i].values));
        inputs.add ({ makePresetEntryName (i), PresetBank::presetEntryType, utf8 (text) });
    }

    juce::String error;
    ASSERT_TRUE (writeResourceFile (file, inputs, error)) << error;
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

inline juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// The temporary file that the container writer uses beside a target.
inline juce::File tempFileFor (const juce::File& target)
{
    return target.getSiblingFile (target.getFileNameWithoutExtension() + ".tmp");
}

// Makes every write of target fail, also for root: a non-empty folder sits
// where the writer must create its temporary file.
inline void blockWritesTo (const juce::File& target)
{
    const auto blocker = tempFileFor (target);
    ASSERT_TRUE (blocker.createDirectory().wasOk());
    ASSERT_TRUE (blocker.getChildFile ("keep").replaceWithText ("x"));
}

class BankFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (factory.createDirectory().wasOk());
        ASSERT_TRUE (user.createDirectory().wasOk());
    }

    // Loads both folders into the collection under test.
    void scan() { banks.rescan (factory, user); }

    int indexOf (const juce::String& displayName) const
    {
        for (int i = 0; i < banks.banks.size(); ++i)
            if (banks.banks[i]->displayName == displayName)
                return i;
        return -1;
    }

    PresetBank& bank (const juce::String& displayName) { return *banks.banks[indexOf (displayName)]; }

    TempFolder root;
    juce::File factory = root.file ("factory"), user = root.file ("user");
    orv::SharedBanks banks;
};
} // namespace banktest
