// Picking, dragging and the host gestures of the curve display, driven by
// synthesised mouse events on an off-screen view.
#include "ViewTestSupport.h"
#include "editor/EQCurveDisplay.h"
#include "support/XvfbTestEnvironment.h"
#include <cmath>

using viewtest::GestureRecorder;
using viewtest::getPlain;
using viewtest::leftButton;
using viewtest::mouseEvent;
using viewtest::rightButton;
using viewtest::setPlain;

namespace
{
// Each test gets a fresh processor and a display bound to it; tests that need clean parameter
// values per case build their own pair instead.
class EditorEQCurveMouse : public ::testing::Test
{
protected:
    EditorEQCurveMouse()
    {
        // At this size the plot area is (34, 6, 446, 199), as the first test pins, so every pixel
        // offset below is measured against that rectangle.
        display.setSize (486, 220);
        // Defaults put the bells at 1 kHz and 3 kHz on the 0 dB line; pin Q so the
        // drags start from known values.
        setPlain (processor, "b1_q", 1.0f);
    }

    // Band indices are 0 for the low shelf, 1 and 2 for the bells and 3 for the high shelf,
    // matching the parameter prefixes used throughout.
    juce::Point<float> handle (int band) const { return display.getHandlePosition (band); }

    void press (juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        // The press point is kept so that later drag and release events carry it as their
        // mouse-down position, as a real drag would.
        downAt = at;
        display.mouseDown (mouseEvent (display, at, mods, at));
    }
    void dragTo (juce::Point<float> at, juce::ModifierKeys mods = leftButton) { display.mouseDrag (mouseEvent (display, at, mods, downAt)); }
    // Release sends no modifiers because no button is held any more.
    void release (juce::Point<float> at) { display.mouseUp (mouseEvent (display, at, {}, downAt)); }

    OrviProcessor processor;
    EQCurveDisplay display { processor };
    juce::Point<float> downAt;
};
} // namespace

