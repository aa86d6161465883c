/*
 * Exercises the whole-bank operations of the shared bank collection: delete, rename, import,
 * export and listing the presets in a folder. The fixture writes a read-only factory bank and a
 * five-preset user bank, then scans, so every test starts with the factory bank at index 0 and the
 * user bank at index 1. Each test calls one operation on `banks` and checks the returned error
 * text, the bank names the collection reports, and the files on disk, often by comparing bytes
 * taken before the call. Failure tests block writes or lock the user folder, then check that
 * neither the collection nor the folder changed.
 */
#include "unit/BankEditingFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/SpecialFiles.h"
#include "tools/orvsign/ContainerSigner.h"
#include "tools/orvsign/TestKeys.h"
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <optional>

using namespace bankfiles;
using namespace banktest;

namespace
{
// Marks a folder immutable, so that nothing inside can be removed, renamed or
// created, not even by root. Cleared again when the object goes.
class ScopedImmutable
{
public:
    // The path is kept as a std::string because it is handed straight to open(); `active` stays
    // false unless the flag was really set.
    explicit ScopedImmutable (const juce::File& folder) : path (folder.getFullPathName().toStdString())
    {
        // Setting the flag needs a file system and privileges that support it, so the outcome is
        // kept for tests to skip on, and the destructor only clears a flag this object set.
        active = setFlag (true);
    }

    ~ScopedImmutable()
    {
        if (active)
            setFlag (false);
    }

    bool isActive() const { return active; }

private:
    // Opens the folder itself, reads its inode flags, changes the immutable bit and writes the
    // flags back. Returns false if the open, the read or the write fails. Once the open succeeds,
    // the descriptor is closed whichever way the ioctls go.
    bool setFlag (bool on)
    {
        const int fd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;

        int flags = 0;
        bool ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok)
        {
            // Only the immutable bit is switched; every other inode flag is written back as it was
            // read.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close (fd);
        return ok;
    }

    std::string path;
    bool active = false;
};

// Factory bank "Factory" (read-only) and user bank "User":
//   0 Pads/Warm  1 Pads/Soft/Air  2 Init  3 AB/x  4 A/y, folders Pads, Pads/Soft.
class BanksWholeBanks : public Banks
{
protected:
    // The factory file holds two presets and the user file five, plus the folders Pads and
    // Pads/Soft. The index assertions after the scan pin down the factoryIndex and userIndex
    // constants that every test relies on.
    void SetUp() override
    {
        Banks::SetUp();
        ASSERT_TRUE (sources.createDirectory().wasOk());
        writeBankFile (factory.getChildFile ("Factory.orv"), "Factory",
                       { { "Init", { { "gain", "0" } } }, { "Pads/Warm", { { "gain", "-3" } } } });
        writeBankFile (userFile(), "User",
                       { { "Pads/Warm", { { "a", "1" } } }, { "Pads/Soft/Air", { { "a", "2" } } },
                         { "Init", { { "a", "3" } } }, { "AB/x", { { "a", "4" } } }, { "A/y", { { "a", "5" } } } },
                       { "Pads", "Pads/Soft" });
        scan();
        ASSERT_EQ (bankIndexOf (banks, "Factory"), factoryIndex);
        ASSERT_EQ (bankIndexOf (banks, "User"), userIndex);
    }

    juce::File userFile() const { return user.getChildFile ("User.orv"); }

