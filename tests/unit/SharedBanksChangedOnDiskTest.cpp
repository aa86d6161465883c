#include "unit/BankEditingFixture.h"
#include "unit/OtherProcess.h"
#include "unit/ReplacementStepWatch.h"
#include "unit/WithoutRenameExchange.h"
#include <atomic>
#include <cstdio>
#include <thread>

using namespace bankfiles;
using namespace banktest;

// A bank file may change after the collection read it: another plug-in
// process saves it, a backup is copied back, a path through a link reaches
// it. No preset may be lost: a save never writes over a file it did not
// read, and never writes a preset it could not read from the file as it is.
namespace
{
// One user bank "Shared": 0 P0  1 P1  2 P2, "a" holding the index.
class BanksChangedOnDisk : public Banks
{
protected:
    void SetUp() override
    {
        Banks::SetUp();
        writeSharedBank();
        ASSERT_EQ (banks.banks.size(), 1);
    }

    juce::File bankFile() const { return user.getChildFile ("Shared.orv"); }

    // The bank as each test starts with it, read by the collection.
    void writeSharedBank()
    {
        writeBankFile (bankFile(), "Shared",
                       { { "P0", { { "a", "0" } } }, { "P1", { { "a", "1" } } }, { "P2", { { "a", "2" } } } });
        scan();
    }

    // Another program puts a file with other values (P0=old0, P1=old1) in the
    // bank's place: renaming a copy over it (a new file) or writing into the
    // bank's own file (the same inode).
    struct Replacement { const char* what; std::function<void()> replace; };
    std::vector<Replacement> replacementsFromOutside()
    {
        const auto backup = dir.file ("backup.orv");
        writeBankFile (backup, "Shared", { { "P0", { { "a", "old0" } } }, { "P1", { { "a", "old1" } } } });

        return {
            { "renamed over", [this, backup] { ASSERT_TRUE (backup.copyFileTo (dir.file ("copy.orv")));
                                               ASSERT_EQ (std::rename (dir.file ("copy.orv").getFullPathName().toRawUTF8(),
                                                                       bankFile().getFullPathName().toRawUTF8()), 0); } },
            { "written into", [this, backup] { juce::FileOutputStream out (bankFile());
                                               ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
                                               out << fileBytes (backup); } },
        };
    }

    static juce::StringPairArray value (const juce::String& a) { return toPairs ({ { "a", a } }); }

    static juce::String changedMessage (const juce::String& name)
    {
        return "Bank \"" + name + "\" was changed on disk by another program and has been reloaded."
               " Nothing was saved: please try again.";
    }

    static juce::StringArray namesOf (const orv::SharedBanks& collection)
    {
        juce::StringArray names;
        for (const auto& p : collection.banks[0]->presets)
            names.add (p.name);
        return names;
    }

