// The triangular pad on two of the processor's parameters: its geometry, the
// mapping between points and values, the host gestures of a drag through
// synthesised mouse events, and the painted image on a small skin.
#include "ViewTestSupport.h"
#include "editor/PadJoystick.h"

using viewtest::GestureRecorder;
using viewtest::leftButton;
using viewtest::mouseEvent;

namespace
{
// A 128 x 120 pad: corners (14, 14), (114, 14) and (64, 95), centre (64, 41).
constexpr int padWidth = 128, padHeight = 120;
const juce::Point<float> topLeftCorner (14.0f, 14.0f), topRightCorner (114.0f, 14.0f), bottomCorner (64.0f, 95.0f),
                         centre (64.0f, 41.0f);

// Normalised values survive the parameters' skewed ranges to within this.
constexpr float valueTolerance = 1.0e-5f;

class EditorPadJoystick : public ::testing::Test
{
protected:
    EditorPadJoystick()
    {
        pad.setSize (padWidth, padHeight);
        pad.firstParam = &first;
        pad.secondParam = &second;
        pad.cornerLabels[0] = "Lo";
        pad.cornerLabels[1] = "Hi";
        pad.cornerLabels[2] = "Resonance";
    }

    void setValues (float a, float b)
    {
        first.setValueNotifyingHost (a);
        second.setValueNotifyingHost (b);
    }

    void press (juce::Point<float> at, int clicks = 1)
    {
        downAt = at;
        pad.mouseDown (event (at, leftButton, clicks));
    }
    void dragTo (juce::Point<float> at) { pad.mouseDrag (event (at, leftButton)); }
    void release (juce::Point<float> at, int clicks = 1) { pad.mouseUp (event (at, {}, clicks)); }

    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
    {
        return mouseEvent (pad, at, mods, downAt, clicks);
    }

    OrviProcessor processor;
    juce::RangedAudioParameter& first = viewtest::param (processor, "b1_freq");
    juce::RangedAudioParameter& second = viewtest::param (processor, "b1_q");
    orv::PadJoystick pad;
    juce::Point<float> downAt;
};

void expectPointNear (juce::Point<float> actual, juce::Point<float> expected, float tolerance = 1.0e-3f)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance);
    EXPECT_NEAR (actual.y, expected.y, tolerance);
}
} // namespace

TEST_F (EditorPadJoystick, CornersAndCentre)
{
    EXPECT_EQ (pad.valuesToPoint (0.0f, 0.0f), topLeftCorner);
    EXPECT_EQ (pad.valuesToPoint (1.0f, 0.0f), topRightCorner);
    EXPECT_EQ (pad.valuesToPoint (0.5f, 0.0f), juce::Point<float> (64.0f, 14.0f));
    for (float a : { 0.0f, 0.3f, 1.0f })
        EXPECT_EQ (pad.valuesToPoint (a, 1.0f), bottomCorner) << a;
    EXPECT_EQ (pad.getCentroid(), centre);

    // The puck follows the parameters; with invertSecond a second parameter at 0 is the bottom.
    setValues (1.0f, 0.0f);
    expectPointNear (pad.valuesToPoint (pad.getFirstValue(), pad.getSecondValue()), topRightCorner);
    pad.invertSecond = true;
    expectPointNear (pad.valuesToPoint (pad.getFirstValue(), pad.getSecondValue()), bottomCorner);

    // Corner kinds other than 0 and 1 are all the bottom centre.
    pad.cornerKinds[0] = 7;
    EXPECT_EQ (pad.valuesToPoint (0.0f, 0.0f), bottomCorner);
}

