#include <gtest/gtest.h>
#include "unit/AllocationGuard.h"
#include "unit/BankEditingFixture.h"
#include "unit/Deadline.h"
#include "unit/Unprivileged.h"
#include <sys/stat.h>
#include <cstdio>
#include <functional>
#include <thread>

using namespace bankfiles;
using orvsign::testkeys::firstPublic;
using orvsign::testkeys::secondPublic;


//==============================================================================
TEST_F (Banks, ScanListsFactoryThenUserInCaseInsensitivePathOrder)
{
    writeSimple (factory.getChildFile ("b.orv"), "F-b", 1);
    writeSimple (factory.getChildFile ("A.orv"), "F-A", 1);
    writeSimple (factory.getChildFile ("sub/c.orv"), "F-sub", 1);
    writeSimple (factory.getChildFile ("d.bank"), "F-other", 1);
    writeSimple (factory.getChildFile ("signed.orv"), "F-signed", 1, { true });
    writeSimple (user.getChildFile ("Z.orv"), "U-Z", 1);
    writeSimple (user.getChildFile ("c.orv"), "U-c", 1);

    scan();
    EXPECT_EQ (bankNames(), names ({ "F-A (ro)", "F-b (ro)", "F-signed (ro)", "U-c", "U-Z" }));
    EXPECT_EQ (banks.factoryFolder, factory);
    EXPECT_EQ (banks.userFolder, user);
}

TEST_F (Banks, FactorySignaturesAreCheckedUserSignaturesAreNot)
{
    writeSimple (factory.getChildFile ("good.orv"), "good", 2, { true, true });
    writeSimple (user.getChildFile ("userSigned.orv"), "userSigned", 1, { true });

    // Signed with the test key, but verified against another one.
    writeSimple (factory.getChildFile ("bad.orv"), "bad", 1, { true });
    banks.publicKey = secondPublic;
    scan();
    EXPECT_EQ (bankNames(), names ({ "userSigned" })) << "enciphered and foreign-signed factory banks vanish";

    banks.publicKey = firstPublic;
    scan();
    EXPECT_EQ (bankNames(), names ({ "bad (ro)", "good (ro)", "userSigned" }));
    EXPECT_EQ (gainOf (1, 1), "1") << "enciphered presets are deciphered with the collection's key";
}

TEST_F (Banks, MetaOddities)
{
    struct Case { const char* file; juce::String metaJson; const char* expected; };
    const Case cases[] {
        { "noName.orv", "{\"preset_names\": [\"p\"]}", "noName:p" },
        { "emptyName.orv", "{\"display_name\": \"\", \"preset_names\": 5}", "emptyName:" },
        { ".orv", "{}", ".orv:" },
        { "array.orv", "[1, 2]", "array:" },
        { "folders.orv", "{\"display_name\": \"F\", \"folder_names\": [\"Pads\", \"Pads\", \"pads\"]}", "F:|Pads,pads" },
        { "utf8.orv", juce::CharPointer_UTF8 ("{\"display_name\": \"B\xc3\xa4nk\", \"preset_names\": [\"\xe2\x82\xac\"]}"), "B\xc3\xa4nk:\xe2\x82\xac" },
        { "string.orv", "\"just text\"", nullptr },
        { "number.orv", "42", nullptr },
        { "broken.orv", "{\"display_name\": ", nullptr },
        { "empty.orv", "", nullptr },
        { "deep.orv", juce::String::repeatedString ("[", 100000), nullptr },
        // As many values as the reader takes, and one more.
        { "within.orv", "[" + juce::String::repeatedString ("0,", (int) BankLimits::maxJsonValues - 1) + "0]", "within:" },
        { "beyond.orv", "[" + juce::String::repeatedString ("0,", (int) BankLimits::maxJsonValues) + "0]", nullptr },
    };

    for (const auto& c : cases)
        write (user.getChildFile (c.file), c.metaJson);
    writeSimple (user.getChildFile ("notAContainer.orv"), "x", 0);
    user.getChildFile ("notAContainer.orv").replaceWithText ("hello");
    juce::String error;
    ASSERT_TRUE (writeResourceFile (user.getChildFile ("noMeta.orv"), { { "other", 2, bytesOf ("{}") } }, error));

    scan();
    juce::StringArray listed;
    for (auto* bank : banks.banks)
        listed.add (bank->displayName + ":" + presetNames (banks.banks.indexOf (bank)).joinIntoString (",")
                    + (bank->folderNames.isEmpty() ? "" : "|" + bank->folderNames.joinIntoString (",")));

    juce::StringArray expected;
    for (const auto& c : cases)
        if (c.expected != nullptr)
            expected.add (juce::CharPointer_UTF8 (c.expected));
    expected.sort (true);
    listed.sort (true);
    EXPECT_EQ (listed, expected);
}

TEST_F (Banks, EntryNamesComeFromThePosition)
{
    write (user.getChildFile ("b.orv"), meta ("B", { "x", "y" }), { preset ("x", "10"), preset ("y", "11") });
    scan();
    EXPECT_EQ (entryNames (0), names ({ "preset_000", "preset_001" }));
    EXPECT_EQ (gainOf (0, 1), "11");
    EXPECT_EQ (makePresetEntryName (7), "preset_007");
    EXPECT_EQ (makePresetEntryName (999), "preset_999");
    EXPECT_EQ (makePresetEntryName (1000), "preset_1000");
    EXPECT_EQ (makePresetEntryName (7, "preset_007"), "preset_007");
    EXPECT_EQ (makePresetEntryName (7, "preset_008"), "preset_007");
}