    // Every listed preset of the file as "name=a".
    juce::StringArray diskPresets() const
    {
        const auto disk = readDiskBank (bankFile());
        juce::StringArray result;
        for (int i = 0; i < disk.presetNames.size(); ++i)
            result.add (disk.presetNames[i] + "=" + (disk.presets[i].isObject() ? disk.paramOf (i, "a") : "null"));
        return result;
    }
};

// Process A edits the bank, then process B, which read the bank before A's
// save, edits it: B's edit is refused and B holds the bank as A left it; B's
// second try keeps both edits; A, now behind, is refused in turn.
TEST_F (BanksChangedOnDisk, EditsOfTwoProcessesAreBothKept)
{
    using Edit = std::function<bool (orv::SharedBanks&, juce::String&)>;
    struct Case
    {
        const char* what;
        Edit editA, editB;
        juce::StringArray namesAfterA, diskAfterA, diskAfterBoth;
        juce::String nameAfterBoth;
    };
    const Case cases[] {
        { "A adds, B adds",
          [] (auto& b, auto& e) { return b.addPreset (0, "From A", value ("a"), e); },
          [] (auto& b, auto& e) { return b.addPreset (0, "From B", value ("b"), e); },
          { "P0", "P1", "P2", "From A" }, { "P0=0", "P1=1", "P2=2", "From A=a" },
          { "P0=0", "P1=1", "P2=2", "From A=a", "From B=b" }, "Shared" },
        { "A deletes a preset, B renames the bank",
          [] (auto& b, auto& e) { return b.deletePreset (0, 0, e); },
          [] (auto& b, auto& e) { return b.renameBank (0, "Renamed", e); },
          { "P1", "P2" }, { "P1=1", "P2=2" }, { "P1=1", "P2=2" }, "Renamed" },
        { "A moves a preset into a folder, B overwrites another",
          [] (auto& b, auto& e) { return b.renamePreset (0, 2, "Pads/P2", e); },
          [] (auto& b, auto& e) { return b.overwritePreset (0, 0, value ("new"), e); },
          { "P0", "P1", "Pads/P2" }, { "P0=0", "P1=1", "Pads/P2=2" }, { "P0=new", "P1=1", "Pads/P2=2" }, "Shared" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSharedBank();

        orv::SharedBanks other;
        other.publicKey = banks.publicKey;
        juce::String otherError;

        OtherProcess b ({
            [&] { other.rescan (factory, user); return other.banks.size() == 1; },
            [&] { return c.editB (other, otherError); },
            [&] { return otherError == changedMessage ("Shared") && namesOf (other) == c.namesAfterA; },
        });
        ASSERT_TRUE (b.isRunning());
        ASSERT_TRUE (b.run (0));

        juce::String error;
        ASSERT_TRUE (c.editA (banks, error)) << error;

        EXPECT_FALSE (b.run (1)) << "B's bank was read before A's save: B must not write over it";
        EXPECT_TRUE (b.run (2)) << "B is told why and holds the bank as it now is";
        EXPECT_EQ (diskPresets(), c.diskAfterA);

        EXPECT_TRUE (b.run (1)) << "a second try works on the reloaded bank";
        EXPECT_EQ (diskPresets(), c.diskAfterBoth);
        EXPECT_EQ (readDiskBank (bankFile()).displayName, c.nameAfterBoth);

        const auto namesOnDisk = readDiskBank (bankFile()).presetNames;
        EXPECT_FALSE (banks.deletePreset (0, 0, error));
        EXPECT_EQ (error, changedMessage (c.nameAfterBoth));
        EXPECT_EQ (namesOf (banks), namesOnDisk);
        EXPECT_EQ (diskPresets(), c.diskAfterBoth);
    }
}

TEST_F (BanksChangedOnDisk, PresetsNeverReadAreReadFromTheFileAsItIsNow)
{
    // Another collection deletes P0 and adds Q: the file now holds P1, P2, Q.
    orv::SharedBanks other;
    other.publicKey = banks.publicKey;
    other.rescan (factory, user);
    juce::String error;
    ASSERT_TRUE (other.deletePreset (0, 0, error)) << error;
    ASSERT_TRUE (other.addPreset (0, "Q", value ("q"), error)) << error;

    // The collection still lists P0, P1, P2 under their old entries: a preset
    // is read only where the file as it is now holds it under its name.
    EXPECT_TRUE (banks.getPresetParams (0, 0).isVoid()) << "P0 is gone; preset_000 now holds P1";
    EXPECT_TRUE (banks.getPresetParams (0, 1).isVoid()) << "preset_001 now holds P2";
    EXPECT_TRUE (banks.getPresetParams (0, 2).isVoid()) << "preset_002 now holds Q";

    // Only added to: the presets are where they were.
    writeSharedBank();
    other.rescan (factory, user);
    ASSERT_TRUE (other.addPreset (0, "Q", value ("q"), error)) << error;
    EXPECT_EQ (banks.getPresetParams (0, 1)["a"].toString(), "1");
    EXPECT_EQ (banks.getPresetParams (0, 2)["a"].toString(), "2");
}

TEST_F (BanksChangedOnDisk, FileReplacedFromOutsideIsReloadedBeforeAnyEdit)
{
    for (const auto& c : replacementsFromOutside())
    {
        SCOPED_TRACE (c.what);
        writeSharedBank();
        c.replace();

        juce::String error;
        EXPECT_FALSE (banks.createFolder (0, "New", error));
        EXPECT_EQ (error, changedMessage ("Shared"));
        EXPECT_EQ (diskPresets(), juce::StringArray ({ "P0=old0", "P1=old1" })) << "the file is left as it was put there";
        EXPECT_EQ (presetNames (0), juce::StringArray ({ "P0", "P1" }));

        ASSERT_TRUE (banks.createFolder (0, "New", error)) << error;
        EXPECT_EQ (diskPresets(), juce::StringArray ({ "P0=old0", "P1=old1" }));
        EXPECT_EQ (readDiskBank (bankFile()).folderNames, juce::StringArray ({ "New" }));
    }
}

// Another program puts its own version of the bank in place after a save
// has looked at the file and read the presets from it, just before the save
// writes: the save is refused, and the other program's file stays.
TEST_F (BanksChangedOnDisk, FileReplacedWhileASaveReadsItIsNotWrittenOver)
{
    for (const auto& c : replacementsFromOutside())
    {
        SCOPED_TRACE (c.what);
        writeSharedBank();

        int writes = 0;
        banks.beforeBankFileWritten = [&] (const PresetBank& bank)
        {
            // Called once the save has read what it takes from the file.
            ASSERT_EQ (bank.file, bankFile());
            if (writes++ == 0)
                c.replace();
        };

        juce::String error;
        EXPECT_FALSE (banks.addPreset (0, "New", value ("n"), error));
        EXPECT_EQ (error, changedMessage ("Shared"));
        EXPECT_EQ (diskPresets(), juce::StringArray ({ "P0=old0", "P1=old1" })) << "the file is left as it was put there";
        EXPECT_EQ (presetNames (0), juce::StringArray ({ "P0", "P1" }));

        ASSERT_TRUE (banks.addPreset (0, "New", value ("n"), error)) << error;
        EXPECT_EQ (diskPresets(), juce::StringArray ({ "P0=old0", "P1=old1", "New=n" }));
        banks.beforeBankFileWritten = nullptr;
    }
}

// A sync tool or an editor saves the bank its own way, renaming a new file
// over it, while a save of the collection writes: at the save's last write,
// at the sync of its new file, right before the new file takes the bank's
// place. The save is refused and the bank read again, the other program's
// file left in place: a save never reports success with that file lost. The
// same where the file system cannot exchange two files in one step.
TEST_F (BanksChangedOnDisk, ABankRenamedOverWhileASaveWritesIsNeverWrittenOver)
{
    using orv::platform::ReplacementStep;
    struct Case { const char* what; ReplacementStep step; };
    const Case cases[] {
        { "at the last write", ReplacementStep::write },
        { "at the sync of the new file", ReplacementStep::syncFile },
        { "right before the rename", ReplacementStep::rename },
    };

    const auto renamedOver = replacementsFromOutside()[0];

    // The writes of such a save, counted as it runs undisturbed.
    int writesOfTheSave = 0;
    {
        const ScopedReplacementStepWatcher counting ([&] (ReplacementStep step, const juce::File&)
                                                     { writesOfTheSave += step == ReplacementStep::write ? 1 : 0; });
        juce::String error;
        ASSERT_TRUE (banks.addPreset (0, "New", value ("n"), error)) << error;
    }
    ASSERT_GT (writesOfTheSave, 0);

    const auto saveWhileRenamedOver = [&] (const Case& c)
    {
        juce::String error;
        bool saved = false;
        {
            int seen = 0;
            const ScopedReplacementStepWatcher replacing ([&] (ReplacementStep step, const juce::File&)
            {
                if (step == c.step && ++seen == (step == ReplacementStep::write ? writesOfTheSave : 1))
                    renamedOver.replace();
            });
            saved = banks.addPreset (0, "New", value ("n"), error);
        }

        EXPECT_FALSE (saved) << "reported saved, with the other program's file lost";
        EXPECT_EQ (error, changedMessage ("Shared"));
        EXPECT_EQ (diskPresets(), juce::StringArray ({ "P0=old0", "P1=old1" })) << "the other program's file is in place";
        EXPECT_EQ (presetNames (0), juce::StringArray ({ "P0", "P1" })) << "the bank is read again";
        EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);

        ASSERT_TRUE (banks.addPreset (0, "New", value ("n"), error)) << error;
        EXPECT_EQ (diskPresets(), juce::StringArray ({ "P0=old0", "P1=old1", "New=n" }));
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSharedBank();
        saveWhileRenamedOver (c);
    }

    if (! withoutexchange::isAvailable())
        GTEST_SKIP() << "this system cannot filter a process's system calls";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.what) + ", without the exchange");
        writeSharedBank();
        runWithoutRenameExchange ([&] { saveWhileRenamedOver (c); });
    }
}

