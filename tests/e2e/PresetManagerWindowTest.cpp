// The preset manager through the built bundle's editor in a real X server,
// driven by pointer and key events as a user's hands would make them.
#include "PresetManagerSession.h"
#include "support/XvfbTestEnvironment.h"

using orv::e2e::PresetManagerSession;

namespace
{
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerWindow");

// The tree rows, as the X server shows them, that carry the current preset's
// mark: a pixel in the manager's accent colour (its dot and its name).
juce::String markedRows (PresetManagerSession& session)
{
    const auto tree = juce::Rectangle<int> (548, 482).withPosition (session.inManager ({ 6, PresetManagerSession::treeTop }));
    const auto picture = orv::host::grabScreenArea (tree);
    if (! picture.isValid())
        return "<no picture>";

    const auto accent = juce::Colour (0xffe8a040);
    juce::StringArray rows;
    for (int row = 0; (row + 1) * PresetManagerSession::rowHeight <= picture.getHeight(); ++row)
    {
        bool marked = false;
        for (int y = row * PresetManagerSession::rowHeight; y < (row + 1) * PresetManagerSession::rowHeight && ! marked; ++y)
            for (int x = 0; x < picture.getWidth() && ! marked; ++x)
                marked = picture.getPixelAt (x, y).withAlpha (1.0f) == accent;
        if (marked)
            rows.add (juce::String (row));
    }
    return rows.joinIntoString (",");
}
}

TEST (PresetManagerWindow, OpensFiltersLoadsAndKeepsItsSearchWhenReopened)
{
    PresetManagerSession session;
    ASSERT_TRUE (session.isReady()) << session.getError();
    auto& hands = *session.hands;
    auto& plugin = *session.plugin;

    // "mast" leaves the factory bank with its Mastering folder: rows 2 and 3
    // are its first two presets. Unfiltered, those rows hold other presets.
    const auto first = session.programIndex ("Factory / Mastering/Gentle Smile");
    const auto second = session.programIndex ("Factory / Mastering/Tighten Low End");
    ASSERT_GE (first, 0);
    ASSERT_GE (second, 0);
    ASSERT_NE (plugin.getCurrentProgram(), first);

    const auto window = session.openPresetManager();
    ASSERT_NE (window, 0u) << "no window titled \"Preset Manager\" appeared after a click on \"P\"";
    EXPECT_EQ (hands.getScreenBounds (window).getWidth(), 560);
    EXPECT_EQ (hands.getScreenBounds (window).getHeight(), 600);

    hands.click (session.searchBox());
    hands.typeText ("mast");
    PresetManagerSession::runLoop (500);
    hands.doubleClick (session.treeRow (2));
    EXPECT_TRUE (hands.waitUntil ([&] { return plugin.getCurrentProgram() == first; }))
        << "current program " << plugin.getCurrentProgram();

    hands.requestClose (window);
    ASSERT_TRUE (hands.waitUntil ([&] { return ! hands.isShowing (window); })) << "closing did not hide the window";

    ASSERT_EQ (session.openPresetManager(), window) << "\"P\" did not show the same window again";
    hands.doubleClick (session.treeRow (3));              // still filtered by "mast"
    EXPECT_TRUE (hands.waitUntil ([&] { return plugin.getCurrentProgram() == second; }))
        << "current program " << plugin.getCurrentProgram();
}

TEST (PresetManagerWindow, OpensFromThePresetMenusLastItem)
{
    PresetManagerSession session;
    ASSERT_TRUE (session.isReady()) << session.getError();
    auto& hands = *session.hands;

    // A click on the selector's text opens the menu of all banks; Up from no
    // highlighted item goes to its last item, "Preset browser...".
    hands.click (session.inEditor (PresetManagerSession::presetSelectorText));
    PresetManagerSession::runLoop (500);
    hands.pressKey ("Up");
    hands.pressKey ("Return");
    EXPECT_NE (session.waitForPresetManager(), 0u)
        << "no window titled \"Preset Manager\" appeared after choosing \"Preset browser...\"";
}

