#include "unit/BankEditingFixture.h"
#include <functional>
#include <memory>

// The bounds of one bank (BankLimits), met from both sides: a bank that an
// edit fills to a bound is saved and listed whole at the next start; an edit
// that would pass it is refused with a message naming the bound, the file
// left byte for byte as it was and the bank as its file holds it. Export and
// import keep the same bounds: the biggest bank a save can make goes out and
// comes back in, and an import stops at the first entry beyond them.

using namespace bankfiles;
using namespace banktest;

namespace
{
using Edit = std::function<bool (orv::SharedBanks&, juce::String&)>;

struct EditCase
{
    const char* what;
    Edit edit;
};

class BanksLimits : public Banks
{
protected:
    // Each edit of bank 0 (whose file is `file`) is refused with the message;
    // the file stays as it was and no file is left beside it. Then the bank
    // is what its file holds (its names, and unless the bank is huge, every
    // preset's values): every refusal read it back, so no edit stayed in
    // memory.
    void expectRefused (const juce::File& file, const std::vector<EditCase>& edits, const juce::String& message,
                        bool checkPresets = true)
    {
        const auto before = fileBytes (file);
        const auto listing = user.findChildFiles (juce::File::findFiles, false).size();

        for (const auto& [what, edit] : edits)
        {
            SCOPED_TRACE (what);
            juce::String error;
            EXPECT_FALSE (edit (banks, error));
            EXPECT_EQ (error, message);
            EXPECT_TRUE (fileBytes (file) == before) << "the bank file was changed";
            EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false).size(), listing) << "a file was left behind";
            EXPECT_TRUE (banks.isBankWritable (0));
        }

        if (checkPresets)
        {
            expectBankAsOnDisk (banks, 0);
        }
        else
        {
            ResourceFile reader;
            juce::String error;
            ASSERT_TRUE (reader.open (file, error)) << error;
            PresetBank disk;
            ASSERT_TRUE (disk.takeMeta (parseBankJson (reader.readEntry (PresetBank::metaEntryName, {})), file));
            EXPECT_EQ (banks.banks[0]->displayName, disk.displayName);
            EXPECT_EQ (banks.banks[0]->presets.size(), disk.presets.size());
            for (int i = 0; i < juce::jmin (disk.presets.size(), banks.banks[0]->presets.size()); ++i)
                EXPECT_EQ (banks.banks[0]->presets.getReference (i).name, disk.presets.getReference (i).name);
            EXPECT_EQ (banks.banks[0]->folderNames, disk.folderNames);
        }
    }

    // The size of a bank's meta entry with these names, as a save writes it.
    static size_t metaSize (const juce::String& displayName, const juce::StringArray& presetNames,
                            const juce::StringArray& folders = {})
    {
        PresetBank bank;
        bank.displayName = displayName;
        for (const auto& name : presetNames)
            bank.presets.add ({ name, {} });
        bank.folderNames = folders;
        return PresetBank::makeMetaInput (bank).data.getSize();
    }

    // A preset's entry text as a save writes it: its name, then its values.
    static juce::String presetText (const juce::String& name, const Values& values)
    {
        return toBankJson (makePresetJson (name, values));
    }

    static juce::String xs (size_t count) { return juce::String::repeatedString ("x", (int) count); }

    const juce::StringPairArray someValues = toPairs ({ { "ls_gain", "6" } });
};

