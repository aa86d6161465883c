/*
 * Exercises the bank collection's preset and folder edits on a read-only factory bank and a
 * five-preset user bank that the fixture writes and scans afresh for each test. After each call a
 * test reads the user file back with readDiskBank and checks it against the in-memory names,
 * folder list and preset cache, so a change that reaches only memory or only disk fails. Several
 * tests first read presets through getPresetVar, so both the cached and the not-yet-read paths are
 * covered. Refused calls and blocked writes must leave the file bytes unchanged and the bank in
 * memory as on disk; blockWritesTo makes writes fail, and deleting the tempFileFor path lets them
 * succeed again.
 */
#include "unit/BankEditingFixture.h"
#include <functional>

using namespace bankfiles;
using namespace banktest;

namespace
{
// Factory bank "Factory" (read-only) and user bank "User":
//   0 Init  1 Pads/A  2 Pads/Soft/B  3 Pads  4 PadsX/c, folders Pads, Pads/Soft, PadsX.
class BanksPresetEditing : public Banks
{
protected:
    // Runs before every test in this fixture, so each test starts from the same two files and a
    // fresh scan.
    void SetUp() override
    {
        Banks::SetUp();
        writeBankFile (factory.getChildFile ("Factory.orv"), "Factory",
                       { { "Init", { { "gain", "0" } } }, { "Pads/Warm", { { "gain", "-3" }, { "q", "0.7" } } } });
        // The third argument is the listed folder list. "Pads" is also a preset name and "PadsX"
        // only shares its prefix, so folder edits on "Pads" must match whole path segments and
        // leave both alone.
        writeBankFile (userFile(), "User",
                       { { "Init", { { "a", "1" } } }, { "Pads/A", { { "a", "2" } } },
                         { "Pads/Soft/B", { { "a", "3" } } }, { "Pads", { { "a", "4" } } },
                         { "PadsX/c", { { "a", "5" } } } },
                       { "Pads", "Pads/Soft", "PadsX" });
        scan();
        // The index constants below depend on the scan order, so a change in that order stops
        // every test here rather than failing them in confusing ways.
        ASSERT_EQ (banks.banks.size(), 2);
        ASSERT_EQ (bankIndexOf (banks, "Factory"), factoryIndex);
        ASSERT_EQ (bankIndexOf (banks, "User"), userIndex);
    }

    // Rebuilt on each call from the fixture's user folder, so it stays valid after tests delete
    // and recreate that folder.
    juce::File userFile() const { return user.getChildFile ("User.orv"); }

