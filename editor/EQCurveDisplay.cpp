/*
 * Draws the combined magnitude response of the four EQ bands over a log-frequency, ±18 dB grid,
 * with one handle per band that the mouse can drag. The curve reads each band's raw plain
 * parameter values, builds four biquad sections from them and evaluates their product at 512
 * log-spaced frequencies. Handles and the readout take their positions from the cached parameter
 * objects instead. A 33 ms timer repaints continuously, so every parameter change shows up on the
 * next tick. Mouse state is held in activeBand, hoverBand and qDrag: mouseDown opens change
 * gestures, mouseDrag writes values, and mouseUp closes the same gestures and clears the state.
 */
#include "editor/EQCurveDisplay.h"
#include "engine/OrviProcessor.h"
#include "engine/Biquad.h"
#include <cmath>

namespace
{
// Left margin that holds the dB labels, which paint draws in a 31-pixel strip starting at x = 0.
constexpr float plotLeft = 34.0f;
constexpr float plotTop = 6.0f;
// The plot spans this many dB above and below its centre line, so the full height covers 36 dB.
constexpr float gainRangeDb = 18.0f;
// Dragging this many pixels vertically multiplies or divides Q by e.
constexpr float qDragPixelsPerE = 90.0f;
// A press or hover this close to a handle centre, in pixels, picks that band.
constexpr float pickRadius = 13.0f;

const juce::Colour backgroundColour { 0xff111111 };
const juce::Colour gridColour { 0xff252525 };
const juce::Colour labelColour { 0xff5a5a5f };
const juce::Colour curveColour { 0xfff5a623 };

// Converts the parameter's normalised value, clamped to 0..1, into plain units. p must be
// non-null.
float plainValue (const juce::RangedAudioParameter* p)
{
    return p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValue()));
}

// |H(e^jw)| of one section; a vanishing denominator counts as silence.
double sectionMagnitude (const BiquadCoefficients& c, double c1, double s1, double c2, double s2)
{
    // With c1, s1, c2, s2 the cosine and sine of w and 2w, these are the real and imaginary parts
    // of the numerator and denominator at e^-jw. The imaginary parts have their sign flipped,
    // which the squared magnitude removes.
    const double nr = c.b0 + c.b1 * c1 + c.b2 * c2;
    const double ni = c.b1 * s1 + c.b2 * s2;
    const double dr = 1.0 + c.a1 * c1 + c.a2 * c2;
    const double di = c.a1 * s1 + c.a2 * s2;
    const double d2 = dr * dr + di * di;
    if (d2 < 1.0e-30)
        return 0.0;
    return std::sqrt ((nr * nr + ni * ni) / d2);
}

// For example, 6 gives "+6 dB", -6 gives "-6 dB" and 0 gives "0 dB" with no sign.
juce::String dbLabel (int db)
{
    if (db > 0) return "+" + juce::String (db) + " dB";
    if (db < 0) return juce::String (db) + " dB";
    return "0 dB";
}
} // namespace

EQCurveDisplay::EQCurveDisplay (OrviProcessor& p)
    : processor (p)
{
    // Labels and colours in band order: low shelf, two bells, high shelf. This matches the section
    // order in buildCurvePath.
    struct BandSetup { const char* label; juce::uint32 colour; };
    static constexpr BandSetup setups[] = {
        { "LS", 0xff4a90d9 },
        { "1",  0xfff5a623 },
        { "2",  0xffe0533d },
        { "HS", 0xff3dc9b0 },
    };

    // Caches each band's three parameter objects by id. A parameter id that isn't found leaves a
    // null pointer.
    for (size_t i = 0; i < bands.size(); ++i)
    {
        auto& b = bands[i];
        const auto band = (int) i;
        b.label = setups[i].label;
        b.frequency = processor.parameters.getParameter (orv::bandParameterId (band, orv::ParameterKind::frequency));
        b.gain = processor.parameters.getParameter (orv::bandParameterId (band, orv::ParameterKind::gain));
        b.q = processor.parameters.getParameter (orv::bandParameterId (band, orv::ParameterKind::q));
        b.colour = setups[i].colour;
    }

    // Polls by repainting about 30 times a second; nothing else triggers updates.
    startTimer (33);
}