TEST_F (EditorEQCurveMouse, CoordinateMapsSpanTheTwoHundredDecadePlot)
{
    const auto plot = display.getPlotArea();
    EXPECT_EQ (plot, juce::Rectangle<float> (34.0f, 6.0f, 446.0f, 199.0f));
    EXPECT_FLOAT_EQ (display.frequencyToX (20.0f), 34.0f);
    EXPECT_NEAR (display.frequencyToX (20000.0f), 480.0f, 1.0e-3f);
    // The frequency axis is logarithmic: sqrt(20 · 20000) ≈ 632.46 Hz is the geometric middle and
    // lands at 34 + 223 = 257.
    EXPECT_NEAR (display.frequencyToX (632.45553f), 34.0f + 446.0f / 2.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (display.gainToY (18.0f), 6.0f);
    EXPECT_FLOAT_EQ (display.gainToY (-18.0f), 205.0f);
    // The gain axis is linear: +18 dB is the top edge at 6, -18 dB the bottom edge at 205, and 0
    // dB falls halfway at 6 + 199 / 2 = 105.5.
    EXPECT_FLOAT_EQ (display.gainToY (0.0f), 105.5f);

    for (float f : { 20.0f, 95.0f, 1000.0f, 7777.0f, 20000.0f })
        EXPECT_NEAR (display.xToFrequency (display.frequencyToX (f)) / f, 1.0f, 1.0e-5f);
    for (float g : { -18.0f, -3.3f, 0.0f, 12.0f })
        EXPECT_NEAR (display.yToGain (display.gainToY (g)), g, 1.0e-4f);

    EXPECT_FLOAT_EQ (display.xToFrequency (0.0f), 20.0f);       // clamped left of the plot
    EXPECT_FLOAT_EQ (display.xToFrequency (1000.0f), 20000.0f); // and right of it
}

TEST_F (EditorEQCurveMouse, PickingHitsWithinThirteenPixelsInclusive)
{
    // Bell 1 alone near 1 kHz; the other handles are far away.
    const auto h = handle (1);
    struct Case { float dx, dy; int expected; };
    // (5, 12) and (-12, -5) lie exactly 13 px away and must hit; (10, 10) is about 14.14 px away
    // and must miss.
    const Case cases[] = {
        { 0.0f, 0.0f, 1 },  { 13.0f, 0.0f, 1 },  { 0.0f, -13.0f, 1 }, { 5.0f, 12.0f, 1 }, { -12.0f, -5.0f, 1 },
        { 13.5f, 0.0f, -1 }, { 0.0f, 13.5f, -1 }, { 10.0f, 10.0f, -1 },
    };
    for (const auto& c : cases)
    {
        const juce::Point<float> at (h.x + c.dx, h.y + c.dy);
        // If adding the offset to the handle position rounded, a case exactly at 13 px could land
        // on the wrong side of the limit.
        ASSERT_EQ (at - h, juce::Point<float> (c.dx, c.dy)) << "offset must be exact in float";
        EXPECT_EQ (display.findBandAt (at), c.expected) << c.dx << ", " << c.dy;
    }
}

TEST_F (EditorEQCurveMouse, NearestHandleWinsAndTiesGoToTheLaterBand)
{
    // Bell 2 moved 10 px right of bell 1.
    setPlain (processor, "b1_freq", 1000.0f);
    // xToFrequency turns the pixel 10 px right of bell 1 back into a frequency, so the two handles
    // end up 10 px apart on the same gain.
    setPlain (processor, "b2_freq", display.xToFrequency (handle (1).x + 10.0f));
    const auto b1 = handle (1), b2 = handle (2);
    EXPECT_EQ (display.findBandAt (b1.translated (2.0f, 0.0f)), 1);
    EXPECT_EQ (display.findBandAt (b2.translated (-2.0f, 0.0f)), 2);

    // Same place: the later band wins.
    setPlain (processor, "b2_freq", 1000.0f);
    setPlain (processor, "b2_gain", getPlain (processor, "b1_gain"));
    ASSERT_EQ (handle (1), handle (2));
    EXPECT_EQ (display.findBandAt (handle (1)), 2);
    // The offset (3, -4) is 5 px from both coinciding handles, so the choice is a pure tie.
    EXPECT_EQ (display.findBandAt (handle (1).translated (3.0f, -4.0f)), 2);

    // Both shelves at 1 kHz, 0 dB (the bells out of the way): the high shelf wins.
    setPlain (processor, "b1_freq", 3000.0f);
    setPlain (processor, "b2_freq", 5000.0f);
    setPlain (processor, "ls_freq", 1000.0f);
    setPlain (processor, "hs_freq", 1000.0f);
    ASSERT_EQ (handle (0), handle (3));
    EXPECT_EQ (display.findBandAt (handle (0).translated (3.0f, -4.0f)), 3);

    // Pressing uses the same picking rule, so the shared spot activates the high shelf, not the
    // low one.
    press (handle (0));
    EXPECT_EQ (display.getActiveBand(), 3);
    release (handle (0));
}

TEST_F (EditorEQCurveMouse, LeftDragSetsFrequencyAndGainClampedToEachRange)
{
    struct Case { int band; const char* freq; const char* gain; const char* q; float x, y; float expectedFreq, expectedGain; };
    const Case cases[] = {
        // Right of the plot asks for 20 kHz; each parameter clamps it to its own maximum.
        { 0, "ls_freq", "ls_gain", "ls_q", 2000.0f, -50.0f, 2000.0f, 18.0f },
        { 1, "b1_freq", "b1_gain", "b1_q", 2000.0f, 500.0f, 8000.0f, -18.0f },
        { 3, "hs_freq", "hs_gain", "hs_q", 2000.0f, 105.5f, 20000.0f, 0.0f },
        // Left of the plot asks for 20 Hz.
        { 0, "ls_freq", "ls_gain", "ls_q", -100.0f, 105.5f, 20.0f, 0.0f },
        { 2, "b2_freq", "b2_gain", "b2_q", -100.0f, 105.5f, 100.0f, 0.0f },
        { 3, "hs_freq", "hs_gain", "hs_q", -100.0f, 105.5f, 500.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.freq);
        OrviProcessor p;
        // A fresh processor and display for each case keep the handle at its default position when
        // the press begins.
        EQCurveDisplay d (p);
        d.setSize (486, 220);
        const float qBefore = getPlain (p, c.q);
        const auto start = d.getHandlePosition (c.band);
        d.mouseDown (mouseEvent (d, start, leftButton, start));
        d.mouseDrag (mouseEvent (d, { c.x, c.y }, leftButton, start));
        d.mouseUp (mouseEvent (d, { c.x, c.y }, {}, start));
        EXPECT_FLOAT_EQ (getPlain (p, c.freq), c.expectedFreq);
        EXPECT_FLOAT_EQ (getPlain (p, c.gain), c.expectedGain);
        EXPECT_EQ (getPlain (p, c.q), qBefore) << "a left drag leaves Q alone";
    }
}

TEST_F (EditorEQCurveMouse, LeftDragInsideThePlotFollowsTheMouse)
{
    press (handle (1));
    dragTo ({ display.frequencyToX (500.0f), display.gainToY (6.0f) });
    EXPECT_NEAR (getPlain (processor, "b1_freq"), 500.0f, 0.05f);
    // -7.46 dB is snapped to -7.5 dB, the nearest 0.1 dB step, while the frequency only has to lie
    // within a fraction of a hertz.
    EXPECT_FLOAT_EQ (getPlain (processor, "b1_gain"), 6.0f); // snapped to the 0.1 dB interval
    dragTo ({ display.frequencyToX (2500.0f), display.gainToY (-7.46f) });
    EXPECT_NEAR (getPlain (processor, "b1_freq"), 2500.0f, 0.2f);
    EXPECT_FLOAT_EQ (getPlain (processor, "b1_gain"), -7.5f);
    // Releasing clears the active band wherever the mouse is, even at the origin far from any
    // handle.
    release ({});
    EXPECT_EQ (display.getActiveBand(), -1);
}

TEST_F (EditorEQCurveMouse, RightDragOfNinetyPixelsMultipliesQByE)
{
    const float freq = getPlain (processor, "b1_freq"), gain = getPlain (processor, "b1_gain");
    const auto h = handle (1);
    press (h, rightButton);
    EXPECT_TRUE (display.isQDrag());

    dragTo (h.translated (0.0f, -90.0f), rightButton);
    // Q is the press-time Q times e^(-dy / 90), with dy measured from the press point: starting
    // from the pinned Q of 1, 90 px up gives e.
    EXPECT_NEAR (getPlain (processor, "b1_q"), std::exp (1.0f), 1.0e-4f);
    dragTo (h.translated (0.0f, 90.0f), rightButton);
    // Going 90 px down gives 1/e rather than a return to 1, which shows the factor is taken from
    // the press point and not from the previous drag position.
    EXPECT_NEAR (getPlain (processor, "b1_q"), std::exp (-1.0f), 1.0e-4f);
    dragTo (h.translated (500.0f, -1000.0f), rightButton); // far up: clamped to the range's top
    EXPECT_FLOAT_EQ (getPlain (processor, "b1_q"), 8.0f);
    dragTo (h.translated (0.0f, 1000.0f), rightButton);
    // The bell Q range runs from 0.1 to 8, so both far drags stop at those ends.
    EXPECT_FLOAT_EQ (getPlain (processor, "b1_q"), 0.1f);
    release (h);

    EXPECT_EQ (getPlain (processor, "b1_freq"), freq) << "a right drag moves neither frequency";
    EXPECT_EQ (getPlain (processor, "b1_gain"), gain) << "nor gain";
    EXPECT_FALSE (display.isQDrag());
}

TEST_F (EditorEQCurveMouse, ShelfQDragClampsToTheShelfRange)
{
    const auto h = handle (0); // low shelf, Q 0.85
    press (h, rightButton);
    dragTo (h.translated (0.0f, -90.0f), rightButton);
    EXPECT_NEAR (getPlain (processor, "ls_q"), 0.85f * std::exp (1.0f), 1.0e-4f);
    // 0.85 · e^(200 / 90) is about 7.8, past the shelf maximum, so the value stops at 2.5.
    dragTo (h.translated (0.0f, -200.0f), rightButton);
    EXPECT_FLOAT_EQ (getPlain (processor, "ls_q"), 2.5f);
    release (h);
}

TEST_F (EditorEQCurveMouse, DragKeepsTheModeItBeganWith)
{
    // The button is only looked at on the press: a left press stays a frequency/gain drag.
    const auto h = handle (2);
    const float q = getPlain (processor, "b2_q");
    press (h, leftButton);
    // A right button reported during the drag is ignored; the vertical move goes to gain and Q is
    // untouched.
    dragTo (h.translated (0.0f, -90.0f), rightButton);
    EXPECT_EQ (getPlain (processor, "b2_q"), q);
    EXPECT_NEAR (getPlain (processor, "b2_gain"), display.yToGain (h.y - 90.0f), 0.05f);
    release (h);
}

TEST_F (EditorEQCurveMouse, GesturesWrapExactlyTheDraggedParameters)
{
    GestureRecorder recorder (processor);

    const auto h = handle (1);
    press (h);
    dragTo (h.translated (20.0f, -15.0f));
    dragTo (h.translated (40.0f, -30.0f));
    release (h.translated (40.0f, -30.0f));
    // A left drag opens gestures on both frequency and gain, sends a change for each at every
    // move, and closes both on release, always in the order frequency then gain.
    EXPECT_EQ (recorder.events.joinIntoString (", "),
               "begin b1_freq, begin b1_gain, change b1_freq, change b1_gain, change b1_freq, change b1_gain, "
               "end b1_freq, end b1_gain");

    recorder.events.clear();
    const auto hs = handle (3);
    press (hs, rightButton);
    dragTo (hs.translated (0.0f, -30.0f), rightButton);
    release (hs);
    EXPECT_EQ (recorder.events.joinIntoString (", "), "begin hs_q, change hs_q, end hs_q");

    // A press and release without movement still gives the host a whole gesture.
    recorder.events.clear();
    const auto ls = handle (0);
    press (ls);
    release (ls);
    // Even with no move, begin and end are sent so the host sees a complete gesture for both
    // parameters.
    EXPECT_EQ (recorder.events.joinIntoString (", "), "begin ls_freq, begin ls_gain, end ls_freq, end ls_gain");

    // A press on empty space starts nothing, and the following drag and release do nothing.
    recorder.events.clear();
    const juce::Point<float> empty (200.0f, 30.0f);
    ASSERT_EQ (display.findBandAt (empty), -1);
    press (empty);
    dragTo ({ 300.0f, 40.0f });
    release ({ 300.0f, 40.0f });
    EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (", ");
}

TEST_F (EditorEQCurveMouse, HoverFollowsMovesExitsAndReleases)
{
    // Hovering within the pick radius selects the band and switches the cursor to the dragging
    // hand; the cursor returns to normal over empty space.
    display.mouseMove (mouseEvent (display, handle (2).translated (4.0f, 4.0f)));
    EXPECT_EQ (display.getHoverBand(), 2);
    EXPECT_TRUE (display.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);
    display.mouseMove (mouseEvent (display, { 200.0f, 30.0f }));
    EXPECT_EQ (display.getHoverBand(), -1);
    EXPECT_TRUE (display.getMouseCursor() == juce::MouseCursor::NormalCursor);
    display.mouseMove (mouseEvent (display, handle (0)));
    EXPECT_EQ (display.getHoverBand(), 0);
    display.mouseExit (mouseEvent (display, { -5.0f, -5.0f }));
    EXPECT_EQ (display.getHoverBand(), -1);

    // After a drag the hover band is whatever lies under the release point.
    const auto h = handle (1);
    press (h);
    dragTo (h.translated (30.0f, 0.0f));
    release (h.translated (30.0f, 0.0f));
    // The handle follows the mouse during the drag, so band 1 is still under the release point and
    // becomes the hover band.
    EXPECT_EQ (display.getHoverBand(), 1);
    EXPECT_EQ (display.getActiveBand(), -1);
}

namespace
{
// The initialiser runs during static initialisation, before the tests start; the value is kept
// only so that call is made.
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("EditorEQCurveCursor");
}

// With a display the framework makes a real X cursor for the dragging hand,
// from a small picture of its own.
TEST (EditorEQCurveCursor, HoveringAHandleInAWindowShowsTheDraggingHand)
{
    // The cursor test needs the private X server; without it there is no real window to host the
    // cursor.
    ASSERT_TRUE (privateXServerRuns());

    OrviProcessor processor;
    EQCurveDisplay display { processor };
    display.setSize (486, 220);
    display.addToDesktop (0);
    display.setVisible (true);

    display.mouseMove (mouseEvent (display, display.getHandlePosition (1)));
    EXPECT_TRUE (display.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);
    display.mouseExit (mouseEvent (display, { -5.0f, -5.0f }));
    EXPECT_TRUE (display.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST (EditorEQCurveReadout, TextFormats)
{
    struct Case { float f, g, q; const char* text; };
    // Below 1 kHz whole hertz are shown, and 999.9 shows as 999, so the digits are cut off rather
    // than rounded; from 1 kHz two decimals in kHz are shown, with 12345 rounding to 12.35; gain
    // is signed with one decimal; Q has two decimals; the fields are separated by three spaces.
    const Case cases[] = {
        { 999.9f, 0.0f, 1.1f, "999 Hz   +0.0 dB   Q 1.10" },
        { 1000.0f, 0.0f, 1.1f, "1.00 kHz   +0.0 dB   Q 1.10" },
        { 1500.0f, -3.0f, 1.1f, "1.50 kHz   -3.0 dB   Q 1.10" },
        { 60.0f, 0.0f, 0.85f, "60 Hz   +0.0 dB   Q 0.85" },
        { 20.0f, 18.0f, 0.3f, "20 Hz   +18.0 dB   Q 0.30" },
        { 20000.0f, -18.0f, 8.0f, "20.00 kHz   -18.0 dB   Q 8.00" },
        { 12345.0f, 6.26f, 0.0f, "12.35 kHz   +6.3 dB   Q 0.00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (EQCurveDisplay::formatReadout (c.f, c.g, c.q), juce::String (c.text));
}