//==============================================================================
// Presets and folders together: a bank one name short of the bound takes one
// more, and the next start lists every name; any edit that would list one
// more is refused. An import of a file listing more is refused the same way.
TEST_F (BanksLimits, PresetsAndFoldersOfOneBankAreBoundTogether)
{
    constexpr int numPresets = 1000;
    const auto numFolders = (int) BankLimits::maxListedNames - numPresets - 1;

    const auto presetsListed = numberedNames ("p", numPresets);
    auto folders = numberedNames ("", numFolders);
    juce::StringArray presetTexts;
    for (int i = 0; i < numPresets; ++i)
        presetTexts.add (preset (presetsListed[i], juce::String (i)));

    const auto file = write (user.getChildFile ("Full.orv"), meta ("Full", presetsListed, folders), presetTexts);
    scan();
    ASSERT_EQ (bankNames(), juce::StringArray ({ "Full" }));

    juce::String error;
    ASSERT_TRUE (banks.addPreset (0, "Last", toPairs ({ { "ls_gain", "-1" } }), error)) << error;

    {
        const auto next = nextStart();
        ASSERT_EQ (next->banks.size(), 1) << "the bank saved with as many names as a bank may list is not listed";
        EXPECT_EQ (next->getNumPresets (0), numPresets + 1);
        EXPECT_EQ (next->banks[0]->folderNames.size(), numFolders);
        EXPECT_EQ (next->getPresetParams (0, numPresets)["ls_gain"].toString(), "-1");
        EXPECT_EQ (next->getPresetParams (0, 7)["ls_gain"].toString(), "7");
    }

    expectRefused (file,
                   { { "add a preset", [&] (auto& b, auto& e) { return b.addPreset (0, "More", someValues, e); } } },
                   "Bank \"Full\" cannot take this change: a bank holds at most 1,000,000 presets and folders. Nothing was saved.");

    // An edit that lists no more still saves.
    ASSERT_TRUE (banks.renamePreset (0, 0, "First", error)) << error;

    // A file from elsewhere listing one name more than a bank may.
    folders.add ("More");
    folders.add ("More 2");
    const auto source = write (dir.file ("sources/Beyond.orv"), meta ("Beyond", presetsListed, folders), presetTexts);
    const auto listing = user.findChildFiles (juce::File::findFiles, false).size();
    EXPECT_EQ (banks.importBank (source, error), -1);
    EXPECT_EQ (error, "\"Beyond.orv\" is too large to import: a bank holds at most 1,000,000 presets and folders."
                      " Nothing was imported.");
    EXPECT_EQ (banks.banks.size(), 1);
    EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false).size(), listing);
}

//==============================================================================
// The meta entry holds the names of the bank, its presets and its folders. A
// bank whose names fill it to the byte is saved and listed at the next start;
// any edit that lengthens them is refused, and so is a new bank whose name
// alone would pass the bound.
TEST_F (BanksLimits, TheNamesOfOneBankAreBoundTogether)
{
    const auto file = writeBankFile (user.getChildFile ("Long.orv"), "Long",
                                     presetsNamed ({ "Init", "Pads/Soft" }), { "Pads" });
    scan();

    // A folder named so that the meta entry holds exactly the bound: its
    // name, a comma, a space and two quotes more.
    const auto before = metaSize ("Long", { "Init", "Pads/Soft" }, { "Pads" });
    const auto fill = xs (BankLimits::maxEntryBytes - before - 4);
    ASSERT_EQ (metaSize ("Long", { "Init", "Pads/Soft" }, { "Pads", fill }), BankLimits::maxEntryBytes);

    juce::String error;
    ASSERT_TRUE (banks.createFolder (0, fill, error)) << error;

    {
        const auto next = nextStart();
        ASSERT_EQ (next->banks.size(), 1) << "the bank saved with a meta entry at the bound is not listed";
        EXPECT_EQ (next->getBankName (0), "Long");
        EXPECT_EQ (next->banks[0]->presets.size(), 2);
        EXPECT_TRUE (next->banks[0]->folderNames == juce::StringArray (juce::String ("Pads"), fill));
        EXPECT_EQ (next->getPresetParams (0, 1)["ls_gain"].toString(), "2");
    }

    expectRefused (file,
                   { { "move a folder",   [] (auto& b, auto& e) { return b.moveFolder (0, "Pads", "Pads2", e); } },
                     { "rename the bank", [] (auto& b, auto& e) { return b.renameBank (0, "Longer", e); } } },
                   "Bank \"Long\" cannot take this change: the names of a bank, its presets and its folders take at most"
                   " 64 MB together. Nothing was saved.");

    // Names that get shorter still save.
    ASSERT_TRUE (banks.renamePreset (0, 1, "Pads/S", error)) << error;

    const auto listing = user.findChildFiles (juce::File::findFiles, false).size();
    EXPECT_EQ (banks.createUserBank (xs (BankLimits::maxEntryBytes), user, error), -1);
    EXPECT_TRUE (error == "The bank cannot be created: the names of a bank, its presets and its folders take at most"
                          " 64 MB together. Nothing was saved.") << error.substring (0, 300);
    EXPECT_EQ (banks.banks.size(), 1);
    EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false).size(), listing);
}

