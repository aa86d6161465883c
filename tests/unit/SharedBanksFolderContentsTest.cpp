// What a bank folder may hold besides bank files: things that are no regular
// files (FIFOs, sockets, devices, folders, links that lead nowhere), which are
// never opened, and links to bank files kept elsewhere (a synced or shared
// folder), which are banks like any other. Every rewrite of such a bank
// reaches the file the link leads to, and the link stays a link; deleting the
// bank removes the link and leaves the user's file where it is.
#include <gtest/gtest.h>
#include "unit/BankEditingFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/SpecialFiles.h"
#include <atomic>
#include <thread>
#include <utility>

using namespace bankfiles;
using namespace banktest;

namespace
{
bool makeLink (const juce::File& link, const juce::String& target)
{
    return juce::File::createSymbolicLink (link, target, false);
}

juce::StringArray temporaryFiles (const juce::File& folder)
{
    juce::StringArray found;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*.tmp"))
        found.add (file.getFileName());
    return found;
}

// A user bank "Shared" (presets A, B) kept in a synced folder and linked
// into the user folder, beside a plain bank "Other" (C and folder F/D).
class BanksLinkedFile : public Banks
{
protected:
    void SetUp() override
    {
        Banks::SetUp();
        writeBankFile (real, "Shared", presetsNamed ({ "A", "B" }));
        writeBankFile (user.getChildFile ("Other.orv"), "Other", presetsNamed ({ "C", "F/D" }));
        ASSERT_TRUE (makeLink (link, real.getFullPathName()));
        scan();
        ASSERT_EQ (bankNames(), names ({ "Other", "Shared" }));
    }

    void expectLinkAndFileKept()
    {
        EXPECT_TRUE (link.isSymbolicLink()) << "the link was replaced";
        EXPECT_EQ (link.getLinkedTarget(), real);
        EXPECT_EQ (banks.banks[shared]->file, link);
        expectBankAsOnDisk (banks, shared);
        EXPECT_EQ (temporaryFiles (user), juce::StringArray());
        EXPECT_EQ (temporaryFiles (real.getParentDirectory()), juce::StringArray());
    }

    const juce::File real = dir.file ("synced/Shared.orv");
    const juce::File link = user.getChildFile ("Shared.orv");
    static constexpr int other = 0, shared = 1;
};
} // namespace

//==============================================================================
TEST_F (Banks, ScanAndRefreshReadRegularFilesAndLinksToThemOnly)
{
    writeSimple (user.getChildFile ("Plain.orv"), "Plain", 1);
    const auto elsewhere = writeSimple (dir.file ("synced/Linked.orv"), "Linked", 2);
    ASSERT_TRUE (makeLink (user.getChildFile ("Linked.orv"), elsewhere.getFullPathName()));
    const WatchedFifo fifo (user.getChildFile ("Pipe.orv"));
    const BoundSocket socket (user.getChildFile ("Socket.orv"));
    ASSERT_TRUE (fifo.isMade() && socket.isBound());
    writeSimple (user.getChildFile ("Folder.orv/Inner.orv"), "Inner", 1);
    ASSERT_TRUE (makeLink (user.getChildFile ("Gone.orv"), dir.file ("synced/Gone.orv").getFullPathName()));
    ASSERT_TRUE (makeLink (user.getChildFile ("Device.orv"), "/dev/zero"));

    scan();
    EXPECT_EQ (bankNames(), names ({ "Linked", "Plain" }));
    EXPECT_EQ (presetNames (0), names ({ "Linked 0", "Linked 1" }));
    EXPECT_EQ (banks.banks[0]->file, user.getChildFile ("Linked.orv")) << "listed by the path of its link";

    // F5 after another FIFO appeared and the file behind the link changed.
    const WatchedFifo later (user.getChildFile ("Later.orv"));
    ASSERT_TRUE (later.isMade());
    writeSimple (elsewhere, "Linked", 3);
    banks.refresh();
    EXPECT_EQ (bankNames(), names ({ "Linked", "Plain" }));
    EXPECT_EQ (presetNames (0), names ({ "Linked 0", "Linked 1", "Linked 2" }));

    EXPECT_EQ (fifo.getReadersSeen(), 0) << "a FIFO was opened for reading";
    EXPECT_EQ (later.getReadersSeen(), 0) << "a FIFO was opened for reading";
}

