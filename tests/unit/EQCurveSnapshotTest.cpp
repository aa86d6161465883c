// The curve display rendered off-screen at a few settings; the images are kept
// as test artefacts and a few pixels are checked where the drawing is certain.
#include "ViewTestSupport.h"
#include "editor/EQCurveDisplay.h"

using viewtest::setPlain;

namespace
{
// Row whose pixel in column x is closest to the curve's orange.
int curveRowAt (const juce::Image& image, int x)
{
    const juce::Colour curve (0xfff5a623);
    int bestRow = -1;
    float bestDistance = 1.0e9f;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto c = image.getPixelAt (x, y);
        // Sum of absolute RGB differences, alpha ignored; the strict comparison below keeps the
        // topmost row on ties.
        const float d = std::abs (c.getFloatRed() - curve.getFloatRed()) + std::abs (c.getFloatGreen() - curve.getFloatGreen())
                      + std::abs (c.getFloatBlue() - curve.getFloatBlue());
        if (d < bestDistance)
        {
            bestDistance = d;
            bestRow = y;
        }
    }
    // -1 only when the image has no rows.
    return bestRow;
}

// The path's y where it crosses the vertical line at x (the points are ordered in x).
float yOnPathAt (const juce::Path& path, float x)
{
    // Walks consecutive element points (x1, y1) and interpolates on the first segment whose x
    // range holds x: between (10, 50) and (12, 54), x = 11 gives 52.
    juce::Point<float> previous;
    bool first = true;
    for (juce::Path::Iterator it (path); it.next();)
    {
        const juce::Point<float> p (it.x1, it.y1);
        if (! first && previous.x <= x && x <= p.x)
            return previous.y + (p.y - previous.y) * (x - previous.x) / (p.x - previous.x);
        previous = p;
        first = false;
    }
    // -1 when x lies outside every segment.
    return -1.0f;
}
} // namespace

TEST (EditorEQCurveSnapshot, SettingsRenderTheCurveAlongItsPath)
{
    struct Case { const char* name; std::vector<std::pair<const char*, float>> values; };
    const Case cases[] = {
        { "flat", {} },
        { "low_shelf_boost_top_edge", { { "ls_freq", 400.0f }, { "ls_gain", 18.0f } } },
        { "deep_bell_cut", { { "b1_freq", 400.0f }, { "b1_gain", -15.0f }, { "b1_q", 4.0f } } },
        { "mixed", { { "ls_gain", 4.0f }, { "b1_freq", 250.0f }, { "b1_gain", -6.0f }, { "b2_freq", 4000.0f },
                     { "b2_gain", 9.0f }, { "hs_freq", 12000.0f }, { "hs_gain", -10.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrviProcessor processor;
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        for (const auto& [id, v] : c.values)
            setPlain (processor, id, v);
        EQCurveDisplay display (processor);
        display.setSize (486, 220);

        // The image is written before any check, so a failing case still leaves its artefact.
        const auto image = display.createComponentSnapshot (display.getLocalBounds());
        viewtest::writeSnapshot (image, juce::String ("eq_curve_") + c.name);

        juce::Path path;
        const auto plot = display.getPlotArea();
        display.buildCurvePath (path, plot);
        // Columns away from the handles (which sit on the curve in the bands' own colours).
        for (float hz : { 30.0f, 150.0f, 700.0f, 2000.0f, 6000.0f, 15000.0f })
        {
            // Truncated to a column; the path is read at x + 0.5 so it matches the pixel centre.
            const int x = (int) display.frequencyToX (hz);
            bool nearHandle = false;
            for (int b = 0; b < 4; ++b)
                nearHandle = nearHandle || std::abs (display.getHandlePosition (b).x - (float) x) < 10.0f;
            if (nearHandle)
                continue;

            // The curve's y where it crosses the column's centre.
            const float expectedY = yOnPathAt (path, (float) x + 0.5f);
            // row + 0.5 is the centre of the best-matching pixel; 1.5 px allows for antialiasing
            // spreading the stroke over neighbouring rows.
            EXPECT_NEAR ((float) curveRowAt (image, x) + 0.5f, expectedY, 1.5f) << hz << " Hz";
        }
        EXPECT_EQ (image.getPixelAt (2, 100), juce::Colour (0xff111111)) << "background left of the labels";
        EXPECT_EQ (image.getPixelAt ((int) plot.getRight() + 3, 100), juce::Colour (0xff111111)) << "background right of the plot";
    }
}

TEST (EditorEQCurveSnapshot, ReadoutAppearsForTheHoveredOrDraggedBand)
{
    OrviProcessor processor;
    EQCurveDisplay display (processor);
    display.setSize (486, 220);
    const auto plot = display.getPlotArea();
    const juce::Point<int> inReadout ((int) plot.getX() + 100, (int) plot.getY() + 6); // right of the text

    auto background = display.createComponentSnapshot (display.getLocalBounds());
    // With nothing hovered, the readout pixel shows plain background.
    EXPECT_EQ (background.getPixelAt (inReadout.x, inReadout.y), juce::Colour (0xff111111));

    // Hovering bell 2's handle brings up the readout.
    display.mouseMove (viewtest::mouseEvent (display, display.getHandlePosition (2)));
    const auto hovered = display.createComponentSnapshot (display.getLocalBounds());
    viewtest::writeSnapshot (hovered, "eq_curve_hover_bell2");
    const auto box = hovered.getPixelAt (inReadout.x, inReadout.y);
    EXPECT_LT (box.getBrightness(), juce::Colour (0xff111111).getBrightness()) << "dark readout box";

    const auto h = display.getHandlePosition (0);
    // A right-button press on the low shelf's handle, then a drag 60 px up with the press position
    // kept at the handle; mouseUp goes out with no buttons.
    display.mouseDown (viewtest::mouseEvent (display, h, viewtest::rightButton, h));
    display.mouseDrag (viewtest::mouseEvent (display, h.translated (0.0f, -60.0f), viewtest::rightButton, h));
    viewtest::writeSnapshot (display.createComponentSnapshot (display.getLocalBounds()), "eq_curve_q_drag_low_shelf");
    display.mouseUp (viewtest::mouseEvent (display, h, {}, h));
}

TEST (EditorEQCurveSnapshot, LaterBandIsDrawnOverAnEarlierOneAtTheSamePlace)
{
    OrviProcessor processor;
    setPlain (processor, "b1_freq", 2000.0f);
    setPlain (processor, "b2_freq", 2000.0f);
    EQCurveDisplay display (processor);
    display.setSize (486, 220);
    const auto h = display.getHandlePosition (1);
    // The same frequency and default gains put both bells' handles on one point, asserted before
    // the pixel is read.
    ASSERT_EQ (h, display.getHandlePosition (2));

    // Inside the body, below the label: bell 2's red, not bell 1's orange.
    const auto image = display.createComponentSnapshot (display.getLocalBounds());
    const auto body = image.getPixelAt ((int) h.x, (int) (h.y + 4.5f));
    const auto bell2 = juce::Colour (0xffe0533d).withAlpha ((juce::uint8) 0xd9);
    EXPECT_GT (body.getRed(), 150);
    // Strong red with little green matches bell 2 blended at alpha 0xd9, not bell 1's orange.
    EXPECT_LT (body.getGreen(), 100) << body.toString() << " should be close to " << bell2.toString();
}

TEST (EditorEQCurveSnapshot, RepaintsEveryThirtyThreeMilliseconds)
{
    OrviProcessor processor;
    EQCurveDisplay display (processor);
    // The timer runs from construction, before setSize or showing the component.
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 33);
}
