// The preset manager's tree in the built bundle, as a user scrolls and
// renames in it with real pointer and key events: checked by what the X
// server shows in the tree's part of the window.
#include "PresetManagerSession.h"
#include "support/XvfbTestEnvironment.h"
#include "support/BankFiles.h"
#include "support/Names.h"
#include "presets/PresetBank.h"

using orv::e2e::PresetManagerSession;

namespace
{
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerTree");

// User bank files laid out before the plug-in starts and scans, removed
// again afterwards (the test process may run further tests).
struct UserBanks
{
    ~UserBanks()
    {
        for (auto& file : files)
            file.deleteFile();
    }

    juce::File add (const juce::String& fileName, const juce::String& displayName, const juce::StringArray& presetNames)
    {
        files.add (bankfiles::writeUserBank (fileName, displayName, presetNames, {}, "1"));
        return files.getReference (files.size() - 1);
    }

    juce::Array<juce::File> files;
};

// The factory bank's rows (the bank, Init, four folders, eleven presets).
constexpr int factoryRows = 17;

bool samePicture (const juce::Image& a, const juce::Image& b)
{
    if (a.isNull() || b.isNull() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

} // namespace

// A user selects a preset, scrolls away with the wheel and presses F5, or
// closes the window and opens it again: the tree shows exactly what it showed.
TEST (PresetManagerTree, TheScrollPositionOutlivesF5AndReopeningWithARowSelected)
{
    UserBanks banks;
    banks.add ("Many.orv", "Many", numberedNames ("Preset ", 200, 3));
    PresetManagerSession session;
    ASSERT_TRUE (session.isReady()) << session.getError();
    auto& hands = *session.hands;
    const auto window = session.openPresetManager();
    ASSERT_NE (window, 0u);

    hands.click (session.treeRow (factoryRows + 3));
    PresetManagerSession::runLoop (300);
    const auto top = session.treePicture();

    for (int i = 0; i < 12; ++i)
        hands.click (session.treeRow (10), 5);           // the wheel, down
    PresetManagerSession::runLoop (300);
    const auto scrolled = session.treePicture();
    ASSERT_FALSE (samePicture (scrolled, top)) << "the wheel did not scroll the tree";
    EXPECT_EQ (PresetManagerSession::selectedRowOnScreen (scrolled), -1) << "the selected row should be scrolled out of view";

    hands.pressKey ("F5");
    PresetManagerSession::runLoop (500);
    EXPECT_TRUE (samePicture (session.treePicture(), scrolled)) << "F5 moved the tree";

    hands.requestClose (window);
    ASSERT_TRUE (hands.waitUntil ([&] { return ! hands.isShowing (window); }));
    ASSERT_EQ (session.openPresetManager(), window);
    PresetManagerSession::runLoop (500);
    EXPECT_TRUE (samePicture (session.treePicture(), scrolled)) << "showing the window again moved the tree";
}

// A preset below a closed 100-preset folder, renamed with F2: the rebuilt
// tree shows it selected on its own row, where it was.
TEST (PresetManagerTree, APresetRenamedBelowAClosedFolderStaysOnScreen)
{
    UserBanks banks;
    banks.add ("A.orv", "A", numberedNames ("Big/", 100, 3));
    auto names = numberedNames ("Tail/", 150, 3);
    names.insert (0, "Target");
    const auto target = banks.add ("B.orv", "B", names);

    PresetManagerSession session;
    ASSERT_TRUE (session.isReady()) << session.getError();
    auto& hands = *session.hands;
    ASSERT_NE (session.openPresetManager(), 0u);

    // Rows: the factory bank, then A, its folder Big and its presets, B,
    // Target. With Big closed, Target is row 20.
    const int big = factoryRows + 1, targetRow = factoryRows + 3;
    hands.click (session.treeRow (big, 24));              // Big's open/close button
    PresetManagerSession::runLoop (300);
    hands.click (session.treeRow (targetRow));
    PresetManagerSession::runLoop (300);
    ASSERT_EQ (PresetManagerSession::selectedRowOnScreen (session.treePicture()), targetRow);

    hands.pressKey ("F2");
    PresetManagerSession::runLoop (300);
    hands.typeText ("Renamed");
    hands.pressKey ("Return");
    ASSERT_TRUE (hands.waitUntil ([&]
    {
        const auto meta = juce::JSON::parse (bankfiles::entryText (target, PresetBank::metaEntryName));
        return meta["preset_names"][0].toString() == "Renamed";
    })) << "the rename did not reach the bank file";

    PresetManagerSession::runLoop (500);
    EXPECT_EQ (PresetManagerSession::selectedRowOnScreen (session.treePicture()), targetRow);
}