//==============================================================================
// One preset at the entry bound, and all entries together at the bank bound:
// the edit that fills the bank to the byte saves, the next start lists it and
// reads its presets, any edit past either bound is refused. The whole bank
// exports and the export imports again; an import of a file one byte bigger
// is refused at the same bound.
TEST_F (BanksLimits, OnePresetAndAllEntriesOfOneBankAreBound)
{
    // Presets whose entries take a given size, as a save writes them: a
    // value "pad" fills each. Made when needed, never held: each is 64 MB.
    const auto padLength = [] (const juce::String& name, const juce::String& gain, size_t entrySize)
    { return entrySize - (size_t) presetText (name, { { "ls_gain", gain }, { "pad", "" } }).getNumBytesAsUTF8(); };
    const auto padded = [&] (const juce::String& name, const juce::String& gain, size_t entrySize)
    { return presetText (name, { { "ls_gain", gain }, { "pad", xs (padLength (name, gain, entrySize)) } }); };
    const auto paddedValues = [&] (const juce::String& name, size_t entrySize)
    { return toPairs ({ { "ls_gain", "3" }, { "pad", xs (padLength (name, "3", entrySize)) } }); };

    // Three at the entry bound each, and a fourth that fills the bank to the byte.
    const juce::StringArray names { "Big 0", "Big 1", "Big 2" };
    const auto bigPresets = [&] (const juce::StringArray& more)
    {
        juce::StringArray texts { padded (names[0], "0", BankLimits::maxEntryBytes),
                                  padded (names[1], "1", BankLimits::maxEntryBytes),
                                  padded (names[2], "2", BankLimits::maxEntryBytes) };
        texts.addArray (more);
        return texts;
    };
    const auto file = write (user.getChildFile ("Big.orv"), meta ("Big", names), bigPresets ({}));
    scan();

    auto withFiller = names;
    withFiller.add ("Filler");
    const auto fillerSize = BankLimits::maxBankBytes - 3 * BankLimits::maxEntryBytes - metaSize ("Big", withFiller);
    juce::String error;
    ASSERT_TRUE (banks.addPreset (0, "Filler", paddedValues ("Filler", fillerSize), error)) << error;

    const auto totalOf = [] (const juce::File& bankFile)
    {
        ResourceFile reader;
        juce::String openError;
        juce::uint64 total = 0;
        if (reader.open (bankFile, openError))
            for (const auto& entry : reader.getEntries())
                total += entry.uncompressedSize;
        return total;
    };
    EXPECT_EQ (totalOf (file), (juce::uint64) BankLimits::maxBankBytes);

    {
        const auto next = nextStart();
        ASSERT_EQ (next->banks.size(), 1);
        EXPECT_EQ (next->getPresetName (0, 3), "Filler");
        EXPECT_EQ ((size_t) next->getPresetParams (0, 2)["pad"].toString().length(),
                   padLength (names[2], "2", BankLimits::maxEntryBytes)) << "an entry at the bound";
    }

    expectRefused (file,
                   { { "add a preset",      [&] (auto& b, auto& e) { return b.addPreset (0, "A", someValues, e); } },
                     { "lengthen a preset", [&] (auto& b, auto& e) { return b.overwritePreset (0, 3, paddedValues ("Filler", fillerSize + 1), e); } } },
                   "Bank \"Big\" cannot take this change: a bank holds at most 256 MB of presets and names. Nothing was saved.",
                   false);
    expectRefused (file,
                   { { "a preset beyond the entry bound", [&] (auto& b, auto& e)
                       { return b.overwritePreset (0, 3, paddedValues ("Filler", BankLimits::maxEntryBytes + 1), e); } } },
                   "Bank \"Big\" cannot take this change: a preset takes at most 64 MB. Nothing was saved.", false);

    // Out as a whole, and in again.
    const auto exported = dir.file ("sources/Out.orv");
    ASSERT_TRUE (exported.getParentDirectory().createDirectory());
    ASSERT_TRUE (banks.exportPresets (0, banks.getPresetsInFolder (0, {}), {}, "Out", exported, error)) << error;
    const auto imported = banks.importBank (exported, error);
    ASSERT_EQ (imported, 1) << error;
    EXPECT_EQ (banks.getBankName (imported), "Out");
    EXPECT_EQ (presetNames (imported), withFiller);
    EXPECT_EQ (totalOf (banks.getBankFile (imported)), (juce::uint64) BankLimits::maxBankBytes);

    // A file from elsewhere holding one byte more.
    const auto source = write (dir.file ("sources/Beyond.orv"), meta ("Big", withFiller),
                               bigPresets ({ padded ("Filler", "3", fillerSize + 1) }));
    const auto listing = user.findChildFiles (juce::File::findFiles, false).size();
    EXPECT_EQ (banks.importBank (source, error), -1);
    EXPECT_EQ (error, "\"Beyond.orv\" is too large to import: a bank holds at most 256 MB of presets and names. Nothing was imported.");
    EXPECT_EQ (banks.banks.size(), 2);
    EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false).size(), listing);
}
} // namespace