TEST_F (Banks, ReadOnlyUserFileIsListedNotWritableAndDefaultBankIsCreated)
{
    const auto file = writeSimple (user.getChildFile ("Locked.orv"), "Locked", 1);
    file.setReadOnly (true);
    chmod (user.getFullPathName().toRawUTF8(), 0777);   // the default bank may be created

    runWithoutRootPrivileges ([&]
    {
        orv::SharedBanks fresh;
        fresh.initialise (factory, user, firstPublic, "My Presets");
        ASSERT_EQ (fresh.banks.size(), 2);
        EXPECT_EQ (fresh.banks[0]->displayName, "Locked");
        EXPECT_FALSE (fresh.banks[0]->writable);
        EXPECT_EQ (fresh.banks[1]->displayName, "My Presets");
        EXPECT_TRUE (fresh.banks[1]->writable);
        EXPECT_EQ (fresh.banks[1]->file, user.getChildFile ("My_Presets.orv"));
    });
}

TEST_F (Banks, InitialiseCreatesFolderAndDefaultBankOnlyWhenNeeded)
{
    const auto missing = dir.file ("new/deeper/Presets");
    banks.initialise (factory, missing, firstPublic, "My Presets");
    EXPECT_TRUE (missing.isDirectory());
    EXPECT_EQ (bankNames(), names ({ "My Presets" }));
    EXPECT_EQ (entryText (missing.getChildFile ("My_Presets.orv"), "__PRESET_META__"),
               "{\"display_name\": \"My Presets\", \"version\": 1, \"preset_names\": []}");
    EXPECT_EQ (banks.publicKey, firstPublic);

    writeSimple (user.getChildFile ("Mine.orv"), "Mine", 1);
    orv::SharedBanks second;
    second.initialise (factory, user, firstPublic, "My Presets");
    EXPECT_EQ (second.banks.size(), 1);
    EXPECT_FALSE (user.getChildFile ("My_Presets.orv").exists());

    second.refresh();
    EXPECT_EQ (second.banks.size(), 1);
    orv::SharedBanks unscanned;
    unscanned.refresh();
    EXPECT_TRUE (unscanned.banks.isEmpty());
}

// F5: a bank whose file is still the version it was read from is kept as it
// is, with the presets read from it; changed, added and removed files are
// picked up, in the order a rescan lists them.
TEST_F (Banks, RefreshReadsOnlyFilesThatChanged)
{
    writeSimple (factory.getChildFile ("Factory.orv"), "Factory", 2);
    writeSimple (factory.getChildFile ("Signed.orv"), "Signed", 1, { true });
    writeSimple (user.getChildFile ("A.orv"), "A", 2);
    writeSimple (user.getChildFile ("B.orv"), "B", 2);
    writeSimple (user.getChildFile ("C.orv"), "C", 2);
    scan();
    ASSERT_EQ (bankNames(), names ({ "Factory (ro)", "Signed (ro)", "A", "B", "C" }));
    for (int b = 0; b < banks.banks.size(); ++b)
        ASSERT_EQ (gainOf (b, 0), "0");
    const auto before = std::vector<PresetBank*> (banks.banks.begin(), banks.banks.end());

    write (user.getChildFile ("B.orv"), meta ("B changed", { "New" }), { preset ("New", "7") });
    user.getChildFile ("C.orv").deleteFile();
    writeSimple (user.getChildFile ("AA.orv"), "AA", 1);
    banks.refresh();

    EXPECT_EQ (bankNames(), names ({ "Factory (ro)", "Signed (ro)", "A", "AA", "B changed" }));
    EXPECT_EQ (banks.banks[0], before[0]);                       // kept, read presets and all
    EXPECT_TRUE (banks.banks[0]->presetCache[0].isObject());
    EXPECT_EQ (banks.banks[2], before[2]);
    EXPECT_TRUE (banks.banks[2]->presetCache[0].isObject());
    EXPECT_EQ (gainOf (4, 0), "7");                              // the changed file read again
    EXPECT_EQ (presetNames (4), names ({ "New" }));

    // A signed factory bank is kept only while its signature verifies: with
    // another key the refresh drops it, as a rescan would.
    banks.publicKey = orvsign::testkeys::secondPublic;
    banks.refresh();
    EXPECT_EQ (bankNames(), names ({ "Factory (ro)", "A", "AA", "B changed" }));
    EXPECT_EQ (banks.banks[0], before[0]);
}