    // Lists the user folder one level deep, files and folders alike, sorted with case mattering.
    // Comparing two listings therefore shows any file a failed operation created, removed or left
    // behind as a temporary.
    juce::StringArray userFolderListing() const
    {
        juce::StringArray names;
        for (const auto& f : user.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // A plain bank file to import, with an unchanged copy of its bytes.
    juce::File writeSource (const juce::String& fileName, const juce::String& displayName)
    {
        const auto file = sources.getChildFile (fileName);
        // Two presets, one inside Pads, and a folder list that also names "Empty", a folder with
        // no presets, so imports can be checked to carry folders over even when no preset lives in
        // them.
        writeBankFile (file, displayName, { { "Lead", { { "x", "1" } } }, { "Pads/Air", { { "x", "2" } } } }, { "Pads", "Empty" });
        return file;
    }

    // Valid only after SetUp's scan, which asserts that these are the two banks' positions.
    static constexpr int factoryIndex = 0;
    static constexpr int userIndex = 1;
    juce::File sources = dir.file ("sources");
};

//==============================================================================
TEST_F (BanksWholeBanks, DeleteAndRenameRefuseFactoryAndMissingBanks)
{
    // Each case is a call that must fail, and the exact message it must leave in the error string.
    // With two banks loaded, index 2 is one past the end.
    struct Case { const char* what; std::function<bool (juce::String&)> op; juce::String message; };
    const std::vector<Case> cases {
        { "delete -1",          [&] (auto& e) { return banks.deleteBank (-1, e); }, "Bank index out of range." },
        { "delete = count",     [&] (auto& e) { return banks.deleteBank (2, e); }, "Bank index out of range." },
        { "delete factory",     [&] (auto& e) { return banks.deleteBank (factoryIndex, e); }, "Bank \"Factory\" is read-only." },
        { "rename out of range", [&] (auto& e) { return banks.renameBank (2, "X", e); }, "Bank index out of range." },
        { "rename factory",     [&] (auto& e) { return banks.renameBank (factoryIndex, "X", e); }, "Bank \"Factory\" is read-only." },
        { "rename to nothing",  [&] (auto& e) { return banks.renameBank (userIndex, "", e); }, "Bank name is empty." },
        { "rename to a taken name", [&] (auto& e) { return banks.renameBank (userIndex, "Factory", e); }, "A bank named \"Factory\" already exists." },
    };

    // Taken once, so after all the cases it shows that no refused call wrote to the user file.
    const auto userBytes = fileBytes (userFile());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_FALSE (c.op (error));
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)", "User" }));
    }
    EXPECT_TRUE (factory.getChildFile ("Factory.orv").existsAsFile());
    EXPECT_EQ (fileBytes (userFile()), userBytes);
}

TEST_F (BanksWholeBanks, DeleteMovesTheFileToTheTrashAndDropsTheBank)
{
    // A third bank sorts after User, so once User is deleted, Zed moves into index 1, which the
    // assertions then check.
    writeBankFile (user.getChildFile ("Zed.orv"), "Zed", {});
    scan();
    // The trash lives under a fake home that ScopedHome points the delete at while it is in scope.
    const auto trash = dir.file ("home/.local/share/Trash/files");
    ASSERT_TRUE (trash.createDirectory().wasOk());
    const auto userBytes = fileBytes (userFile());

    {
        const ScopedHome home (dir.file ("home"));
        juce::String error;
        ASSERT_TRUE (banks.deleteBank (userIndex, error)) << error;
    }

    EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)", "Zed" }));
    EXPECT_EQ (banks.getBankName (userIndex), "Zed");
    EXPECT_FALSE (userFile().exists());
    // Byte-equal content in the trash shows that the file was moved there, not rewritten.
    EXPECT_EQ (fileBytes (trash.getChildFile ("User.orv")), userBytes);

    // Without a trash the file is deleted.
    {
        // This home folder is never created, so there is no trash and the delete has to remove the
        // file outright.
        const ScopedHome home (dir.file ("nohome"));
        juce::String error;
        ASSERT_TRUE (banks.deleteBank (userIndex, error)) << error;
    }
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)" }));
    EXPECT_FALSE (user.getChildFile ("Zed.orv").exists());
}

