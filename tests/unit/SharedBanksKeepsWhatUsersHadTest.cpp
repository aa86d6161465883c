// Bank files the user or other programs touched: made read-only, damaged in
// one preset entry, unreadable as a whole, or lying in the way of a new bank.
// No save replaces what the user protected or loses what the file held; every
// file is read back from disk.
#include <gtest/gtest.h>
#include "unit/BankEditingFixture.h"
#include "support/ScopedEnvironment.h"
#include "platform/RegularFileInputStream.h"
#include "support/SpecialFiles.h"
#include "unit/Unprivileged.h"
#include <optional>
#include <sys/stat.h>

using namespace bankfiles;
using bankfiles::fileBytes;

namespace
{
// One entry as the file stores it: what a save must carry over unchanged.
struct StoredEntry
{
    juce::uint32 type = 0, flags = 0;
    juce::uint64 uncompressedSize = 0;
    juce::MemoryBlock bytes;

    bool operator== (const StoredEntry& other) const
    {
        return type == other.type && flags == other.flags && uncompressedSize == other.uncompressedSize
            && bytes == other.bytes;
    }
};

StoredEntry storedEntry (const juce::File& file, const juce::String& name)
{
    ResourceFile reader;
    juce::String error;
    if (! reader.open (file, error))
        return {};

    const auto whole = fileBytes (file);
    for (const auto& entry : reader.getEntries())
        if (entry.hasName (name) && entry.dataOffset + entry.storedSize <= whole.getSize())
            return { entry.type, entry.flags, entry.uncompressedSize,
                     juce::MemoryBlock (static_cast<const char*> (whole.getData()) + entry.dataOffset, (size_t) entry.storedSize) };
    return {};
}

int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

void setMode (const juce::File& file, int mode)
{
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode), 0);
}

// Owned by the user the unprivileged runs become, so that only the file's
// mode can keep them from replacing it.
void giveToUnprivilegedUser (const juce::File& file)
{
    if (geteuid() == 0)
    {
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    }
}

juce::StringPairArray someValues()
{
    juce::StringPairArray values;
    values.set ("ls_gain", "5");
    return values;
}
} // namespace

//==============================================================================
// A user bank made read-only (chmod 444) after the scan: no edit replaces its
// file, whoever runs the plug-in; the refusal says that the bank is read-only,
// and the bank stays so.
TEST_F (Banks, ReadOnlyBankFileIsNeverReplaced)
{
    for (const bool unprivileged : { false, true })
    {
        SCOPED_TRACE (unprivileged ? "without root privileges" : "as the test's user");
        const auto file = writeSimple (user.getChildFile ("Mine.orv"), "Mine", 2);
        setMode (user, 0777);
        giveToUnprivilegedUser (user);
        giveToUnprivilegedUser (file);
        scan();
        ASSERT_TRUE (banks.isBankWritable (0));
        setMode (file, 0444);
        const auto before = fileBytes (file);

        const auto edits = [&]
        {
            juce::String error;
            EXPECT_FALSE (banks.addPreset (0, "New", someValues(), error));
            EXPECT_EQ (error, "Bank \"Mine\" is read-only: its file cannot be written. Nothing was saved.");
            EXPECT_FALSE (banks.isBankWritable (0)) << "the reload saw the file is read-only";
            EXPECT_EQ (presetNames (0), names ({ "Mine 0", "Mine 1" }));

            error.clear();
            EXPECT_FALSE (banks.deletePreset (0, 0, error));
            EXPECT_EQ (error, "Bank \"Mine\" is read-only.");
            EXPECT_EQ (fileBytes (file), before);
            EXPECT_EQ (modeOf (file), 0444);
        };

        if (unprivileged)
            runWithoutRootPrivileges (edits);
        else
            edits();

        // A rescan finds it read-only as well.
        scan();
        EXPECT_EQ (bankNames(), juce::StringArray ({ "Mine (ro)" }));
        EXPECT_EQ (fileBytes (file), before);

        setMode (file, 0644);
        ASSERT_TRUE (file.deleteFile());
    }
}

