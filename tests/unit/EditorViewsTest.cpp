// The curve display and the level meter as they sit in the opened editor: drawn
// in place at a few settings (kept as artefacts), driven by mouse events routed
// through the editor, and the meter letting clicks reach the panel behind it.
#include "ViewTestSupport.h"
#include "editor/EQCurveDisplay.h"
#include "editor/LevelMeter.h"
#include "editor/OrviEditor.h"
#include "support/ScopedEnvironment.h"

namespace
{
class EditorViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::File (ORVI_TEST_BUNDLE_DIR).getChildFile ("Contents/Resources/GUI.orv").existsAsFile());
        editor = std::make_unique<OrviEditor> (processor);
        ASSERT_TRUE (editor->isSkinLoaded()) << editor->getErrorText();
        curve = dynamic_cast<EQCurveDisplay*> (editor->getCustomWidget (1));
        meter = dynamic_cast<LevelMeter*> (editor->getCustomWidget (2));
        ASSERT_NE (curve, nullptr);
        ASSERT_NE (meter, nullptr);
    }

    juce::Image shot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    // Equal within rounding of the compositing (a few levels per channel).
    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
                if (std::abs (pa.getAlpha() - pb.getAlpha()) > 3 || std::abs (pa.getRed() - pb.getRed()) > 3
                    || std::abs (pa.getGreen() - pb.getGreen()) > 3 || std::abs (pa.getBlue() - pb.getBlue()) > 3)
                    return false;
            }
        return true;
    }

    OrviProcessor processor;
    // The bundle's skin, for as long as the editor lives.
    const ScopedModuleFile module { juce::File (ORVI_TEST_BUNDLE_DIR).getChildFile ("Contents/x86_64-linux/Orvi.so") };
    std::unique_ptr<OrviEditor> editor;
    EQCurveDisplay* curve = nullptr;
    LevelMeter* meter = nullptr;
};
} // namespace

TEST_F (EditorViews, ViewsDrawInPlaceAtSeveralSettings)
{
    struct Case { const char* name; std::vector<std::pair<const char*, float>> values; float leftPeak, rightPeak; };
    const Case cases[] = {
        { "flat_silent", {}, 0.0f, 0.0f },
        { "bass_boost_hot", { { "ls_freq", 150.0f }, { "ls_gain", 9.0f }, { "hs_gain", -4.0f } }, 0.8f, 0.6f },
        { "bell_cut_clipping", { { "b1_freq", 450.0f }, { "b1_gain", -12.0f }, { "b1_q", 3.0f },
                                 { "b2_freq", 2500.0f }, { "b2_gain", 6.0f } }, 1.0f, 0.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto& [id, v] : c.values)
            viewtest::setPlain (processor, id, v);
        processor.peakLevels[0].store (c.leftPeak);
        processor.peakLevels[1].store (c.rightPeak);
        meter->timerCallback();

        const auto image = shot();
        viewtest::writeSnapshot (image, juce::String ("editor_views_") + c.name);

        // Each view looks the same in the editor as on its own (both are opaque
        // where they draw, apart from the curve display's rounded corners).
        const auto curveAlone = curve->createComponentSnapshot (curve->getLocalBounds().reduced (6), true, 1.0f);
        EXPECT_TRUE (samePixels (image.getClippedImage (curve->getBounds().reduced (6)).createCopy(), curveAlone));
        const auto meterAlone = meter->createComponentSnapshot (meter->getLocalBounds().reduced (3), true, 1.0f);
        EXPECT_TRUE (samePixels (image.getClippedImage (meter->getBounds().reduced (3)).createCopy(), meterAlone));
    }
}

TEST_F (EditorViews, DraggingAHandleInTheEditorMovesTheBandAndItsKnob)
{
    const auto before = shot();
    const auto h = curve->getHandlePosition (2);
    const auto target = h.translated (-60.0f, -40.0f);
    curve->mouseDown (viewtest::mouseEvent (*curve, h, viewtest::leftButton, h));
    curve->mouseDrag (viewtest::mouseEvent (*curve, target, viewtest::leftButton, h));
    const auto during = shot();
    viewtest::writeSnapshot (during, "editor_views_dragging_bell2");
    curve->mouseUp (viewtest::mouseEvent (*curve, target, {}, h));

    EXPECT_NEAR (viewtest::getPlain (processor, "b2_freq"), curve->xToFrequency (target.x), 1.0f);
    EXPECT_NEAR (viewtest::getPlain (processor, "b2_gain"), curve->yToGain (target.y), 0.051f);
    EXPECT_LT (curve->getHandlePosition (2).getDistanceFrom (target), 0.5f);

    // The knobs outside the curve display follow through their attachments.
    const auto after = shot();
    const auto outside = editor->getLocalBounds().withWidth (curve->getX());
    EXPECT_FALSE (samePixels (before.getClippedImage (outside).createCopy(), after.getClippedImage (outside).createCopy()));
}

TEST_F (EditorViews, ClicksOnTheMeterReachTheEditor)
{
    editor->setVisible (true);
    const auto insideMeter = meter->getBounds().getCentre();
    EXPECT_EQ (editor->getComponentAt (insideMeter), editor.get());
    const auto insideCurve = curve->getBounds().getCentre();
    EXPECT_EQ (editor->getComponentAt (insideCurve), curve);
}
