// Two instances of the built bundle in one host share one bank collection;
// each has its preset manager open, and a user works in both windows with
// real pointer and key events. What one window changes, the other shows at
// once, and whatever the other then does acts on what the user chose there.
// The bank files are read back from disk after every step.
#include "PresetManagerSession.h"
#include "support/XvfbTestEnvironment.h"
#include "support/BankFiles.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "presets/PresetBank.h"

using orv::e2e::PresetManagerSession;
using orv::e2e::XTestInput;

namespace
{
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerTwoInstances");

using bankfiles::metaOf;
using bankfiles::presetNamesOf;

// The "ls_gain" each preset of the file holds, in stored order.
juce::StringArray gainsOf (const juce::File& bank)
{
    const auto disk = bankfiles::readDiskBank (bank);
    juce::StringArray gains;
    for (int i = 0; i < disk.presetNames.size(); ++i)
        gains.add (disk.paramOf (i, "ls_gain"));
    return gains;
}

// The current preset an instance saves with its state, "bank / preset", and
// the "ls_gain" it holds.
struct Current
{
    juce::String preset;
    double gain = 0.0;
};

Current currentOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto xml = orv::e2e::orviState (saved);
    if (xml == nullptr)
        return { "<no state>" };

    const auto* gain = xml->getChildByAttribute ("id", "ls_gain");
    return { xml->getStringAttribute ("presetBank") + " / " + xml->getStringAttribute ("presetName"),
             gain != nullptr ? gain->getDoubleAttribute ("value") : -1.0 };
}

// Whether a tree row shows nothing: along its text the row holds only the
// tree's background.
bool rowIsEmpty (PresetManagerSession& session, int row)
{
    const auto picture = orv::host::grabScreenArea (session.hands->getScreenBounds (session.managerWindow));
    if (! picture.isValid())
        return false;

    const auto y = PresetManagerSession::treeTop + row * PresetManagerSession::rowHeight + PresetManagerSession::rowHeight / 2;
    for (int x = 6 + 30; x < 6 + 200; ++x)
        if (picture.getPixelAt (x, y) != juce::Colour (0xff1a2534))
            return false;
    return true;
}

// The desktop's file dialog (zenity) as a program the test answers: it notes
// its arguments, then waits until the test names the file the user chose.
struct AnsweredFileDialog
{
    AnsweredFileDialog()
    {
        const auto script = folder.file ("zenity");
        script.replaceWithText ("#!/bin/sh\n"
                                "printf '%s\\n' \"$@\" > '" + arguments().getFullPathName() + "'\n"
                                "while [ ! -f '" + answer().getFullPathName() + "' ]; do sleep 0.05; done\n"
                                "cat '" + answer().getFullPathName() + "'\n"
                                "rm -f '" + answer().getFullPathName() + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    juce::File arguments() const { return folder.file ("arguments"); }
    juce::File answer() const    { return folder.file ("answer"); }

    bool isOpen() const { return arguments().existsAsFile(); }

    void choose (const juce::File& file)
    {
        arguments().deleteFile();
        const auto written = folder.file ("answer.part");
        written.replaceWithText (file.getFullPathName());
        written.moveFileTo (answer());
    }

    TempFolder folder;
    ScopedEnvironmentVariable path { "PATH", folder().getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {}) };
};

struct PresetManagerTwoInstances : ::testing::Test
{
    // Deleted bank files go to a trash in a temporary home.
    TempFolder home;
    ScopedHome scopedHome { home() };
    std::unique_ptr<PresetManagerSession> first, second;

    // Starts both instances over the banks the test laid out, opens both
    // managers side by side and closes the factory bank in each, so that the
    // user banks start at row 1.
    void open()
    {
        first = std::make_unique<PresetManagerSession> (juce::Point<int> { 0, 0 });
        ASSERT_TRUE (first->isReady()) << first->getError();
        second = std::make_unique<PresetManagerSession> (juce::Point<int> { 0, 400 });
        ASSERT_TRUE (second->isReady()) << second->getError();

        const auto firstWindow = first->openPresetManager();
        ASSERT_NE (firstWindow, 0u) << "the first manager did not open";
        place (*first, { 1000, 0 });
        const auto secondWindow = second->openPresetManager ({ firstWindow });
        ASSERT_NE (secondWindow, 0u) << "the second manager did not open";
        place (*second, { 1000, 600 });

        for (auto* session : { first.get(), second.get() })
        {
            session->hands->click (session->treeRow (0, 8));
            PresetManagerSession::runLoop (200);
        }
    }