//==============================================================================
TEST_F (Banks, PresetCacheHoldsParsedObjectsOnly)
{
    // Preset 1 is stored uncompressed so the test can repair it in place.
    write (user.getChildFile ("b.orv"), meta ("B", { "ok", "broken", "array", "noParams", "missing" }),
           { preset ("ok", "1"), "{\"name\":  \"x\"", "[1]", "{\"name\": \"noParams\"}" }, { false, false, false });
    scan();
    auto& bank = *banks.banks[0];

    const auto first = banks.getPresetVar (bank, 0);
    EXPECT_EQ (first.getDynamicObject(), banks.getPresetVar (bank, 0).getDynamicObject()) << "cached and shared";
    EXPECT_EQ (bank.presetCache[0].getDynamicObject(), first.getDynamicObject());

    EXPECT_TRUE (banks.getPresetVar (bank, 1).isVoid());
    EXPECT_TRUE (bank.presetCache[1].isVoid());
    EXPECT_TRUE (banks.getPresetVar (bank, 2).isArray());
    EXPECT_TRUE (banks.getPresetVar (bank, 4).isVoid());
    EXPECT_TRUE (banks.getPresetVar (bank, 5).isVoid());
    EXPECT_TRUE (banks.getPresetVar (bank, -1).isVoid());

    // Not cached: a later read looks at the file again.
    juce::MemoryBlock bytes;
    bank.file.loadFileAsData (bytes);
    const std::string broken = "{\"name\":  \"x\"", fixed = "{\"name\": \"x\"}";
    const auto at = std::search (bytes.begin(), bytes.end(), broken.begin(), broken.end()) - bytes.begin();
    ASSERT_LT ((size_t) at, bytes.getSize());
    bytes.copyFrom (fixed.data(), (int) at, fixed.size());
    bank.file.replaceWithData (bytes.getData(), bytes.getSize());
    EXPECT_EQ (banks.getPresetVar (bank, 1)["name"].toString(), "x");

    EXPECT_EQ (banks.getPresetParams (0, 0)["ls_gain"].toString(), "1");
    EXPECT_TRUE (banks.getPresetParams (0, 3).isVoid()) << "no params";
    EXPECT_TRUE (banks.getPresetParams (0, 2).isVoid()) << "an array has no params";
    EXPECT_TRUE (banks.getPresetParams (1, 0).isVoid());
    EXPECT_TRUE (banks.getPresetParams (-1, 0).isVoid());
}

//==============================================================================
TEST_F (Banks, SaveWritesMetaAndPresetsInTheBankFormat)
{
    write (user.getChildFile ("b.orv"), meta ("B", { "Pads/Warm", "Lead" }, { "Pads", "Empty" }),
           { preset ("Pads/Warm", "1.5"), preset ("Lead", "-2") });
    scan();
    auto& bank = *banks.banks[0];
    bank.displayName = juce::CharPointer_UTF8 ("B \xc3\xa4 \"q\"\t\\\x01");
    bank.presets.add ({ juce::CharPointer_UTF8 ("N\xc3\xa9w"), {} });
    auto* added = new juce::DynamicObject();
    added->setProperty ("name", bank.presets.getLast().name);
    auto* params = new juce::DynamicObject();
    params->setProperty ("ls_gain", "0.25");
    params->setProperty ("__FORMAT_VERSION__", "1");
    added->setProperty ("params", juce::var (params));
    bank.presetCache.add (juce::var (added));

    juce::String error = "untouched";
    ASSERT_TRUE (banks.saveBank (bank, error));
    EXPECT_EQ (error, "untouched");
    EXPECT_FALSE (tempFileFor (user.getChildFile ("b.orv")).exists());

    EXPECT_EQ (entryText (bank.file, "__PRESET_META__"),
               juce::String (juce::CharPointer_UTF8 ("{\"display_name\": \"B \xc3\xa4 \\\"q\\\"\\t\\\\\\u0001\", \"version\": 1, "
                                                     "\"preset_names\": [\"Pads/Warm\", \"Lead\", \"N\xc3\xa9w\"], "
                                                     "\"folder_names\": [\"Pads\", \"Empty\"]}")));
    EXPECT_EQ (entryText (bank.file, "preset_001"), preset ("Lead", "-2"));
    EXPECT_EQ (entryText (bank.file, "preset_002"),
               juce::String (juce::CharPointer_UTF8 ("{\"name\": \"N\xc3\xa9w\", \"params\": {\"ls_gain\": \"0.25\", \"__FORMAT_VERSION__\": \"1\"}}")));
    EXPECT_EQ (entryNames (0), names ({ "preset_000", "preset_001", "preset_002" }));

    ResourceFile reader;
    ASSERT_TRUE (reader.open (bank.file, error));
    ASSERT_EQ (reader.getEntries().size(), 4);
    EXPECT_EQ (reader.getEntries()[0].type, 2u);
    EXPECT_EQ (reader.getEntries()[3].type, 5u);
    EXPECT_EQ (bank.resourceFile.getEntries().size(), 4) << "reopened on the new file";

    scan();
    EXPECT_EQ (banks.banks[0]->displayName, juce::String (juce::CharPointer_UTF8 ("B \xc3\xa4 \"q\"\t\\\x01")));
    EXPECT_EQ (presetNames (0), names ({ "Pads/Warm", "Lead", "N\xc3\xa9w" }));
    EXPECT_EQ (gainOf (0, 2), "0.25");
}