TEST_F (EditorPadJoystick, PointsMapToValuesAndBack)
{
    setValues (0.7f, 0.2f);
    const float a = pad.getFirstValue();

    struct Case { const char* name; juce::Point<float> point; float s, t; juce::Point<float> back; };
    const Case cases[] = {
        { "centre", centre, 0.5f, 1.0f / 3.0f, centre },
        { "on the top edge", { 39.0f, 14.0f }, 0.25f, 0.0f, { 39.0f, 14.0f } },
        { "middle of the right edge", { 89.0f, 54.5f }, 1.0f, 0.5f, { 89.0f, 54.5f } },
        { "inside", { 50.0f, 30.0f }, 0.325538f, 0.197531f, { 50.0f, 30.0f } },
        { "beyond the top-left corner", { 0.0f, 0.0f }, 0.0f, 0.0f, topLeftCorner },
        { "right of the top-right corner", { 200.0f, 14.0f }, 1.0f, 0.0f, topRightCorner },
        { "above the top edge", { 64.0f, 0.0f }, 0.586420f, 0.0f, { 72.6420f, 14.0f } },
        { "left of the left edge", { 0.0f, 60.0f }, 0.0f, 0.567901f, { 42.3951f, 60.0f } },
        { "below the bottom corner: keeps the first value", { 64.0f, 119.0f }, a, 1.0f, bottomCorner },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto v = pad.pointToValues (c.point);
        EXPECT_NEAR (v.s, c.s, 1.0e-5f);
        EXPECT_NEAR (v.t, c.t, 1.0e-5f);
        expectPointNear (pad.valuesToPoint (v.s, v.t), c.back);
    }

    // Exactly on the bottom corner every s is the same point: t is exactly 1 and s the current value.
    const auto v = pad.pointToValues (bottomCorner);
    EXPECT_EQ (v.t, 1.0f);
    EXPECT_EQ (v.s, a);
}

TEST_F (EditorPadJoystick, PressOnTheBottomCornerKeepsTheFirstValue)
{
    for (bool invert : { false, true })
    {
        SCOPED_TRACE (invert ? "inverted" : "plain");
        pad.invertSecond = invert;
        setValues (0.7f, 0.4f);
        const float before = first.getValue();
        press (bottomCorner);
        release (bottomCorner);
        EXPECT_NEAR (first.getValue(), before, valueTolerance);
        EXPECT_NEAR (second.getValue(), invert ? 0.0f : 1.0f, valueTolerance);
    }
}

TEST_F (EditorPadJoystick, InvertSecondTakesOneMinusT)
{
    pad.invertSecond = true;
    press (centre);
    release (centre);
    EXPECT_NEAR (first.getValue(), 0.5f, valueTolerance);
    EXPECT_NEAR (second.getValue(), 2.0f / 3.0f, valueTolerance);
    expectPointNear (pad.valuesToPoint (pad.getFirstValue(), pad.getSecondValue()), centre);
}