    // Moves a manager's window out of the editors' way and waits until it is
    // there: the framework may still be placing the window it just opened.
    static void place (PresetManagerSession& session, juce::Point<int> position)
    {
        auto& hands = *session.hands;
        EXPECT_TRUE (hands.waitUntil ([&]
        {
            if (hands.getScreenBounds (session.managerWindow).getPosition() == position)
                return true;
            hands.moveWindow (session.managerWindow, position);
            return false;
        })) << "the manager's window stays at " << hands.getScreenBounds (session.managerWindow).toString();
        PresetManagerSession::runLoop (300);
    }

    void TearDown() override
    {
        // A drag's image fades out in a window of its own for 150 ms.
        PresetManagerSession::runLoop (300);
        second.reset();
        first.reset();
    }

    // The user turns to a window and clicks a row there: its tree takes the keys.
    static void clickRow (PresetManagerSession& session, int row)
    {
        session.hands->giveFocus (session.managerWindow);
        session.hands->click (session.treeRow (row));
    }

    // Selects a row and deletes its item with the Delete key, confirming the
    // box with its first button.
    static void deleteRow (PresetManagerSession& session, int row, const juce::String& boxTitle)
    {
        auto& hands = *session.hands;
        clickRow (session, row);
        PresetManagerSession::runLoop (200);
        hands.pressKey ("Delete");
        XTestInput::WindowId box = 0;
        ASSERT_TRUE (hands.waitUntil ([&] { box = hands.findWindow (boxTitle); return box != 0 && hands.isShowing (box); }))
            << "no box titled " << boxTitle;
        hands.pressKey ("Return");
        ASSERT_TRUE (hands.waitUntil ([&] { return hands.findWindow (boxTitle) == 0; }));
    }

    // What the other window did reached this one: the row that showed the
    // last item is empty now.
    static void expectRowEmptied (PresetManagerSession& session, int row)
    {
        EXPECT_TRUE (session.hands->waitUntil ([&] { return rowIsEmpty (session, row); }))
            << "row " << row << " of the other window still shows what was there before";
    }
};
} // namespace

// The second window deletes a preset listed before "Two"; the first window
// shows that at once, and a double click on "Two" there loads "Two".
TEST_F (PresetManagerTwoInstances, ADoubleClickLoadsThePresetItsRowShows)
{
    const auto bank = bankfiles::writeUserBank ("Mine.orv", "Mine", { "Later/One", "Two", "Three" });
    open();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE (rowIsEmpty (*first, 5));   // rows: Factory, Mine, Two, Three, Later/, One

    deleteRow (*second, 5, "Delete Preset");
    ASSERT_TRUE (second->hands->waitUntil ([&] { return presetNamesOf (bank) == juce::StringArray ({ "Two", "Three" }); }));
    expectRowEmptied (*first, 5);
    expectRowEmptied (*first, 4);

    first->hands->doubleClick (first->treeRow (2));
    EXPECT_TRUE (first->hands->waitUntil ([&] { return currentOf (*first->plugin).preset == "Mine / Two"; }))
        << currentOf (*first->plugin).preset;
    EXPECT_EQ (currentOf (*first->plugin).gain, 2.0);
}

// Renaming a preset in one window after the other deleted one listed before
// it renames the preset the user renamed.
TEST_F (PresetManagerTwoInstances, RenameActsOnThePresetItsRowShows)
{
    const auto bank = bankfiles::writeUserBank ("Mine.orv", "Mine", { "Later/Alpha", "Bravo", "Charlie" });
    open();
    if (HasFatalFailure())
        return;

    deleteRow (*second, 5, "Delete Preset");   // Alpha
    ASSERT_TRUE (second->hands->waitUntil ([&] { return presetNamesOf (bank) == juce::StringArray ({ "Bravo", "Charlie" }); }));
    expectRowEmptied (*first, 5);

    auto& hands = *first->hands;
    clickRow (*first, 2);   // Bravo
    PresetManagerSession::runLoop (200);
    hands.pressKey ("F2");
    PresetManagerSession::runLoop (300);
    hands.typeText ("Renamed");
    hands.pressKey ("Return");
    EXPECT_TRUE (hands.waitUntil ([&] { return presetNamesOf (bank) == juce::StringArray ({ "Renamed", "Charlie" }); }))
        << presetNamesOf (bank).joinIntoString (", ");
    EXPECT_EQ (gainsOf (bank).joinIntoString ("|"), "2|3");
}