TEST_F (Banks, SaveWithoutFoldersOmitsTheFolderList)
{
    writeSimple (user.getChildFile ("b.orv"), "B", 1);
    scan();
    juce::String error;
    ASSERT_TRUE (banks.saveBank (*banks.banks[0], error));
    EXPECT_EQ (entryText (banks.banks[0]->file, "__PRESET_META__"),
               "{\"display_name\": \"B\", \"version\": 1, \"preset_names\": [\"B 0\"]}");
}

TEST_F (Banks, SaveRenumbersAfterRemovalReadingOldEntriesFirst)
{
    writeSimple (user.getChildFile ("b.orv"), "B", 3);
    scan();
    auto& bank = *banks.banks[0];
    bank.presets.remove (0);
    bank.presetCache.remove (0);
    EXPECT_EQ (entryNames (0), names ({ "preset_001", "preset_002" }));

    juce::String error;
    ASSERT_TRUE (banks.saveBank (bank, error));
    EXPECT_EQ (entryNames (0), names ({ "preset_000", "preset_001" }));
    EXPECT_EQ (entryText (bank.file, "preset_000"), preset ("B 1", "1"));
    EXPECT_EQ (entryText (bank.file, "preset_001"), preset ("B 2", "2"));
    EXPECT_EQ (banks.getPresetVar (bank, 1).getProperty ("name", {}).toString(), "B 2") << "read from its new entry";
}

TEST_F (Banks, SaveKeepsUnreadablePresetsAsNull)
{
    write (user.getChildFile ("b.orv"), meta ("B", { "good", "lost" }), { preset ("good", "1") });
    scan();
    juce::String error;
    ASSERT_TRUE (banks.saveBank (*banks.banks[0], error));
    EXPECT_EQ (entryText (banks.banks[0]->file, "preset_001"), "null");

    scan();
    EXPECT_EQ (presetNames (0), names ({ "good", "lost" }));
    EXPECT_TRUE (banks.getPresetVar (*banks.banks[0], 1).isVoid());
}

// The writer puts the entry table out a block of records at a time. After
// edits of banks whose tables fill one block, pass it, fill two and pass
// them, every preset reads back with its own name and values, from the file
// and at the next start.
TEST_F (Banks, EveryPresetReadsBackAfterEditsOfBanksOfManyTableBlocks)
{
    for (const int numPresets : { 1023, 1100, 2047, 2100 })
    {
        SCOPED_TRACE (juce::String (numPresets) + " presets");
        ASSERT_TRUE (user.deleteRecursively() && user.createDirectory());
        const auto file = writeSimple (user.getChildFile ("Big.orv"), "Big", numPresets);
        scan();

        // Every preset moves up a place (copied as stored under a new entry
        // name), one is written anew in the middle and one at the end.
        juce::String error;
        ASSERT_TRUE (banks.deletePreset (0, 0, error)) << error;
        ASSERT_TRUE (banks.renamePreset (0, numPresets / 2, "Renamed", error)) << error;
        ASSERT_TRUE (banks.addPreset (0, "Added", banktest::toPairs ({ { "ls_gain", "-1" } }), error)) << error;

        juce::StringArray expectedNames, expectedGains;
        for (int i = 1; i < numPresets; ++i)
        {
            expectedNames.add (i == numPresets / 2 + 1 ? juce::String ("Renamed") : "Big " + juce::String (i));
            expectedGains.add (juce::String (i));
        }
        expectedNames.add ("Added");
        expectedGains.add ("-1");

        const auto disk = readDiskBank (file);
        const auto next = nextStart();
        ASSERT_EQ (disk.presetNames, expectedNames);
        ASSERT_EQ (next->getNumPresets (0), numPresets);

        int wrong = 0;
        for (int i = 0; i < numPresets; ++i)
        {
            const auto fromFile = disk.presets[i]["name"].toString() + " " + disk.paramOf (i, "ls_gain");
            const auto atNextStart = next->getPresetVar (*next->banks[0], i)["name"].toString() + " "
                                   + next->getPresetParams (0, i)["ls_gain"].toString();
            const auto expected = expectedNames[i] + " " + expectedGains[i];

            if ((fromFile != expected || atNextStart != expected) && ++wrong <= 3)
                ADD_FAILURE() << "preset " << i << ": " << expected << " read back as " << fromFile
                              << " from the file and as " << atNextStart << " at the next start";
        }
        EXPECT_EQ (wrong, 0) << "presets read back wrong";
    }
}

TEST_F (Banks, SaveOfAThousandAndOnePresets)
{
    writeSimple (user.getChildFile ("big.orv"), "Big", 1001);
    scan();
    juce::String error;
    ASSERT_TRUE (banks.saveBank (*banks.banks[0], error));
    ResourceFile reader;
    ASSERT_TRUE (reader.open (banks.banks[0]->file, error));
    EXPECT_TRUE (reader.getEntries()[1000].hasName ("preset_999"));
    EXPECT_TRUE (reader.getEntries()[1001].hasName ("preset_1000"));
    EXPECT_EQ (gainOf (0, 1000), "1000");
}

