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
