// Two instances of the bundle with their editors open in one host that gives
// every view the same run loop (JUCE's VST3 hosting does, as many hosts do):
// closing one editor must leave the other painting and taking clicks.
// Needs an X display; ctest runs it on a private Xvfb.
#include "OrviBundle.h"
#include "EditorCapture.h"
#include "XTestPointer.h"

namespace
{
    using namespace orv;

    // Inside the power button's 18-pixel hit area (its 48-pixel strip lies at
    // 900, 96) and above the level meter, whose box starts at y = 120.
    constexpr int powerButtonX = 924, powerButtonY = 115;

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

    // Runs the host's loop in short steps until the condition holds or the
    // time is up; true when it held.
    template <typename Condition>
    bool within (int milliseconds, Condition&& condition)
    {
        for (int waited = 0; waited <= milliseconds; waited += 50)
        {
            if (condition())
                return true;
            runHostLoop (50);
        }
        return condition();
    }
}

TEST (TwoEditors, ClosingOneLeavesTheOtherRepaintingAndTakingClicks)
{
    juce::String error;
    ASSERT_TRUE (host::prepareDisplay (error)) << error;
    e2e::XTestPointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "the X server has no XTest extension";

    auto first = e2e::loadOrvi();
    auto second = e2e::loadOrvi();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    auto firstEditor = openEditor (*first, 0, 0);
    ASSERT_NE (firstEditor, nullptr);
    auto secondEditor = openEditor (*second, 0, firstEditor->getHeight() + 20);
    ASSERT_NE (secondEditor, nullptr);

    // Both paint their skin (a never-painted window is one or two flat colours).
    ASSERT_TRUE (within (10000, [&] { return host::countColours (host::grabEditorWindow (*firstEditor)) > 8
                                          && host::countColours (host::grabEditorWindow (*secondEditor)) > 8; }));

    firstEditor.reset();
    runHostLoop (300);

    // Host automation reaches the open editor and is drawn: the knob turns
    // and the curve bends.
    const auto before = host::grabEditorWindow (*secondEditor);
    ASSERT_TRUE (before.isValid());
    e2e::parameter (*second, "ls_gain").setValueNotifyingHost (0.9f);
    EXPECT_TRUE (within (3000, [&] { return ! samePixels (host::grabEditorWindow (*secondEditor), before); }))
        << "the remaining editor no longer repaints";

    // A click on its power button switches the plug-in's bypass at once.
    auto& bypass = e2e::parameter (*second, "bypass");
    ASSERT_LT (bypass.getValue(), 0.5f);
    pointer.clickIn (*secondEditor, powerButtonX, powerButtonY);
    EXPECT_TRUE (within (1000, [&] { return bypass.getValue() > 0.5f; }))
        << "the remaining editor ignored a click on its power button";

    secondEditor.reset();
    runHostLoop (100);
}
