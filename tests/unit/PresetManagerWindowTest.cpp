// The preset manager's window in a private X server: how it is built, that
// closing only hides it, that every showing rebuilds the tree, and how the
// preset bar makes and shows it.
#include "PresetManagerFixture.h"
#include "browser/PresetBar.h"
#include "browser/PresetManagerWindow.h"
#include "support/XvfbTestEnvironment.h"

namespace
{
// Initialising a namespace-scope constant makes the server start during static initialisation,
// before the test framework runs any test of this suite; the value itself is never read.
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerInItsWindow");

// Each test gets a user bank "Mine" holding "Lead" and "Pads/Warm" and a fresh processor; the row
// counts below rest on those two presets.
struct PresetManagerInItsWindow : PresetManagerTest
{
    void SetUp() override
    {
        // Failing here stops the test before any window is built when there is no display to put
        // it on.
        ASSERT_TRUE (privateXServerRuns());
        writeUserBank ("Mine.orv", "Mine", names ({ "Lead", "Pads/Warm" }));
        processor = std::make_unique<OrviProcessor>();
    }

    // Finds the manager windows among all top-level desktop components by dynamic_cast, so a test
    // can count windows the preset bar opened without holding a pointer to them.
    static juce::Array<PresetManagerWindow*> openWindows()
    {
        juce::Array<PresetManagerWindow*> result;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<PresetManagerWindow*> (desktop.getComponent (i)))
                result.add (w);
        return result;
    }
};
} // namespace

TEST_F (PresetManagerInItsWindow, IsBuiltHiddenResizableAndCentred)
{
    PresetManagerWindow window (*processor);
    EXPECT_EQ (window.getName(), "Preset Manager");
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (window.getBackgroundColour(), PmColours::windowBackground);
    EXPECT_EQ (window.host, processor.get());
    ASSERT_NE (window.content, nullptr);
    EXPECT_EQ (window.getContentComponent(), window.content);
    EXPECT_EQ (window.content->tree.getNumRowsInTree(), 4);   // built before the first showing

    EXPECT_TRUE (window.isUsingNativeTitleBar());
    // Each flag is tested by masking: a set bit gives a nonzero result, so the maximise button
    // must be absent while minimise, close and resizing are present.
    const auto flags = window.getDesktopWindowStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowIsResizable, 0);

    EXPECT_TRUE (window.isResizable());
    auto* limits = window.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 480);
    EXPECT_EQ (limits->getMinimumHeight(), 420);
    EXPECT_EQ (limits->getMaximumWidth(), 4096);
    EXPECT_EQ (limits->getMaximumHeight(), 4096);

    EXPECT_EQ (window.getWidth(), 560);
    EXPECT_EQ (window.getHeight(), 600);
    EXPECT_EQ (window.content->getBounds(), juce::Rectangle<int> (0, 0, 560, 600));
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The window's centre may lie at most one pixel from the centre of the primary display's
    // usable area.
    EXPECT_LE (window.getBounds().getCentre().getDistanceFrom (screen.getCentre()), 1);

    // The window follows its content's size when the user resizes it.
    window.setSize (700, 500);
    EXPECT_EQ (window.content->getBounds(), juce::Rectangle<int> (0, 0, 700, 500));
    // The tree takes what the fixed heights leave: at a height of 500 the subtracted parts sum to
    // 118, so the tree is 382 pixels high.
    EXPECT_EQ (window.content->tree.getHeight(), 500 - 12 - 24 - 5 - 15 - 2 - 26 - 5 - 24 - 5);
}

TEST_F (PresetManagerInItsWindow, EachLaterWindowOpensWhereTheEarlierOnesStaySeen)
{
    // Every instance's window has the same size and title; none opens within
    // 32 pixels of another's top left corner, and all stay on the screen.
    std::vector<std::unique_ptr<PresetManagerWindow>> windows;
    // All four windows share one processor, so only their placement can tell them apart.
    for (int i = 0; i < 4; ++i)
        windows.push_back (std::make_unique<PresetManagerWindow> (*processor));

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (windows[0]->getBounds().getCentre().getDistanceFrom (screen.getCentre()), 1) << "the first is centred";
    for (size_t i = 0; i < windows.size(); ++i)
    {
        const auto a = windows[i]->getBounds();
        EXPECT_TRUE (screen.contains (a)) << a.toString();
        for (size_t j = 0; j < i; ++j)
        {
            const auto b = windows[j]->getBounds();
            // A pair passes if either the x or the y offset is at least 32, so windows may line up
            // on one axis.
            EXPECT_TRUE (std::abs (a.getX() - b.getX()) >= 32 || std::abs (a.getY() - b.getY()) >= 32)
                << i << " " << a.toString() << " and " << j << " " << b.toString();
        }
    }
}

