/*
 * Drives a two-column LED meter from the processor's per-channel peaks. The timer callback turns
 * each collected linear peak into dB and updates the shown level, which rises at once and falls at
 * a fixed rate. It also refreshes the hot and clip hold counters, and paint then draws each column
 * from that state alone. Each column has ten green level segments, two amber ones, then the hot
 * lamp and the clip lamp at the top.
 */
#include "editor/LevelMeter.h"
#include "engine/OrviProcessor.h"
#include <cmath>

namespace
{
constexpr float floorDb = -100.0f;
constexpr float fallPerTickDb = 1.5f;
constexpr float clipThresholdDb = -0.1f;
constexpr float hotThresholdDb = -3.0f;
constexpr float meterRangeDb = 48.0f;

struct SegmentColours { juce::uint32 lit, unlit; };
constexpr SegmentColours greenSegment { 0xff4cc24c, 0xff16301a };
constexpr SegmentColours amberSegment { 0xffe0b020, 0xff3a3016 };
constexpr SegmentColours lampSegment  { 0xffe8402a, 0xff3a1512 };
} // namespace

LevelMeter::LevelMeter (OrviProcessor& p)
    : processor (p)
{
    setInterceptsMouseClicks (false, false);
    setPaintingIsUnclipped (true);
    startTimer (33);
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

void LevelMeter::timerCallback()
{
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const float peak = processor.peakLevels[ch].exchange (0.0f);
        // A linear peak becomes dB, so 0.5 gives about -6.02 dB. A zero peak, or one so small it
        // lands under the floor, is held at -100 dB.
        const float level = peak > 0.0f ? std::max (floorDb, 20.0f * std::log10 (peak)) : floorDb;

        auto& shown = displayLevels[ch];
        // A louder level shows at once; otherwise the shown level drops 1.5 dB per tick but never
        // below the new level, so -10 shown with -30 arriving gives -11.5.
        shown = level > shown ? level : std::max (shown - fallPerTickDb, level);

        // A clip-level peak refreshes the hot lamp too, so both lamps light together.
        if (level >= clipThresholdDb)
        {
            clipHolds[ch] = holdTicks;
            hotHolds[ch] = holdTicks;
        }
        else if (level >= hotThresholdDb)
        {
            hotHolds[ch] = holdTicks;
        }

        // Counters run down every tick and only a new loud peak refreshes them; a lamp stays lit
        // while its counter is above zero.
        if (hotHolds[ch] > 0)  --hotHolds[ch];
        if (clipHolds[ch] > 0) --clipHolds[ch];
    }

    repaint();
}

int LevelMeter::litLevelSegments (float levelDb)
{
    // Maps -48..0 dB onto 0..1, and ceil lights a segment for any level above -48. For example, -6
    // dB gives 42 / 48 = 0.875, then 10.5, which rounds up to 11 segments; 0 dB or more gives all
    // 12.
    const float c = juce::jlimit (0.0f, 1.0f, (levelDb + meterRangeDb) / meterRangeDb);
    return (int) std::ceil (c * (float) numLevelSegments);
}

void LevelMeter::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colour (0xff101014));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.0f);

    // Each column takes half of the width left after a 3 px margin on each side and a 4 px gap, so
    // a 56 px meter gives (50 - 4) / 2 = 23 px columns.
    const float cw = (std::max (w - 6.0f, 0.0f) - 4.0f) / 2.0f;
    const float ch = std::max (h - 6.0f, 0.0f);

    for (size_t c = 0; c < 2; ++c)
        paintColumn (g, { 3.0f + (float) c * (cw + 4.0f), 3.0f, cw, ch },
                     displayLevels[c], hotHolds[c] > 0, clipHolds[c] > 0);
}

void LevelMeter::paintColumn (juce::Graphics& g, juce::Rectangle<float> column, float levelDb, bool hotLit, bool clipLit)
{
    const float pitch = column.getHeight() / (float) numSegments;
    // Leaves a 1.5 px gap between segments but never lets a segment shrink below 1 px.
    const float segmentHeight = std::max (pitch - 1.5f, 1.0f);
    const int lit = litLevelSegments (levelDb);

    for (int j = 0; j < numSegments; ++j)
    {
        bool on;
        SegmentColours colours;
        // Segments count up from the bottom. Only the green and amber ones follow the lit count;
        // segment 12 shows the hot hold and segment 13 the clip hold.
        if (j < 10)        { colours = greenSegment; on = j < lit; }
        else if (j < 12)   { colours = amberSegment; on = j < lit; }
        else if (j == 12)  { colours = lampSegment;  on = hotLit; }
        else               { colours = lampSegment;  on = clipLit; }

        g.setColour (juce::Colour (on ? colours.lit : colours.unlit));
        g.fillRoundedRectangle (column.getX(), column.getBottom() - (float) (j + 1) * pitch,
                                column.getWidth(), segmentHeight, 1.0f);
    }
}