TEST (PresetManagerWindow, TwoInstancesWindowsOpenWhereBothCanBeSeen)
{
    // One editor at the bottom of the screen, below where a manager window
    // opens (the screen's centre), the other at the top.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    PresetManagerSession lower ({ 0, screen.getBottom() - 320 });
    ASSERT_TRUE (lower.isReady()) << lower.getError();
    PresetManagerSession upper;
    ASSERT_TRUE (upper.isReady()) << upper.getError();
    auto& hands = *upper.hands;

    const auto firstWindow = lower.openPresetManager();
    ASSERT_NE (firstWindow, 0u);
    hands.click (upper.inEditor (PresetManagerSession::presetManagerButton));
    orv::e2e::XTestInput::WindowId secondWindow = 0;
    ASSERT_TRUE (hands.waitUntil ([&]
    {
        for (auto window : hands.findWindows ("Preset Manager"))
            if (window != firstWindow && hands.isShowing (window))
                secondWindow = window;
        return secondWindow != 0;
    })) << "the second instance's manager did not open";

    // Both on the screen, neither lying over the other's top left corner,
    // where its title bar begins.
    const auto a = hands.getScreenBounds (firstWindow), b = hands.getScreenBounds (secondWindow);
    EXPECT_TRUE (hands.isShowing (firstWindow));
    EXPECT_TRUE (screen.contains (a)) << a.toString();
    EXPECT_TRUE (screen.contains (b)) << b.toString();
    EXPECT_GE (std::abs (b.getX() - a.getX()), 20) << a.toString() << " and " << b.toString();
    EXPECT_GE (std::abs (b.getY() - a.getY()), 20) << a.toString() << " and " << b.toString();
}

// The mark of the current preset follows the instance's current preset,
// whoever changed it: after a load in the manager, the host's program changes
// and the selector's previous and next buttons move it from row to row while
// the manager stays open, and no other row keeps it.
TEST (PresetManagerWindow, TheCurrentPresetsMarkFollowsProgramChangesAndTheSelectorsButtons)
{
    PresetManagerSession session;
    ASSERT_TRUE (session.isReady()) << session.getError();
    auto& hands = *session.hands;
    auto& plugin = *session.plugin;
    ASSERT_NE (session.openPresetManager(), 0u);

    // The factory bank's rows: Init at row 1, then the folders Voice (2),
    // Drums (6), Bass (10) and Mastering (13), each followed by its presets.
    const auto program = [&] (const char* name)
    {
        return [&, name]
        {
            const auto index = session.programIndex (name);
            ASSERT_GE (index, 0) << name;
            plugin.setCurrentProgram (index);
        };
    };
    const auto click = [&] (juce::Point<int> button) { return [&, button] { hands.click (session.inEditor (button)); }; };

    struct Step { const char* what; std::function<void()> act; const char* marked; };
    const Step steps[] = {
        { "a double click loads Voice/Vocal Presence", [&] { hands.doubleClick (session.treeRow (3)); }, "3" },
        { "the host sets Drums/Kick Punch", program ("Factory / Drums/Kick Punch"), "7" },
        { "the host sets Mastering/Air Lift", program ("Factory / Mastering/Air Lift"), "16" },
        { "previous", click (PresetManagerSession::previousPresetButton), "15" },
        { "previous again", click (PresetManagerSession::previousPresetButton), "14" },
        { "next", click (PresetManagerSession::nextPresetButton), "15" },
        { "the host sets Init", program ("Factory / Init"), "1" },
    };

    for (const auto& step : steps)
    {
        step.act();
        EXPECT_TRUE (hands.waitUntil ([&] { return markedRows (session) == step.marked; }))
            << step.what << ": rows marked " << markedRows (session) << ", not " << step.marked;
    }
}
