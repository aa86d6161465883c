// The preset manager of the built bundle over a bank folder that holds more
// than bank files, used with real pointer and key events: F5 after a FIFO
// appeared, New Bank beside a file that is no bank, and a save into a bank
// that is a link to a file elsewhere. Checked on disk.
#include "PresetManagerSession.h"
#include "support/BankFiles.h"
#include "support/ScopedEnvironment.h"
#include "support/SpecialFiles.h"
#include "support/XvfbTestEnvironment.h"
#include <map>

using orv::e2e::PresetManagerSession;

namespace
{
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerFolderFiles");

// The factory bank's rows (the bank, Init, four folders, eleven presets).
constexpr int factoryRows = 17;

// In the manager's 560 x 600 content: the path field and the New Bank button.
constexpr juce::Point<int> pathEditorCentre { 265, 534 };
constexpr juce::Point<int> newBankButtonCentre { 233, 564 };

// The names of the programs an instance offers the host: the banks as the
// collection holds them.
juce::StringArray programsOf (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.add (plugin.getProgramName (i));
    return names;
}

juce::StringArray fileNamesIn (const juce::File& folder, const juce::String& pattern = "*")
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, pattern))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}

// The user's banks and trash in folders of the test's own, the manager open
// over them; each test lays out its files first.
struct FolderFilesManager
{
    const PrivateUserFolders folders;
    const juce::File user = bankfiles::userBankFolder();
    std::unique_ptr<PresetManagerSession> session;

    juce::String open()
    {
        session = std::make_unique<PresetManagerSession>();
        if (! session->isReady())
            return session->getError();
        return session->openPresetManager() != 0 ? juce::String() : "the manager did not open";
    }

    orv::e2e::XTestInput& hands() { return *session->hands; }
};
} // namespace

// A FIFO named like a bank appears while the manager is open; F5 reads the
// bank that appeared with it and never waits at the FIFO for a writer.
TEST (PresetManagerFolderFiles, F5SkipsAFifoThatAppearedAndReadsTheNewBank)
{
    FolderFilesManager m;
    bankfiles::writeUserBank ("Plain.orv", "Plain", { "Kick" });
    ASSERT_EQ (m.open(), juce::String());

    const WatchedFifo fifo (m.user.getChildFile ("Pipe.orv"));
    ASSERT_TRUE (fifo.isMade());
    bankfiles::writeUserBank ("Later.orv", "Later", { "Snare" });

    m.hands().click (m.session->treeRow (0));
    PresetManagerSession::runLoop (300);
    m.hands().pressKey ("F5");
    PresetManagerSession::runLoop (500);
    EXPECT_EQ (fifo.getReadersSeen(), 0) << "F5 opened the FIFO and waited there for a writer";

    // Another instance shares the collection as F5 left it.
    const auto other = orv::e2e::loadOrvi();
    ASSERT_NE (other, nullptr);
    EXPECT_TRUE (programsOf (*other).contains ("Later / Snare")) << programsOf (*other).joinIntoString (", ");
}