TEST_F (BanksWholeBanks, DeleteThatCannotRemoveTheFileKeepsTheBank)
{
    // No trash, so the delete tries to remove the file directly, and the immutable folder makes
    // that removal fail.
    const ScopedHome home (dir.file ("nohome"));
    const ScopedImmutable locked (user);
    if (! locked.isActive())
        GTEST_SKIP() << "the file system cannot mark a folder immutable here";

    juce::String error;
    EXPECT_FALSE (banks.deleteBank (userIndex, error));
    EXPECT_EQ (error, "Cannot delete \"" + userFile().getFullPathName() + "\".");
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)", "User" }));
    EXPECT_TRUE (userFile().existsAsFile());
    // The bank that failed to delete still matches what its file holds.
    expectBankAsOnDisk (banks, userIndex);
}

TEST_F (BanksWholeBanks, RenameWritesTheNewNameAndKeepsTheFileName)
{
    juce::String error;

    // Its own name: true without any write (a write would fail here).
    blockWritesTo (userFile());
    EXPECT_TRUE (banks.renameBank (userIndex, "User", error));
    EXPECT_TRUE (error.isEmpty());
    tempFileFor (userFile()).deleteRecursively();

    // Differs from another bank's name only in case.
    ASSERT_TRUE (banks.renameBank (userIndex, "factory", error)) << error;
    EXPECT_EQ (banks.getBankName (userIndex), "factory");
    // The folder still holds just User.orv: the file keeps its name and no temporary is left.
    EXPECT_EQ (userFolderListing(), juce::StringArray ({ "User.orv" }));

    // Only the display name changes. Preset order, folders and each preset's value ("a" is i + 1
    // for preset i) come through the rewrite.
    const auto disk = readDiskBank (userFile());
    EXPECT_EQ (disk.displayName, "factory");
    EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Pads/Warm", "Pads/Soft/Air", "Init", "AB/x", "A/y" }));
    EXPECT_EQ (disk.folderNames, juce::StringArray ({ "Pads", "Pads/Soft" }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (disk.paramOf (i, "a"), juce::String (i + 1));
}

// A whole-bank operation whose write fails reports the writer's message,
// leaves the file it was writing as it was and every loaded bank as its file
// holds it; the next save of the user bank writes what its file held.
TEST_F (BanksWholeBanks, FailedWritesLeaveEveryBankAsOnDisk)
{
    // The export target already holds a bank, so the failed export can be checked to leave its old
    // bytes.
    const auto source = writeSource ("Name.orv", "Name");
    const auto exported = sources.getChildFile ("Out.orv");
    writeBankFile (exported, "Out", { { "Old", { { "x", "9" } } } });

    struct Case { const char* what; juce::File written; std::function<bool (juce::String&)> op; };
    // `written` is the file each operation writes: the user file for a rename, Name.orv in the
    // user folder for an import, and the target for an export.
    const std::vector<Case> cases {
        { "rename", userFile(), [&] (auto& e) { return banks.renameBank (userIndex, "Renamed", e); } },
        { "import", user.getChildFile ("Name.orv"), [&] (auto& e) { return banks.importBank (source, e) >= 0; } },
        { "export", exported, [&] (auto& e) { return banks.exportPresets (userIndex, { 0, 2 }, "", "New", exported, e); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Rescanned each time, so that a previous case's save does not decide what this case
        // starts from.
        scan();
        const auto before = fileBytes (c.written);
        blockWritesTo (c.written);

        juce::String error;
        EXPECT_FALSE (c.op (error));
        EXPECT_EQ (error, blockedWriteMessage (c.written));
        EXPECT_EQ (fileBytes (c.written), before);
        EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)", "User" }));
        for (int b = 0; b < banks.banks.size(); ++b)
            expectBankAsOnDisk (banks, b);

        // After the block is lifted, saving the user bank must write "User" again. That shows the
        // failed rename did not leave the new name in memory.
        tempFileFor (c.written).deleteRecursively();
        ASSERT_TRUE (banks.saveBank (*banks.banks[userIndex], error)) << error;
        EXPECT_EQ (readDiskBank (userFile()).displayName, "User");
    }
}

//==============================================================================
TEST_F (BanksWholeBanks, ImportTwiceGivesUniqueNamesAndFiles)
{
    const auto source = writeSource ("Name.orv", "Name");
    const auto sourceBytes = fileBytes (source);

    juce::String error;
    // The result is the new bank's index, appended after the two scanned banks: 2, then 3.
    EXPECT_EQ (banks.importBank (source, error), 2) << error;
    EXPECT_EQ (banks.importBank (source, error), 3) << error;

    // A clash of display names adds " 2" to the name. The space then turns into an underscore in
    // the file name, giving Name_2.orv.
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)", "User", "Name", "Name 2" }));
    EXPECT_EQ (banks.banks[2]->file, user.getChildFile ("Name.orv"));
    EXPECT_EQ (banks.banks[3]->file, user.getChildFile ("Name_2.orv"));
    EXPECT_TRUE (banks.isBankWritable (3));
    EXPECT_EQ (fileBytes (source), sourceBytes);

    for (const auto& [fileName, displayName] : { std::pair<const char*, const char*> { "Name.orv", "Name" },
                                                 { "Name_2.orv", "Name 2" } })
    {
        SCOPED_TRACE (fileName);
        const auto disk = readDiskBank (user.getChildFile (fileName));
        EXPECT_EQ (disk.displayName, displayName);
        EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Lead", "Pads/Air" }));
        EXPECT_EQ (disk.folderNames, juce::StringArray ({ "Pads", "Empty" }));
        EXPECT_EQ (disk.paramOf (0, "x"), "1");
        EXPECT_EQ (disk.paramOf (1, "x"), "2");
    }

    // Another collection reading the folder finds the same banks.
    orv::SharedBanks reread;
    reread.rescan (factory, user);
    EXPECT_EQ (reread.locatePreset ("Name", "Pads/Air"), std::make_pair (1, 1));
    EXPECT_EQ (reread.locatePreset ("Name 2", "Lead"), std::make_pair (2, 0));
}

TEST_F (BanksWholeBanks, ImportNeverOverwritesAFileInTheUserFolder)
{
    const auto source = writeSource ("Name.orv", "Name");
    const auto existing = user.getChildFile ("Name.orv");
    // Name.orv is taken by a file that is not a bank and is never loaded, so only a file-name
    // clash remains.
    ASSERT_TRUE (existing.replaceWithText ("not loaded"));

    juce::String error;
    const auto index = banks.importBank (source, error);
    ASSERT_EQ (index, 2) << error;
    EXPECT_EQ (banks.getBankName (index), "Name");
    // A clash of file names alone gives Name2.orv with no separator, while the display name stays
    // "Name".
    EXPECT_EQ (banks.banks[index]->file, user.getChildFile ("Name2.orv"));
    EXPECT_EQ (existing.loadFileAsString(), "not loaded");
    EXPECT_EQ (readDiskBank (user.getChildFile ("Name2.orv")).displayName, "Name");

    // A link that leads nowhere holds its name too, and is neither replaced
    // nor written through.
    const auto gone = sources.getChildFile ("gone/Other.orv");
    // A symbolic link whose target does not exist still takes the name. The import picks
    // Other2.orv, and the link's target must not come into being through a write.
    ASSERT_TRUE (juce::File::createSymbolicLink (user.getChildFile ("Other.orv"), gone.getFullPathName(), false));
    const auto other = banks.importBank (writeSource ("Other.orv", "Other"), error);
    ASSERT_GE (other, 0) << error;
    EXPECT_EQ (banks.banks[other]->file, user.getChildFile ("Other2.orv"));
    EXPECT_TRUE (user.getChildFile ("Other.orv").isSymbolicLink());
    EXPECT_FALSE (gone.exists());
}

TEST_F (BanksWholeBanks, ImportedFileNamesStayInTheUserFolder)
{
    struct Case { juce::String displayName, fileName; };
    const std::vector<Case> cases {
        { "../../Escape", ".._.._Escape.orv" },
        { "~", "~.orv" },
        { "~/Home", "~_Home.orv" },
        { "~root", "~root.orv" },
        { "..", "...orv" },
        { "a:b*c?d\"e<f>g|h\\i", "a_b_c_d_e_f_g_h_i.orv" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.displayName);
        // The same source file name is rewritten on each pass with the case's display name.
        const auto source = writeSource ("source.orv", c.displayName);
        juce::String error;
        const auto index = banks.importBank (source, error);
        ASSERT_GE (index, 0) << error;
        // The full path must be the user folder plus the expected name, so no display name leads
        // to a file outside that folder.
        EXPECT_EQ (banks.banks[index]->file.getFullPathName(), user.getFullPathName() + "/" + c.fileName);
        // The display name itself is kept as given; only the file name is changed.
        EXPECT_EQ (readDiskBank (banks.banks[index]->file).displayName, c.displayName);
    }
}

TEST_F (BanksWholeBanks, ImportedPresetsAreReadFromTheNewFileWhenUsed)
{
    const auto source = writeSource ("Name.orv", "Name");
    juce::String error;
    const auto index = banks.importBank (source, error);
    ASSERT_EQ (index, 2) << error;

    // The import holds none of its presets: like a scanned bank's, each is
    // read from the bank's file when first used.
    for (const auto& slot : banks.banks[index]->presetCache)
        EXPECT_TRUE (slot.isVoid());

    // The first use of each preset reads it from the imported file and fills its slot.
    EXPECT_EQ (banks.getPresetParams (index, 0)["x"].toString(), "1");
    EXPECT_EQ (banks.getPresetParams (index, 1)["x"].toString(), "2");
    expectBankAsOnDisk (banks, index);
}

TEST_F (BanksWholeBanks, ImportWithoutDisplayNameUsesTheFileName)
{
    // An empty display name makes the import use the file name without its extension. That name
    // then becomes My_Bank.orv on disk, with the space replaced.
    const auto source = writeSource ("My Bank.orv", "");
    juce::String error;
    const auto index = banks.importBank (source, error);
    ASSERT_EQ (index, 2) << error;
    EXPECT_EQ (banks.getBankName (index), "My Bank");
    EXPECT_EQ (readDiskBank (user.getChildFile ("My_Bank.orv")).displayName, "My Bank");
}

// How each entry of a test container is sealed: enciphered, compressed, the container signed, and
// the private key used to build it.
struct SealedCase
{
    const char* what;
    bool encipher, compress, sign;
    juce::String signingKey;
};

TEST_F (BanksWholeBanks, ImportOfSignedOrEncipheredBanksGivesPlainUnsignedBanks)
{
    using namespace orvsign::testkeys;

    // The last case signs with a second key and still imports, so signatures are not checked. The
    // third case enciphers without signing or compressing.
    const std::vector<SealedCase> cases {
        { "signed",                             false, true,  true,  firstPrivate },
        { "enciphered and signed",              true,  true,  true,  firstPrivate },
        { "enciphered, not compressed",         true,  false, false, firstPrivate },
        { "signature of another key: not checked", false, true, true, secondPrivate },
    };

    // A fixed seed makes the built containers the same on every run.
    juce::Random random (42);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto name = juce::String ("Sealed ") + c.what;

        juce::Array<orvsign::Entry> entries;
        const auto metaText = bankfiles::meta (name, { "Init", "Keys/Soft" }, { "Keys" });
        // Each entry gets a name, a number, its bytes, and the case's compress and encipher flags.
        entries.add ({ PresetBank::metaEntryName, 2, bankfiles::bytesOf (metaText), c.compress, c.encipher });
        entries.add ({ "preset_000", 5, bankfiles::bytesOf (toBankJson (makePresetJson ("Init", { { "gain", "1.5" } }))), c.compress, c.encipher });
        entries.add ({ "preset_001", 5, bankfiles::bytesOf (toBankJson (makePresetJson ("Keys/Soft", { { "gain", "-2" } }))), c.compress, c.encipher });
        const auto source = sources.getChildFile ("sealed.orv");
        const auto container = orvsign::buildContainer (entries, c.signingKey, c.sign, random);
        ASSERT_TRUE (source.replaceWithData (container.getData(), container.getSize()));

        juce::String error;
        const auto index = banks.importBank (source, error);
        ASSERT_GE (index, 0) << error;
        EXPECT_EQ (banks.getBankName (index), name);

        const auto disk = readDiskBank (banks.banks[index]->file);
        // The imported copy holds the same three entries, written back plain whatever sealing the
        // source had.
        EXPECT_EQ (disk.entryNames, juce::StringArray ({ "__PRESET_META__", "preset_000", "preset_001" }));
        EXPECT_TRUE (disk.allPlain);
        EXPECT_EQ (disk.displayName, name);
        EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Init", "Keys/Soft" }));
        EXPECT_EQ (disk.folderNames, juce::StringArray ({ "Keys" }));
        EXPECT_EQ (disk.paramOf (0, "gain"), "1.5");
        EXPECT_EQ (disk.paramOf (1, "gain"), "-2");
    }
}

TEST_F (BanksWholeBanks, ImportThatFailsLeavesNoFileAndNoBank)
{
    using namespace orvsign::testkeys;
    juce::Random random (7);

    const auto notContainer = sources.getChildFile ("junk.orv");
    notContainer.replaceWithText ("just text, no container");
    const auto missing = sources.getChildFile ("missing.orv");
    // The FIFO counts the readers that open it, which is checked once every case has run.
    const WatchedFifo fifo (sources.getChildFile ("pipe.orv"));
    ASSERT_TRUE (fifo.isMade());

    const auto noMeta = sources.getChildFile ("nometa.orv");
    {
        juce::String error;
        // The write's error string is not checked here; a missing meta entry is what the import
        // case tests.
        writeResourceFile (noMeta, { { "preset_000", 5, bankfiles::bytesOf ("{}") } }, error);
    }
    const auto metaString = sources.getChildFile ("string.orv");
    {
        juce::String error;
        writeResourceFile (metaString, { { PresetBank::metaEntryName, 2, bankfiles::bytesOf ("\"a string\"") } }, error);
    }
    const auto badPreset = sources.getChildFile ("bad.orv");
    // Preset 1's content is replaced by the unfinished JSON "[1, 2", so the meta is valid but that
    // preset cannot be parsed.
    writeBankFile (badPreset, "Bad", { { "Ok", { { "x", "1" } } }, { "Pads/Bad", {} } }, {}, { { 1, "[1, 2" } });

    const auto otherKey = sources.getChildFile ("otherkey.orv");
    {
        juce::Array<orvsign::Entry> entries;
        // The meta entry is enciphered while building with the second key. Unlike a mere signature
        // by that key, this makes the bank unreadable to the import.
        entries.add ({ PresetBank::metaEntryName, 2, bankfiles::bytesOf ("{\"display_name\": \"K\", \"preset_names\": []}"), true, true });
        const auto data = orvsign::buildContainer (entries, secondPrivate, false, random);
        otherKey.replaceWithData (data.getData(), data.getSize());
    }

    struct Case { const char* what; juce::File source; juce::String message; };
    const std::vector<Case> cases {
        { "not a container", notContainer,
          "\"junk.orv\" is not a preset bank: Not a valid .orv resource file:\n" + notContainer.getFullPathName() },
        { "missing file", missing,
          "\"missing.orv\" is not a preset bank: Resource file not found:\n" + missing.getFullPathName() },
        { "a FIFO", sources.getChildFile ("pipe.orv"),
          "\"pipe.orv\" is not a preset bank: Could not open resource file:\n" + sources.getChildFile ("pipe.orv").getFullPathName() },
        { "no meta entry", noMeta, "\"nometa.orv\" is not a preset bank." },
        { "meta is a JSON string", metaString, "\"string.orv\" is not a preset bank." },
        { "enciphered for another key", otherKey, "\"otherkey.orv\" is not a preset bank." },
        { "a preset cannot be read", badPreset, "Preset \"Pads/Bad\" in \"bad.orv\" cannot be read." },
    };

    const auto listing = userFolderListing();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_EQ (banks.importBank (c.source, error), -1);
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)", "User" }));
        // The listing matches the one taken before, so no failed import left a file behind.
        EXPECT_EQ (userFolderListing(), listing);
    }
    // Zero readers means the import never opened the FIFO for reading.
    EXPECT_EQ (fifo.getReadersSeen(), 0) << "the FIFO was opened for reading";
}