// A save that cannot write leaves the file as it was and reads the bank back
// from it: the change is gone from memory too, and every preset is found
// under the entry that holds it.
TEST_F (Banks, FailedSaveKeepsTheFileAndReadsTheBankBack)
{
    const auto file = write (user.getChildFile ("b.orv"), meta ("B", { "A", "B", "C" }),
                             { preset ("A", "0"), "unreadable", preset ("C", "2") });
    juce::MemoryBlock before;
    file.loadFileAsData (before);
    // The file stays one its writer may replace; only the folder refuses.
    if (geteuid() == 0)
    {
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    }
    scan();
    user.setReadOnly (true);

    runWithoutRootPrivileges ([&]
    {
        auto& bank = *banks.banks[0];
        bank.displayName = "Changed";
        bank.presets.remove (0);
        bank.presetCache.remove (0);
        bank.folderNames.add ("New");
        juce::String error;
        EXPECT_FALSE (banks.saveBank (bank, error));
        EXPECT_EQ (error, cannotSave (user.getChildFile ("b.orv"), "permission denied"));

        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_EQ (after, before);
        EXPECT_EQ (bankNames(), juce::StringArray ({ "B" }));
        EXPECT_EQ (presetNames (0), juce::StringArray ({ "A", "B", "C" }));
        EXPECT_EQ (entryNames (0), names ({ "preset_000", "preset_001", "preset_002" }));
        EXPECT_TRUE (bank.folderNames.isEmpty());
        EXPECT_EQ (gainOf (0, 0), "0");
        EXPECT_TRUE (banks.getPresetVar (bank, 1).isVoid());
        EXPECT_EQ (gainOf (0, 2), "2");
    });
}

// When the file cannot even be read back after a failed save (here: its
// enciphered meta entry no longer deciphers), the bank turns read-only, so
// that no later save writes a change reported as failed.
TEST_F (Banks, FailedSaveOfAFileThatCannotBeReadBackMakesTheBankReadOnly)
{
    const auto file = writeSimple (user.getChildFile ("b.orv"), "B", 2, { false, true });
    scan();
    ASSERT_EQ (gainOf (0, 0), "0");
    ASSERT_EQ (gainOf (0, 1), "1");
    juce::MemoryBlock before;
    file.loadFileAsData (before);
    banks.publicKey = secondPublic;
    banktest::blockWritesTo (file);

    juce::String error;
    EXPECT_FALSE (banks.deletePreset (0, 0, error));
    EXPECT_EQ (error, banktest::blockedWriteMessage (file));
    EXPECT_EQ (bankNames(), juce::StringArray ({ "B (ro)" }));

    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, before);
}

//==============================================================================
namespace
{
juce::int64 statusKilobytes (const char* field)
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return status.fromFirstOccurrenceOf (field, false, false).trim().getLargeIntValue();
}

// How far the process's resident memory rose above its level at the start
// while body ran, in bytes. The kernel's peak is reset first.
juce::int64 peakMemoryGrowth (const std::function<void()>& body)
{
    auto* clear = std::fopen ("/proc/self/clear_refs", "w");
    if (clear == nullptr)
        return -1;
    const auto cleared = std::fputs ("5", clear) >= 0;
    if (std::fclose (clear) != 0 || ! cleared)
        return -1;

    const auto start = statusKilobytes ("VmRSS:");
    body();
    return (statusKilobytes ("VmHWM:") - start) * 1024;
}
} // namespace

// A bank from elsewhere whose entries inflate far beyond any real bank (a
// gzip bomb) is damaged, not a reason to exhaust memory at start-up: its
// entry reads empty without more than the limit ever being held, and the
// banks beside it load.
TEST_F (Banks, InflationBombsAreDamagedEntriesAndMemoryStaysBounded)
{
    constexpr size_t bombSize = (size_t) 256 * 1024 * 1024;
    const auto bomb = gzipOfZeros (bombSize);
    writeSimple (user.getChildFile ("Good.orv"), "Good", 2);
    writeGzipEntries (user.getChildFile ("MetaBomb.orv"), { { "__PRESET_META__", bomb } });
    writeGzipEntries (user.getChildFile ("PresetBomb.orv"),
                      { { "__PRESET_META__", gzipOf (meta ("PresetBomb", { "Bomb", "Fine" })) },
                        { "preset_000", bomb }, { "preset_001", gzipOf (preset ("Fine", "7")) } });

    juce::var bombPreset, finePreset, goodPreset;
    const auto growth = peakMemoryGrowth ([&]
    {
        scan();
        ASSERT_EQ (bankNames(), names ({ "Good", "PresetBomb" }));
        bombPreset = banks.getPresetParams (1, 0);
        finePreset = banks.getPresetParams (1, 1);
        goodPreset = banks.getPresetParams (0, 1);
    });

    EXPECT_TRUE (bombPreset.isVoid());
    EXPECT_EQ (finePreset["ls_gain"].toString(), "7");
    EXPECT_EQ (goodPreset["ls_gain"].toString(), "1");
#ifndef ORVI_SANITIZED_ALLOCATOR   // the ordinary build measures the bound
    ASSERT_GE (growth, 0) << "the peak of resident memory cannot be measured here";
    EXPECT_LT (growth, (juce::int64) (BankLimits::maxEntryBytes + 32 * 1024 * 1024));
#else
    juce::ignoreUnused (growth);
#endif
}

