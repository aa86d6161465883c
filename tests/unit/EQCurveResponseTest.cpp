// The curve that the display draws must be the response the audio path applies:
// a low-level sine through the processor, measured relative to the same
// measurement with every band flat (so the fixed high-pass, saturation and
// low-pass cancel), must land on the drawn curve's points.
#include "ViewTestSupport.h"
#include "editor/EQCurveDisplay.h"
#include <cmath>
#include <vector>

namespace
{
using Setting = std::vector<std::pair<const char*, float>>;

// Only the four gains are listed, so each band's frequency and Q stay at whatever the processor
// holds; the test applies this to a fresh processor before any case setting.
const Setting flat { { "ls_gain", 0.0f }, { "b1_gain", 0.0f }, { "b2_gain", 0.0f }, { "hs_gain", 0.0f } };

// Writes the pairs in order through viewtest::setPlain. Parameters that are not listed keep their
// values, so successive calls on one processor add up, and a repeated ID ends at its last value.
void apply (OrviProcessor& p, const Setting& s)
{
    for (const auto& [id, value] : s)
        viewtest::setPlain (p, id, value);
}

// Amplitude of the sine at `frequency` in the processor's left output, by a
// least-squares fit of sine, cosine and offset (the saturation adds a little DC)
// over a window after the filters have settled.
double measureAmplitude (OrviProcessor& p, double sampleRate, double frequency, double inputAmplitude)
{
    constexpr int blockSize = 512;
    p.prepareToPlay (sampleRate, blockSize);

    // Integer division drops the partial block: at 48 kHz, 24000 / 512 gives 46 settling blocks
    // and 14400 / 512 gives 28 measured blocks; at 44.1 kHz they are 43 and 25.
    const int settleBlocks = (int) (0.5 * sampleRate) / blockSize;
    const int measureBlocks = (int) (0.3 * sampleRate) / blockSize;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // m sums the Gram matrix of the sine, cosine and constant basis, and v sums each basis value
    // times the output, so the least-squares coefficients solve m · c = v.
    double m[3][3] = {}, v[3] = {};
    // Phase step in radians per sample, e.g. 1 kHz at 48 kHz gives 2π / 48, about 0.131.
    const double omega = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;

    for (int block = 0; block < settleBlocks + measureBlocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // The sample index runs on across blocks, so the input sine has no phase jump at block
            // boundaries.
            const auto x = (float) (inputAmplitude * std::sin (omega * (double) (block * blockSize + i)));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        // The buffer is processed in place, so after this call it holds the output that the fit
        // reads; only channel 0 is fitted.
        p.processBlock (buffer, midi);

        // Settling blocks only let the filters' transients decay and add nothing to m or v.
        if (block < settleBlocks)
            continue;
        for (int i = 0; i < blockSize; ++i)
        {
            // Uses the same index as the input, so the fit shares the input's time origin; the
            // amplitude taken from both terms does not depend on the filter's phase shift.
            const double phase = omega * (double) (block * blockSize + i);
            const double basis[3] = { std::sin (phase), std::cos (phase), 1.0 };
            const double y = buffer.getSample (0, i);
            for (int r = 0; r < 3; ++r)
            {
                v[r] += basis[r] * y;
                for (int c = 0; c < 3; ++c)
                    m[r][c] += basis[r] * basis[c];
            }
        }
    }

    // Cramer's rule on the 3x3 normal equations.
    auto det = [] (const double a[3][3])
    {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
             - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
             + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det (m);
    double coefficient[2];
    for (int k = 0; k < 2; ++k)
    {
        // Cramer's rule: column k of m is replaced by v and the ratio of determinants is the k-th
        // coefficient; only the sine and cosine terms are solved, because the offset does not
        // enter the amplitude.
        double mk[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mk[r][c] = c == k ? v[r] : m[r][c];
        coefficient[k] = det (mk) / d;
    }
    // a·sin + b·cos is a sine of amplitude √(a² + b²); e.g. a = 0.0006 and b = 0.0008 give 0.001.
    return std::hypot (coefficient[0], coefficient[1]);
}

// Keeps the point of each start and line element in path order, so element i of the result is
// curve point i.
std::vector<juce::Point<float>> curvePoints (const EQCurveDisplay& display)
{
    juce::Path path;
    display.buildCurvePath (path, display.getPlotArea());
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}

// Log spacing: index 0 gives 20 Hz, index 511 gives 20 kHz, and index 230 gives 20 ·
// 1000^(230/511), about 448 Hz.
float curvePointFrequency (int index)
{
    return 20.0f * std::pow (1000.0f, (float) index / 511.0f);
}

struct ResponseCase
{
    const char* name;
    double sampleRate;
    Setting setting;
};

// Each case starts from a fresh processor, so unlisted parameters keep their defaults; the last
// case sums two boosts past +18 dB, which exercises the clamped expectation.
const ResponseCase responseCases[] = {
    { "all four bands at 48 kHz", 48000.0,
      { { "ls_freq", 120.0f }, { "ls_gain", 6.0f }, { "ls_q", 0.85f },
        { "b1_freq", 700.0f }, { "b1_gain", -9.0f }, { "b1_q", 2.0f },
        { "b2_freq", 3000.0f }, { "b2_gain", 12.0f }, { "b2_q", 1.1f },
        { "hs_freq", 9000.0f }, { "hs_gain", -6.0f }, { "hs_q", 0.5f } } },
    { "narrow and floored bells at 44.1 kHz", 44100.0,
      { { "b1_freq", 200.0f }, { "b1_gain", 12.0f }, { "b1_q", 8.0f },
        { "b2_freq", 5000.0f }, { "b2_gain", -12.0f }, { "b2_q", 0.1f } } },
    { "steep shelves at 96 kHz", 96000.0,
      { { "ls_freq", 2000.0f }, { "ls_gain", -18.0f }, { "ls_q", 2.5f },
        { "hs_freq", 500.0f }, { "hs_gain", 15.0f }, { "hs_q", 0.3f } } },
    { "boost beyond the plot, drawn on its edge", 48000.0,
      { { "ls_freq", 300.0f }, { "ls_gain", 18.0f }, { "b1_freq", 150.0f }, { "b1_gain", 9.0f } } },
};

// The highest index, 500, sits near 17.2 kHz, below the Nyquist frequency of every rate tested.
const int probedPoints[] = { 0, 40, 90, 140, 190, 230, 260, 300, 340, 380, 420, 460, 500 };
} // namespace

TEST (EditorEQCurveResponse, DrawnCurveMatchesMeasuredAudioResponse)
{
    constexpr double inputAmplitude = 1.0e-3; // -60 dBFS: the saturation stays linear
    constexpr float toleranceDb = 0.005f;

    for (const auto& tc : responseCases)
    {
        SCOPED_TRACE (tc.name);
        OrviProcessor processor;
        // The rate is set before the display is built, so the drawn curve uses the rate the audio
        // path runs at.
        processor.setRateAndBufferSizeDetails (tc.sampleRate, 512);

        EQCurveDisplay display (processor);
        display.setSize (486, 220);

        // Flat amplitudes are measured once per probed frequency and kept as divisors for the same
        // frequencies below.
        apply (processor, flat);
        std::vector<double> flatAmplitude;
        for (int index : probedPoints)
            flatAmplitude.push_back (measureAmplitude (processor, tc.sampleRate, curvePointFrequency (index), inputAmplitude));

        apply (processor, tc.setting);
        // The curve is read straight from buildCurvePath right after the setting changes, with no
        // repaint in between.
        const auto points = curvePoints (display);
        ASSERT_EQ (points.size(), (size_t) EQCurveDisplay::numCurvePoints);

        for (size_t k = 0; k < std::size (probedPoints); ++k)
        {
            const int index = probedPoints[k];
            const double amplitude = measureAmplitude (processor, tc.sampleRate, curvePointFrequency (index), inputAmplitude);
            // e.g. an amplitude ratio of 2 gives about 6.02 dB.
            const auto measuredDb = (float) (20.0 * std::log10 (amplitude / flatAmplitude[k]));
            // yToGain maps the drawn y back to dB, so the comparison is made in gain rather than
            // in pixels.
            const float drawnDb = display.yToGain (points[(size_t) index].y);

            // Clamped because the drawn curve stops at the plot edge: a measured 21 dB is compared
            // with 18.
            EXPECT_NEAR (drawnDb, juce::jlimit (-18.0f, 18.0f, measuredDb), toleranceDb)
                << "at " << curvePointFrequency (index) << " Hz (point " << index << ")";
        }
    }
}

TEST (EditorEQCurveResponse, FlatSettingDrawsTheZeroDecibelLine)
{
    OrviProcessor processor;
    EQCurveDisplay display (processor);
    display.setSize (486, 220);
    // The narrow Q and the 20 kHz shelf must still leave the curve straight when every gain is 0
    // dB.
    apply (processor, { { "ls_gain", 0.0f }, { "b1_gain", 0.0f }, { "b2_gain", 0.0f }, { "hs_gain", 0.0f },
                        { "b1_q", 8.0f }, { "hs_freq", 20000.0f } });

    const auto plot = display.getPlotArea();
    const float zeroLine = plot.getY() + plot.getHeight() / 2.0f;
    const auto points = curvePoints (display);
    ASSERT_EQ (points.size(), 512u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR (points[i].y, zeroLine, 1.0e-3f) << "point " << i;
        // Point i sits at i / 511 of the plot width, so point 511 lands on the right edge.
        EXPECT_NEAR (points[i].x, plot.getX() + (float) i / 511.0f * plot.getWidth(), 1.0e-3f);
    }
}

TEST (EditorEQCurveResponse, LevelsBeyondEighteenDecibelsSitOnThePlotEdge)
{
    OrviProcessor processor;
    EQCurveDisplay display (processor);
    display.setSize (486, 220);
    const auto plot = display.getPlotArea();

    apply (processor, { { "ls_freq", 2000.0f }, { "ls_gain", 18.0f }, { "ls_q", 0.85f } });
    EXPECT_FLOAT_EQ (curvePoints (display).front().y, plot.getY()); // a +18 dB shelf reaches the top edge

    // Settings accumulate, so this bell adds to the shelf still at +18 dB; the summed peak must
    // still stop at the top edge.
    apply (processor, { { "b1_freq", 100.0f }, { "b1_gain", 18.0f } });
    float top = 1.0e9f;
    for (auto pt : curvePoints (display))
        top = std::min (top, pt.y);
    EXPECT_FLOAT_EQ (top, plot.getY());

    // The frequencies stay and both gains flip, so the summed cut at the first point reaches the
    // bottom edge.
    apply (processor, { { "ls_gain", -18.0f }, { "b1_gain", -18.0f } });
    EXPECT_FLOAT_EQ (curvePoints (display).front().y, plot.getBottom());
}

TEST (EditorEQCurveResponse, LowOrUnknownSampleRatesDrawAsFortyEightKilohertz)
{
    const Setting setting { { "b2_freq", 7000.0f }, { "b2_gain", 9.0f }, { "b2_q", 3.0f },
                            { "hs_freq", 12000.0f }, { "hs_gain", -8.0f } };

    auto curveAt = [&] (double sampleRate)
    {
        OrviProcessor processor;
        // A rate of 0 skips setRateAndBufferSizeDetails and leaves the processor's default rate.
        if (sampleRate > 0.0)
            processor.setRateAndBufferSizeDetails (sampleRate, 512);
        apply (processor, setting);
        EQCurveDisplay display (processor);
        display.setSize (486, 220);
        return std::make_pair (display.getCurveSampleRate(), curvePoints (display));
    };

    const auto reference = curveAt (48000.0);
    // Unset rates and every tested rate below 40 kHz fall back to 48 kHz and must draw exactly the
    // reference points.
    for (double rate : { 0.0, 22050.0, 32000.0, 39999.0 })
    {
        SCOPED_TRACE (rate);
        const auto curve = curveAt (rate);
        EXPECT_EQ (curve.first, 48000.0);
        EXPECT_EQ (curve.second, reference.second);
    }

    const auto at44 = curveAt (44100.0);
    EXPECT_EQ (at44.first, 44100.0);
    // 44.1 kHz is drawn at its own rate, so its points differ from the reference.
    EXPECT_NE (at44.second, reference.second);
}