    // Must match the order the scan gives, which SetUp asserts.
    static constexpr int factoryIndex = 0;
    static constexpr int userIndex = 1;
};

using Operation = std::function<bool (orv::SharedBanks&, juce::String&)>;

// One refused call: a trace label, the call itself, and the exact error text it must report.
struct RefusedCase
{
    // Passed to SCOPED_TRACE so a failure names its case.
    const char* what;
    Operation op;
    // Compared for equality with the returned error, so any change of wording breaks the test.
    const char* message;
};

// Every refused call returns false with its message and leaves both bank
// files and the in-memory banks exactly as they were.
TEST_F (BanksPresetEditing, RefusedCallsChangeNothing)
{
    // Shared by every add and overwrite case; its value never reaches a bank, because all of these
    // calls are refused.
    const juce::StringPairArray values = toPairs ({ { "a", "9" } });
    // There are two banks, so index 2 is out of range; the user bank has five presets, so preset
    // index 5 is too. The "before bad destination" case passes a bad source and a bad destination
    // and expects the source message, so the source is checked first. The factory bank has two
    // presets, so copying its preset 2 gives "Cannot read source preset." rather than an index
    // message.
    const std::vector<RefusedCase> cases {
        { "add, bank -1",            [&] (auto& b, auto& e) { return b.addPreset (-1, "X", values, e); }, "Bank index out of range." },
        { "add, bank = count",       [&] (auto& b, auto& e) { return b.addPreset (2, "X", values, e); }, "Bank index out of range." },
        { "add, factory",            [&] (auto& b, auto& e) { return b.addPreset (factoryIndex, "X", values, e); }, "Bank \"Factory\" is read-only." },
        { "overwrite, factory",      [&] (auto& b, auto& e) { return b.overwritePreset (factoryIndex, 0, values, e); }, "Bank \"Factory\" is read-only." },
        { "overwrite, preset -1",    [&] (auto& b, auto& e) { return b.overwritePreset (userIndex, -1, values, e); }, "Preset index out of range." },
        { "overwrite, preset = count", [&] (auto& b, auto& e) { return b.overwritePreset (userIndex, 5, values, e); }, "Preset index out of range." },
        { "copy, source bank -1 before bad destination", [&] (auto& b, auto& e) { return b.copyPreset (-1, 0, 7, "X", e); }, "Source bank index out of range." },
        { "copy, destination out of range", [&] (auto& b, auto& e) { return b.copyPreset (userIndex, 0, 2, "X", e); }, "Bank index out of range." },
        { "copy, into factory",      [&] (auto& b, auto& e) { return b.copyPreset (userIndex, 0, factoryIndex, "X", e); }, "Bank \"Factory\" is read-only." },
        { "copy, source preset out of range", [&] (auto& b, auto& e) { return b.copyPreset (factoryIndex, 2, userIndex, "X", e); }, "Cannot read source preset." },
        { "delete, factory",         [&] (auto& b, auto& e) { return b.deletePreset (factoryIndex, 0, e); }, "Bank \"Factory\" is read-only." },
        { "delete, preset out of range", [&] (auto& b, auto& e) { return b.deletePreset (userIndex, 5, e); }, "Preset index out of range." },
        { "rename, bank out of range", [&] (auto& b, auto& e) { return b.renamePreset (5, 0, "X", e); }, "Bank index out of range." },
        { "rename, preset out of range", [&] (auto& b, auto& e) { return b.renamePreset (userIndex, -1, "X", e); }, "Preset index out of range." },
        { "create folder, factory",  [&] (auto& b, auto& e) { return b.createFolder (factoryIndex, "New", e); }, "Bank \"Factory\" is read-only." },
        { "create folder, empty",    [&] (auto& b, auto& e) { return b.createFolder (userIndex, "", e); }, "Folder name is empty." },
        { "copy folder, source bank out of range", [&] (auto& b, auto& e) { return b.copyFolder (2, "Pads", userIndex, "Keys", e); }, "Source bank index out of range." },
        { "copy folder, into factory", [&] (auto& b, auto& e) { return b.copyFolder (userIndex, "Pads", factoryIndex, "Keys", e); }, "Bank \"Factory\" is read-only." },
        { "copy folder, empty source", [&] (auto& b, auto& e) { return b.copyFolder (userIndex, "", userIndex, "Keys", e); }, "Folder path is empty." },
        { "copy folder, empty destination", [&] (auto& b, auto& e) { return b.copyFolder (userIndex, "Pads", userIndex, "", e); }, "Folder path is empty." },
        { "copy folder onto itself", [&] (auto& b, auto& e) { return b.copyFolder (userIndex, "Pads", userIndex, "Pads", e); }, "Cannot copy a folder into itself." },
        { "copy folder into itself", [&] (auto& b, auto& e) { return b.copyFolder (userIndex, "Pads", userIndex, "Pads/Copy", e); }, "Cannot copy a folder into itself." },
        { "delete folder, factory",  [&] (auto& b, auto& e) { return b.deleteFolder (factoryIndex, "Pads", e); }, "Bank \"Factory\" is read-only." },
        { "delete folder, empty",    [&] (auto& b, auto& e) { return b.deleteFolder (userIndex, "", e); }, "Folder path is empty." },
        { "move folder, out of range", [&] (auto& b, auto& e) { return b.moveFolder (-1, "Pads", "Keys", e); }, "Bank index out of range." },
        { "move folder, empty new path", [&] (auto& b, auto& e) { return b.moveFolder (userIndex, "Pads", "", e); }, "Folder path is empty." },
        { "move folder into itself", [&] (auto& b, auto& e) { return b.moveFolder (userIndex, "Pads", "Pads/Sub", e); }, "Cannot move a folder into itself." },
    };

    // Taken once before the loop: every case runs against the same state, so each must leave it
    // unchanged for the next.
    const auto factoryBytes = fileBytes (factory.getChildFile ("Factory.orv"));
    const auto userBytes = fileBytes (userFile());
    const auto userNames = presetNames (userIndex);
    const auto userFolders = banks.getFolderNames (userIndex);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_FALSE (c.op (banks, error));
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (presetNames (userIndex), userNames);
        EXPECT_EQ (banks.getFolderNames (userIndex), userFolders);
        // A refused call may not add or drop cache slots; the cache holds one slot per preset.
        EXPECT_EQ (banks.banks[userIndex]->presetCache.size(), userNames.size());
        // The factory bank is checked too, since many cases target it directly.
        EXPECT_EQ (presetNames (factoryIndex), juce::StringArray ({ "Init", "Pads/Warm" }));
    }