// A sparse file whose header claims ten million entries: 960 MB long but,
// past its first few thousand records, holding nothing. It is a damaged file,
// found out at its first empty record, and reading it holds no memory for the
// entries it only claims; the banks beside it load.
TEST_F (Banks, AFileClaimingMillionsOfEntriesIsDamagedAndMemoryStaysBounded)
{
    constexpr juce::uint32 count = 10 * 1000 * 1000;
    writeSimple (user.getChildFile ("Good.orv"), "Good", 2);
    ASSERT_TRUE (writeClaimingTable (user.getChildFile ("Huge.orv"), count, 5000));

    const auto growth = peakMemoryGrowth ([&]
    {
        scan();
        EXPECT_EQ (bankNames(), names ({ "Good" }));
    });

#ifndef ORVI_SANITIZED_ALLOCATOR   // the ordinary build measures the bound
    ASSERT_GE (growth, 0) << "the peak of resident memory cannot be measured here";
    EXPECT_LT (growth, (juce::int64) 32 * 1024 * 1024);
#else
    juce::ignoreUnused (growth);
#endif
}

// Other programs escape characters beyond the Basic Multilingual Plane as
// surrogate pairs (standard JSON). They are read as the one character and
// written back as its UTF-8; a lone surrogate never makes the file invalid.
TEST_F (Banks, SurrogatePairsFromOtherProgramsSurviveAnEdit)
{
    write (user.getChildFile ("desk.orv"),
           "{\"display_name\": \"\\ud83c\\udf9b Desk\", \"version\": 1, \"preset_names\": "
           "[\"\\uD83C\\uDF9B Knob\", \"Lone \\ud83c end\", \"Lone \\udf9b\", \"Escaped \\\\ud83c\"]}",
           { "{\"name\": \"\\ud83c\\udf9b Knob\", \"params\": {\"ls_gain\": \"\\ud83c\\udf9b\"}}",
             preset ("b", "2"), preset ("c", "3"), preset ("d", "4") });

    const auto knob = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\x9b"));
    const auto replacement = juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    const juce::StringArray expected { knob + " Knob", "Lone " + replacement + " end", "Lone " + replacement, "Escaped \\ud83c" };

    scan();
    ASSERT_EQ (banks.banks.size(), 1);
    EXPECT_EQ (banks.banks[0]->displayName, knob + " Desk");
    EXPECT_EQ (presetNames (0), expected);
    EXPECT_EQ (gainOf (0, 0), knob);

    // The meta is written anew by any edit; a preset's entry only once the
    // preset itself changed (here: renamed to the same name).
    juce::String error;
    ASSERT_TRUE (banks.createFolder (0, knob, error)) << error;
    ASSERT_TRUE (banks.renamePreset (0, 0, expected[0], error)) << error;

    // Every entry is valid UTF-8: no surrogate (ED A0..BF) and no lone byte.
    const auto file = user.getChildFile ("desk.orv");
    for (const auto& entry : { juce::String ("__PRESET_META__"), juce::String ("preset_000") })
    {
        SCOPED_TRACE (entry);
        ResourceFile reader;
        ASSERT_TRUE (reader.open (file, error));
        const auto data = reader.readEntry (entry, {});
        const std::string bytes (static_cast<const char*> (data.getData()), data.getSize());
        EXPECT_NE (bytes.find ("\xf0\x9f\x8e\x9b"), std::string::npos);
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            EXPECT_FALSE ((unsigned char) bytes[i] == 0xed && (unsigned char) bytes[i + 1] >= 0xa0) << "at " << i;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (bytes.c_str(), (int) bytes.size()));
    }

    scan();
    EXPECT_EQ (banks.banks[0]->displayName, knob + " Desk");
    EXPECT_EQ (presetNames (0), expected);
    EXPECT_EQ (banks.banks[0]->folderNames, juce::StringArray (knob));
    EXPECT_EQ (gainOf (0, 0), knob);
}

// Other programs write a NUL character as "\u0000" (Python's json module
// does). It reads as U+FFFD, as text that is not UTF-8 does, so one such name
// hides neither its bank nor the other presets; an escaped backslash before
// "u0000" stays text. An edit writes the names back as read.
TEST_F (Banks, ANulInANameReadsAsAReplacementCharacterAndTheBankListsWhole)
{
    const auto file = write (user.getChildFile ("py.orv"),
                             "{\"display_name\": \"Py\\u0000thon\", \"version\": 1, \"preset_names\": "
                             "[\"Lead\\u0000\", \"Pads/Soft\", \"Back\\\\u0000slash\"]}",
                             { "{\"name\": \"Lead\\u0000\", \"params\": {\"ls_gain\": \"\\u00001\"}}",
                               preset ("Pads/Soft", "2"), preset ("Back\\\\u0000slash", "3") });

    const auto replacement = juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    const juce::StringArray expected { "Lead" + replacement, "Pads/Soft", "Back\\u0000slash" };

    for (const auto* step : { "read", "edited" })
    {
        SCOPED_TRACE (step);
        scan();
        ASSERT_EQ (banks.banks.size(), 1);
        EXPECT_EQ (banks.banks[0]->displayName, "Py" + replacement + "thon");
        EXPECT_EQ (presetNames (0), expected);
        EXPECT_EQ (gainOf (0, 0), replacement + "1");
        EXPECT_EQ (gainOf (0, 1), "2");
        EXPECT_EQ (gainOf (0, 2), "3");

        juce::String error;
        ASSERT_TRUE (banks.renamePreset (0, 0, expected[0], error)) << error;
        ASSERT_TRUE (banks.createFolder (0, "Keys", error)) << error;
        EXPECT_EQ (readDiskBank (file).presets[0]["name"].toString(), expected[0]);
    }
}

