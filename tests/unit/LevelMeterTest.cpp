// Meter ballistics tick by tick, driven through the processor's peak levels,
// and the lamps as they appear in a rendered image.
#include "ViewTestSupport.h"
#include "editor/LevelMeter.h"
#include <cmath>

namespace
{
constexpr float silence = -1000.0f; // marks a tick with no peak at all

float magnitudeOf (float db) { return std::pow (10.0f, db / 20.0f); }

struct Expect { float level; int lit; bool hot, clip; };

class EditorLevelMeterTicks : public ::testing::Test
{
protected:
    // Feeds one tick: writes the peak the audio thread would have left, then runs the timer.
    void tick (float peakDb, int channel = 0)
    {
        // The tick reads this slot and leaves zero behind, as the single-peak cases check, so each
        // tick sees only the peak stored since the previous one.
        processor.peakLevels[channel].store (peakDb <= silence ? 0.0f : magnitudeOf (peakDb));
        meter.timerCallback();
    }

    void check (const Expect& e, int channel = 0)
    {
        EXPECT_NEAR (meter.getDisplayLevel (channel), e.level, 1.0e-3f);
        EXPECT_EQ (LevelMeter::litLevelSegments (meter.getDisplayLevel (channel)), e.lit);
        EXPECT_EQ (meter.getHotHold (channel) > 0, e.hot);
        EXPECT_EQ (meter.getClipHold (channel) > 0, e.clip);
    }

    OrviProcessor processor;
    // The processor is declared first so that it is built before the meter that is handed a
    // reference to it.
    LevelMeter meter { processor };
};
} // namespace