    // File bytes are compared once at the end: a single stray write by any case changes them.
    EXPECT_EQ (fileBytes (factory.getChildFile ("Factory.orv")), factoryBytes);
    EXPECT_EQ (fileBytes (userFile()), userBytes);
}

TEST_F (BanksPresetEditing, AddAppendsEvenADuplicateName)
{
    juce::String error;
    // "Init" already exists at index 0; add does not check names, so it appends a sixth preset
    // with the same name.
    ASSERT_TRUE (banks.addPreset (userIndex, "Init", toPairs ({ { "ls_freq", "100" }, { "bypass", "0" } }), error)) << error;

    const auto disk = readDiskBank (userFile());
    EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Init", "Pads/A", "Pads/Soft/B", "Pads", "PadsX/c", "Init" }));
    EXPECT_EQ (disk.paramOf (0, "a"), "1");
    EXPECT_EQ (disk.paramOf (5, "ls_freq"), "100");
    EXPECT_EQ (disk.paramOf (5, "bypass"), "0");
    EXPECT_EQ (toBankJson (disk.presets[5]), "{\"name\": \"Init\", \"params\": {\"ls_freq\": \"100\", \"bypass\": \"0\"}}");
    // One meta entry plus one entry per preset, named by zero-padded position; five presets
    // existed, so the new one is preset_005.
    EXPECT_EQ (disk.entryNames, juce::StringArray ({ "__PRESET_META__", "preset_000", "preset_001", "preset_002",
                                                     "preset_003", "preset_004", "preset_005" }));
    // The in-memory entry name must match what was written, or the next save would write it under
    // another entry.
    EXPECT_EQ (banks.banks[userIndex]->presets.getLast().entryName, "preset_005");
}

TEST_F (BanksPresetEditing, OverwriteReplacesValuesOnlyAndLeavesSharedObjectsAlone)
{
    // Read before the overwrite, so this object is in the cache when the overwrite runs.
    const auto before = banks.getPresetVar (*banks.banks[userIndex], 1);
    const auto beforeParams = before.getProperty ("params", {});

    juce::String error;
    ASSERT_TRUE (banks.overwritePreset (userIndex, 1, toPairs ({ { "a", "20" }, { "b", "21" } }), error)) << error;

    const auto disk = readDiskBank (userFile());
    EXPECT_EQ (disk.presetNames, presetNames (userIndex));
    EXPECT_EQ (disk.presetNames[1], "Pads/A");
    EXPECT_EQ (disk.presets[1].getProperty ("name", {}).toString(), "Pads/A");
    EXPECT_EQ (disk.paramOf (1, "a"), "20");
    EXPECT_EQ (disk.paramOf (1, "b"), "21");
    EXPECT_EQ (disk.paramOf (2, "a"), "3");

    // A caller holding the old object still sees the old values.
    EXPECT_EQ (beforeParams.getProperty ("a", {}).toString(), "2");
    EXPECT_FALSE (beforeParams.hasProperty ("b"));
    // The cache slot now holds a different object: the overwrite puts in a new one instead of
    // changing the old, which is why beforeParams above still shows a = 2 and no b.
    EXPECT_NE (banks.banks[userIndex]->presetCache[1].getDynamicObject(), before.getDynamicObject());
}