// New Bank with its default name, beside a file of that name that is no
// bank: the bank gets a file of its own and the other file stays as it was.
TEST (PresetManagerFolderFiles, NewBankBesideAFileThatIsNoBankMakesTheBankInAFileOfItsOwn)
{
    FolderFilesManager m;
    bankfiles::writeUserBank ("Plain.orv", "Plain", { "Kick" });
    const auto garbage = bankfiles::randomBytes (3000, 11);
    const auto notABank = m.user.getChildFile ("My_Presets.orv");
    ASSERT_TRUE (notABank.replaceWithData (garbage.getData(), garbage.getSize()));
    ASSERT_EQ (m.open(), juce::String());

    m.hands().click (m.session->inManager (newBankButtonCentre));
    ASSERT_TRUE (m.hands().waitUntil ([&] { return m.hands().findWindow ("New Bank") != 0; })) << "no New Bank box";

    // "OK", the first of the box's two buttons, under its name "My Presets".
    const auto box = m.hands().getScreenBounds (m.hands().findWindow ("New Bank"));
    m.hands().click ({ box.getCentreX() - 45, box.getBottom() - 24 });
    ASSERT_TRUE (m.hands().waitUntil ([&] { return m.hands().findWindow ("New Bank") == 0; })) << "the box stayed open";

    juce::File made;
    EXPECT_TRUE (m.hands().waitUntil ([&]
    {
        for (const auto& name : fileNamesIn (m.user, "*.orv"))
            if (name != "Plain.orv" && name != "My_Presets.orv")
                made = m.user.getChildFile (name);
        return made != juce::File();
    })) << fileNamesIn (m.user).joinIntoString (", ");
    EXPECT_EQ (m.hands().findWindow ("Error"), 0u) << "the manager reported an error";
    EXPECT_EQ (bankfiles::readDiskBank (made).displayName.toStdString(), "My Presets");
    EXPECT_EQ (bankfiles::fileBytes (notABank), garbage);
}

// The user keeps a bank in a synced folder and links it into the bank
// folder. A preset saved into it lands in the synced file, and the link stays
// a link: every later save reaches the file too. The user's other files
// there stay as they are, also those that look like what a save killed
// halfway leaves (by their names, a dot, digits and ".tmp", or their first
// bytes): no process has such a number.
TEST (PresetManagerFolderFiles, SavingIntoALinkedBankWritesTheFileTheLinkLeadsTo)
{
    FolderFilesManager m;
    const auto synced = m.folders.folder.file ("synced");
    const auto real = bankfiles::writeBankFile (synced.getChildFile ("Shared.orv"), "Shared", bankfiles::presetsNamed ({ "Old" }));
    const std::map<juce::String, juce::MemoryBlock> usersFiles {
        { "backup.20240101.tmp", {} },
        { "draft.9999999.tmp", bankfiles::bytesOf ("ORV") },
        { "notes.31337999.tmp", bankfiles::bytesOf ("ORVRES") },
    };
    for (const auto& [name, bytes] : usersFiles)
        ASSERT_TRUE (bankfiles::writeFileBytes (synced.getChildFile (name), bytes));
    ASSERT_TRUE (m.user.createDirectory());
    const auto link = m.user.getChildFile ("Shared.orv");
    ASSERT_TRUE (real.createSymbolicLink (link, false));
    ASSERT_EQ (m.open(), juce::String());

    // Row after the factory bank's: Shared, then its preset Old.
    for (const auto name : { "Second", "Third" })
    {
        m.hands().click (m.session->treeRow (factoryRows + 1));
        PresetManagerSession::runLoop (300);
        m.hands().click (m.session->inManager (pathEditorCentre));
        m.hands().pressKey ("a", { "Control_L" });
        m.hands().typeText (name);
        m.hands().pressKey ("Return");
        EXPECT_TRUE (m.hands().waitUntil ([&] { return bankfiles::presetNamesOf (real).contains (name); }))
            << "the saved file holds " << bankfiles::presetNamesOf (real).joinIntoString (", ");
        EXPECT_TRUE (link.isSymbolicLink()) << "the save replaced the link with a file";
        EXPECT_EQ (link.getLinkedTarget().getFullPathName().toStdString(), real.getFullPathName().toStdString());
    }

    EXPECT_EQ (bankfiles::presetNamesOf (real).joinIntoString (", ").toStdString(), "Old, Second, Third");
    EXPECT_EQ (fileNamesIn (m.user).joinIntoString (", ").toStdString(), "Shared.orv");
    EXPECT_EQ (fileNamesIn (synced).joinIntoString (", ").toStdString(),
               "Shared.orv, backup.20240101.tmp, draft.9999999.tmp, notes.31337999.tmp")
        << "a temporary file was left, or a file of the user's removed";
    for (const auto& [name, bytes] : usersFiles)
        EXPECT_EQ (bankfiles::fileBytes (synced.getChildFile (name)), bytes) << name;
}