TEST_F (EditorPadJoystick, DegenerateTrianglesLeaveTheValuesAlone)
{
    struct Case { const char* name; int kinds[3]; int height; };
    const Case cases[] = {
        { "two corners top left", { 0, 0, 2 }, padHeight },
        { "two bottom corners", { 0, 2, 5 }, padHeight },
        { "all three bottom", { 2, 3, 4 }, padHeight },
        { "flat pad: bottom corner on the top edge", { 0, 1, 2 }, 39 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::copy (std::begin (c.kinds), std::end (c.kinds), pad.cornerKinds);
        pad.setSize (padWidth, c.height);
        setValues (0.3f, 0.6f);
        const float a = first.getValue(), b = second.getValue();

        const auto v = pad.pointToValues ({ 40.0f, 20.0f });
        EXPECT_EQ (v.s, pad.getFirstValue());
        EXPECT_EQ (v.t, pad.getSecondValue());

        press ({ 40.0f, 20.0f });
        dragTo ({ 90.0f, 30.0f });
        release ({ 90.0f, 30.0f });
        EXPECT_NEAR (first.getValue(), a, valueTolerance);
        EXPECT_NEAR (second.getValue(), b, valueTolerance);
    }
}

TEST_F (EditorPadJoystick, DragSendsBothGesturesInOrder)
{
    GestureRecorder recorder (processor);
    press (centre);
    EXPECT_TRUE (pad.dragging);
    dragTo ({ 39.0f, 14.0f });
    release ({ 39.0f, 14.0f });
    EXPECT_FALSE (pad.dragging);

    EXPECT_EQ (recorder.events, juce::StringArray ({ "begin b1_freq", "begin b1_q",
                                                     "change b1_freq", "change b1_q",
                                                     "change b1_freq", "change b1_q",
                                                     "end b1_freq", "end b1_q" }));
    EXPECT_NEAR (first.getValue(), 0.25f, valueTolerance);
    EXPECT_NEAR (second.getValue(), 0.0f, valueTolerance);

    // Moves and releases without a press on the pad do nothing.
    recorder.events.clear();
    dragTo (centre);
    release (centre);
    EXPECT_TRUE (recorder.events.isEmpty());
}

TEST_F (EditorPadJoystick, WithoutBothParametersTheMouseDoesNothing)
{
    GestureRecorder recorder (processor);
    pad.secondParam = nullptr;
    press (centre);
    EXPECT_FALSE (pad.dragging);
    dragTo ({ 39.0f, 14.0f });
    release ({ 39.0f, 14.0f });
    pad.mouseDoubleClick (event (centre, leftButton, 2));
    EXPECT_TRUE (recorder.events.isEmpty());
}

TEST_F (EditorPadJoystick, DoubleClickRestoresTheDefaultsOutsideAnyGesture)
{
    setValues (0.1f, 0.9f);
    GestureRecorder recorder (processor);

    // The framework's order for a double click: press, release, press, release, double click.
    press (topRightCorner);
    release (topRightCorner);
    press (topRightCorner, 2);
    release (topRightCorner, 2);
    pad.mouseDoubleClick (event (topRightCorner, {}, 2));

    EXPECT_NEAR (first.getValue(), first.getDefaultValue(), valueTolerance);
    EXPECT_NEAR (second.getValue(), second.getDefaultValue(), valueTolerance);
    ASSERT_GE (recorder.events.size(), 3);
    EXPECT_EQ (recorder.events[recorder.events.size() - 3], "end b1_q");
    EXPECT_EQ (recorder.events[recorder.events.size() - 2], "change b1_freq");
    EXPECT_EQ (recorder.events[recorder.events.size() - 1], "change b1_q");
}

// ---------------------------------------------------------------------------
// Painting on a small skin: a two-colour background and a two-frame puck strip.
namespace
{
const juce::Colour upperBackground (0xff203040), lowerBackground (0xff101810);
const juce::Colour puckColour (0xffff0000), otherFrameColour (0xff00ff00);
const juce::Colour beamMiddle (0xff4c515a);   // halfway between 0x6d7480 and 0x2a2e34

// Index 0: the background, two halves; index 1: the puck, a two-frame strip.
std::vector<orv::SkinImage> smallSkin()
{
    return { viewtest::bandedStrip (16, 8, { upperBackground, lowerBackground }, 1),
             viewtest::bandedStrip (8, 8, { puckColour, otherFrameColour }, 2) };
}

juce::Image render (orv::PadJoystick& pad)
{
    juce::Image image (juce::Image::ARGB, pad.getWidth(), pad.getHeight(), true);
    juce::Graphics g (image);
    pad.paint (g);
    return image;
}

juce::Colour blend (juce::Colour top, float opacity, juce::Colour below)
{
    return below.interpolatedWith (top, opacity);
}

::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const int d = juce::jmax (std::abs (actual.getRed() - expected.getRed()), std::abs (actual.getGreen() - expected.getGreen()),
                              std::abs (actual.getBlue() - expected.getBlue()), std::abs (actual.getAlpha() - expected.getAlpha()));
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not within " << tolerance
                                         << " of " << expected.toDisplayString (true);
}

// The text in a band of rows: its brightest red channel and how many columns it spans.
struct TextInBand { int brightest = 0, left = -1, right = -1; };

TextInBand textIn (const juce::Image& image, int top, int bottom, juce::Colour background)
{
    TextInBand t;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (colourNear (c, background, 2))
                continue;
            t.brightest = juce::jmax (t.brightest, (int) c.getRed());
            t.left = t.left < 0 ? x : juce::jmin (t.left, x);
            t.right = juce::jmax (t.right, x);
        }
    return t;
}
} // namespace

class EditorPadJoystickPaint : public EditorPadJoystick
{
protected:
    EditorPadJoystickPaint()
    {
        pad.backgroundImage = 0;
        pad.puckImage = 1;
    }

    viewtest::ScopedSkin skin { smallSkin() };
};