TEST_F (BanksPresetEditing, CopyFromFactorySharesParamsByReference)
{
    juce::String error;
    // The user bank has five presets, so this copy lands at index 5 and the next one at 6.
    ASSERT_TRUE (banks.copyPreset (factoryIndex, 1, userIndex, "Warm Copy", error)) << error;
    ASSERT_TRUE (banks.copyPreset (userIndex, 0, userIndex, "Init 2", error)) << error;

    const auto& cache = banks.banks[userIndex]->presetCache;
    const auto factoryParams = banks.getPresetVar (*banks.banks[factoryIndex], 1).getProperty ("params", {});
    // The same DynamicObject as the factory preset's params: the copy shares the params object and
    // gives the copy only its own name.
    EXPECT_EQ (cache[5].getProperty ("params", {}).getDynamicObject(), factoryParams.getDynamicObject());
    EXPECT_EQ (cache[5].getProperty ("name", {}).toString(), "Warm Copy");

    const auto disk = readDiskBank (userFile());
    EXPECT_EQ (disk.presetNames[5], "Warm Copy");
    EXPECT_EQ (disk.presetNames[6], "Init 2");
    EXPECT_EQ (disk.paramOf (5, "gain"), "-3");
    EXPECT_EQ (disk.paramOf (5, "q"), "0.7");
    EXPECT_EQ (disk.presets[5].getProperty ("name", {}).toString(), "Warm Copy");
    EXPECT_EQ (disk.paramOf (6, "a"), "1");
    // The source preset of the in-bank copy keeps its own name.
    EXPECT_EQ (disk.presets[0].getProperty ("name", {}).toString(), "Init");
}

TEST_F (BanksPresetEditing, DeleteMovesLaterPresetsDownInListCacheAndFile)
{
    juce::String error;
    // Deletes while no preset has been read, so the later presets are written from their old file
    // entries.
    ASSERT_TRUE (banks.deletePreset (userIndex, 0, error)) << error;

    EXPECT_EQ (banks.banks[userIndex]->presetCache.size(), 4);
    const auto disk = readDiskBank (userFile());
    EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Pads/A", "Pads/Soft/B", "Pads", "PadsX/c" }));
    // Never read before the delete: each comes from its old entry.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (disk.paramOf (i, "a"), juce::String (i + 2));
    // Meta entry plus four presets: the deleted preset's entry is not left behind.
    EXPECT_EQ (disk.entryNames.size(), 5);

    // All cached now: the slot goes with its preset.
    ASSERT_TRUE (banks.deletePreset (userIndex, 1, error)) << error;
    // After deleting "Pads/Soft/B", the new preset goes to the end as index 3.
    ASSERT_TRUE (banks.addPreset (userIndex, "New", toPairs ({ { "a", "9" } }), error)) << error;
    const auto after = readDiskBank (userFile());
    EXPECT_EQ (after.presetNames, juce::StringArray ({ "Pads/A", "Pads", "PadsX/c", "New" }));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (after.presets[i].getProperty ("name", {}).toString(), after.presetNames[i]);
        // Expected a values after both deletes and the add: Pads/A (2), Pads (4), PadsX/c (5), New
        // (9).
        EXPECT_EQ (after.paramOf (i, "a"), juce::StringArray ({ "2", "4", "5", "9" })[i]);
    }
}