EQCurveDisplay::~EQCurveDisplay()
{
    stopTimer();
}

//==============================================================================
juce::Rectangle<float> EQCurveDisplay::getPlotArea() const
{
    // Leaves 34 px on the left for dB labels, 6 px on the right, 6 px on top and 15 px below for
    // frequency labels. For a 400×200 view the plot runs from x 34 to 394 and from y 6 to 185.
    return { plotLeft, plotTop, (float) getWidth() - 40.0f, (float) getHeight() - 21.0f };
}

float EQCurveDisplay::frequencyToX (float frequency) const
{
    const auto plot = getPlotArea();
    // Three decades across the width: 20 Hz maps to the left edge, about 632 Hz to the middle, and
    // 20 kHz to the right edge. The result is not clamped, so frequencies outside that range fall
    // outside the plot.
    return plot.getX() + std::log10 (frequency / 20.0f) / std::log10 (1000.0f) * plot.getWidth();
}

float EQCurveDisplay::xToFrequency (float x) const
{
    const auto plot = getPlotArea();
    // Inverse of frequencyToX. It is clamped to the plot, so the result always stays within 20 Hz
    // to 20 kHz.
    const float t = juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / plot.getWidth());
    return 20.0f * std::pow (1000.0f, t);
}

float EQCurveDisplay::gainToY (float gainDb) const
{
    const auto plot = getPlotArea();
    const float cy = plot.getY() + plot.getHeight() / 2.0f;
    // 0 dB sits on the centre line and ±18 dB on the edges. With a 180 px plot, +9 dB lies 45 px
    // above the centre.
    return cy - gainDb / gainRangeDb * plot.getHeight() / 2.0f;
}

float EQCurveDisplay::yToGain (float y) const
{
    const auto plot = getPlotArea();
    const float cy = plot.getY() + plot.getHeight() / 2.0f;
    // Unclamped inverse of gainToY; mouseDrag clamps its result.
    return (cy - y) / (plot.getHeight() / 2.0f) * gainRangeDb;
}

juce::Point<float> EQCurveDisplay::getHandlePosition (int band) const
{
    const auto& b = bands[(size_t) band];
    return { frequencyToX (plainValue (b.frequency)), gainToY (plainValue (b.gain)) };
}

int EQCurveDisplay::findBandAt (juce::Point<float> position) const
{
    // Starts at the pick radius, so nothing farther away is ever chosen. The nearest handle wins,
    // and because the test is <=, a tie goes to the higher band index. Returns -1 when no handle
    // is close enough.
    float best = pickRadius;
    int result = -1;
    for (int i = 0; i < (int) bands.size(); ++i)
    {
        const float d = position.getDistanceFrom (getHandlePosition (i));
        if (d <= best)
        {
            best = d;
            result = i;
        }
    }
    return result;
}

double EQCurveDisplay::getCurveSampleRate() const
{
    // Below 40 kHz (or before the host has prepared us) the top octave would fold
    // against Nyquist, so the curve shows the response at 48 kHz instead.
    const double fs = processor.getSampleRate();
    return fs < 40000.0 ? 48000.0 : fs;
}

