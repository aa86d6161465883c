// Banks far larger than a user makes by hand, as a shared bank file can bring
// them: a preset whose folder path is 100,000 levels deep, and a bank of
// 100,000 presets. The built bundle's editor, preset menu and manager window
// are driven with real pointer and key events; each step must answer at all
// within a generous guard (a hang, not a speed, fails them).
#include "PresetManagerSession.h"
#include "support/BankFiles.h"
#include "support/Names.h"
#include "support/MessageThreadGapWatch.h"
#include "support/XvfbTestEnvironment.h"
#include "presets/PresetBank.h"
#include "browser/PresetMenu.h"

using orv::e2e::PresetManagerSession;

namespace
{
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerLargeBanks");

// Longer than anything here takes unless the message thread is stuck.
constexpr int hangGuardMs = 30000;

// The factory bank's rows (the bank, Init, four folders, eleven presets); a
// user bank's row follows them.
constexpr int factoryRows = 17;

// A user bank file laid out before the plug-in starts, removed afterwards.
struct UserBank
{
    UserBank (const juce::String& displayName, const juce::StringArray& presetNames, const juce::StringArray& folders = {})
        : file (bankfiles::writeUserBank ("Large.orv", displayName, presetNames, folders, "1"))
    {
    }

    ~UserBank() { file.deleteFile(); }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    const juce::File file;
};

// Wall time from a user's action on: a message that keeps the loop for
// minutes counts as minutes, whether it runs while the hands send the action
// or while the test waits for its result.
struct HangGuard
{
    const double start = juce::Time::getMillisecondCounterHiRes();
    bool holds() const { return juce::Time::getMillisecondCounterHiRes() - start < hangGuardMs; }
};

// Runs the host's message loop until the condition holds; false when it does
// not within the guard started before the action.
bool answersWithinGuard (orv::e2e::XTestInput& hands, const HangGuard& guard, const std::function<bool()>& condition)
{
    return hands.waitUntil (condition, hangGuardMs) && guard.holds();
}

} // namespace

// A bank with one preset 100,000 folders deep and a folder list 10,000 levels
// deep: the preset menu opens (and opens the manager from its last item), F5
// rescans, another preset of the bank loads, and the bank file is left as it was.
TEST (PresetManagerLargeBanks, PathsOneHundredThousandLevelsDeepLeaveMenuManagerAndF5Answering)
{
    const auto deepPreset = juce::String::repeatedString ("d/", 100000) + "Deepest";
    const auto deepFolder = juce::String::repeatedString ("f/", 9999) + "f";
    const UserBank bank ("Deep", { deepPreset, "Other" }, { deepFolder });
    const auto bytesBefore = bank.bytes();

    PresetManagerSession session;
    ASSERT_TRUE (session.isReady()) << session.getError();
    auto& hands = *session.hands;
    auto& plugin = *session.plugin;
    const auto other = session.programIndex ("Deep / Other");
    ASSERT_GE (other, 0) << "the bank's second preset is not among the host's programs";

    const auto windowsBefore = hands.countShowingWindows();
    const HangGuard menu;
    hands.click (session.inEditor (PresetManagerSession::presetSelectorText));
    ASSERT_TRUE (answersWithinGuard (hands, menu, [&] { return hands.countShowingWindows() > windowsBefore; }))
        << "the preset menu did not open";

    // Up from no highlighted item goes to the menu's last item, "Preset browser...".
    const HangGuard manager;
    hands.pressKey ("Up");
    hands.pressKey ("Return");
    ASSERT_NE (session.waitForPresetManager(), 0u) << "the manager did not open from the menu";
    ASSERT_TRUE (manager.holds()) << "the manager took minutes to open";

    // Rows: the factory bank, then "Deep" with its direct preset "Other"
    // before its folders.
    const auto otherRow = factoryRows + 1;
    const HangGuard refresh;
    hands.pressKey ("F5");
    hands.doubleClick (session.treeRow (otherRow));
    EXPECT_TRUE (answersWithinGuard (hands, refresh, [&] { return plugin.getCurrentProgram() == other; }))
        << "after F5, \"Other\" did not load; current program " << plugin.getCurrentProgram();

    EXPECT_TRUE (bank.bytes() == bytesBefore) << "the bank file was changed";
}