// After the second window deleted the first bank, the user of the first
// window adds " X" to the name of the bank "Gamma" where it is shown: that
// bank's file gets the new name, and the other bank's file is left alone.
TEST_F (PresetManagerTwoInstances, BankRenameWritesTheFileOfTheBankItsRowShows)
{
    const auto alpha = bankfiles::writeUserBank ("A.orv", "Alpha", {});
    const auto beta = bankfiles::writeUserBank ("B.orv", "Beta", {});
    const auto gamma = bankfiles::writeUserBank ("G.orv", "Gamma", {});
    open();
    if (HasFatalFailure())
        return;
    const auto betaBefore = bankfiles::entryText (beta, PresetBank::metaEntryName);

    deleteRow (*second, 1, "Delete Bank");   // rows: Factory, Alpha, Beta, Gamma
    ASSERT_TRUE (second->hands->waitUntil ([&] { return ! alpha.exists(); }));
    expectRowEmptied (*first, 3);

    auto& hands = *first->hands;
    clickRow (*first, 2);   // Gamma now
    PresetManagerSession::runLoop (200);
    hands.pressKey ("F2");
    PresetManagerSession::runLoop (300);
    hands.pressKey ("End");
    hands.typeText (" X");
    hands.pressKey ("Return");
    EXPECT_TRUE (hands.waitUntil ([&] { return metaOf (gamma)["display_name"].toString() == "Gamma X"; }))
        << metaOf (gamma)["display_name"].toString();
    EXPECT_EQ (bankfiles::entryText (beta, PresetBank::metaEntryName), betaBefore);
}

// A drag in the first window after the second deleted a preset listed
// before the dragged one moves the preset the user dragged.
TEST_F (PresetManagerTwoInstances, DragMovesThePresetItsRowShows)
{
    const auto another = bankfiles::writeUserBank ("A.orv", "Another", { "Keep" });
    const auto mine = bankfiles::writeUserBank ("M.orv", "Mine", { "Pads/Sub/Gone", "Pads/Warm", "Pads/Glass" });
    open();
    if (HasFatalFailure())
        return;

    // Rows: Factory, Another, Keep, Mine, Pads/, Warm, Glass, Sub/, Gone.
    deleteRow (*second, 8, "Delete Preset");
    ASSERT_TRUE (second->hands->waitUntil ([&] { return presetNamesOf (mine) == juce::StringArray ({ "Pads/Warm", "Pads/Glass" }); }));
    expectRowEmptied (*first, 8);

    // Onto a row of the open bank "Another": the tree takes it as a drop into it.
    first->hands->drag (first->treeRow (5), first->treeRow (2));
    EXPECT_TRUE (first->hands->waitUntil ([&] { return presetNamesOf (another).size() == 2; }));
    EXPECT_EQ (presetNamesOf (another).joinIntoString ("|"), "Keep|Warm");
    EXPECT_EQ (gainsOf (another).joinIntoString ("|"), "1|2");
    EXPECT_EQ (presetNamesOf (mine).joinIntoString ("|"), "Pads/Glass");
}

// Two banks of one name (a copied bank file): a folder deleted in the first
// window after the second deleted a bank listed before them goes from the
// bank the user chose, and the other file keeps its folder.
TEST_F (PresetManagerTwoInstances, FolderDeletionEmptiesOnlyTheBankItsRowShows)
{
    const auto aaa = bankfiles::writeUserBank ("Aaa.orv", "Aaa", {});
    const auto firstMine = bankfiles::writeUserBank ("M1.orv", "Mine", { "Pads/a" });
    const auto secondMine = bankfiles::writeUserBank ("M2.orv", "Mine", { "Pads/b" });
    open();
    if (HasFatalFailure())
        return;
    const auto firstMineBefore = bankfiles::entryText (firstMine, PresetBank::metaEntryName);

    deleteRow (*second, 1, "Delete Bank");   // rows: Factory, Aaa, Mine, Pads/, a, Mine, Pads/, b
    ASSERT_TRUE (second->hands->waitUntil ([&] { return ! aaa.exists(); }));
    expectRowEmptied (*first, 7);

    deleteRow (*first, 5, "Delete Folder");   // the second Mine's Pads
    EXPECT_TRUE (first->hands->waitUntil ([&] { return presetNamesOf (secondMine).isEmpty(); }))
        << presetNamesOf (secondMine).joinIntoString (", ");
    EXPECT_EQ (bankfiles::entryText (firstMine, PresetBank::metaEntryName), firstMineBefore);
    EXPECT_EQ (presetNamesOf (firstMine).joinIntoString ("|"), "Pads/a");
}

