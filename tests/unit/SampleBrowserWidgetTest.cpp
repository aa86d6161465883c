/*
 * Tests SampleBrowserWidget by calling its mouse handlers, timer callback and painting directly,
 * with no window or message loop. The helpers build synthetic left or right clicks, count each
 * callback through Clicks, measure text in the skin font and paint the widget into an image. Each
 * test makes its own widget from the same constructor arguments. A click counts only when it is
 * released in the zone where it was pressed. Text wider than its box scrolls on a timer. Painting
 * is checked pixel by pixel, with and without an installed skin.
 */
#include "ViewTestSupport.h"
#include "editor/SampleBrowserWidget.h"
#include "editor/SkinTables.h"
#include <cmath>

namespace
{
    // The event's down position and time equal its own, and it is marked as not dragged, so each
    // call differs only in where it lands and which buttons are held.
    juce::MouseEvent mouseAt (SampleBrowserWidget& w, int x, int y, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> pos ((float) x, (float) y);
        return { juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &w, &w, now, pos, now, 1, false };
    }

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    // Counts each widget callback separately, so a test can check both which callback fired and
    // that nothing else did.
    struct Clicks
    {
        int text = 0, rightText = 0, prev = 0, next = 0, extra = 0;

        void attach (SampleBrowserWidget& w)
        {
            w.onTextClick = [this] { ++text; };
            w.onTextRightClick = [this] { ++rightText; };
            w.onPrevClick = [this] { ++prev; };
            w.onNextClick = [this] { ++next; };
            w.onExtraClick = [this] { ++extra; };
        }
        int total() const { return text + rightText + prev + next + extra; }
    };

    void press (SampleBrowserWidget& w, int x, int y, juce::ModifierKeys mods = left) { w.mouseDown (mouseAt (w, x, y, mods)); }
    void release (SampleBrowserWidget& w, int x, int y, juce::ModifierKeys mods = left) { w.mouseUp (mouseAt (w, x, y, mods)); }

    // Measures text in the same 12-point skin font the widget is expected to use, so the scroll
    // tests derive their limits instead of hard-coding pixel widths.
    float widthOf (const juce::String& s) { return orv::getSkinFont (12.0f).getStringWidthFloat (s); }

    juce::Image render (SampleBrowserWidget& w)
    {
        // The image starts fully transparent, so any pixel with alpha above zero was painted by
        // the widget.
        juce::Image image (juce::Image::ARGB, w.getWidth(), w.getHeight(), true);
        juce::Graphics g (image);
        w.paintEntireComponent (g, true);
        return image;
    }
}

