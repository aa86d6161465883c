// Bank files replaced on a real disk: a disk that fills up, the permissions
// of the replaced file, and what writers that were killed while saving left.
#include <gtest/gtest.h>
#include "platform/FileReplacement.h"
#include "presets/SharedBanks.h"
#include "support/BankFiles.h"
#include "unit/OtherProcess.h"
#include "unit/ReplacementStepWatch.h"
#include "unit/ScopedTmpfs.h"
#include "unit/Unprivileged.h"
#include <csignal>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using bankfiles::cannotSave;
using bankfiles::fileBytes;
using bankfiles::randomBytes;

// Entries the size of preset entries that do not compress, so that the file
// has a known size and passes through the writer's buffer as a bank does.
juce::Array<ResourceInput> entries (int count, juce::int64 seed)
{
    juce::Array<ResourceInput> result;
    for (int i = 0; i < count; ++i)
        result.add ({ makePresetEntryName (i), 5, randomBytes (1000, seed + i) });
    return result;
}

juce::StringArray temporaryFiles (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*.tmp"))
        names.add (file.getFileName());
    return names;
}

juce::String modeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? juce::String::formatted ("%04o", info.st_mode & 07777)
                                                                    : juce::String ("<no file>");
}

juce::String octal (int mode)   { return juce::String::formatted ("%04o", mode); }

using orv::platform::ReplacementStep;

// The steps replacements take while the object lives, each with the file it
// acts on, one entry for a run of writes.
struct ReplacementSteps
{
    juce::StringArray taken;

    ScopedReplacementStepWatcher watching { [this] (ReplacementStep step, const juce::File& file)
    {
        static const char* const names[] { "write", "sync file", "rename", "sync folder" };
        const auto text = juce::String (names[(int) step]) + " " + file.getFullPathName();
        if (taken.isEmpty() || taken[taken.size() - 1] != text)
            taken.add (text);
    } };
};
} // namespace

//==============================================================================
TEST (PlatformFullDisk, AWriteThatDoesNotFitFailsAndKeepsTheOldFile)
{
    TempFolder dir;
    ScopedTmpfs disk (dir.file ("disk"), 256 * 1024);

    if (! disk.isMounted())
        GTEST_SKIP() << "needs a small file system of its own: " << disk.whyNot();

    const auto target = dir.file ("disk/Bank.orv");
    const auto newer = entries (45, 100);
    juce::String error;

    // The size the new file needs, measured where there is room.
    ASSERT_TRUE (writeResourceFile (dir.file ("measure.orv"), newer, error)) << error;
    const auto needed = dir.file ("measure.orv").getSize();

    // Every amount of free space short of that, page by page: the disk fills
    // in the middle of the file or only in its last part.
    for (juce::int64 free = 0; free < needed; free += 4096)
    {
        SCOPED_TRACE ("free " + juce::String (free));
        ASSERT_TRUE (writeResourceFile (target, entries (40, 1), error)) << error;
        const auto before = fileBytes (target);
        disk.leaveFree (free);

        EXPECT_FALSE (writeResourceFile (target, newer, error));
        EXPECT_EQ (error, cannotSave (target, "not enough space"));
        EXPECT_EQ (fileBytes (target), before);
        EXPECT_EQ (temporaryFiles (target.getParentDirectory()), juce::StringArray());

        dir.file ("disk/filler").deleteFile();
    }

    // With room for both files the same write goes through.
    ASSERT_TRUE (writeResourceFile (target, entries (40, 1), error)) << error;
    disk.leaveFree (needed + 4096);
    EXPECT_TRUE (writeResourceFile (target, newer, error)) << error;
    EXPECT_EQ (fileBytes (target), fileBytes (dir.file ("measure.orv")));
}

//==============================================================================
TEST (PlatformFileReplacementPermissions, TheReplacedFilesModeIsKept)
{
    for (const int mode : { 0600, 0640, 0604, 0664 })
    {
        SCOPED_TRACE (octal (mode));
        TempFolder dir;
        const auto target = dir.file ("Bank.orv");
        juce::String error;
        ASSERT_TRUE (writeResourceFile (target, entries (2, 1), error)) << error;
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), (mode_t) mode), 0);

        ASSERT_TRUE (writeResourceFile (target, entries (3, 2), error)) << error;
        EXPECT_EQ (modeOf (target), octal (mode));
    }
}