void EQCurveDisplay::buildCurvePath (juce::Path& path, juce::Rectangle<float> plot) const
{
    const double fs = getCurveSampleRate();

    // Plain values, band by band.
    struct Values { float freq, gain, q; };
    std::array<Values, orv::numBands> v {};
    for (int band = 0; band < orv::numBands; ++band)
    {
        auto raw = [&] (orv::ParameterKind kind)
        {
            // A missing raw value counts as 0.
            const auto* value = processor.parameters.getRawParameterValue (orv::bandParameterId (band, kind));
            return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
        };
        v[(size_t) band] = { raw (orv::ParameterKind::frequency), raw (orv::ParameterKind::gain), raw (orv::ParameterKind::q) };
    }

    // The Q values pass through shelfEffectiveQ, or bellEffectiveQ (which also takes the gain),
    // before the coefficients are built. Shelves use band 0 and band 3.
    const std::array<BiquadCoefficients, 4> sections {
        makeLowShelfCoefficients (v[0].freq, v[0].gain, shelfEffectiveQ (v[0].q), fs),
        makePeakingCoefficients (v[1].freq, v[1].gain, bellEffectiveQ (v[1].q, v[1].gain), fs),
        makePeakingCoefficients (v[2].freq, v[2].gain, bellEffectiveQ (v[2].q, v[2].gain), fs),
        makeHighShelfCoefficients (v[3].freq, v[3].gain, shelfEffectiveQ (v[3].q), fs),
    };

    const float cy = plot.getY() + plot.getHeight() / 2.0f;
    const float halfHeight = plot.getHeight() / 2.0f;
    constexpr int last = numCurvePoints - 1;

    for (int i = 0; i < numCurvePoints; ++i)
    {
        // Point i sits at 20·1000^(i/511): i = 0 gives 20 Hz and i = 511 gives 20 kHz. x is linear
        // in i, so the points are evenly spaced on the same log axis as frequencyToX.
        const float f = 20.0f * std::pow (1000.0f, (float) i / (float) last);
        // Normalised angular frequency. At fs = 48 kHz, 1 kHz gives w ≈ 0.131 rad.
        const double w = 2.0 * juce::MathConstants<double>::pi * (double) f / fs;
        const double c1 = std::cos (w), s1 = std::sin (w);
        const double c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);

        // Magnitudes of cascaded sections multiply, so their dB values add.
        double product = 1.0;
        for (const auto& c : sections)
            product *= sectionMagnitude (c, c1, s1, c2, s2);

        // The 1e-15 floor keeps log10 finite, at -300 dB, before the clamp pins the curve to the
        // plot's ±18 dB.
        const float level = juce::jlimit (-gainRangeDb, gainRangeDb,
                                          (float) (20.0 * std::log10 (std::max (product, 1.0e-15))));
        const float x = plot.getX() + (float) i / (float) last * plot.getWidth();
        const float y = cy - level / gainRangeDb * halfHeight;

        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
}

//==============================================================================
void EQCurveDisplay::paint (juce::Graphics& g)
{
    // Drawing order: background, grid, labels, response fill, curve stroke, then handles and
    // readout on top.
    const auto plot = getPlotArea();
    const float px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float cy = py + ph / 2.0f;

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    g.setColour (gridColour);
    // Grid lines go at 0, ±6 and ±12 dB and at 100 Hz, 1 kHz and 10 kHz. The (int) casts snap each
    // 1-pixel line to a whole pixel.
    if (pw > 0.0f)
    {
        g.fillRect (juce::Rectangle<float> (plotLeft, (float) (int) cy, pw, 1.0f));
        for (float db : { 6.0f, -6.0f, 12.0f, -12.0f })
            g.fillRect (juce::Rectangle<float> (plotLeft, (float) (int) gainToY (db), pw, 1.0f));
    }
    if (ph > 0.0f)
        for (float f : { 100.0f, 1000.0f, 10000.0f })
            g.fillRect (juce::Rectangle<float> ((float) (int) frequencyToX (f), plotTop, 1.0f, ph));

    g.setColour (labelColour);
    g.setFont (juce::Font (9.0f));
    // Each dB label is right-aligned in the left margin and vertically centred on its grid line,
    // using a 10 px box starting 5 px above it.
    for (int db : { 12, 6, 0, -6, -12 })
    {
        const int t = (int) gainToY ((float) db);
        g.drawText (dbLabel (db), juce::Rectangle<int> (0, t - 5, 31, 10), juce::Justification::centredRight, false);
    }

    struct FrequencyLabel { float frequency; const char* text; int offset; juce::Justification justification; };
    // Each label box is 34 px wide. 20 Hz starts 2 px left of the plot edge, the middle three are
    // centred on their line (offset -17), and 20k ends at its line (offset -34).
    const FrequencyLabel frequencyLabels[] = {
        { 20.0f,    "20 Hz", -2,  juce::Justification::centredLeft },
        { 100.0f,   "100",   -17, juce::Justification::centred },
        { 1000.0f,  "1 kHz", -17, juce::Justification::centred },
        { 10000.0f, "10k",   -17, juce::Justification::centred },
        { 20000.0f, "20k",   -34, juce::Justification::centredRight },
    };
    // The plot bottom is at ph + 6, so the labels start 3 px below it.
    const int labelY = (int) (ph + 9.0f);
    for (const auto& l : frequencyLabels)
    {
        const int xf = (int) frequencyToX (l.frequency);
        g.drawText (l.text, juce::Rectangle<int> (xf + l.offset, labelY, 34, 12), l.justification, false);
    }

    juce::Path curve;
    buildCurvePath (curve, plot);

    // The copy of the curve is closed along the 0 dB line, so the gradient fills the area between
    // the curve and the centre.
    juce::Path area (curve);
    area.lineTo (px + pw, cy);
    area.lineTo (px, cy);
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x30f5a623), plotLeft, plotTop,
                                             juce::Colour (0x08f5a623), plotLeft, plotTop + ph, false));
    g.fillPath (area);

    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    paintBandHandles (g);
    paintReadout (g);
}