TEST_F (PresetManagerInItsWindow, ClosingHidesAndEveryShowingRebuilds)
{
    PresetManagerWindow window (*processor);
    int changes = 0;
    window.onChange = [&] { ++changes; };

    // Searching "pads" leaves 3 rows; the count is read only after pending messages are delivered,
    // since the test does not rely on the filter applying at once.
    window.setVisible (true);
    auto* content = window.content;
    content->searchBox.setText ("pads", true);
    viewtest::deliverPendingMessages();
    ASSERT_EQ (content->tree.getNumRowsInTree(), 3);

    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (window.isOnDesktop());

    // Another instance changes the shared banks while the window is hidden.
    juce::String error;
    // The tree still shows 3 rows after the folder is added, so a hidden window does not refresh
    // on bank changes.
    ASSERT_TRUE (banks().createFolder (bankIndex ("Mine"), "Pads/Fresh", error)) << error;
    ASSERT_EQ (content->tree.getNumRowsInTree(), 3);

    // Showing again keeps the same content object and its search text but rebuilds the tree, which
    // now holds the new "Pads/Fresh" folder as a fourth row.
    window.setVisible (true);
    EXPECT_EQ (window.content, content);
    EXPECT_EQ (content->searchBox.getText(), "pads");
    EXPECT_EQ (content->tree.getNumRowsInTree(), 4);

    content->loadPreset (bankIndex ("Mine"), 1);         // the content's changes reach the window's onChange
    EXPECT_EQ (changes, 1);
    window.onChange = nullptr;
    content->loadPreset (bankIndex ("Mine"), 0);         // and nothing when it is not set
    EXPECT_EQ (changes, 1);
}

TEST_F (PresetManagerInItsWindow, ThePresetBarMakesOneWindowAndShowsItOnEveryPress)
{
    {
        // The bar lives in an inner scope so the test can check, after it is destroyed, that its
        // window is gone too.
        orv::PresetBar bar (*processor);
        auto widget = bar.createWidget();
        EXPECT_TRUE (openWindows().isEmpty());

        widget->onExtraClick();
        ASSERT_EQ (openWindows().size(), 1);
        auto* window = openWindows()[0];
        EXPECT_TRUE (window->isVisible());

        // Closing only hides the window, so the next press shows that same window rather than
        // building a second.
        window->closeButtonPressed();
        widget->onExtraClick();
        ASSERT_EQ (openWindows().size(), 1);
        EXPECT_EQ (openWindows()[0], window);
        EXPECT_TRUE (window->isVisible());

        // A load in the manager shows on the selector at once, not at the next poll.
        window->content->loadPreset (bankIndex ("Mine"), 1);
        // "Warm" is the last part of "Pads/Warm", the preset at index 1 of "Mine".
        EXPECT_EQ (widget->getText(), "Warm");
    }
    EXPECT_TRUE (openWindows().isEmpty());               // the window goes with the bar
}

TEST_F (PresetManagerInItsWindow, ErrorsShowInAWarningBoxAndEmptyTextShowsNothing)
{
    // Same desktop scan as openWindows, but for alert boxes.
    const auto alerts = []
    {
        juce::Array<juce::AlertWindow*> result;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                result.add (alert);
        return result;
    };

    // An empty message must open no alert, even once pending messages are delivered.
    PresetManagerComponent::showError ({});
    viewtest::deliverPendingMessages();
    EXPECT_TRUE (alerts().isEmpty());

    PresetManagerComponent::showError ("Cannot write the bank file.");
    viewtest::deliverPendingMessages();
    ASSERT_EQ (alerts().size(), 1);
    auto* alert = alerts()[0];
    EXPECT_EQ (alert->getName(), "Preset Manager");
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (alert->getNumButtons(), 1);
    // Dismissing with result 0 ends the modal state; the alert leaves the desktop only after the
    // pending messages are delivered.
    alert->exitModalState (0);
    viewtest::deliverPendingMessages();
    EXPECT_TRUE (alerts().isEmpty());
}