// New Bank takes over a bank file that another program put into the user
// folder; when that file is read-only, the first save leaves it as it is.
TEST_F (Banks, NewBankTakingOverAReadOnlyFileNeverReplacesIt)
{
    scan();
    const auto file = writeSimple (user.getChildFile ("Theirs.orv"), "Theirs", 1);
    setMode (user, 0777);
    setMode (file, 0444);
    const auto before = fileBytes (file);

    juce::String error;
    const auto index = banks.createUserBank ("Theirs", user, error);
    ASSERT_GE (index, 0) << error;
    ASSERT_EQ (banks.banks[index]->file, file);
    EXPECT_FALSE (banks.addPreset (index, "New", someValues(), error));
    EXPECT_EQ (error, "Bank \"Theirs\" is read-only: its file cannot be written. Nothing was saved.");
    EXPECT_EQ (fileBytes (file), before);
    EXPECT_EQ (modeOf (file), 0444);
    setMode (file, 0644);
}

//==============================================================================
// A file in the user folder whose meta entry was cut short, beside intact
// presets A = 7 and B = 8: New Bank of its name does not take it over (its
// first save would wipe them) but writes a file of its own beside it.
TEST_F (Banks, NewBankLeavesAFileItCannotReadAsItIs)
{
    auto cutMeta = gzipOf (meta ("Kept", { "A", "B" }));
    cutMeta.setSize (cutMeta.getSize() / 2);
    const auto damaged = writeGzipEntries (user.getChildFile ("Kept.orv"),
                                           { { PresetBank::metaEntryName, cutMeta },
                                             { "preset_000", gzipOf (preset ("A", "7")) },
                                             { "preset_001", gzipOf (preset ("B", "8")) } });
    const auto before = fileBytes (damaged);
    scan();
    ASSERT_TRUE (bankNames().isEmpty());

    juce::String error;
    const auto index = banks.createUserBank ("Kept", user, error);
    ASSERT_GE (index, 0) << error;
    EXPECT_EQ (bankNames(), juce::StringArray ({ "Kept" }));
    EXPECT_TRUE (presetNames (index).isEmpty());
    EXPECT_NE (banks.banks[index]->file, damaged);
    EXPECT_EQ (banks.banks[index]->file.getParentDirectory(), user);

    ASSERT_TRUE (banks.addPreset (index, "New", someValues(), error)) << error;
    EXPECT_EQ (fileBytes (damaged), before);
    EXPECT_EQ (entryText (damaged, "preset_000"), preset ("A", "7"));
    EXPECT_EQ (entryText (damaged, "preset_001"), preset ("B", "8"));
    EXPECT_EQ (bankfiles::readDiskBank (banks.banks[index]->file).presetNames, names ({ "New" }));
}