void EQCurveDisplay::paintBandHandles (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    // A band being dragged outranks the hovered band for highlighting.
    const int highlighted = activeBand >= 0 ? activeBand : hoverBand;

    for (int i = 0; i < (int) bands.size(); ++i)
    {
        const auto& band = bands[(size_t) i];
        const juce::Colour colour (band.colour);
        const bool lit = i == highlighted;
        const auto pos = getHandlePosition (i);
        const float r = lit ? 7.5f : 6.0f;

        if (lit)
        {
            // The highlighted band also gets a faint dashed vertical line at its frequency, across
            // the full plot height.
            const float dashes[] = { 2.0f, 3.0f };
            g.setColour (colour.withAlpha ((juce::uint8) 0x59));
            g.drawDashedLine ({ pos.x, plot.getY(), pos.x, plot.getBottom() }, dashes, 2, 1.0f);
        }

        g.setColour (juce::Colour (0x8c000000));
        // A dark disc 1 px larger than the handle acts as its outline.
        g.fillEllipse (pos.x - (r + 1.0f), pos.y - (r + 1.0f), 2.0f * (r + 1.0f), 2.0f * (r + 1.0f));

        g.setColour (colour.withAlpha ((juce::uint8) (lit ? 0xff : 0xd9)));
        g.fillEllipse (pos.x - r, pos.y - r, 2.0f * r, 2.0f * r);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (lit ? 0xe6 : 0x59)));
        g.drawEllipse (pos.x - r, pos.y - r, 2.0f * r, 2.0f * r, 1.0f);

        g.setColour (juce::Colour (0xbf000000));
        g.setFont (juce::Font (8.0f, juce::Font::bold));
        g.drawText (band.label,
                    juce::Rectangle<int> (juce::roundToInt (pos.x - r), juce::roundToInt (pos.y - r),
                                          juce::roundToInt (2.0f * r), juce::roundToInt (2.0f * r)),
                    juce::Justification::centred, false);
    }
}

// Below 1 kHz the frequency is truncated to whole Hz, so 440.7 shows as "440 Hz"; above that it
// shows kHz with two decimals, so 1500 gives "1.50 kHz". A gain of exactly 0 shows as "+0.0 dB".
juce::String EQCurveDisplay::formatReadout (float frequency, float gainDb, float q)
{
    const juce::String frequencyText = frequency < 1000.0f
        ? juce::String ((int) frequency) + " Hz"
        : juce::String (frequency / 1000.0f, 2) + " kHz";

    return frequencyText + "   " + (gainDb >= 0.0f ? "+" : "") + juce::String (gainDb, 1) + " dB"
         + "   Q " + juce::String (q, 2);
}