// A sync tool may bring its copy the moment after a save landed: the save
// stands, and the bank then shows the file that is there, as a refresh
// would. Its next edit goes on top of that file, never mixing the tool's
// entries with the names of the save before.
TEST_F (BanksChangedOnDisk, ABankRenamedOverRightAfterASaveShowsThatFile)
{
    using orv::platform::ReplacementStep;
    const auto renamedOver = replacementsFromOutside()[0];

    juce::String error;
    {
        const ScopedReplacementStepWatcher replacing ([&] (ReplacementStep step, const juce::File&)
        {
            if (step == ReplacementStep::syncFolder)
                renamedOver.replace();
        });
        EXPECT_TRUE (banks.addPreset (0, "New", value ("n"), error)) << error;
    }

    EXPECT_EQ (diskPresets(), juce::StringArray ({ "P0=old0", "P1=old1" })) << "the other program's file is in place";
    EXPECT_EQ (namesOf (banks), juce::StringArray ({ "P0", "P1" })) << "the bank shows it";

    ASSERT_TRUE (banks.addPreset (0, "Next", value ("x"), error)) << error;
    EXPECT_EQ (diskPresets(), juce::StringArray ({ "P0=old0", "P1=old1", "Next=x" }));
}

TEST_F (BanksChangedOnDisk, FileRemovedFromOutsideMakesTheBankReadOnly)
{
    ASSERT_EQ (banks.getPresetParams (0, 1)["a"].toString(), "1");
    ASSERT_TRUE (bankFile().deleteFile());

    juce::String error;
    EXPECT_FALSE (banks.addPreset (0, "New", value ("n"), error));
    EXPECT_EQ (error, "Bank \"Shared\" was removed or damaged on disk by another program."
                      " Nothing was saved: the bank is now read-only.");
    EXPECT_FALSE (bankFile().exists()) << "no file of unreadable presets is written in its place";
    EXPECT_FALSE (banks.isBankWritable (0));
    EXPECT_EQ (banks.getPresetParams (0, 1)["a"].toString(), "1") << "what was read can still be exported";
}