// Another program keeps switching a link in the bank folder between a bank
// and a FIFO while scans and refreshes run: a scan may look at the link while
// it leads to the bank and open it once it leads to the FIFO. No scan ever
// waits at the FIFO, whether nothing writes to it or a program holds it open
// without writing. A scan that does is let go by the watch below, and the
// test fails instead of hanging.
TEST_F (Banks, ScansNeverWaitAtAFifoThatALinkSwitchesTo)
{
    struct Case { const char* what; bool idleWriter; };
    const Case cases[] { { "nothing writes to the FIFO", false }, { "a program holds the FIFO open without writing", true } };

    const auto bank = writeSimple (dir.file ("elsewhere/Bank.orv"), "Bank", 2);
    const auto fifo = dir.file ("elsewhere/pipe");
    const auto link = user.getChildFile ("Switched.orv");
    const auto switchLinkTo = [&] (const juce::File& target)
    {
        // A new link renamed over the old one: the name always leads somewhere.
        const auto made = user.getChildFile ("switching");
        return ::symlink (target.getFullPathName().toRawUTF8(), made.getFullPathName().toRawUTF8()) == 0
            && ::rename (made.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
    };
    ASSERT_TRUE (switchLinkTo (bank));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
        // Opened for reading and writing, a FIFO opens at once: a writer that never writes.
        auto idleWriter = c.idleWriter ? ::open (fifo.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC) : -1;

        constexpr int scans = 2000;
        std::atomic<int> scansDone { 0 };
        std::atomic<bool> stop { false }, scanning { true };

        std::thread switcher ([&]
        {
            for (int i = 0; scanning; ++i)
                switchLinkTo (i % 2 == 0 ? fifo : bank);
        });

        std::thread scanner ([&]
        {
            for (int i = 0; i < scans && ! stop; ++i, ++scansDone)
            {
                if (i % 2 == 0)
                    scan();
                else
                    banks.refresh();
            }
            scanning = false;
        });

        // The watch: a scan that has not finished after ten seconds waits at
        // the FIFO.
        auto lastCount = -1;
        auto lastProgress = juce::Time::getMillisecondCounter();
        while (scanning && juce::Time::getMillisecondCounter() - lastProgress < 10000)
        {
            if (const auto count = scansDone.load(); count != lastCount)
            {
                lastCount = count;
                lastProgress = juce::Time::getMillisecondCounter();
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        EXPECT_FALSE (scanning) << "a scan waited at the FIFO after " << scansDone.load() << " scans";
        stop = true;

        // Lets a waiting scan go: the FIFO's last writer leaves, or a writer
        // comes and goes again, and its reader reads the end of it.
        if (idleWriter >= 0)
            ::close (std::exchange (idleWriter, -1));

        while (scanning)
        {
            if (const auto writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                ::close (writer);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        scanner.join();
        switcher.join();
        ASSERT_TRUE (fifo.deleteFile());
    }
}

// Another program puts a FIFO where a loaded bank's file was: a save is
// refused, as for any file that can no longer be read, without waiting at
// the FIFO.
TEST_F (Banks, ASaveIntoAFileSinceReplacedByAFifoIsRefusedWithoutWaiting)
{
    const auto file = writeSimple (user.getChildFile ("Bank.orv"), "Bank", 2);
    scan();
    ASSERT_TRUE (file.deleteFile());
    const WatchedFifo fifo (file);
    ASSERT_TRUE (fifo.isMade());

    juce::String error;
    EXPECT_FALSE (banks.addPreset (0, "New", toPairs ({ { "ls_gain", "1" } }), error));
    EXPECT_EQ (error, "Bank \"Bank\" cannot be read from its file any more. Nothing was saved: the bank is now read-only.");
    EXPECT_FALSE (banks.isBankWritable (0));
    EXPECT_EQ (fifo.getReadersSeen(), 0) << "the FIFO was opened for reading";
}

//==============================================================================
TEST_F (BanksLinkedFile, EveryRewriteReachesTheFileTheLinkLeadsTo)
{
    const auto values = toPairs ({ { "ls_gain", "4" } });
    struct Case { const char* what; std::function<bool (juce::String&)> rewrite; };
    const Case cases[] {
        { "save a new preset", [&] (juce::String& e) { return banks.addPreset (shared, "New", values, e); } },
        { "save over a preset", [&] (juce::String& e) { return banks.overwritePreset (shared, 0, values, e); } },
        { "rename a preset", [&] (juce::String& e) { return banks.renamePreset (shared, 0, "Renamed", e); } },
        { "delete a preset", [&] (juce::String& e) { return banks.deletePreset (shared, 1, e); } },
        { "new folder", [&] (juce::String& e) { return banks.createFolder (shared, "Pads", e); } },
        { "rename a folder", [&] (juce::String& e) { return banks.moveFolder (shared, "Pads", "Keys", e); } },
        { "delete a folder", [&] (juce::String& e) { return banks.deleteFolder (shared, "Keys", e); } },
        { "copy a preset in", [&] (juce::String& e) { return banks.copyPreset (other, 0, shared, "C", e); } },
        { "copy a folder in", [&] (juce::String& e) { return banks.copyFolder (other, "F", shared, "F", e); } },
        { "rename the bank", [&] (juce::String& e) { return banks.renameBank (shared, "Shared Renamed", e); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        ASSERT_TRUE (c.rewrite (error)) << error;
        expectLinkAndFileKept();
    }

    EXPECT_EQ (readDiskBank (real).displayName, "Shared Renamed");
    EXPECT_EQ (readDiskBank (real).presetNames, names ({ "Renamed", "New", "C", "F/D" }));
}

// A new bank that takes over a linked file, and is renamed to stay unique,
// writes through the link; so does an export over a link the user chose.
TEST_F (BanksLinkedFile, NewBankAndExportWriteThroughALinkToo)
{
    writeBankFile (factory.getChildFile ("Factory.orv"), "My Presets", {});
    scan();
    const auto adopted = dir.file ("synced/My_Presets.orv");
    writeBankFile (adopted, "My Presets", presetsNamed ({ "Mine" }));
    ASSERT_TRUE (makeLink (user.getChildFile ("My_Presets.orv"), adopted.getFullPathName()));

    juce::String error;
    const auto index = banks.createUserBank ("My Presets", user, error);
    ASSERT_GE (index, 0) << error;
    EXPECT_EQ (banks.getBankName (index), "My Presets 2");
    EXPECT_TRUE (user.getChildFile ("My_Presets.orv").isSymbolicLink());
    EXPECT_EQ (readDiskBank (adopted).displayName, "My Presets 2");
    EXPECT_EQ (readDiskBank (adopted).presetNames, names ({ "Mine" }));

    const auto exportedFile = dir.file ("synced/Exported.orv");
    ASSERT_TRUE (exportedFile.replaceWithText ("the user's old export"));
    const auto exportLink = dir.file ("Exported.orv");
    ASSERT_TRUE (makeLink (exportLink, exportedFile.getFullPathName()));
    ASSERT_TRUE (banks.exportPresets (bankIndexOf (banks, "Shared"), { 0, 1 }, {}, "Exported", exportLink, error)) << error;
    EXPECT_TRUE (exportLink.isSymbolicLink());
    EXPECT_EQ (readDiskBank (exportedFile).presetNames, names ({ "A", "B" }));
    EXPECT_EQ (temporaryFiles (dir.file ("synced")), juce::StringArray());
}

// Deleting a linked bank takes it out of the folder by removing the link; the
// user's file stays where it is, whole, and nothing goes to the trash.
TEST_F (BanksLinkedFile, DeleteRemovesTheLinkAndKeepsTheFile)
{
    const auto trash = dir.file ("home/.local/share/Trash/files");
    ASSERT_TRUE (trash.createDirectory().wasOk());
    const ScopedHome home (dir.file ("home"));
    const auto before = fileBytes (real);

    juce::String error;
    ASSERT_TRUE (banks.deleteBank (shared, error)) << error;
    EXPECT_EQ (bankNames(), names ({ "Other" }));
    EXPECT_FALSE (link.exists() || link.isSymbolicLink());
    EXPECT_EQ (fileBytes (real), before);
    EXPECT_EQ (trash.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    scan();
    EXPECT_EQ (bankNames(), names ({ "Other" }));
}