// Save into a user bank of 100,000 presets without folders: the preset is
// written and the tree shows it selected at the bank's end.
TEST (PresetManagerLargeBanks, SavingIntoABankOfOneHundredThousandPresetsCompletes)
{
    constexpr int numPresets = 100000;
    const UserBank bank ("Big", numberedNames ("Preset ", numPresets));

    PresetManagerSession session;
    ASSERT_TRUE (session.isReady()) << session.getError();
    auto& hands = *session.hands;
    ASSERT_NE (session.openPresetManager(), 0u) << "the manager did not open";

    // The bank's row selected, so Save goes there; the new name typed into
    // the path field and the Save button beside it clicked (the path row's
    // centre, 534 down the 560 x 600 content). The button acts on its
    // release: a key held down while the bank is written would repeat.
    const auto bankRow = factoryRows;
    const HangGuard select;
    hands.click (session.treeRow (bankRow));
    ASSERT_TRUE (answersWithinGuard (hands, select, [&] { return PresetManagerSession::selectedRowOnScreen (session.treePicture()) == bankRow; }));
    hands.click (session.inManager ({ 265, 534 }));
    hands.typeText ("Saved");
    const HangGuard save;
    hands.click (session.inManager ({ 521, 534 }));

    // The new preset comes last: the tree scrolls down to show it selected.
    EXPECT_TRUE (answersWithinGuard (hands, save, [&]
    {
        const auto meta = juce::JSON::parse (bankfiles::entryText (bank.file, PresetBank::metaEntryName));
        return meta["preset_names"].size() == numPresets + 1 && PresetManagerSession::selectedRowOnScreen (session.treePicture()) > bankRow;
    })) << "the saved preset's row did not show";
    const auto meta = juce::JSON::parse (bankfiles::entryText (bank.file, PresetBank::metaEntryName));
    EXPECT_EQ (meta["preset_names"][numPresets].toString(), "Saved");
}

// One user bank of 100,000 presets without folders, and the preset menu driven
// with the keys as a user would: the bank's entries come in nested range
// sub-menus, through which the keys reach a preset near its end and load it;
// then Escape deep in the ranges closes the menu. The host's message thread
// never stops answering for more than a moment (before, it was held for 8 to
// 39 s while the menu of 100,000 items closed).
TEST (PresetManagerLargeBanks, TheMenuOfABankOfOneHundredThousandPresetsReachesItsEndAndCloses)
{
    constexpr int numPresets = 100000;
    const UserBank bank ("Big", numberedNames ("Preset ", numPresets, 6));

    PresetManagerSession session;
    ASSERT_TRUE (session.isReady()) << session.getError();
    auto& hands = *session.hands;
    auto& plugin = *session.plugin;
    const auto wanted = session.programIndex ("Big / Preset 099998");
    ASSERT_GE (wanted, 0) << "the bank's presets are not among the host's programs";

    // A hang guard: far more than a loaded machine or a sanitized build
    // holds the thread up, far less than the freeze.
    constexpr double longestAllowedGapMs = 5000.0;

    // The range levels above the presets: ranges of 50, 2,500, ... up to
    // the first that holds the whole bank.
    int rangeLevels = 0;
    for (juce::int64 range = orv::PresetMenu::maxEntriesPerLevel; range < numPresets; range *= orv::PresetMenu::maxEntriesPerLevel)
        ++rangeLevels;

    const auto windowsBefore = hands.countShowingWindows();
    const auto menuShowing = [&] { return hands.countShowingWindows() > windowsBefore; };

    // The menu lists the factory bank, then "Big": Down twice highlights it,
    // Right opens it with its first entry highlighted; Up goes round to its
    // last entry, Right opens that range, and so on down to the presets.
    const auto openTheBigBankDownTo = [&] (int levels)
    {
        hands.click (session.inEditor (PresetManagerSession::presetSelectorText));
        if (! hands.waitUntil (menuShowing))
            return false;
        hands.pressKey ("Down");
        hands.pressKey ("Down");
        hands.pressKey ("Right");
        for (int level = 0; level < levels; ++level)
        {
            hands.pressKey ("Up");
            hands.pressKey ("Right");
        }
        return true;
    };

    {
        const MessageThreadGapWatch watch;
        const HangGuard guard;
        ASSERT_TRUE (openTheBigBankDownTo (rangeLevels)) << "the preset menu did not open";
        hands.pressKey ("Up");                            // the last preset, "Preset 099999"
        hands.pressKey ("Up");
        hands.pressKey ("Return");
        EXPECT_TRUE (answersWithinGuard (hands, guard, [&] { return plugin.getCurrentProgram() == wanted && ! menuShowing(); }))
            << "\"Preset 099998\" did not load; current program " << plugin.getCurrentProgram();
        EXPECT_LT (watch.getLongestGapMs(), longestAllowedGapMs) << "the message thread stopped answering";
    }

    {
        const MessageThreadGapWatch watch;
        const HangGuard guard;
        ASSERT_TRUE (openTheBigBankDownTo (rangeLevels)) << "the preset menu did not open again";
        hands.pressKey ("Escape");
        EXPECT_TRUE (answersWithinGuard (hands, guard, [&] { return ! menuShowing(); })) << "Escape did not close the menu";
        EXPECT_LT (watch.getLongestGapMs(), longestAllowedGapMs) << "the message thread stopped answering";
        EXPECT_EQ (plugin.getCurrentProgram(), wanted);
    }
}