TEST_F (EditorLevelMeterTicks, SinglePeakResponses)
{
    struct Case { const char* name; float peakDb; Expect after; };
    // The cases straddle the thresholds. Silence and -150 dB both land on the -100 dB floor. -2 dB
    // lights only the hot lamp, -3.5 dB lights neither lamp, and -0.05 dB lights both.
    const Case cases[] = {
        { "silence", silence, { -100.0f, 0, false, false } },
        { "full scale", 0.0f, { 0.0f, 12, true, true } },
        { "-0.05 dB", -0.05f, { -0.05f, 12, true, true } },
        { "-2 dB", -2.0f, { -2.0f, 12, true, false } },
        { "-3.5 dB", -3.5f, { -3.5f, 12, false, false } },
        { "-30 dB", -30.0f, { -30.0f, 5, false, false } },
        { "-48 dB", -48.0f, { -48.0f, 0, false, false } },
        { "below the floor", -150.0f, { -100.0f, 0, false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrviProcessor p;
        LevelMeter m (p);
        // Each case gets a fresh processor and meter, so no hold or fall from an earlier case
        // carries over.
        p.peakLevels[0].store (c.peakDb <= silence ? 0.0f : magnitudeOf (c.peakDb));
        m.timerCallback();
        EXPECT_NEAR (m.getDisplayLevel (0), c.after.level, 1.0e-3f);
        EXPECT_EQ (LevelMeter::litLevelSegments (m.getDisplayLevel (0)), c.after.lit);
        EXPECT_EQ (m.getHotHold (0) > 0, c.after.hot);
        EXPECT_EQ (m.getClipHold (0) > 0, c.after.clip);
        EXPECT_EQ (p.peakLevels[0].load(), 0.0f) << "the tick takes the peak and leaves zero";
        EXPECT_EQ (m.getDisplayLevel (1), -100.0f) << "the other channel stays dark";
    }
}

TEST_F (EditorLevelMeterTicks, FullScalePeakThenSilenceFallsAndLampsHold)
{
    tick (0.0f);
    check ({ 0.0f, 12, true, true });
    // A loud peak starts the hold at 44 ticks. Each silent tick then counts it down by one, which
    // is why the lamps go dark on tick 44.
    EXPECT_EQ (meter.getHotHold (0), 44);

    // Silent tick k: the display has fallen 1.5 k dB; the lamps stay lit up to tick 43.
    struct Row { int tick; Expect e; };
    // The display falls 1.5 dB per silent tick: tick 8 gives -12, tick 31 gives -46.5. Tick 67
    // would reach -100.5, so it is clamped to the -100 floor.
    const Row rows[] = {
        { 1, { -1.5f, 12, true, true } },
        { 2, { -3.0f, 12, true, true } },
        { 8, { -12.0f, 9, true, true } },
        { 31, { -46.5f, 1, true, true } },
        { 32, { -48.0f, 0, true, true } }, // last level segment dark
        { 43, { -64.5f, 0, true, true } },
        { 44, { -66.0f, 0, false, false } }, // lamps dark
        { 60, { -90.0f, 0, false, false } },
        { 67, { -100.0f, 0, false, false } }, // stops at the floor
        { 80, { -100.0f, 0, false, false } },
    };
    // The count of ticks already fed lets each row continue from the previous one instead of
    // starting over.
    int done = 0;
    for (const auto& r : rows)
    {
        while (done < r.tick)
        {
            tick (silence);
            ++done;
        }
        SCOPED_TRACE ("silent tick " + std::to_string (r.tick));
        check (r.e);
    }
}

TEST_F (EditorLevelMeterTicks, LowerPeaksDoNotPullTheDisplayDownFaster)
{
    tick (-6.0f);
    tick (-20.0f);
    // The -20 dB peak is below the display, so the display only falls the usual 1.5 dB from -6 to
    // -7.5.
    check ({ -7.5f, 11, false, false });
    tick (-7.0f); // higher than the display again: instant rise
    check ({ -7.0f, 11, false, false });
    tick (-40.0f);
    // A low peak again falls only one step: -7.0 minus 1.5 gives -8.5, which drops one lit
    // segment.
    check ({ -8.5f, 10, false, false });
}

TEST_F (EditorLevelMeterTicks, HoldsRestartOnEveryLoudPeak)
{
    tick (-1.0f); // hot only
    for (int i = 0; i < 40; ++i)
        tick (silence);
    // 44 minus 40 silent ticks leaves 4.
    EXPECT_EQ (meter.getHotHold (0), 4);
    tick (-2.5f);
    EXPECT_EQ (meter.getHotHold (0), 44);
    // -2.5 dB is loud enough to restart the hot hold but too quiet to start the clip hold.
    EXPECT_EQ (meter.getClipHold (0), 0);
    tick (-0.09f); // just inside the clip threshold
    EXPECT_EQ (meter.getClipHold (0), 44);
}

TEST_F (EditorLevelMeterTicks, ChannelsAreIndependent)
{
    // Both slots are written before a single timer run, so one tick updates both channels at once.
    processor.peakLevels[0].store (magnitudeOf (-30.0f));
    processor.peakLevels[1].store (1.0f);
    meter.timerCallback();
    check ({ -30.0f, 5, false, false }, 0);
    check ({ 0.0f, 12, true, true }, 1);
}

TEST_F (EditorLevelMeterTicks, PeaksWrittenByProcessingReachTheMeter)
{
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    // With bypass on, the output equals the input. The peak is the largest absolute sample, so
    // -0.25 reads as 0.25 (about -12.04 dB) and 0.5 reads as about -6.02 dB.
    viewtest::setPlain (processor, "bypass", 1.0f); // metered as it came in
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    buffer.setSample (0, 100, 0.5f);
    buffer.setSample (1, 10, -0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    meter.timerCallback();
    EXPECT_NEAR (meter.getDisplayLevel (0), 20.0f * std::log10 (0.5f), 1.0e-4f);
    EXPECT_NEAR (meter.getDisplayLevel (1), 20.0f * std::log10 (0.25f), 1.0e-4f);
}

namespace
{
// Centre pixel of segment j (from the bottom) of a column in a 56 x 100 meter.
juce::Colour segmentPixel (const juce::Image& image, int column, int j)
{
    // 50 is the 56-pixel width less a 3-pixel border on each side, split into two 23-pixel columns
    // with a 4-pixel gap. The 94-pixel height is split into 14 steps of about 6.71 pixels. The y
    // value adds half of a segment's drawn height (about 5.21 pixels), giving column 0 an x of
    // 14.5 and column 1 an x of 41.5.
    const float cw = (50.0f - 4.0f) / 2.0f, ch = 94.0f, pitch = ch / 14.0f;
    const float x = 3.0f + (float) column * (cw + 4.0f) + cw / 2.0f;
    const float y = 3.0f + ch - (float) (j + 1) * pitch + std::max (pitch - 1.5f, 1.0f) / 2.0f;
    return image.getPixelAt ((int) x, (int) y);
}
} // namespace

TEST_F (EditorLevelMeterTicks, RendersFourteenSegmentsPerColumnInTheirColours)
{
    meter.setSize (56, 100);
    processor.peakLevels[0].store (magnitudeOf (-30.0f));
    processor.peakLevels[1].store (magnitudeOf (-0.05f));
    meter.timerCallback();

    const auto image = meter.createComponentSnapshot (meter.getLocalBounds());
    viewtest::writeSnapshot (image, "level_meter_-30dB_left_-0.05dB_right");

    auto expected = [] (int j, int lit, bool hot, bool clip)
    {
        // Segments 0 to 9 and 10 to 11 each use their own lit and unlit colour pair, chosen by the
        // lit count. Segment 12 is the hot lamp and segment 13 is the clip lamp.
        if (j < 10)  return juce::Colour (j < lit ? 0xff4cc24c : 0xff16301a);
        if (j < 12)  return juce::Colour (j < lit ? 0xffe0b020 : 0xff3a3016);
        if (j == 12) return juce::Colour (hot ? 0xffe8402a : 0xff3a1512);
        return juce::Colour (clip ? 0xffe8402a : 0xff3a1512);
    };
    for (int j = 0; j < 14; ++j)
    {
        SCOPED_TRACE ("segment " + std::to_string (j));
        EXPECT_EQ (segmentPixel (image, 0, j), expected (j, 5, false, false));
        EXPECT_EQ (segmentPixel (image, 1, j), expected (j, 12, true, true));
    }
    // Column 0 ends at x 26 and column 1 starts at x 30, so x 28 shows only the background.
    EXPECT_EQ (image.getPixelAt (28, 50), juce::Colour (0xff101014)) << "gap between the columns";
}

TEST (EditorLevelMeter, ClicksPassThroughToTheComponentBehind)
{
    OrviProcessor processor;
    juce::Component parent;
    parent.setSize (200, 200);
    parent.setVisible (true);
    LevelMeter meter (processor);
    meter.setBounds (100, 50, 56, 100);
    parent.addAndMakeVisible (meter);

    // The point lies inside the meter's bounds, yet the parent is returned because the meter takes
    // no clicks.
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> (120, 90)), &parent);
    bool ownClicks = true, childClicks = true;
    meter.getInterceptsMouseClicks (ownClicks, childClicks);
    EXPECT_FALSE (ownClicks);
    EXPECT_FALSE (childClicks);
    EXPECT_TRUE (meter.isTimerRunning());
    // A 33 ms interval gives about 30 ticks a second, so a 44-tick hold lasts roughly 1.5 seconds.
    EXPECT_EQ (meter.getTimerInterval(), 33);
}