TEST_F (BanksChangedOnDisk, ExportThroughALinkedFolderNeverReplacesALoadedBank)
{
    const auto link = dir.file ("link");
    ASSERT_TRUE (user.createSymbolicLink (link, true));
    const auto before = fileBytes (bankFile());

    juce::String error;
    EXPECT_FALSE (banks.exportPresets (0, { 0 }, {}, "Export", link.getChildFile ("Shared.orv"), error));
    EXPECT_EQ (error, "Cannot export over the loaded bank \"Shared\".");
    EXPECT_EQ (fileBytes (bankFile()), before);
    EXPECT_EQ (diskPresets(), juce::StringArray ({ "P0=0", "P1=1", "P2=2" }));
}

// Two processes edit one bank as fast as they can: each refused save is
// tried again on the reloaded bank, and in the end every edit is in the file.
TEST_F (BanksChangedOnDisk, ConcurrentEditsFromTwoProcessesAreAllKept)
{
    constexpr int editsEach = 25;

    const auto addAll = [this] (orv::SharedBanks& collection, const juce::String& prefix)
    {
        for (int i = 0; i < editsEach; ++i)
        {
            juce::String error;
            int tries = 0;
            while (! collection.addPreset (0, prefix + juce::String (i), value (juce::String (i)), error))
                if (error != changedMessage ("Shared") || ++tries > 1000)
                    return false;
        }
        return true;
    };

    orv::SharedBanks other;
    other.publicKey = banks.publicKey;

    OtherProcess b ({ [&] { other.rescan (factory, user); return addAll (other, "B"); } });
    ASSERT_TRUE (b.start (0));
    EXPECT_TRUE (addAll (banks, "A"));
    EXPECT_TRUE (b.finish());

    const auto disk = diskPresets();
    EXPECT_EQ (disk.size(), 3 + 2 * editsEach);
    EXPECT_FALSE (disk.joinIntoString (",").contains ("null"));
    for (int i = 0; i < editsEach; ++i)
    {
        EXPECT_TRUE (disk.contains ("A" + juce::String (i) + "=" + juce::String (i)));
        EXPECT_TRUE (disk.contains ("B" + juce::String (i) + "=" + juce::String (i)));
    }
}

// Two processes write one container over and over while a third party reads
// it: a reader only ever finds a whole file, old or new.
TEST_F (BanksChangedOnDisk, ConcurrentWritersNeverExposeAHalfWrittenFile)
{
    constexpr int writesEach = 120;
    juce::Random random (7);
    juce::MemoryBlock noise (100000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    const auto writeMany = [&] (const juce::String& who)
    {
        for (int i = 0; i < writesEach; ++i)
        {
            juce::String error;
            juce::Array<ResourceInput> inputs;
            inputs.add ({ "__PRESET_META__", 2, bankfiles::bytesOf ("{\"display_name\": \"" + who + "\"}") });
            inputs.add ({ "noise", 5, noise });
            if (! writeResourceFile (bankFile(), inputs, error))
                return false;
        }
        return true;
    };

    OtherProcess b ({ [&] { return writeMany ("B"); } });

    std::atomic<bool> writing { true };
    std::atomic<int> reads { 0 }, badReads { 0 };
    std::thread reader ([&]
    {
        while (writing.load())
        {
            ResourceFile file;
            juce::String error;
            ++reads;

            // A read that the next replacement overtook is refused, not wrong.
            if (! file.open (bankFile(), error)
                || (! parseBankJson (file.readEntry ("__PRESET_META__", {})).isObject() && file.isCurrent()))
                ++badReads;
        }
    });

    ASSERT_TRUE (b.start (0));
    const auto wroteAll = writeMany ("A");
    const auto otherWroteAll = b.finish();
    writing = false;
    reader.join();

    EXPECT_TRUE (wroteAll);
    EXPECT_TRUE (otherWroteAll);
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (badReads.load(), 0);
    EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}
} // namespace
