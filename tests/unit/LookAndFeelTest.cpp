/*
 * Tests the editor's skinned look-and-feels by drawing into small in-memory images and reading
 * pixels back. A coded strip fills each frame with a red value of 10k+5, so frameAt can tell which
 * strip frame landed on a given pixel. CodedSkin puts two such strips into the global skin table
 * for the length of a test. The cases cover digit layout, frame choice for digit displays and
 * combo boxes, square buttons, menu item colours, the dim property, the knob hit rectangle and
 * vertical fader layout.
 */
#include <gtest/gtest.h>
#include "editor/SkinnedWidgets.h"
#include "editor/WidgetLookAndFeel.h"

namespace
{
    // A strip whose frame k is filled with a colour that encodes k.
    orv::SkinImage codedStrip (int width, int frameHeight, int frames)
    {
        orv::SkinImage strip;
        strip.image = juce::Image (juce::Image::ARGB, width, frameHeight * frames, true);
        for (int k = 0; k < frames; ++k)
            strip.image.clear ({ 0, k * frameHeight, width, frameHeight }, juce::Colour ((juce::uint8) (10 * k + 5), 40, 80));
        strip.width = width;
        strip.frameHeight = frameHeight;
        strip.numFrames = frames;
        return strip;
    }

    int frameAt (const juce::Image& image, int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        // Reverses the coding: a transparent pixel means nothing was drawn and gives -1, while red
        // 115 gives (115 - 5) / 10 = 11. Any red up to 4 above a coded value still maps to the
        // same frame.
        return c.getAlpha() == 0 ? -1 : (c.getRed() - 5) / 10;
    }

    // Skin tables of coded strips for the duration of a test.
    struct CodedSkin
    {
        CodedSkin()
        {
            // Index 0 has 12 frames of 8 x 10 pixels: the digits 0 to 9, with 10 drawn for minus
            // and 11 for blank, as the digit test shows. Index 1 has 3 frames of 6 x 4 pixels.
            orv::skinImages = { codedStrip (8, 10, 12), codedStrip (6, 4, 3) };
        }
        // Empties the global table so that later tests never draw with these strips.
        ~CodedSkin() { orv::skinImages.clear(); }
    };
}

TEST (EditorDigitDisplay, RightAlignsDigitsWithMinusAndBlanks)
{
    struct Case { int digits; double value; std::vector<int> frames; };
    // With 3 cells, 1234 keeps only its last three digits, -0.5 shows a plain 0 with no minus, and
    // 40.9 is truncated to 40. With 2 cells, -35 drops its minus.
    const Case cases[] = {
        { 3, 7.0, { 11, 11, 7 } },
        { 3, -7.0, { 11, 10, 7 } },
        { 3, 1234.0, { 2, 3, 4 } },
        { 3, 0.0, { 11, 11, 0 } },
        { 3, -0.5, { 11, 11, 0 } },
        { 3, 40.9, { 11, 4, 0 } },
        { 2, -35.0, { 3, 5 } },
        { 1, 0.0, { 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Widget7SegLookAndFeel::digitFrames (c.digits, c.value), c.frames) << c.value;
}

TEST (EditorDigitDisplay, DrawsOneStripFramePerCell)
{
    CodedSkin skin;
    Widget7SegLookAndFeel lf;
    Widget7Seg display;
    display.imageIndex = 0;
    display.digits = 3;
    display.setRange (-100.0, 100.0);
    display.setValue (-7.0);

    juce::Image image (juce::Image::ARGB, 24, 10, true);
    {
        juce::Graphics g (image);
        // The 24-pixel image holds three 8-pixel cells, and x = 4, 12 and 20 sample the middle of
        // each cell.
        lf.drawRotarySlider (g, 0, 0, 24, 10, 0.5f, 0.0f, 1.0f, display);
    }
    EXPECT_EQ (frameAt (image, 4, 5), 11);
    EXPECT_EQ (frameAt (image, 12, 5), 10);
    EXPECT_EQ (frameAt (image, 20, 5), 7);

    display.digits = 200;   // out of range: nothing
    juce::Image blank (juce::Image::ARGB, 24, 10, true);
    {
        juce::Graphics g (blank);
        lf.drawRotarySlider (g, 0, 0, 24, 10, 0.5f, 0.0f, 1.0f, display);
    }
    EXPECT_EQ (frameAt (blank, 4, 5), -1);
}

TEST (EditorSkinnedComboBox, ShowsTheFrameOfTheSelectedItemAndNoText)
{
    CodedSkin skin;
    WidgetLookAndFeel lf;
    DropdownWidget box;
    box.imageIndex = 1;
    // Item ids start at 1, but setSelectedItemIndex (2) picks index 2, so frame 2 of strip 1 is
    // the one expected.
    box.addItemList ({ "a", "b", "c" }, 1);
    box.setSize (6, 4);

    const auto draw = [&]
    {
        juce::Image image (juce::Image::ARGB, 6, 4, true);
        juce::Graphics g (image);
        lf.drawComboBox (g, 6, 4, false, 0, 0, 6, 4, box);
        return image;
    };

    EXPECT_EQ (frameAt (draw(), 2, 2), -1) << "nothing selected: nothing shows";
    box.setSelectedItemIndex (2, juce::dontSendNotification);
    EXPECT_EQ (frameAt (draw(), 2, 2), 2);

    juce::Label label;
    // The strip frame is the whole display, so the text label stays hidden.
    lf.positionComboBoxText (box, label);
    EXPECT_FALSE (label.isVisible());
}

TEST (EditorSquareButtons, FillTheWholeButtonWithSquareCorners)
{
    Widget7SegLookAndFeel lf;
    juce::TextButton button;
    button.setSize (20, 10);
    // The outline comes from ComboBox::outlineColourId: the red corner pixel shows the outline,
    // and the blue middle pixel shows the fill.
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);

    juce::Image image (juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, juce::Colours::blue, false, false);
    }
    EXPECT_GT (image.getPixelAt (0, 0).getAlpha(), 0) << "square corner";
    EXPECT_GT (image.getPixelAt (0, 0).getRed(), 100) << "outlined";
    EXPECT_GT (image.getPixelAt (10, 5).getBlue(), 100) << "filled";
}

