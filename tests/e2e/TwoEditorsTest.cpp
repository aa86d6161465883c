// Two instances of the bundle with their editors open in one host that gives
// every view the same run loop (JUCE's VST3 hosting does, as many hosts do):
// closing one editor must leave the other painting and taking clicks.
#include "OrviBundle.h"
#include "EditorCapture.h"
#include "XTestInput.h"
#include "support/XvfbTestEnvironment.h"

namespace
{
    using namespace orv;

    [[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("EditorTwoEditors");

    // Inside the power button's 18-pixel hit area (its 48-pixel strip lies at
    // 900, 96) and above the level meter, whose box starts at y = 120.
    constexpr juce::Point<int> powerButton { 924, 115 };

    std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& plugin, int x, int y)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->setTopLeftPosition (x, y);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
        return editor;
    }

    void runHostLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::Point<int> onScreen (e2e::XTestInput& hands, juce::Component& window, juce::Point<int> local)
    {
        const auto id = (e2e::XTestInput::WindowId) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
        return hands.getScreenBounds (id).getPosition() + local;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                    return false;
        return true;
    }
}

TEST (EditorTwoEditors, ClosingOneLeavesTheOtherRepaintingAndTakingClicks)
{
    ASSERT_TRUE (privateXServerRuns());
    juce::String error;
    ASSERT_TRUE (host::prepareDisplay (error)) << error;
    e2e::XTestInput hands (runHostLoop);
    ASSERT_TRUE (hands.isOpen()) << hands.getError();

    auto first = e2e::loadOrvi();
    auto second = e2e::loadOrvi();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    auto firstEditor = openEditor (*first, 0, 0);
    ASSERT_NE (firstEditor, nullptr);
    auto secondEditor = openEditor (*second, 0, firstEditor->getHeight() + 20);
    ASSERT_NE (secondEditor, nullptr);

    // Both paint their skin (a never-painted window is one or two flat colours).
    ASSERT_TRUE (hands.waitUntil ([&] { return host::countColours (host::grabEditorWindow (*firstEditor)) > 8
                                            && host::countColours (host::grabEditorWindow (*secondEditor)) > 8; }));

    firstEditor.reset();
    runHostLoop (300);

    // Host automation reaches the open editor and is drawn: the knob turns
    // and the curve bends.
    const auto before = host::grabEditorWindow (*secondEditor);
    ASSERT_TRUE (before.isValid());
    e2e::parameter (*second, "ls_gain").setValueNotifyingHost (0.9f);
    EXPECT_TRUE (hands.waitUntil ([&] { return ! samePixels (host::grabEditorWindow (*secondEditor), before); }, 3000))
        << "the remaining editor no longer repaints";

    // A click on its power button switches the plug-in's bypass at once.
    auto& bypass = e2e::parameter (*second, "bypass");
    ASSERT_LT (bypass.getValue(), 0.5f);
    hands.click (onScreen (hands, *secondEditor, powerButton));
    EXPECT_TRUE (hands.waitUntil ([&] { return bypass.getValue() > 0.5f; }, 1000))
        << "the remaining editor ignored a click on its power button";

    secondEditor.reset();
    runHostLoop (100);
}