TEST_F (BanksPresetEditing, RenameMovesAPresetToAnotherFolder)
{
    // Caches preset 2 so its rename is done on the cached object; preset 4 stays unread and is
    // renamed from its file entry.
    banks.getPresetVar (*banks.banks[userIndex], 2);   // cached: renamed in place
    juce::String error;
    ASSERT_TRUE (banks.renamePreset (userIndex, 2, "Leads/B", error)) << error;
    ASSERT_TRUE (banks.renamePreset (userIndex, 4, "Leads/c", error)) << error;

    // "Leads" exists because presets sit in it, yet renaming adds nothing to the listed folders.
    EXPECT_TRUE (banks.folderExists (userIndex, "Leads"));
    EXPECT_FALSE (banks.getFolderNames (userIndex).contains ("Leads"));
    EXPECT_EQ (banks.banks[userIndex]->presetCache[2].getProperty ("name", {}).toString(), "Leads/B");

    const auto disk = readDiskBank (userFile());
    EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Init", "Pads/A", "Leads/B", "Pads", "Leads/c" }));
    EXPECT_EQ (disk.presets[2].getProperty ("name", {}).toString(), "Leads/B");
    EXPECT_EQ (disk.presets[4].getProperty ("name", {}).toString(), "Leads/c");
    EXPECT_EQ (disk.paramOf (2, "a"), "3");
    EXPECT_EQ (disk.paramOf (4, "a"), "5");
}

TEST_F (BanksPresetEditing, CreateFolderAddsOnlyWhatIsNotListed)
{
    // Listed already: true without any write (a write would fail here).
    blockWritesTo (userFile());
    juce::String error;
    // "Pads/Soft" is already listed, so the call succeeds without writing; writes are blocked, so
    // a write would have failed.
    EXPECT_TRUE (banks.createFolder (userIndex, "Pads/Soft", error)) << error;
    EXPECT_TRUE (error.isEmpty());
    // Lifts the write block for the rest of the test.
    tempFileFor (userFile()).deleteRecursively();

    // Present only through preset names: listed and written.
    ASSERT_TRUE (banks.renamePreset (userIndex, 0, "Keys/Init", error)) << error;
    // "Keys" exists only through the renamed preset "Keys/Init", so it is added to the list and
    // written.
    ASSERT_TRUE (banks.createFolder (userIndex, "Keys", error)) << error;
    // "pads" differs from "Pads" only in case and is still appended, so folder names are matched
    // case-sensitively.
    ASSERT_TRUE (banks.createFolder (userIndex, "pads", error)) << error;   // case matters

    const auto disk = readDiskBank (userFile());
    EXPECT_EQ (disk.folderNames, juce::StringArray ({ "Pads", "Pads/Soft", "PadsX", "Keys", "pads" }));
}

// One copyFolder scenario: the user bank's listed folders, the source and destination paths, and
// the expected result in the destination.
struct CopyFolderCase
{
    const char* what;
    juce::StringArray sourceFolders;      // the user bank's folder list before the copy
    // True copies into the separate "Other" bank, false into the user bank itself.
    bool toOtherBank;
    juce::String from, to;
    juce::StringArray newPresets;         // appended to the destination, in order
    juce::StringArray destFolders;        // the destination's folder list afterwards
};