TEST (PlatformFileReplacementPermissions, AReadOnlyFileIsNeverReplaced)
{
    // The folder lets the user replace any file in it; only the file's own
    // permissions say whether it may be changed.
    struct Case { int mode; bool replaced; };
    for (const auto& c : { Case { 0444, false }, Case { 0644, true } })
    {
        SCOPED_TRACE (octal (c.mode));
        TempFolder dir;
        const auto folder = dir.file ("banks");
        const auto target = folder.getChildFile ("Bank.orv");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        juce::String error;
        ASSERT_TRUE (writeResourceFile (target, entries (2, 1), error)) << error;
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), (mode_t) c.mode), 0);

        if (::geteuid() == 0)   // the unprivileged user below owns both
        {
            for (const auto& f : { folder, target })
                ASSERT_EQ (::chown (f.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }

        const auto before = fileBytes (target);

        runWithoutRootPrivileges ([&]
        {
            juce::String writeError;
            EXPECT_EQ (writeResourceFile (target, entries (3, 2), writeError), c.replaced) << writeError;
            EXPECT_EQ (modeOf (target), octal (c.mode));
            EXPECT_EQ (temporaryFiles (folder), juce::StringArray());

            if (! c.replaced)
            {
                EXPECT_EQ (writeError, cannotSave (target, "the file is read-only"));
                EXPECT_EQ (fileBytes (target), before);
            }
        });
    }
}

//==============================================================================
// A replacement reaches the disk in this order: the temporary file written
// beside the file replaced and synced, renamed over it, and its folder synced
// (without the syncs a power cut can leave the old file, an empty one or
// none). Through a link the file replaced is the one the link leads to, by
// however many links: its folder holds the temporary file and is synced, and
// the link stays a link.
TEST (PlatformFileReplacementSteps, WriteSyncRenameAndSyncTheFolderOfTheFileReplaced)
{
    TempFolder dir;
    const auto real = dir.file ("real/Bank.orv");
    const auto links = dir.file ("links");
    ASSERT_TRUE (real.getParentDirectory().createDirectory().wasOk() && links.createDirectory().wasOk());
    juce::String error;
    ASSERT_TRUE (writeResourceFile (real, entries (2, 1), error)) << error;
    const auto link = [&] (const char* name, const juce::String& target)
    {
        EXPECT_TRUE (juce::File::createSymbolicLink (links.getChildFile (name), target, false)) << name;
        return links.getChildFile (name);
    };

    struct Case { const char* what; juce::File target; };
    const Case cases[] {
        { "the file itself", real },
        { "a link", link ("Absolute.orv", real.getFullPathName()) },
        { "a relative link", link ("Relative.orv", "../real/Bank.orv") },
        { "a link to a link", link ("Chain.orv", "Absolute.orv") },
    };

    const auto temporary = bankfiles::tempFileFor (real);
    const auto newer = entries (40, 5);   // more than the writer's buffer holds

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (writeResourceFile (real, entries (2, 1), error)) << error;
        const auto wasLink = c.target.isSymbolicLink();
        ReplacementSteps steps;

        ASSERT_TRUE (writeResourceFile (c.target, newer, error)) << error;

        juce::StringArray expected;
        expected.add ("write " + temporary.getFullPathName());
        expected.add ("sync file " + temporary.getFullPathName());
        expected.add ("rename " + real.getFullPathName());
        expected.add ("sync folder " + real.getParentDirectory().getFullPathName());
        EXPECT_EQ (steps.taken, expected);
        EXPECT_EQ (c.target.isSymbolicLink(), wasLink);
        ResourceFile reader;
        ASSERT_TRUE (reader.open (real, error)) << error;
        EXPECT_EQ (reader.getEntries().size(), newer.size());
        EXPECT_EQ (temporaryFiles (real.getParentDirectory()), juce::StringArray());
        EXPECT_EQ (temporaryFiles (links), juce::StringArray());
    }
}