// A record may give an empty entry any data offset, 0 included (other
// writers do): an empty block lies nowhere, so it is no damage. The bank
// lists with every preset, an empty preset entry reads as nothing, and an
// edit keeps the empty entries as they are.
TEST_F (Banks, AnEmptyEntryAtOffsetZeroIsNoDamageAndTheBankListsWhole)
{
    juce::Array<orvsign::Entry> entries;
    entries.add ({ PresetBank::metaEntryName, 2, bytesOf (meta ("Other", { "a", "b", "c" })) });
    entries.add ({ "preset_000", 5, bytesOf (preset ("a", "1")) });
    entries.add ({ "preset_001", 5, {}, false });
    entries.add ({ "preset_002", 5, bytesOf (preset ("c", "3")) });
    entries.add ({ "thumbnail", 9, {}, false });
    juce::Random random (5);
    auto container = orvsign::buildContainer (entries, orvsign::testkeys::firstPrivate, false, random);
    for (const int record : { 2, 4 })
        std::memset (static_cast<char*> (container.getData()) + 16 + 96 * record + 72, 0, 8);
    const auto file = user.getChildFile ("Other.orv");
    ASSERT_TRUE (file.replaceWithData (container.getData(), container.getSize()));

    scan();
    ASSERT_EQ (bankNames(), names ({ "Other" }));
    EXPECT_EQ (presetNames (0), names ({ "a", "b", "c" }));
    EXPECT_EQ (gainOf (0, 0), "1");
    EXPECT_TRUE (banks.getPresetVar (*banks.banks[0], 1).isVoid());
    EXPECT_EQ (gainOf (0, 2), "3");

    juce::String error;
    ASSERT_TRUE (banks.renamePreset (0, 2, "c2", error)) << error;
    scan();
    ASSERT_EQ (bankNames(), names ({ "Other" }));
    EXPECT_EQ (presetNames (0), names ({ "a", "b", "c2" }));
    EXPECT_EQ (gainOf (0, 0), "1");
    EXPECT_EQ (gainOf (0, 2), "3");
    ResourceFile reader;
    ASSERT_TRUE (reader.open (file, error)) << error;
    ASSERT_EQ (reader.getEntries().size(), 4);
    EXPECT_EQ (reader.getEntries()[2].storedSize, 0u) << "the empty preset entry is kept as it was";
}

// A listed preset whose entry the file lacks reads as nothing, whatever the
// number of entries: the name index always keeps a free slot at which a
// search for a name it does not hold ends (tables of a power of two entries
// included). A search that never ended would hang every instance's start.
TEST_F (Banks, APresetWhoseEntryIsMissingReadsAsNothingWhateverTheTableSize)
{
    const int tableSizes[] { 1, 2, 15, 16, 17, 31, 32, 64, 1024, 1025 };

    for (const auto entries : tableSizes)
    {
        // The meta entry and one preset entry fewer than the presets it lists.
        juce::StringArray presetNamesListed, presetTexts;
        for (int i = 0; i < entries; ++i)
        {
            presetNamesListed.add ("p" + juce::String (i));
            if (i + 1 < entries)
                presetTexts.add (preset (presetNamesListed[i], juce::String (i)));
        }
        write (user.getChildFile ("T" + juce::String (entries).paddedLeft ('0', 4) + ".orv"),
               meta ("T" + juce::String (entries), presetNamesListed), presetTexts);
    }

    scan();
    ASSERT_EQ (banks.banks.size(), (int) std::size (tableSizes));

    expectEndsWithin (20, [&]
    {
        for (int b = 0; b < banks.banks.size(); ++b)
        {
            const auto last = banks.getNumPresets (b) - 1;
            EXPECT_TRUE (banks.getPresetParams (b, last).isVoid()) << banks.getBankName (b);
            if (last > 0)
            {
                EXPECT_EQ (gainOf (b, last - 1), juce::String (last - 1)) << banks.getBankName (b);
            }
            EXPECT_TRUE (banks.banks[b]->resourceFile.readEntry ("no such entry", {}).isEmpty());
        }
    });
}

//==============================================================================
TEST_F (Banks, CheckWritable)
{
    writeSimple (factory.getChildFile ("f.orv"), "Factory Bank", 0);
    writeSimple (user.getChildFile ("u.orv"), "User", 0);
    scan();

    struct Case { int index; bool ok; juce::String message; };
    const Case cases[] {
        { -1, false, "Bank index out of range." },
        { 2, false, "Bank index out of range." },
        { 0, false, "Bank \"Factory Bank\" is read-only." },
        { 1, true, "untouched" },
    };
    for (const auto& c : cases)
    {
        juce::String error = "untouched";
        EXPECT_EQ (banks.checkWritable (c.index, error), c.ok) << c.index;
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (banks.isBankWritable (c.index), c.ok);
    }
}