TEST_F (BanksPresetEditing, CopyFolderCopiesPresetsAndListedSubfolders)
{
    // Twenty listed subfolders: copied within its own bank, the folder list
    // outgrows its storage while the copy adds to it.
    const auto subfolders = [] (const juce::String& parent)
    {
        // The parent comes first, then "Sub 1" to "Sub 20": 21 names.
        juce::StringArray list (parent);
        for (int i = 1; i <= 20; ++i)
            list.add (parent + "/Sub " + juce::String (i));
        return list;
    };
    // Expected list after copying "Pads" to "Pads 2": the 21 original names followed by their 21
    // copies.
    auto manyAfterCopy = subfolders ("Pads");
    manyAfterCopy.addArray (subfolders ("Pads 2"));

    // When "Pads/Soft" is not listed, "Pads 2/Soft/B" is still copied but "Pads 2/Soft" is not
    // listed. Copying into "Pads/Copy" is allowed only because it is another bank. "Empty" holds
    // nothing and is not listed, yet "New" is still listed. Copying onto "PadsX" appends a second
    // "PadsX/A".
    const std::vector<CopyFolderCase> cases {
        { "same bank, subfolder listed", { "Pads", "Pads/Soft" }, false, "Pads", "Pads 2",
          { "Pads 2/A", "Pads 2/Soft/B" }, { "Pads", "Pads/Soft", "Pads 2", "Pads 2/Soft" } },
        { "same bank, subfolder not listed", { "Pads" }, false, "Pads", "Pads 2",
          { "Pads 2/A", "Pads 2/Soft/B" }, { "Pads", "Pads 2" } },
        { "other bank, into a subfolder of the same path", { "Pads", "Pads/Soft" }, true, "Pads", "Pads/Copy",
          { "Pads/Copy/A", "Pads/Copy/Soft/B" }, { "Other", "Pads/Copy", "Pads/Copy/Soft" } },
        { "nested source", { "Pads/Soft" }, false, "Pads/Soft", "Soft",
          { "Soft/B" }, { "Pads/Soft", "Soft" } },
        { "empty source still creates the folder", {}, false, "Empty", "New",
          {}, { "New" } },
        { "onto existing names: duplicates stay", { "Pads" }, false, "Pads", "PadsX",
          { "PadsX/A", "PadsX/Soft/B" }, { "Pads", "PadsX" } },
        { "same bank, twenty subfolders listed", subfolders ("Pads"), false, "Pads", "Pads 2",
          { "Pads 2/A", "Pads 2/Soft/B" }, manyAfterCopy },
    };

    // Each case rewrites both bank files and rescans, so cases do not see each other's copies.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        user.deleteRecursively();
        user.createDirectory();
        writeBankFile (userFile(), "User",
                       { { "Init", { { "a", "1" } } }, { "Pads/A", { { "a", "2" } } },
                         { "Pads/Soft/B", { { "a", "3" } } }, { "Pads", { { "a", "4" } } },
                         { "PadsX/A", { { "a", "5" } } } },
                       c.sourceFolders);
        // The "Other" bank has no presets and lists only "Other", so everything after that in its
        // lists comes from the copy.
        writeBankFile (user.getChildFile ("Other.orv"), "Other", {}, { "Other" });
        scan();
        // Looked up by name, since index positions follow the scan rather than the case.
        const auto dest = bankIndexOf (banks, c.toOtherBank ? "Other" : "User");
        const auto destFile = c.toOtherBank ? user.getChildFile ("Other.orv") : userFile();
        // Empty for the other bank, which has no presets before the copy.
        const auto before = c.toOtherBank ? juce::StringArray() : presetNames (dest);

        juce::String error;
        ASSERT_TRUE (banks.copyFolder (bankIndexOf (banks, "User"), c.from, dest, c.to, error)) << error;

        auto expected = before;
        expected.addArray (c.newPresets);
        const auto disk = readDiskBank (destFile);
        EXPECT_EQ (disk.presetNames, expected);
        EXPECT_EQ (disk.folderNames, c.destFolders);
        EXPECT_EQ (presetNames (dest), expected);

        // Copied values match their sources.
        for (int i = before.size(); i < expected.size(); ++i)
        {
            // Drops the destination prefix, e.g. "Pads 2/Soft/B" with "Pads 2" gives "Soft/B",
            // which joined to the source path finds "Pads/Soft/B".
            const auto rest = expected[i].fromFirstOccurrenceOf (c.to + "/", false, false);
            const auto sourceIndex = banks.findPreset (bankIndexOf (banks, "User"), c.from + "/" + rest);
            EXPECT_EQ (disk.paramOf (i, "a"), readDiskBank (userFile()).paramOf (sourceIndex, "a"));
            EXPECT_EQ (disk.presets[i].getProperty ("name", {}).toString(), expected[i]);
        }
    }
}

