// The preset selector inside the product editor, rendered: a long preset
// name scrolls inside its box. The picture is kept in build/test-artefacts.
#include "PresetTestBanks.h"
#include "support/ScopedEnvironment.h"
#include "ViewTestSupport.h"
#include "editor/OrviEditor.h"
#include "editor/SampleBrowserWidget.h"
#include "engine/OrviProcessor.h"

namespace
{
    // Searches only the editor's direct children and returns the first SampleBrowserWidget it
    // finds, or null, so a selector nested deeper would not be found.
    SampleBrowserWidget* findSelector (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (auto* face = dynamic_cast<SampleBrowserWidget*> (child))
                return face;
        return nullptr;
    }

    // Checks channel ranges rather than one exact value, so pixels that are only partly covered at
    // the glyph edges still count as text.
    bool isTextColour (juce::Colour c)
    {
        // 0xffe05818, blended into the box by anti-aliasing
        return c.getRed() > 150 && c.getGreen() > 50 && c.getGreen() < 120 && c.getBlue() < 60;
    }
}

TEST (EditorPresetSelector, LongPresetNameScrollsInsideTheBox)
{
    PresetTestBanks folders;
    bankfiles::writeBankFile (folders.userFolder().getChildFile ("My_Presets.orv"), "My Presets",
        { { "Vocals/Lead/Warm and breathy vintage lead vocal with a little air", { { "b2_gain", "2" } } } });

    OrviProcessor processor;
    ASSERT_TRUE (processor.loadPreset (0, 0));
    // After this parameter change, the expected text below ends with " *".
    processor.parameters.getParameter ("hs_gain")->setValueNotifyingHost (0.6f);

    const auto bundleModule = juce::File (ORVI_TEST_BUNDLE_DIR).getChildFile ("Contents/x86_64-linux/Orvi.so");
    // Stops the test before building the editor if GUI.orv is missing from the Resources folder
    // beside Contents.
    ASSERT_TRUE (bundleModule.getParentDirectory().getSiblingFile ("Resources").getChildFile ("GUI.orv").existsAsFile());
    const ScopedModuleFile module (bundleModule);

    {
        // The editor is built in an inner scope so it is destroyed before the skinUserCount check
        // at the end.
        OrviEditor editor (processor);
        auto* selector = findSelector (editor);
        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->getBounds(), juce::Rectangle<int> (656, 12, 280, 24));
        EXPECT_EQ (selector->getText(), "Warm and breathy vintage lead vocal with a little air *");
        ASSERT_TRUE (selector->isTimerRunning());

        // Drives the timer by hand for 110 ticks instead of waiting in real time; the scroll
        // offset must then exceed 20.
        for (int tick = 0; tick < 110; ++tick)
            selector->timerCallback();
        ASSERT_GT (selector->getScrollOffset(), 20.0f);

        const auto shot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

        // Text shows inside the box and nowhere between its clip edge and the buttons.
        int textPixels = 0;
        // Rows 12 to 35 span the selector's 24-pixel height; text is counted from x 658 to 849 and
        // must not appear from 850 to 855, the clip edge and the gap before the buttons.
        for (int y = 12; y < 36; ++y)
        {
            for (int x = 656 + 2; x < 656 + 196 - 2; ++x)
                textPixels += isTextColour (shot.getPixelAt (x, y)) ? 1 : 0;
            for (int x = 656 + 196 - 2; x < 656 + 200; ++x)
                EXPECT_FALSE (isTextColour (shot.getPixelAt (x, y))) << x << "," << y;
        }
        // More than 50 text pixels shows that the scrolled name is still drawn.
        EXPECT_GT (textPixels, 50);

        // The plain "P" button in its resting colour.
        EXPECT_EQ (shot.getPixelAt (656 + 256 + 3, 12 + 3).getARGB(), 0xff1e3048u);

        viewtest::writeSnapshot (shot, "editor-preset-scrolling");
    }

    // Must be zero once the editor's scope has ended.
    EXPECT_EQ (orv::skinUserCount, 0);
}
