#pragma once
#include "unit/BanksFixture.h"

// Helpers for tests of the operations that change banks: the collection
// compared with its files on disk, and writes made to fail.
namespace banktest
{
inline juce::StringPairArray toPairs (const bankfiles::Values& values)
{
    juce::StringPairArray pairs;
    for (const auto& [key, value] : values)
        pairs.set (key, value);
    return pairs;
}

// Checks that the collection's bank is what a fresh read of its file gives:
// display name, preset names (each under the entry that holds it), folder
// list and every preset's contents.
inline void expectBankAsOnDisk (orv::SharedBanks& banks, int bankIndex)
{
    auto& bank = *banks.banks[bankIndex];
    const auto disk = bankfiles::readDiskBank (bank.file);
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

// Makes every write of target fail, also for root: a non-empty folder sits
// where the writer must create its temporary file.
inline void blockWritesTo (const juce::File& target)
{
    const auto blocker = bankfiles::tempFileFor (target);
    ASSERT_TRUE (blocker.createDirectory().wasOk());
    ASSERT_TRUE (blocker.getChildFile ("keep").replaceWithText ("x"));
}

// What a write blocked by blockWritesTo says.
inline juce::String blockedWriteMessage (const juce::File& target)
{
    return bankfiles::cannotSave (target, "file exists");
}
} // namespace banktest