TEST_F (BanksPresetEditing, CopyFolderStopsAtAnUnreadablePresetAndChangesNothing)
{
    // The last argument gives preset 1 ("Pads/Bad") contents that are not JSON, so reading it
    // fails while "Pads/Ok" reads fine.
    writeBankFile (user.getChildFile ("Broken.orv"), "Broken",
                   { { "Pads/Ok", { { "a", "1" } } }, { "Pads/Bad", {} } }, {}, { { 1, "not json" } });
    scan();
    const auto dest = bankIndexOf (banks, "User");
    const auto destBytes = fileBytes (userFile());
    const auto destNames = presetNames (dest);

    juce::String error;
    // "Pads/Ok" comes first and is readable, yet the error names the bad preset and nothing is
    // kept.
    EXPECT_FALSE (banks.copyFolder (bankIndexOf (banks, "Broken"), "Pads", dest, "Copy", error));
    EXPECT_EQ (error, "Cannot read preset \"Pads/Bad\".");
    EXPECT_EQ (presetNames (dest), destNames);
    // Even the destination folder, which a successful copy of an empty folder would list, is not
    // created.
    EXPECT_FALSE (banks.getFolderNames (dest).contains ("Copy"));
    EXPECT_EQ (fileBytes (userFile()), destBytes);
}

TEST_F (BanksPresetEditing, DeleteFolderRemovesOnlyWhatIsInside)
{
    juce::String error;
    // Removes Pads/A, Pads/Soft/B and the folders Pads and Pads/Soft, but not the preset named
    // "Pads" (the folder itself, not inside it) nor anything under "PadsX".
    ASSERT_TRUE (banks.deleteFolder (userIndex, "Pads", error)) << error;

    const auto disk = readDiskBank (userFile());
    EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Init", "Pads", "PadsX/c" }));
    EXPECT_EQ (disk.folderNames, juce::StringArray ({ "PadsX" }));
    // a = 4 and a = 5 show that the surviving presets "Pads" and "PadsX/c" are the right ones.
    EXPECT_EQ (disk.paramOf (1, "a"), "4");
    EXPECT_EQ (disk.paramOf (2, "a"), "5");
    EXPECT_EQ (banks.banks[userIndex]->presetCache.size(), 3);

    // Nothing inside: still written, without the folder list when it empties.
    ASSERT_TRUE (banks.deleteFolder (userIndex, "PadsX", error)) << error;
    const auto after = readDiskBank (userFile());
    EXPECT_EQ (after.presetNames, juce::StringArray ({ "Init", "Pads" }));
    // With its last folder gone, the file holds no folder list at all rather than an empty one.
    EXPECT_FALSE (after.hasFolderNames);
}

TEST_F (BanksPresetEditing, MoveFolderRenamesPresetsAndFoldersAndMerges)
{
    juce::String error;

    // Onto itself: true without any write (a write would fail here).
    blockWritesTo (userFile());
    // Same source and destination: the call succeeds without writing, which the blocked write
    // would otherwise reveal.
    EXPECT_TRUE (banks.moveFolder (userIndex, "Pads", "Pads", error));
    EXPECT_TRUE (error.isEmpty());
    tempFileFor (userFile()).deleteRecursively();

    // "Keys" is listed before the move, so the move merges into an existing folder.
    ASSERT_TRUE (banks.createFolder (userIndex, "Keys", error)) << error;
    // Caches preset 1 so the move renames one cached preset while the others come from their file
    // entries.
    banks.getPresetVar (*banks.banks[userIndex], 1);   // one cached, the others read from the old file
    ASSERT_TRUE (banks.moveFolder (userIndex, "Pads", "Keys", error)) << error;

    EXPECT_EQ (banks.banks[userIndex]->presetCache[1].getProperty ("name", {}).toString(), "Keys/A");
    const auto disk = readDiskBank (userFile());
    EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Init", "Keys/A", "Keys/Soft/B", "Pads", "PadsX/c" }));
    // "Keys" appears once although it was listed and is also the move target; "Pads/Soft" becomes
    // "Keys/Soft", and "PadsX" is untouched.
    EXPECT_EQ (disk.folderNames, juce::StringArray ({ "Keys", "Keys/Soft", "PadsX" }));
    for (int i = 0; i < 5; ++i)
    {
        // Values stay at 1 to 5 in order: the move renames presets without reordering them.
        EXPECT_EQ (disk.paramOf (i, "a"), juce::String (i + 1));
        EXPECT_EQ (disk.presets[i].getProperty ("name", {}).toString(), disk.presetNames[i]);
    }
}