void EQCurveDisplay::paintReadout (juce::Graphics& g)
{
    // Shows nothing unless a band is dragged or hovered; a dragged band wins.
    const int index = activeBand >= 0 ? activeBand : hoverBand;
    if (index < 0)
        return;

    const auto& band = bands[(size_t) index];
    const auto plot = getPlotArea();
    // A band without a Q parameter shows Q 0.00.
    const auto text = formatReadout (plainValue (band.frequency), plainValue (band.gain),
                                     band.q != nullptr ? plainValue (band.q) : 0.0f);

    g.setColour (juce::Colour (0xcc000000));
    g.fillRoundedRectangle (plot.getX() + 4.0f, plot.getY() + 4.0f, 150.0f, 14.0f, 3.0f);

    g.setColour (juce::Colour (band.colour));
    g.setFont (juce::Font (9.5f));
    g.drawText (text, juce::Rectangle<float> (plot.getX() + 9.0f, plot.getY() + 4.0f, 140.0f, 14.0f),
                juce::Justification::centredLeft, false);
}

// Every geometry helper reads the current size on each call, so there is nothing to lay out here.
void EQCurveDisplay::resized() {}

void EQCurveDisplay::timerCallback()
{
    repaint();
}

//==============================================================================
void EQCurveDisplay::setParameterValue (juce::RangedAudioParameter* parameter, float value)
{
    // A null parameter is ignored. The plain value is clamped to the parameter's range before it
    // is normalised and sent to the host.
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (range.start, range.end, value)));
}

void EQCurveDisplay::mouseMove (const juce::MouseEvent& e)
{
    // Repaints and changes the cursor only when the hovered band changes.
    const int h = findBandAt (e.position);
    if (h != hoverBand)
    {
        hoverBand = h;
        setMouseCursor (h >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void EQCurveDisplay::mouseExit (const juce::MouseEvent&)
{
    if (hoverBand != -1)
    {
        hoverBand = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void EQCurveDisplay::mouseDown (const juce::MouseEvent& e)
{
    // A press away from every handle leaves activeBand at -1, so the drag and release that follow
    // do nothing.
    activeBand = findBandAt (e.position);
    if (activeBand < 0)
        return;

    qDrag = e.mods.isRightButtonDown();
    auto& band = bands[(size_t) activeBand];

    // A right-button press adjusts Q. It records the starting Q and y, because mouseDrag scales
    // from these rather than adding up steps. A band without a Q parameter cancels the drag.
    if (qDrag)
    {
        if (band.q == nullptr)
        {
            activeBand = -1;
            return;
        }
        dragStartQ = plainValue (band.q);
        dragStartY = e.position.y;
        band.q->beginChangeGesture();
    }
    else
    {
        // A left-button press moves frequency and gain together, so it opens a gesture on each;
        // mouseUp closes the same ones.
        if (band.frequency != nullptr) band.frequency->beginChangeGesture();
        if (band.gain != nullptr)      band.gain->beginChangeGesture();
    }

    repaint();
}

void EQCurveDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (activeBand < 0)
        return;

    auto& band = bands[(size_t) activeBand];
    if (qDrag)
    {
        // Q = start · e^(-dy/90): dragging up raises Q. With a start of 1.0, dragging 90 px up
        // gives about 2.72 and 45 px up about 1.65. Returning to the start y restores the start
        // value.
        setParameterValue (band.q, dragStartQ * std::exp (-(e.position.y - dragStartY) / qDragPixelsPerE));
    }
    else
    {
        // x maps to 20 Hz–20 kHz, and gain is clamped to the visible ±18 dB before
        // setParameterValue clamps both to their parameter ranges.
        setParameterValue (band.frequency, xToFrequency (e.position.x));
        setParameterValue (band.gain, juce::jlimit (-gainRangeDb, gainRangeDb, yToGain (e.position.y)));
    }

    repaint();
}

void EQCurveDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (activeBand >= 0)
    {
        auto& band = bands[(size_t) activeBand];
        // qDrag is only still true here when mouseDown found a Q parameter, so band.q is non-null.
        if (qDrag)
        {
            band.q->endChangeGesture();
        }
        else
        {
            if (band.frequency != nullptr) band.frequency->endChangeGesture();
            if (band.gain != nullptr)      band.gain->endChangeGesture();
        }
    }

    activeBand = -1;
    qDrag = false;
    // After release, the highlight goes to whatever handle is now under the pointer.
    hoverBand = findBandAt (e.position);
    repaint();
}