TEST_F (BanksWholeBanks, ImportWhoseWriteFailsLeavesNoFileAndNoBank)
{
    const auto source = writeSource ("Name.orv", "Name");
    // This blocks the exact file name the import would pick, so its write fails.
    blockWritesTo (user.getChildFile ("Name.orv"));
    const auto listing = userFolderListing();

    juce::String error;
    EXPECT_EQ (banks.importBank (source, error), -1);
    EXPECT_EQ (error, blockedWriteMessage (user.getChildFile ("Name.orv")));
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)", "User" }));
    EXPECT_EQ (userFolderListing(), listing);
    EXPECT_FALSE (user.getChildFile ("Name.orv").exists());
}

TEST_F (BanksWholeBanks, ImportCreatesAMissingUserFolderOrSaysItCannot)
{
    const auto source = writeSource ("Name.orv", "Name");

    // Neither folder exists yet, and the import creates both before writing.
    banks.userFolder = dir.file ("fresh/Presets");
    juce::String error;
    ASSERT_EQ (banks.importBank (source, error), 2) << error;
    EXPECT_EQ (readDiskBank (dir.file ("fresh/Presets/Name.orv")).displayName, "Name");

    // The parent is a regular file, so the folder cannot be made and the import reports that there
    // is no folder.
    const auto blocker = dir.file ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));
    banks.userFolder = blocker.getChildFile ("Presets");
    EXPECT_EQ (banks.importBank (source, error), -1);
    EXPECT_EQ (error, "There is no user presets folder to import into.");
    // Only the first import in this test added a bank.
    EXPECT_EQ (banks.banks.size(), 3);
}