TEST (EditorBrowserMenus, TickedItemsAreAmberAndInactiveOnesFaded)
{
    BrowserLookAndFeel lf;
    const auto draw = [&] (bool active, bool ticked, const juce::Colour* colour)
    {
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        juce::Graphics g (image);
        // Wide glyphs give plenty of text pixels, and strongest only looks at columns from 24
        // onwards.
        lf.drawPopupMenuItem (g, image.getBounds(), false, active, false, ticked, false, "MMMMMMMM", {}, nullptr, colour);
        return image;
    };
    const auto strongest = [] (const juce::Image& image)
    {
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 24; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    };

    const auto ticked = strongest (draw (true, true, nullptr));
    EXPECT_EQ (ticked.getAlpha(), 255);
    // Alpha is forced to 255 here, so only the hue is compared with amber.
    EXPECT_EQ (ticked.withAlpha ((juce::uint8) 255), juce::Colour (0xffffaa30));

    const juce::Colour given (0xff10e020);
    EXPECT_EQ (strongest (draw (true, true, &given)), given) << "the caller's colour wins";
    EXPECT_EQ (strongest (draw (false, true, nullptr)).getAlpha(), 128) << "inactive: half alpha";
}

TEST (EditorSkinnedWidgets, DimmedOnlyWhenThePropertySaysSo)
{
    juce::Component c;
    EXPECT_FALSE (orv::isDimmed (c));
    c.getProperties().set (orv::dimPropertyId, true);
    EXPECT_TRUE (orv::isDimmed (c));
    c.getProperties().set (orv::dimPropertyId, false);
    EXPECT_FALSE (orv::isDimmed (c));
}

TEST (EditorSkinnedWidgets, KnobHitRectangleIsExclusiveWhenUsed)
{
    Widget knob;
    knob.setSize (40, 40);
    EXPECT_TRUE (knob.hitTest (1, 1));
    knob.useHitRect = true;
    // Only points strictly inside count as hits: x = 10 and y = 20 both miss, while 11 and 19 hit.
    knob.hitLeft = 10; knob.hitRight = 20; knob.hitTop = 10; knob.hitBottom = 20;
    EXPECT_FALSE (knob.hitTest (10, 15));
    EXPECT_TRUE (knob.hitTest (11, 15));
    EXPECT_TRUE (knob.hitTest (19, 19));
    EXPECT_FALSE (knob.hitTest (15, 20));
}

TEST (EditorSkinnedWidgets, VerticalFaderCentresFrameZeroOnTheValue)
{
    CodedSkin skin;
    WidgetLookAndFeel lf;
    Widget fader;
    fader.imageIndex = 1;   // 6 x 4 frames
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setSize (6, 40);

    const auto layout = lf.getSliderLayout (fader);
    // A linear vertical fader's track is inset 5 pixels at the top and at the bottom of its
    // 40-pixel height, while the text box covers the whole component. A rotary style keeps the
    // full bounds.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 5, 6, 30));
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 0, 6, 40));
    EXPECT_EQ (lf.getSliderThumbRadius (fader), 0);

    fader.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (lf.getSliderLayout (fader).sliderBounds, juce::Rectangle<int> (0, 0, 6, 40));

    // Thumb top = y + position - frame height - 3, truncated: 5 + 20.7 - 4 - 3 = 18.7 -> 18.
    juce::Image image (juce::Image::ARGB, 6, 40, true);
    {
        juce::Graphics g (image);
        lf.drawLinearSlider (g, 0, 5, 6, 30, 20.7f, 5.0f, 35.0f, juce::Slider::LinearVertical, fader);
    }
    // Frame 0 covers rows 18 to 21, which is its height of 4 rows, so rows 17 and 22 stay empty.
    EXPECT_EQ (frameAt (image, 3, 17), -1);
    EXPECT_EQ (frameAt (image, 3, 18), 0);
    EXPECT_EQ (frameAt (image, 3, 21), 0);
    EXPECT_EQ (frameAt (image, 3, 22), -1);
}