TEST (EditorSampleBrowserWidget, SizeAndZonesWithAndWithoutExtraButton)
{
    SampleBrowserWidget withP (4, 5, 6, 196, 24, 24, 12, true);
    SampleBrowserWidget withoutP (4, 5, 6, 196, 24, 24, 12, false);
    // Width 280 is 196 for the text box plus three runs of a 4-pixel gap and a 24-pixel button;
    // without the extra button it is one run less, 252.
    EXPECT_EQ (withP.getBounds(), juce::Rectangle<int> (0, 0, 280, 24));
    EXPECT_EQ (withoutP.getBounds(), juce::Rectangle<int> (0, 0, 196 + 2 * (24 + 4), 24));
    EXPECT_EQ (withP.getText(), "(no sample)");

    struct Case { int x, y, zoneWithP, zoneWithoutP; };
    // Zones run 1 over x 0–195, 2 over 200–223, 3 over 228–251 and 4 over 256–279, with 0 in the
    // 4-pixel gaps, below the bottom edge and outside the width. Zone 4 exists only with the extra
    // button.
    const Case cases[] = {
        { 0, 0, 1, 1 },     { 195, 23, 1, 1 },  { 196, 5, 0, 0 },   { 199, 5, 0, 0 },
        { 200, 0, 2, 2 },   { 223, 23, 2, 2 },  { 224, 5, 0, 0 },   { 228, 5, 3, 3 },
        { 251, 23, 3, 3 },  { 252, 5, 0, 0 },   { 255, 5, 0, 0 },   { 256, 0, 4, 0 },
        { 279, 23, 4, 0 },  { 280, 5, 0, 0 },   { 100, 24, 0, 0 },  { -1, 5, 0, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (withP.getZoneAt ({ c.x, c.y }), c.zoneWithP) << c.x << "," << c.y;
        EXPECT_EQ (withoutP.getZoneAt ({ c.x, c.y }), c.zoneWithoutP) << c.x << "," << c.y;
    }
}

TEST (EditorSampleBrowserWidget, ClickCountsOnlyWhenReleasedInThePressedZone)
{
    SampleBrowserWidget w (4, 5, 6, 196, 24, 24, 12, true);
    Clicks clicks;
    clicks.attach (w);

    // Pressing reports nextZone at once, but releasing anywhere clears it, whether or not a click
    // fires.
    press (w, 240, 10);                 // next, dragged off and released outside
    EXPECT_EQ (w.getPressedZone(), SampleBrowserWidget::nextZone);
    release (w, 300, 40);
    EXPECT_EQ (w.getPressedZone(), SampleBrowserWidget::noZone);
    EXPECT_EQ (clicks.total(), 0);

    press (w, 240, 10);                 // next, released back inside
    release (w, 230, 20);
    EXPECT_EQ (clicks.next, 1);

    // A release in a different button zone cancels the click rather than firing the zone it lands
    // in.
    press (w, 210, 10);                 // previous released on next
    release (w, 240, 10);
    EXPECT_EQ (clicks.prev, 0);

    press (w, 198, 10);                 // the gap belongs to no zone
    release (w, 198, 10);
    EXPECT_EQ (clicks.total(), 1);
}

TEST (EditorSampleBrowserWidget, RightPressOnTextReportsAtOnceOtherButtonsAtRelease)
{
    SampleBrowserWidget w (4, 5, 6, 196, 24, 24, 12, true);
    Clicks clicks;
    clicks.attach (w);

    // A right press on the text fires at once and leaves no pressed zone, so the release that
    // follows adds nothing.
    press (w, 50, 10, right);
    EXPECT_EQ (clicks.rightText, 1);
    EXPECT_EQ (w.getPressedZone(), SampleBrowserWidget::noZone);
    release (w, 50, 10, right);
    EXPECT_EQ (clicks.total(), 1);

    press (w, 50, 10);
    EXPECT_EQ (clicks.text, 0);
    // The release lands at a different point but still inside the text zone, which is enough for a
    // left click to count.
    release (w, 60, 12);
    EXPECT_EQ (clicks.text, 1);

    press (w, 260, 10, right);          // any button works on the buttons
    release (w, 260, 10, right);
    EXPECT_EQ (clicks.extra, 1);
    press (w, 210, 10, right);
    release (w, 210, 10, right);
    EXPECT_EQ (clicks.prev, 1);
    EXPECT_EQ (clicks.total(), 4);
}

TEST (EditorSampleBrowserWidget, NoExtraButtonMeansNoClickThere)
{
    SampleBrowserWidget w (4, 5, 6, 196, 24, 24, 12, false);
    Clicks clicks;
    clicks.attach (w);
    // At x 260 the widget without the extra button is past its 252-pixel width, so the press hits
    // no zone.
    press (w, 260, 10);
    release (w, 260, 10);
    EXPECT_EQ (clicks.total(), 0);
}

TEST (EditorSampleBrowserWidget, EmptyCallbacksAreNotCalled)
{
    SampleBrowserWidget w (4, 5, 6, 196, 24, 24, 12, true);
    // No callbacks are attached; calling an empty std::function throws, so this passes only if the
    // widget checks each callback before calling it.
    press (w, 50, 10, right);
    press (w, 260, 10);
    release (w, 260, 10);
    SUCCEED();
}

TEST (EditorSampleBrowserWidget, ScrollsOnlyTextsWiderThanTheBoxAllows)
{
    const juce::String text ("A preset name of some length");
    // A box 24 pixels wider than this width fits the text exactly, so 23 pixels wider is the first
    // size that must scroll.
    const int width = (int) std::ceil (widthOf (text));   // the narrowest box it fits unscrolled

    SampleBrowserWidget exact (4, 5, 6, width + 24, 24, 24, 12, true);
    exact.setText (text);
    EXPECT_FALSE (exact.isTimerRunning());

    SampleBrowserWidget onePixelMore (4, 5, 6, width + 23, 24, 24, 12, true);
    onePixelMore.setText (text);
    EXPECT_TRUE (onePixelMore.isTimerRunning());
    // The scroll advances every 30 ms.
    EXPECT_EQ (onePixelMore.getTimerInterval(), 30);
}

TEST (EditorSampleBrowserWidget, ScrollOffsetRunsOutAndBackIn300Ticks)
{
    // A text of fractional width, so that the far end tells the exact width
    // from a rounded one (which one that is depends on the installed fonts).
    juce::String text;
    for (const auto* candidate : { "Mastering/A very long preset name that cannot fit",
                                   "Another rather long preset name, wider than the box",
                                   "Pads and textures: a slow evolving choir of strings" })
    {
        const float width = widthOf (candidate);
        // A width at least 0.05 from a whole number lets the 0.01 tolerance at tick 150 tell the
        // exact width from a rounded one.
        if (std::abs (width - std::round (width)) > 0.05f)
        {
            text = candidate;
            break;
        }
    }
    ASSERT_TRUE (text.isNotEmpty());

    const int textWidth = 196;
    // The overflow is how far the text must move: its width minus the 172 pixels the 196-wide box
    // leaves for it.
    const float overflow = widthOf (text) - (float) (textWidth - 24);
    ASSERT_GT (overflow, 10.0f);

    SampleBrowserWidget w (4, 5, 6, textWidth, 24, 24, 12, true);
    w.setText (text);
    ASSERT_TRUE (w.isTimerRunning());

    float largest = 0.0f;
    // One pass is 300 ticks, 9 seconds at 30 ms each: the offset reaches half the overflow at tick
    // 75 and the whole overflow at tick 150, never goes past it, and is back at zero by tick 300.
    for (int tick = 1; tick <= 300; ++tick)
    {
        w.timerCallback();
        largest = juce::jmax (largest, w.getScrollOffset());

        if (tick == 75)
        {
            EXPECT_NEAR (w.getScrollOffset(), overflow * 0.5f, 0.05f);
        }
        if (tick == 150)
        {
            EXPECT_NEAR (w.getScrollOffset(), overflow, 0.01f);
        }
    }

    EXPECT_NEAR (w.getScrollOffset(), 0.0f, 0.01f);
    EXPECT_LE (largest, overflow + 0.001f);
}

TEST (EditorSampleBrowserWidget, ShortTextStopsTheScroll)
{
    SampleBrowserWidget w (4, 5, 6, 196, 24, 24, 12, true);
    w.setText ("Mastering/A very long preset name that cannot fit");
    for (int i = 0; i < 40; ++i)
        w.timerCallback();
    ASSERT_GT (w.getScrollOffset(), 0.0f);

    // Text that fits stops the timer and also resets the offset, so the short text is drawn
    // unshifted.
    w.setText ("Init");
    EXPECT_FALSE (w.isTimerRunning());
    EXPECT_EQ (w.getScrollOffset(), 0.0f);
}

TEST (EditorSampleBrowserWidget, PaintsFittedTextFromX7AndThePlainExtraButton)
{
    ASSERT_TRUE (orv::skinImages.empty());              // no skin: the images draw nothing
    SampleBrowserWidget w (4, 5, 6, 196, 24, 24, 12, true);
    w.setText ("Init");

    auto image = render (w);
    int firstTextColumn = -1;
    // Scans columns left to right for the first one with any painted pixel; the glyphs' own side
    // bearing allows the range 7 to 9.
    for (int x = 0; x < 196 && firstTextColumn < 0; ++x)
        for (int y = 0; y < 24; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                firstTextColumn = x;
                break;
            }
    EXPECT_GE (firstTextColumn, 7);
    EXPECT_LE (firstTextColumn, 9);
    // A pixel just inside the extra button's outline shows its fill; after the press below, the
    // same pixel changes colour.
    EXPECT_EQ (image.getPixelAt (256 + 3, 3).getARGB(), 0xff1e3048u);
    EXPECT_EQ (image.getPixelAt (256, 0).getARGB(), 0xff506880u);     // the outline

    press (w, 260, 10);
    image = render (w);
    EXPECT_EQ (image.getPixelAt (256 + 3, 3).getARGB(), 0xff3a5070u);
    // Releasing outside the widget clears the pressed zone without firing a click.
    release (w, 400, 10);
}

TEST (EditorSampleBrowserWidget, BackgroundIsTheWholeImageAndButtonsShowTheirPressedFrame)
{
    ASSERT_TRUE (orv::skinImages.empty());

    // Two-row pictures: the background's rows must both show, scaled into the
    // box; a button strip shows one row per state.
    const auto twoRows = [] (juce::Colour top, juce::Colour bottom) { return viewtest::bandedStrip (8, 8, { top, bottom }, 2); };

    viewtest::ScopedSkin installed ({ {}, {}, {}, {},
                                      twoRows (juce::Colours::red, juce::Colours::blue),
                                      twoRows (juce::Colours::green, juce::Colours::yellow),
                                      twoRows (juce::Colours::green, juce::Colours::yellow) });

    SampleBrowserWidget w (4, 5, 6, 196, 24, 24, 12, true);
    w.setText ({});

    auto image = render (w);
    // Both rows of the background show over the text box, top and bottom, so the whole picture is
    // scaled into it rather than cut into state rows.
    EXPECT_EQ (image.getPixelAt (100, 2).getARGB(), juce::Colours::red.getARGB());
    EXPECT_EQ (image.getPixelAt (100, 21).getARGB(), juce::Colours::blue.getARGB());
    // An unpressed button shows the top row of its strip.
    EXPECT_EQ (image.getPixelAt (212, 21).getARGB(), juce::Colours::green.getARGB());

    press (w, 210, 10);
    image = render (w);
    // The pressed button switches to its strip's second row, while the button at x 240, not
    // pressed, keeps the first.
    EXPECT_EQ (image.getPixelAt (212, 2).getARGB(), juce::Colours::yellow.getARGB());
    EXPECT_EQ (image.getPixelAt (240, 2).getARGB(), juce::Colours::green.getARGB());
    release (w, 400, 10);
}