//==============================================================================
TEST_F (BanksWholeBanks, ExportRemovesThePrefixAndLeavesTheCollectionAlone)
{
    const auto target = sources.getChildFile ("Pads.orv");
    const auto userBytes = fileBytes (userFile());

    juce::String error;
    // Every exported name that starts with the prefix loses it, while "Init", which lacks it, is
    // kept whole.
    ASSERT_TRUE (banks.exportPresets (userIndex, { 0, 1, 2 }, "Pads/", "Pads Export", target, error)) << error;

    const auto disk = readDiskBank (target);
    EXPECT_EQ (disk.displayName, "Pads Export");
    EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Warm", "Soft/Air", "Init" }));
    // The export writes no folder list, though the source bank has one.
    EXPECT_FALSE (disk.hasFolderNames);
    EXPECT_TRUE (disk.allPlain);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (disk.paramOf (i, "a"), juce::String (i + 1));
        // The name stored inside each preset matches the shortened list name.
        EXPECT_EQ (disk.presets[i].getProperty ("name", {}).toString(), disk.presetNames[i]);
    }

    // The source bank, its cached objects and its file are as they were.
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)", "User" }));
    // The source bank's cached preset still carries its full name, so shortening the names did not
    // reach the loaded bank.
    EXPECT_EQ (banks.banks[userIndex]->presetCache[0].getProperty ("name", {}).toString(), "Pads/Warm");
    EXPECT_EQ (banks.getPresetName (userIndex, 0), "Pads/Warm");
    EXPECT_EQ (fileBytes (userFile()), userBytes);
}