TEST_F (Banks, Lookups)
{
    write (user.getChildFile ("1.orv"), meta ("Same", { "Init", "A" }, { "F" }));
    write (user.getChildFile ("2.orv"), meta ("Same", { "Pad", "Init" }));
    scan();

    EXPECT_EQ (banks.findPreset (0, "Init"), 0);
    EXPECT_EQ (banks.findPreset (0, "init"), -1);
    EXPECT_EQ (banks.findPreset (2, "Init"), -1);
    EXPECT_TRUE (banks.presetExists (1, "Pad"));
    EXPECT_FALSE (banks.presetExists (1, "pad"));
    EXPECT_FALSE (banks.presetExists (-1, "Pad"));

    EXPECT_EQ (banks.locatePreset ("Same", "Pad"), std::make_pair (1, 0));
    EXPECT_EQ (banks.locatePreset ("Same", "Init"), std::make_pair (0, 0));
    EXPECT_EQ (banks.locatePreset ("same", "Init"), std::make_pair (-1, -1));
    EXPECT_EQ (banks.locatePreset ("Same", "None"), std::make_pair (-1, -1));

    EXPECT_EQ (banks.getPresetName (1, 1), "Init");
    EXPECT_EQ (banks.getPresetName (1, 2), "");
    EXPECT_EQ (banks.getPresetName (5, 0), "");
    EXPECT_EQ (banks.getNumPresets (0), 2);
    EXPECT_EQ (banks.getNumPresets (-1), 0);
    EXPECT_EQ (banks.getBankName (1), "Same");
    EXPECT_EQ (banks.getBankName (2), "");
    EXPECT_EQ (banks.getFolderNames (0), names ({ "F" }));
    EXPECT_TRUE (banks.getFolderNames (3).isEmpty());
}

TEST_F (Banks, UniqueNames)
{
    write (user.getChildFile ("1.orv"), meta ("My Presets", { "Pads/Kick", "Lead", "Lead 2", "Keys/Soft" }, { "Empty", "Deep/Er" }));
    write (user.getChildFile ("2.orv"), meta ("My Presets 2", {}));
    scan();

    EXPECT_TRUE (banks.isBankNameTaken ("My Presets", -1));
    EXPECT_FALSE (banks.isBankNameTaken ("My Presets", 0));
    EXPECT_FALSE (banks.isBankNameTaken ("my presets", -1));
    EXPECT_EQ (banks.makeUniqueBankName ("My Presets", -1), "My Presets 3");
    EXPECT_EQ (banks.makeUniqueBankName ("My Presets", 0), "My Presets");
    EXPECT_EQ (banks.makeUniqueBankName ("My Presets 2", 0), "My Presets 2 2");
    EXPECT_EQ (banks.makeUniqueBankName ("Other", -1), "Other");

    struct FolderCase { const char* path; bool exists; const char* unique; };
    const FolderCase folders[] {
        { "Pads", true, "Pads 2" },
        { "Pad", false, "Pad" },
        { "Pads/Kick", false, "Pads/Kick 2" },       // a preset of that name, not a folder
        { "Lead", false, "Lead 3" },                 // presets Lead and Lead 2
        { "Empty", true, "Empty 2" },
        { "Deep", true, "Deep 2" },                  // through the folder list's Deep/Er
        { "empty", false, "empty" },
        { "", false, "" },
    };
    for (const auto& c : folders)
    {
        EXPECT_EQ (banks.folderExists (0, c.path), c.exists) << c.path;
        EXPECT_EQ (banks.makeUniqueFolderName (0, c.path), c.unique) << c.path;
    }
    EXPECT_FALSE (banks.folderExists (7, "Pads"));
    EXPECT_EQ (banks.makeUniqueFolderName (7, "Pads"), "Pads");

    EXPECT_EQ (banks.makeUniquePresetName (0, "Lead"), "Lead 3");
    EXPECT_EQ (banks.makeUniquePresetName (0, "Pads"), "Pads") << "folders are not consulted";
    EXPECT_EQ (banks.makeUniquePresetName (0, "lead"), "lead");
    EXPECT_EQ (banks.makeUniquePresetName (0, "Pads/Kick"), "Pads/Kick 2");
}

//==============================================================================
TEST (BanksHandOut, OneLiveCollectionAtATime)
{
    auto first = orv::SharedBanks::getShared();
    EXPECT_EQ (orv::SharedBanks::getShared(), first);
    first->scanned = true;

    std::weak_ptr<orv::SharedBanks> watch = first;
    first.reset();
    EXPECT_TRUE (watch.expired()) << "the hand-out does not keep it alive";

    const auto next = orv::SharedBanks::getShared();
    EXPECT_FALSE (next->scanned);
    EXPECT_TRUE (next->banks.isEmpty());
}

TEST (BanksHandOut, ConcurrentFirstCallsShareOneCollection)
{
    std::vector<std::shared_ptr<orv::SharedBanks>> got (8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back ([&got, i] { got[i] = orv::SharedBanks::getShared(); });
    for (auto& t : threads)
        t.join();
    for (const auto& g : got)
        EXPECT_EQ (g, got[0]);
}