// Whatever lies where New Bank would put its file without being a bank that
// can be read stays as it is, and the bank gets a file of its own beside it:
// a file that is no container at all, a container damaged beyond reading, a
// FIFO (never opened), a socket, a folder, a link that leads nowhere.
TEST_F (Banks, NewBankLeavesWhateverIsNoBankAsItIsAndTakesAFileOfItsOwn)
{
    struct Case { const char* what; std::function<void (const juce::File&)> lay; };
    std::optional<WatchedFifo> fifo;
    std::optional<BoundSocket> socket;
    const Case cases[] {
        { "no container", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithData (randomBytes (3000, 5).getData(), 3000)); } },
        { "a damaged table", [] (const juce::File& f) { ASSERT_TRUE (writeClaimingTable (f, 1000)); } },
        { "a FIFO", [&] (const juce::File& f) { fifo.emplace (f); ASSERT_TRUE (fifo->isMade()); } },
        { "a socket", [&] (const juce::File& f) { socket.emplace (f); ASSERT_TRUE (socket->isBound()); } },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory().wasOk()); } },
        { "a link that leads nowhere", [&] (const juce::File& f)
          { ASSERT_TRUE (juce::File::createSymbolicLink (f, dir.file ("gone.orv").getFullPathName(), false)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        const auto inTheWay = folder.file ("My_Presets.orv");
        c.lay (inTheWay);
        const auto regular = orv::platform::isRegularFile (inTheWay);
        const auto before = regular ? fileBytes (inTheWay) : juce::MemoryBlock();
        orv::SharedBanks collection;

        juce::String error;
        const auto index = collection.createUserBank ("My Presets", folder(), error);
        ASSERT_GE (index, 0) << error;
        const auto& bank = *collection.banks[index];
        EXPECT_EQ (bank.displayName, "My Presets");
        EXPECT_NE (bank.file, inTheWay);
        EXPECT_EQ (bank.file.getParentDirectory(), folder());
        EXPECT_EQ (readDiskBank (bank.file).displayName, "My Presets");
        EXPECT_TRUE (inTheWay.exists() || inTheWay.isSymbolicLink()) << "what lay there is gone";
        if (regular)
        {
            EXPECT_EQ (fileBytes (inTheWay), before);
        }
        if (fifo.has_value())
        {
            EXPECT_EQ (fifo->getReadersSeen(), 0) << "the FIFO was opened for reading";
        }

        fifo.reset();
        socket.reset();
    }
}

//==============================================================================
// Preset entries that cannot be decoded (not JSON, not gzip, enciphered with
// another key) go back into the file as stored, byte for byte, under the
// entry name of their new position; nothing turns into null.
TEST_F (Banks, SaveCarriesDamagedEntriesOverByteForByte)
{
    juce::Array<orvsign::Entry> entries;
    entries.add ({ PresetBank::metaEntryName, 2, bytesOf (meta ("B", { "A", "NotJson", "NotGzip", "Sealed", "C" })) });
    entries.add ({ "preset_000", 5, bytesOf (preset ("A", "1")) });
    entries.add ({ "preset_001", 5, bytesOf ("{ \"name\": \"NotJson\", ") });
    entries.add ({ "preset_002", 5, bytesOf ("these bytes are no gzip stream"), false });
    entries.add ({ "preset_003", 5, bytesOf (preset ("Sealed", "4")), true, true });
    entries.add ({ "preset_004", 5, bytesOf (preset ("C", "5")) });
    juce::Random random (7);
    auto container = orvsign::buildContainer (entries, orvsign::testkeys::secondPrivate, false, random);
    static_cast<uint8_t*> (container.getData())[16 + 96 * 3 + 68] = ResourceEntry::compressedFlag;   // preset_002
    const auto file = user.getChildFile ("B.orv");
    ASSERT_TRUE (file.replaceWithData (container.getData(), container.getSize()));

    const StoredEntry damaged[] = { storedEntry (file, "preset_001"), storedEntry (file, "preset_002"),
                                    storedEntry (file, "preset_003") };
    scan();
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE (banks.getPresetVar (*banks.banks[0], i).isVoid()) << "preset " << i << " reads as damaged";

    // The first preset goes: the damaged ones move up one place each.
    juce::String error;
    ASSERT_TRUE (banks.deletePreset (0, 0, error)) << error;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (storedEntry (file, makePresetEntryName (i)) == damaged[i]) << makePresetEntryName (i);

    // Another save keeps them as they are.
    ASSERT_TRUE (banks.addPreset (0, "New", someValues(), error)) << error;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (storedEntry (file, makePresetEntryName (i)) == damaged[i]) << makePresetEntryName (i);

    scan();
    EXPECT_EQ (presetNames (0), names ({ "NotJson", "NotGzip", "Sealed", "C", "New" }));
    EXPECT_EQ (gainOf (0, 3), "5");
    EXPECT_EQ (gainOf (0, 4), "5");
    for (int i = 0; i < 3; ++i)
        EXPECT_NE (entryText (file, makePresetEntryName (i)), "null");
}

// A preset whose stored bytes the file no longer holds in full (the file was
// cut short) cannot be carried over: the save is refused, nothing is written
// and the bank shows its file again. Deleting that very preset still works.
TEST_F (Banks, SaveIsRefusedWhenAPresetCannotBeReadFromTheFile)
{
    const auto file = writeSimple (user.getChildFile ("B.orv"), "B", 3);
    auto bytes = fileBytes (file);
    bytes.setSize (bytes.getSize() - 3);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    scan();

    juce::String error;
    EXPECT_FALSE (banks.addPreset (0, "New", someValues(), error));
    EXPECT_EQ (error, "Bank \"B\" cannot be saved: its preset \"B 2\" cannot be read from the file. Nothing was saved.");
    EXPECT_EQ (fileBytes (file), bytes);
    EXPECT_EQ (presetNames (0), names ({ "B 0", "B 1", "B 2" }));
    EXPECT_TRUE (banks.isBankWritable (0));

    error.clear();
    ASSERT_TRUE (banks.deletePreset (0, 2, error)) << error;
    EXPECT_EQ (bankfiles::readDiskBank (file).presetNames, names ({ "B 0", "B 1" }));
    EXPECT_EQ (gainOf (0, 1), "1");
}

// A bank file that can no longer be read at all (its permissions), in a
// folder that can still be written: the save is refused with the reason and
// the file is left as it is.
TEST_F (Banks, SaveIsRefusedWhenTheFileCannotBeRead)
{
    const auto file = writeSimple (user.getChildFile ("B.orv"), "B", 2);
    setMode (user, 0777);
    scan();
    const auto before = fileBytes (file);
    setMode (file, 0);

    runWithoutRootPrivileges ([&]
    {
        juce::String error;
        EXPECT_FALSE (banks.addPreset (0, "New", someValues(), error));
        EXPECT_EQ (error, "Bank \"B\" cannot be read from its file any more. Nothing was saved: the bank is now read-only.");
        EXPECT_FALSE (banks.isBankWritable (0));
    });

    setMode (file, 0644);
    EXPECT_EQ (fileBytes (file), before);
}

//==============================================================================
// Every change of the collection is counted and told, once, to every
// listener; reading, lookups, exports and refused checks change nothing.
TEST_F (Banks, EveryChangeIsCountedAndToldToTheListeners)
{
    struct Counter : orv::SharedBanks::Listener
    {
        void bankCollectionChanged() override { ++calls; }
        int calls = 0;
    };

    writeSimple (user.getChildFile ("A.orv"), "A", 2);
    writeSimple (user.getChildFile ("B.orv"), "B", 1);
    writeSimple (dir.file ("outside.orv"), "Outside", 1);
    const TempFolder home;   // a deleted bank's file goes to no real trash
    const ScopedHome scopedHome (home());
    Counter counter;
    banks.addListener (&counter);

    struct Step { const char* what; std::function<void (juce::String&)> run; int changes; };
    const Step steps[] = {
        { "rescan",               [&] (auto&)   { scan(); }, 1 },
        { "read a preset",        [&] (auto&)   { banks.getPresetVar (*banks.banks[0], 1); }, 0 },
        { "lookups",              [&] (auto&)   { banks.findPreset (0, "A 1"); banks.makeUniquePresetName (0, "A 0"); }, 0 },
        { "add a preset",         [&] (auto& e) { banks.addPreset (0, "X", someValues(), e); }, 1 },
        { "refused: no such bank", [&] (auto& e) { banks.deletePreset (7, 0, e); }, 0 },
        { "export",               [&] (auto& e) { banks.exportPresets (0, { 0 }, {}, "E", dir.file ("e.orv"), e); }, 0 },
        { "rename a bank",        [&] (auto& e) { banks.renameBank (1, "Bee", e); }, 1 },
        { "import",               [&] (auto& e) { banks.importBank (dir.file ("outside.orv"), e); }, 1 },
        { "new bank",             [&] (auto& e) { banks.createUserBank ("New", user, e); }, 1 },
        { "delete a bank",        [&] (auto& e) { banks.deleteBank (2, e); }, 1 },
    };

    for (const auto& step : steps)
    {
        const auto callsBefore = counter.calls;
        const auto countBefore = banks.getChangeCount();
        juce::String error;
        step.run (error);
        EXPECT_EQ (counter.calls - callsBefore, step.changes) << step.what << " " << error;
        EXPECT_EQ ((int) (banks.getChangeCount() - countBefore), step.changes) << step.what;
    }

    // A save that was refused read the bank back from its file: a change too.
    writeSimple (user.getChildFile ("A.orv"), "A", 5);
    juce::String error;
    const auto callsBefore = counter.calls;
    EXPECT_FALSE (banks.addPreset (0, "Y", someValues(), error));
    EXPECT_EQ (counter.calls - callsBefore, 1) << error;

    banks.removeListener (&counter);
    banks.addPreset (0, "Z", someValues(), error);
    EXPECT_EQ (counter.calls - callsBefore, 1) << "nothing reaches a listener that was removed";
}

//==============================================================================
// An edit copies every preset it did not change exactly as the file stores
// it (here as another program wrote them: no spaces, one entry uncompressed),
// and writes anew only the presets it changed: renamed, moved with their
// folder, or overwritten. Each changed one carries its new name and values.
TEST_F (Banks, SaveCopiesUnchangedPresetsAsStoredAndWritesChangedOnesAnew)
{
    const auto compact = [] (const juce::String& name, const juce::String& gain)
    {
        return "{\"name\":\"" + name + "\",\"params\":{\"ls_gain\":\"" + gain + "\"}}";
    };

    juce::Array<orvsign::Entry> entries;
    entries.add ({ PresetBank::metaEntryName, 2, bytesOf (meta ("B", { "Gone", "Kept", "Plain", "Old", "Pads/Soft", "Values" })) });
    entries.add ({ "preset_000", 5, bytesOf (compact ("Gone", "0")) });
    entries.add ({ "preset_001", 5, bytesOf (compact ("Kept", "1")) });
    entries.add ({ "preset_002", 5, bytesOf (compact ("Plain", "2")), false });
    entries.add ({ "preset_003", 5, bytesOf (compact ("Old", "3")) });
    entries.add ({ "preset_004", 5, bytesOf (compact ("Pads/Soft", "4")) });
    entries.add ({ "preset_005", 5, bytesOf (compact ("Values", "9")) });
    juce::Random random (3);
    const auto container = orvsign::buildContainer (entries, orvsign::testkeys::firstPrivate, false, random);
    const auto file = user.getChildFile ("B.orv");
    ASSERT_TRUE (file.replaceWithData (container.getData(), container.getSize()));
    const auto kept = storedEntry (file, "preset_001");
    const auto plain = storedEntry (file, "preset_002");
    scan();

    juce::String error;
    ASSERT_TRUE (banks.renamePreset (0, 3, "New", error)) << error;
    ASSERT_TRUE (banks.moveFolder (0, "Pads", "Keys", error)) << error;
    ASSERT_TRUE (banks.overwritePreset (0, 5, someValues(), error)) << error;
    ASSERT_TRUE (banks.deletePreset (0, 0, error)) << error;

    EXPECT_EQ (storedEntry (file, "preset_000"), kept) << "unchanged, one place up";
    EXPECT_EQ (storedEntry (file, "preset_001"), plain) << "unchanged, stored uncompressed";
    EXPECT_EQ (entryText (file, "preset_002"), preset ("New", "3"));
    EXPECT_EQ (entryText (file, "preset_003"), preset ("Keys/Soft", "4"));
    EXPECT_EQ (entryText (file, "preset_004"), preset ("Values", "5"));
    banktest::expectBankAsOnDisk (banks, 0);
}