TEST_F (BanksWholeBanks, ExportKeepsTheGivenOrderAndReplacesTheTarget)
{
    // A file in the user folder that is not a loaded bank may be replaced.
    const auto target = user.getChildFile ("Out.orv");   // in the user folder, still not loaded
    ASSERT_TRUE (target.replaceWithText ("old contents"));

    juce::String error;
    // Presets come out in the order given, here 1 then 0, and a read-only bank can still be a
    // source.
    ASSERT_TRUE (banks.exportPresets (factoryIndex, { 1, 0 }, "", "From Factory", target, error)) << error;

    const auto disk = readDiskBank (target);
    EXPECT_EQ (disk.displayName, "From Factory");
    EXPECT_EQ (disk.presetNames, juce::StringArray ({ "Pads/Warm", "Init" }));
    EXPECT_EQ (disk.paramOf (0, "gain"), "-3");
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Factory (ro)", "User" }));
}

TEST_F (BanksWholeBanks, ExportFailuresWriteNothing)
{
    // Preset 1's content is replaced by "null", so reading it fails.
    writeBankFile (user.getChildFile ("Broken.orv"), "Broken",
                   { { "Ok", { { "x", "1" } } }, { "Pads/Bad", {} } }, {}, { { 1, "null" } });
    scan();
    const auto broken = bankIndexOf (banks, "Broken");
    const auto target = sources.getChildFile ("Out.orv");
    const auto notAFolder = dir.file ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("a file"));
    // The target's parent is a regular file, so the write fails with "not a directory".
    const auto unwritable = notAFolder.getChildFile ("Out.orv");

    struct Case { const char* what; int bank; juce::Array<int> indices; juce::File target; juce::String message; };
    // Three banks are loaded, so 3 is out of range. Preset 9 does not exist, and the message names
    // it with an empty name. Even a source other than the user bank cannot be exported over the
    // user bank's file.
    const std::vector<Case> cases {
        { "bank out of range", 3, { 0 }, target, "Bank index out of range." },
        { "nothing to export", userIndex, {}, target, "There are no presets to export." },
        { "preset index out of range", userIndex, { 0, 9 }, target, "Cannot read preset \"\"." },
        { "unreadable preset", broken, { 0, 1 }, target, "Cannot read preset \"Pads/Bad\"." },
        { "over a loaded bank's file", broken, { 0 }, userFile(), "Cannot export over the loaded bank \"User\"." },
        { "write fails", userIndex, { 0 }, unwritable,
          cannotSave (unwritable, "not a directory") },
    };

    const auto userBytes = fileBytes (userFile());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_FALSE (banks.exportPresets (c.bank, c.indices, "", "Out", c.target, error));
        EXPECT_EQ (error, c.message);
        // The target must not exist after any case, not even when the failure comes after the
        // presets were read.
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (banks.banks.size(), 3);
    }
    EXPECT_EQ (fileBytes (userFile()), userBytes);
    // The user file still holds all five presets.
    EXPECT_EQ (readDiskBank (userFile()).presetNames.size(), 5);
}