// A write that fails reports the writer's message, keeps the bank file as it
// was and puts the bank in memory back as that file holds it (whether its
// presets were read before or not), so that nothing shows a change that is
// not on disk and no later save writes it.
TEST_F (BanksPresetEditing, FailedWriteKeepsTheFileAndTheBankAsOnDisk)
{
    // Every call targets bank 1, the user bank, whose file writes are blocked; only "copy" reads
    // from the factory bank.
    const std::vector<std::pair<const char*, Operation>> cases {
        { "add",           [] (auto& b, auto& e) { return b.addPreset (1, "New", toPairs ({ { "a", "7" } }), e); } },
        { "overwrite",     [] (auto& b, auto& e) { return b.overwritePreset (1, 0, toPairs ({ { "a", "7" } }), e); } },
        { "copy",          [] (auto& b, auto& e) { return b.copyPreset (0, 0, 1, "Copy", e); } },
        { "delete",        [] (auto& b, auto& e) { return b.deletePreset (1, 0, e); } },
        { "rename",        [] (auto& b, auto& e) { return b.renamePreset (1, 0, "Renamed", e); } },
        { "create folder", [] (auto& b, auto& e) { return b.createFolder (1, "New", e); } },
        { "copy folder",   [] (auto& b, auto& e) { return b.copyFolder (1, "Pads", 1, "Copy", e); } },
        { "delete folder", [] (auto& b, auto& e) { return b.deleteFolder (1, "Pads", e); } },
        { "move folder",   [] (auto& b, auto& e) { return b.moveFolder (1, "Pads", "Keys", e); } },
    };

    const auto original = fileBytes (userFile());
    // Blocked for the whole loop, so every operation here meets a failing write.
    blockWritesTo (userFile());

    // Runs every case twice: once with nothing cached and once with all five user presets read
    // first.
    for (const bool cached : { false, true })
    {
        for (const auto& [what, op] : cases)
        {
            SCOPED_TRACE (juce::String (what) + (cached ? ", presets read before" : ""));
            // Rescans so each case starts from the file and not from whatever the previous case
            // left in memory.
            scan();
            if (cached)
                for (int i = 0; i < 5; ++i)
                    banks.getPresetVar (*banks.banks[userIndex], i);

            juce::String error;
            EXPECT_FALSE (op (banks, error));
            // The error is the writer's own message, passed through unchanged.
            EXPECT_EQ (error, blockedWriteMessage (userFile()));
            EXPECT_EQ (fileBytes (userFile()), original);
            // A blocked write leaves the bank writable, so it can be saved once writing works
            // again.
            EXPECT_TRUE (banks.isBankWritable (userIndex));
            expectBankAsOnDisk (banks, userIndex);
        }
    }

    // Once the file can be written again, the next save writes only its own
    // change: the deletion reported as failed stays undone.
    scan();
    juce::String error;
    // Still blocked, so this delete fails and must not come back with a later save.
    EXPECT_FALSE (banks.deletePreset (userIndex, 0, error));
    tempFileFor (userFile()).deleteRecursively();
    // Writing is possible again; this rename is the only change that may reach the file.
    ASSERT_TRUE (banks.renamePreset (userIndex, 1, "Pads/A2", error)) << error;
    const auto disk = readDiskBank (userFile());
    // "Init" is still first: the failed deletion was not carried into this save.
    EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Init", "Pads/A2", "Pads/Soft/B", "Pads", "PadsX/c" }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (disk.paramOf (i, "a"), juce::String (i + 1));
    expectBankAsOnDisk (banks, userIndex);
}
} // namespace