// The desktop's file dialog does not block the windows: while it is open,
// the second window deletes presets. The export writes exactly the presets
// chosen when Export was pressed, or nothing when one of them is gone.
TEST_F (PresetManagerTwoInstances, ExportWritesThePresetsChosenWhenItWasPressed)
{
    AnsweredFileDialog fileDialog;
    const TempFolder outside;
    const auto mine = bankfiles::writeUserBank ("Mine.orv", "Mine", { "Lead", "Pads/Lead", "Pads/Sub/b", "PadsX/c" });
    open();
    if (HasFatalFailure())
        return;

    // Rows: Factory, Mine, Lead, Pads/, Lead, Sub/, b, PadsX/, c. The Export
    // button is the fifth of six in the button row.
    const juce::Point<int> exportButton { 415, 564 };
    auto& hands = *first->hands;
    clickRow (*first, 3);
    PresetManagerSession::runLoop (200);
    hands.click (first->inManager (exportButton));
    ASSERT_TRUE (hands.waitUntil ([&] { return fileDialog.isOpen(); })) << "the file dialog did not start";

    deleteRow (*second, 2, "Delete Preset");   // the top-level "Lead"
    ASSERT_TRUE (second->hands->waitUntil ([&] { return presetNamesOf (mine).size() == 3; }));

    const auto sent = outside.file ("Pads.orv");
    fileDialog.choose (sent);
    ASSERT_TRUE (hands.waitUntil ([&] { return sent.existsAsFile(); })) << "nothing was exported";
    EXPECT_EQ (presetNamesOf (sent).joinIntoString ("|"), "Pads/Lead|Pads/Sub/b");
    EXPECT_EQ (gainsOf (sent).joinIntoString ("|"), "2|3");

    // A chosen preset deleted while the dialog is open: nothing is written,
    // and a box says why. Rows now: Factory, Mine, Pads/, Lead, Sub/, b, ...
    clickRow (*first, 5);   // Pads/Sub/b
    PresetManagerSession::runLoop (200);
    hands.click (first->inManager (exportButton));
    ASSERT_TRUE (hands.waitUntil ([&] { return fileDialog.isOpen(); })) << "the file dialog did not start again";
    deleteRow (*second, 5, "Delete Preset");
    ASSERT_TRUE (second->hands->waitUntil ([&] { return presetNamesOf (mine).size() == 2; }));

    const auto refused = outside.file ("b.orv");
    fileDialog.choose (refused);
    XTestInput::WindowId box = 0;
    EXPECT_TRUE (hands.waitUntil ([&] { box = hands.findWindow ("Export failed"); return box != 0 && hands.isShowing (box); }))
        << "no box says why nothing was exported";
    EXPECT_FALSE (refused.exists());
    hands.pressKey ("Return");
}

// With two presets named "Lead", the first one loaded and dragged into
// "Keys" stays the current preset: the instance saves "Keys/Lead", not the
// other "Lead".
TEST_F (PresetManagerTwoInstances, TheCurrentPresetFollowsTheItemThatMoved)
{
    const auto mine = bankfiles::writeUserBank ("Mine.orv", "Mine", { "Lead", "Lead", "Keys/k" });
    open();
    if (HasFatalFailure())
        return;

    // Rows: Factory, Mine, Lead, Lead, Keys/, k.
    auto& hands = *first->hands;
    hands.doubleClick (first->treeRow (2));
    ASSERT_TRUE (hands.waitUntil ([&] { return currentOf (*first->plugin).preset == "Mine / Lead"; }));
    ASSERT_EQ (currentOf (*first->plugin).gain, 1.0);

    // Onto "k", inside the open folder "Keys".
    hands.drag (first->treeRow (2), first->treeRow (5));
    ASSERT_TRUE (hands.waitUntil ([&] { return presetNamesOf (mine) == juce::StringArray ({ "Keys/Lead", "Lead", "Keys/k" }); }))
        << presetNamesOf (mine).joinIntoString (", ");
    EXPECT_EQ (currentOf (*first->plugin).preset, "Mine / Keys/Lead");
    EXPECT_EQ (currentOf (*first->plugin).gain, 1.0);

    // Renamed in place, it follows as well. Rows: Factory, Mine, Lead, Keys/, Lead, k.
    clickRow (*first, 4);
    PresetManagerSession::runLoop (200);
    hands.pressKey ("F2");
    PresetManagerSession::runLoop (300);
    hands.typeText ("Solo");
    hands.pressKey ("Return");
    ASSERT_TRUE (hands.waitUntil ([&] { return presetNamesOf (mine) == juce::StringArray ({ "Keys/Solo", "Lead", "Keys/k" }); }))
        << presetNamesOf (mine).joinIntoString (", ");
    EXPECT_EQ (currentOf (*first->plugin).preset, "Mine / Keys/Solo");
}