//==============================================================================
TEST_F (BanksWholeBanks, PresetsInFolder)
{
    // A folder matches whole path parts only, so "A" does not take "AB/x". Presets in sub-folders
    // count, and case matters. A preset's own name is not a folder, the empty folder matches every
    // preset, and an invalid bank index gives an empty list.
    struct Case { int bank; juce::String folder; juce::Array<int> expected; };
    const std::vector<Case> cases {
        { userIndex, "A",         { 4 } },          // not AB/x
        { userIndex, "AB",        { 3 } },
        { userIndex, "Pads",      { 0, 1 } },       // sub-folders included
        { userIndex, "Pads/Soft", { 1 } },
        { userIndex, "pads",      {} },             // case matters
        { userIndex, "Init",      {} },             // a preset is not a folder
        { userIndex, "",          { 0, 1, 2, 3, 4 } },
        { factoryIndex, "Pads",   { 1 } },
        { -1, "",                 {} },
        { 2, "",                  {} },
    };

    for (const auto& c : cases)
    {
        // Labels each case with its bank index and folder, because several cases share a bank.
        SCOPED_TRACE ((juce::String (c.bank) + " " + c.folder).toStdString());
        EXPECT_EQ (banks.getPresetsInFolder (c.bank, c.folder), c.expected);
    }
}
} // namespace