// A link whose file is gone (a synced folder not there yet, say) is not
// written: the link stays, to find the file again when it is back, and
// nothing is made where it leads.
TEST (PlatformFileReplacementSteps, ALinkThatLeadsNowhereIsNotWritten)
{
    TempFolder dir;
    const auto link = dir.file ("Bank.orv");
    const auto missing = dir.file ("elsewhere/Bank.orv");
    ASSERT_TRUE (missing.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (juce::File::createSymbolicLink (link, missing.getFullPathName(), false));
    ReplacementSteps steps;

    juce::String error;
    EXPECT_FALSE (writeResourceFile (link, entries (2, 1), error));
    EXPECT_EQ (error, cannotSave (link, "it is a link to a file that is not there"));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), missing);
    EXPECT_FALSE (missing.exists());
    EXPECT_EQ (temporaryFiles (dir()), juce::StringArray());
    EXPECT_EQ (temporaryFiles (missing.getParentDirectory()), juce::StringArray());
    EXPECT_EQ (steps.taken, juce::StringArray());
}

//==============================================================================
// A writer killed while saving leaves its temporary file, named after the
// file it was replacing; the next write of that file (also through a link
// from elsewhere), or the next scan of the user bank folder, removes it.
// What stays: the temporary files of live writers (kept by their process, or
// by the lock a writer holds while it writes, which counts also where its
// process id means nothing), those of other files when one file is written,
// and every file not named as this product names its temporary files.
TEST (PlatformStaleTemporaryFiles, ThoseOfKilledWritersGoWithTheNextWriteOfTheirFileOrAScan)
{
    struct Case { const char* what; bool othersGo; std::function<void (const juce::File& folder)> next; };
    const Case cases[] {
        { "the file written again", false, [] (const juce::File& folder)
          {
              juce::String error;
              EXPECT_TRUE (writeResourceFile (folder.getChildFile ("Bank.orv"), entries (1, 7), error)) << error;
          } },
        { "the file written through a link elsewhere", false, [] (const juce::File& folder)
          {
              const auto link = folder.getSiblingFile ("links").getChildFile ("Linked.orv");
              ASSERT_TRUE (link.getParentDirectory().createDirectory().wasOk());
              ASSERT_TRUE (folder.getChildFile ("Bank.orv").createSymbolicLink (link, false));
              juce::String error;
              EXPECT_TRUE (writeResourceFile (link, entries (1, 7), error)) << error;
          } },
        { "the folder scanned as the user bank folder", true, [] (const juce::File& folder)
          {
              orv::SharedBanks banks;
              banks.rescan (folder.getSiblingFile ("factory"), folder);
              EXPECT_EQ (banks.banks.size(), 1) << "a temporary file was listed as a bank";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder dir;
        const auto folder = dir.file ("user");
        folder.createDirectory();
        const auto target = folder.getChildFile ("Bank.orv");

        // The start of a real bank file, as a writer has it on disk when it dies.
        const auto wholeBank = fileBytes (bankfiles::writeSimple (target, "Whole", 30));
        const auto halfABank = juce::MemoryBlock (wholeBank.getData(), wholeBank.getSize() / 2);
        const auto leaveHalfABank = [&] (const juce::File& file)
        {
            EXPECT_TRUE (file.replaceWithData (halfABank.getData(), halfABank.getSize()));
            return file;
        };

        pid_t killedWriter = 0;
        {
            OtherProcess writer ({ [&]
            {
                orv::platform::FileReplacement out (target);
                out.write (halfABank.getData(), halfABank.getSize());
                out.flush();
                ::raise (SIGKILL);
                return true;
            } });
            killedWriter = writer.processId();
            EXPECT_FALSE (writer.run (0));
        }   // the killed process is reaped here

        const auto stale = bankfiles::tempFileFor (target, killedWriter);
        ASSERT_EQ (fileBytes (stale), halfABank);

        // What a writer killed while it replaced another file left.
        const auto othersStale = leaveHalfABank (bankfiles::tempFileFor (folder.getChildFile ("Other.orv"), killedWriter));

        // A replacement of the file that a live writer holds although its
        // process id means nothing here (as for a process in another process
        // namespace).
        const auto held = leaveHalfABank (bankfiles::tempFileFor (target, endedProcessId()));
        const auto holder = ::open (held.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        ASSERT_EQ (::flock (holder, LOCK_EX), 0);

        // A live writer in the middle of its save of another file.
        std::optional<orv::platform::FileReplacement> saving;
        OtherProcess live ({ [&]
                             {
                                 saving.emplace (folder.getChildFile ("Live.orv"));
                                 const auto ok = saving->write (wholeBank.getData(), wholeBank.getSize());
                                 saving->flush();
                                 return ok;
                             },
                             [&]
                             {
                                 juce::String error;
                                 return saving->commit (error);
                             } });
        ASSERT_TRUE (live.run (0));
        const auto liveTemporary = bankfiles::tempFileFor (folder.getChildFile ("Live.orv"), live.processId());
        ASSERT_TRUE (liveTemporary.existsAsFile());

        // A replacement of the file by that live process that it holds no
        // lock on: its process alone keeps it.
        const auto quiet = leaveHalfABank (bankfiles::tempFileFor (target, live.processId()));

        c.next (folder);

        EXPECT_FALSE (stale.exists());
        EXPECT_EQ (othersStale.existsAsFile(), ! c.othersGo);
        EXPECT_TRUE (held.existsAsFile());
        EXPECT_TRUE (liveTemporary.existsAsFile());
        EXPECT_TRUE (quiet.existsAsFile());

        // The live writer finishes its save undisturbed.
        EXPECT_TRUE (live.run (1));
        EXPECT_EQ (fileBytes (folder.getChildFile ("Live.orv")), wholeBank);
        ::close (holder);
    }
}

// Files of the user's that look like what a killed writer leaves only by
// their names (a dot, digits, ".tmp") or their first bytes: an export into
// their folder, a save of a bank linked in from it and a scan of the user
// bank folder leave every one as it is. So they do a leftover of an older
// version of this product (Name.<process id>.tmp), which its name no longer
// tells from a user's file.
TEST (PlatformStaleTemporaryFiles, NoFileOfTheUsersIsEverRemoved)
{
    const auto ended = juce::String (endedProcessId());
    const auto halfABank = [] (const juce::File& scratch)
    {
        const auto bank = fileBytes (bankfiles::writeSimple (scratch, "Shared", 30));
        return juce::MemoryBlock (bank.getData(), bank.getSize() / 2);
    };

    struct Case { const char* what; const char* folder; std::function<bool (orv::SharedBanks&, const TempFolder&, juce::String&)> act; };
    const Case cases[] {
        { "an export into the folder", "documents", [] (orv::SharedBanks& banks, const TempFolder& dir, juce::String& error)
          { return banks.exportPresets (0, { 0 }, {}, "Export", dir.file ("documents/Export.orv"), error); } },
        { "a save into a bank linked in from the folder", "synced", [] (orv::SharedBanks& banks, const TempFolder&, juce::String& error)
          { return banks.createFolder (0, "New", error); } },
        { "a scan of the user bank folder", "user", [] (orv::SharedBanks& banks, const TempFolder& dir, juce::String&)
          { banks.rescan (dir.file ("factory"), dir.file ("user")); return banks.banks.size() == 1; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder dir;
        for (const auto* name : { "user", "synced", "documents" })
            ASSERT_TRUE (dir.file (name).createDirectory().wasOk());

        const auto real = bankfiles::writeBankFile (dir.file ("synced/Shared.orv"), "Shared", bankfiles::presetsNamed ({ "A" }));
        ASSERT_TRUE (real.createSymbolicLink (dir.file ("user/Shared.orv"), false));

        const std::map<juce::String, juce::MemoryBlock> usersFiles {
            { "backup.20240101.tmp", {} },
            { "draft." + ended + ".tmp", bankfiles::bytesOf ("ORV") },
            { "notes." + ended + ".tmp", bankfiles::bytesOf ("ORVRES") },
            { "Shared." + ended + ".tmp", halfABank (dir.file ("scratch.orv")) },
        };

        const auto folder = dir.file (c.folder);
        for (const auto& [name, bytes] : usersFiles)
            ASSERT_TRUE (bankfiles::writeFileBytes (folder.getChildFile (name), bytes));

        orv::SharedBanks banks;
        banks.rescan (dir.file ("factory"), dir.file ("user"));
        ASSERT_EQ (banks.banks.size(), 1);

        juce::String error;
        EXPECT_TRUE (c.act (banks, dir, error)) << error;

        for (const auto& [name, bytes] : usersFiles)
        {
            const auto file = folder.getChildFile (name);
            EXPECT_TRUE (file.existsAsFile()) << name << " was removed";
            EXPECT_EQ (fileBytes (file), bytes) << name;
        }
    }
}