TEST_F (EditorPadJoystickPaint, IdlePadWithPuckBeamLabelsAndStretchedBackground)
{
    setValues (0.0f, 0.0f);   // puck on the top-left corner
    pad.valueFormatter = [] (float, float) { return juce::String ("7"); };
    const auto image = render (pad);
    viewtest::writeSnapshot (image, "pad-idle");

    // The whole background picture, stretched: both of its halves show.
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 20), upperBackground, 0));
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 100), lowerBackground, 0));

    // Frame 0 of the puck strip, 28 x 28 at full opacity.
    for (auto [x, y] : std::initializer_list<std::pair<int, int>> { { 14, 14 }, { 2, 2 }, { 25, 25 }, { 14, 26 } })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, y), puckColour, 0)) << x << ", " << y;
    EXPECT_TRUE (colourNear (image.getPixelAt (30, 14), upperBackground, 0)) << "the puck is 28 pixels wide";

    // The beam, halfway from the centre to the puck, at full opacity.
    EXPECT_TRUE (colourNear (image.getPixelAt (39, 27), beamMiddle, 12));

    // Not dragging: the bottom label in the label colour; no readout.
    const auto bottom = textIn (image, 107, padHeight, lowerBackground);
    EXPECT_LE (bottom.brightest, 0xb8 + 2);
    EXPECT_GT (bottom.right - bottom.left, 30) << "the bottom label's text";

    // The top labels sit 20 pixels below their corners.
    EXPECT_GT (textIn (image, 28, 40, upperBackground).right, 100);
}

TEST_F (EditorPadJoystickPaint, WhileDraggingTheReadoutReplacesTheBottomLabelAndThePuckFades)
{
    float shownFirst = -1.0f, shownSecond = -1.0f;
    pad.valueFormatter = [&] (float a, float b)
    {
        shownFirst = a;
        shownSecond = b;
        return juce::String ("7");
    };
    pad.invertSecond = true;
    press (topLeftCorner);
    ASSERT_TRUE (pad.dragging);
    const auto image = render (pad);
    viewtest::writeSnapshot (image, "pad-dragging");

    // The formatter gets plain values, the second one not inverted.
    EXPECT_FLOAT_EQ (shownFirst, first.convertFrom0to1 (first.getValue()));
    EXPECT_FLOAT_EQ (shownSecond, second.convertFrom0to1 (second.getValue()));
    EXPECT_FLOAT_EQ (shownSecond, 8.0f) << "t = 0 inverted is the top of the range";

    // (Away from the beam's end, which lies under the faded puck.)
    for (auto [x, y] : std::initializer_list<std::pair<int, int>> { { 6, 6 }, { 14, 4 }, { 4, 20 } })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, y), blend (puckColour, 0.55f, upperBackground), 2)) << x << ", " << y;
    EXPECT_TRUE (colourNear (image.getPixelAt (39, 27), blend (beamMiddle, 0.55f, upperBackground), 12));

    const auto bottom = textIn (image, 107, padHeight, lowerBackground);
    EXPECT_GT (bottom.brightest, 0xd0) << "readout colour, brighter than the labels";
    EXPECT_LT (bottom.right - bottom.left, 12) << "only the one-digit readout, no label";
    release (topLeftCorner);

    // Dragging without a formatter keeps the bottom label.
    pad.valueFormatter = nullptr;
    press (topLeftCorner);
    const auto plain = textIn (render (pad), 107, padHeight, lowerBackground);
    EXPECT_LE (plain.brightest, 0xb8 + 2);
    EXPECT_GT (plain.right - plain.left, 30);
    release (topLeftCorner);
}

TEST_F (EditorPadJoystickPaint, NoBeamWithThePuckAtTheCentre)
{
    pad.puckImage = 5;   // no such image: only the beam can cover the centre
    // 0.9 pixels above the centre: close enough to count as on it.
    setValues (0.5f, 26.1f / 81.0f);
    const auto distance = pad.valuesToPoint (pad.getFirstValue(), pad.getSecondValue()).getDistanceFrom (centre);
    ASSERT_GT (distance, 0.8f);
    ASSERT_LE (distance, 1.0f);
    auto image = render (pad);
    for (int y = 37; y <= 45; ++y)
        for (int x = 60; x <= 68; ++x)
            ASSERT_TRUE (colourNear (image.getPixelAt (x, y), upperBackground, 0)) << x << ", " << y;

    setValues (0.5f, 0.0f);   // puck 27 pixels above the centre: the beam shows
    image = render (pad);
    EXPECT_FALSE (colourNear (image.getPixelAt (64, 38), upperBackground, 8));
}
