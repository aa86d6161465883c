// Coefficient makers, effective Q and the filter section.

#include "EngineTestHelpers.h"
#include "engine/StereoBiquad.h"

#include <cmath>
#include <complex>

namespace
{
// Used both to turn a normalised frequency into the angle of z on the unit circle and, in
// analogMagnitude, into the pre-warped tan argument.
constexpr double pi = 3.141592653589793;

// Evaluates the transfer function on the unit circle at z = e^(jw), with a0 taken as 1, so it
// expects the makers to return coefficients already divided by a0; at the Nyquist frequency z^-1
// is -1, at DC it is 1.
double magnitudeAt (const BiquadCoefficients& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate); // z^-1
    const auto z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

double toDb (double gain) { return 20.0 * std::log10 (gain); }

enum class Kind { peaking, lowShelf, highShelf };

// The cookbook's analog prototypes; the bilinear transform with pre-warping
// maps digital frequency w onto Omega = tan(w/2) / tan(w0/2) exactly.
double analogMagnitude (Kind kind, double f, double g, double q, double fs, double at)
{
    // A is the square root of the linear gain, so +6 dB gives about 1.41; the shelves reach A
    // squared, the full gain, on their boosted side.
    const double A = std::pow (10.0, g / 40.0);
    // At at == f the ratio is 1, the prototype's centre; as at nears fs / 2 the tangent grows
    // without bound, so every probe used with this stays below Nyquist.
    const double omega = std::tan (pi * at / fs) / std::tan (pi * f / fs);
    const std::complex<double> s (0.0, omega);
    std::complex<double> h;
    switch (kind)
    {
        case Kind::peaking:   h = (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0); break;
        case Kind::lowShelf:  h = A * (s * s + (std::sqrt (A) / q) * s + A) / (A * s * s + (std::sqrt (A) / q) * s + 1.0); break;
        case Kind::highShelf: h = A * (A * s * s + (std::sqrt (A) / q) * s + 1.0) / (s * s + (std::sqrt (A) / q) * s + A); break;
    }
    return std::abs (h);
}

BiquadCoefficients make (Kind kind, double f, double g, double q, double fs)
{
    switch (kind)
    {
        case Kind::peaking:  return makePeakingCoefficients (f, g, q, fs);
        case Kind::lowShelf:  return makeLowShelfCoefficients (f, g, q, fs);
        case Kind::highShelf: return makeHighShelfCoefficients (f, g, q, fs);
    }
    // No Kind value reaches this line; it keeps every path of the function returning a value.
    return {};
}

struct MakerCase { Kind kind; double f, g, q, fs; };
} // namespace

TEST (EngineCoefficientMakers, MatchTheAnalogPrototypesAcrossTheSpectrum)
{
    // Each row is kind, frequency, gain in dB, Q and sample rate, and together they cover low and
    // high Q, cuts and boosts, and design frequencies near both ends of the audio range.
    const MakerCase cases[] = {
        { Kind::peaking, 1000, 6, 1, 48000 },      { Kind::peaking, 100, -18, 0.1, 44100 },
        { Kind::peaking, 8000, 12, 8, 96000 },     { Kind::peaking, 3000, -4.5, 0.19, 48000 },
        { Kind::lowShelf, 60, 12, 0.85, 48000 },   { Kind::lowShelf, 2000, -18, 2.5, 44100 },
        { Kind::lowShelf, 20, 6, 0.3, 96000 },     { Kind::highShelf, 8000, 12, 0.85, 48000 },
        { Kind::highShelf, 500, -18, 0.3, 44100 }, { Kind::highShelf, 20000, 18, 2.5, 96000 },
    };
    // Both responses are compared in dB within 1e-6, so a cut of -18 dB is held to the same
    // tolerance as unity gain.
    const double probes[] = { 10, 30, 100, 440, 1000, 2500, 6000, 10000, 15000, 20000 };

    for (const auto& c : cases)
    {
        const auto coeffs = make (c.kind, c.f, c.g, c.q, c.fs);
        for (double at : probes)
            EXPECT_NEAR (toDb (magnitudeAt (coeffs, at, c.fs)), toDb (analogMagnitude (c.kind, c.f, c.g, c.q, c.fs, at)), 1e-6)
                << "kind " << (int) c.kind << " f " << c.f << " g " << c.g << " q " << c.q << " fs " << c.fs << " at " << at;
    }
}

TEST (EngineCoefficientMakers, GainAtCentreAndFarAway)
{
    // Peaking: full gain at its frequency, none at DC or Nyquist.
    const auto bell = makePeakingCoefficients (1000, 6, 1, 48000);
    // At the design frequency the warped analog frequency is exactly 1, where the peaking
    // prototype's magnitude is A squared, the full 6 dB.
    EXPECT_NEAR (toDb (magnitudeAt (bell, 1000, 48000)), 6.0, 1e-9);
    EXPECT_NEAR (toDb (magnitudeAt (bell, 0, 48000)), 0.0, 1e-9);
    // 24000 Hz is Nyquist at 48 kHz, the point where z^-1 is -1.
    EXPECT_NEAR (toDb (magnitudeAt (bell, 24000, 48000)), 0.0, 1e-9);

    // Shelves: full gain on their side, half of it (in dB) at their frequency.
    const auto low = makeLowShelfCoefficients (200, 12, 0.85, 48000);
    EXPECT_NEAR (toDb (magnitudeAt (low, 0, 48000)), 12.0, 1e-9);
    // At its own frequency a shelf sits halfway in dB between 0 dB and its full gain, so 12 dB
    // gives 6 dB and -9 dB gives -4.5 dB.
    EXPECT_NEAR (toDb (magnitudeAt (low, 200, 48000)), 6.0, 1e-9);
    EXPECT_NEAR (toDb (magnitudeAt (low, 24000, 48000)), 0.0, 1e-9);

    const auto high = makeHighShelfCoefficients (4000, -9, 0.85, 44100);
    EXPECT_NEAR (toDb (magnitudeAt (high, 22050, 44100)), -9.0, 1e-9);
    EXPECT_NEAR (toDb (magnitudeAt (high, 4000, 44100)), -4.5, 1e-9);
    EXPECT_NEAR (toDb (magnitudeAt (high, 0, 44100)), 0.0, 1e-9);
}

TEST (EngineCoefficientMakers, ZeroGainIsAPassThrough)
{
    for (auto kind : { Kind::peaking, Kind::lowShelf, Kind::highShelf })
    {
        const auto c = make (kind, 1234, 0, 0.7, 48000);
        // With A equal to 1 the numerator matches the denominator term by term, so b1 must equal
        // a1 and b2 must equal a2 exactly, and the response is flat to 1e-12 dB.
        EXPECT_EQ (c.b0, 1.0);
        EXPECT_EQ (c.b1, c.a1);
        EXPECT_EQ (c.b2, c.a2);
        for (double at : { 20.0, 1234.0, 20000.0 })
            EXPECT_NEAR (toDb (magnitudeAt (c, at, 48000)), 0.0, 1e-12);
    }
}

TEST (EngineCoefficientMakers, FollowTheWrittenOperationOrder)
{
    // The curve display relies on bit-equal coefficients; pin one set to the
    // formulas evaluated step by step.
    const double f = 1000, g = 6, q = 1, fs = 48000;
    const double A = std::pow (10.0, g / 40.0);
    // The constant is 2π written out, so w0 is built with the same two roundings as the formula it
    // pins.
    const double w0 = (f * 6.283185307179586) / fs;
    // q + q rather than 2 * q; both are exact in binary, so the value is the same either way, and
    // EXPECT_EQ below checks bit equality rather than nearness.
    const double alpha = std::sin (w0) / (q + q);
    const double inv = 1.0 / (1.0 + alpha / A);
    const auto c = makePeakingCoefficients (f, g, q, fs);
    EXPECT_EQ (c.b0, (1.0 + alpha * A) * inv);
    EXPECT_EQ (c.b1, (-2.0 * std::cos (w0)) * inv);
    // For a peaking filter both b1 and a1 equal -2cos(w0) divided by a0, so they must come out
    // bit-equal.
    EXPECT_EQ (c.a1, c.b1);
    EXPECT_EQ (c.b2, (1.0 - alpha * A) * inv);
    EXPECT_EQ (c.a2, (1.0 - alpha / A) * inv);
}

// A band at or above Nyquist would get poles outside the unit circle; it is
// designed just below Nyquist instead. Below the limit (every setting at
// 44.1 kHz and above) nothing changes.
TEST (EngineCoefficientMakers, BandsAtOrAboveNyquistAreDesignedJustBelowItAndStable)
{
    // The stability triangle for 1 + a1 z^-1 + a2 z^-2: both poles lie strictly inside the unit
    // circle exactly when these two inequalities hold.
    const auto isStable = [] (const BiquadCoefficients& c) { return std::abs (c.a2) < 1.0 && std::abs (c.a1) < 1.0 + c.a2; };

    for (auto kind : { Kind::peaking, Kind::lowShelf, Kind::highShelf })
    {
        for (double fs : { 8000.0, 11025.0, 32000.0 })
            for (double f : { 0.49 * fs, 0.5 * fs, 0.5625 * fs, 8000.0, 20000.0 })
            {
                const auto c = make (kind, f, 12, 2.5, fs);
                EXPECT_TRUE (isStable (c)) << f << " Hz at " << fs << " Hz";
                // At or above the limit the maker must give the very same coefficients as a design
                // at the limit itself, which is checked on b0.
                if (f >= maxDesignFrequencyRatio * fs)
                {
                    EXPECT_EQ (c.b0, make (kind, maxDesignFrequencyRatio * fs, 12, 2.5, fs).b0);
                }
            }

        for (double fs : { 44100.0, 48000.0 })
        {
            // 20 kHz lies below the limit at 44.1 and 48 kHz, so designFrequency returns it
            // unchanged and 19999 Hz still yields different coefficients.
            EXPECT_EQ (designFrequency (20000.0, fs), 20000.0);
            EXPECT_NE (make (kind, 20000, 12, 2.5, fs).b0, make (kind, 19999, 12, 2.5, fs).b0);
        }
    }
}

TEST (EngineEffectiveQ, BellsWidenWithGainAndAreFloored)
{
    // The expected divisors fit 1 plus 0.4 per dB of absolute gain: 5.8 at 12 dB and 8.2 at 18 dB,
    // with a floor of 0.1 under the result.
    struct Case { float q, gain; double expected; };
    const Case cases[] = {
        { 1.1f, 0.0f, (double) 1.1f },
        { 1.1f, 12.0f, (double) 1.1f / 5.8 },
        { 1.1f, -12.0f, (double) 1.1f / 5.8 },
        { 0.5f, 18.0f, 0.1 },             // 0.5 / 8.2 is below the floor
        { 8.0f, -18.0f, 8.0 / 8.2 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (bellEffectiveQ (c.q, c.gain), c.expected) << c.q << " " << c.gain;

    // 0.1f widened to double is slightly more than 0.1, so it passes the floor unchanged rather
    // than being replaced by it.
    EXPECT_EQ (bellEffectiveQ (0.1f, 0.0f), (double) 0.1f); // 0.1f widens to just above the floor
    EXPECT_EQ (shelfEffectiveQ (0.85f), (double) 0.85f);
    EXPECT_EQ (shelfEffectiveQ (0.05f), 0.1);
}

namespace
{
// One frame through a section pair; returns (left, right).
std::pair<float, float> processFrame (BiquadSection (&sections)[2], float left, float right, int numChannels = 2)
{
    StereoBiquad pair (sections);
    alignas (16) float out[4];
    // The two samples go into float lanes 0 and 1, are widened to the two double lanes the pair
    // processes, and are narrowed back; lanes 2 and 3 are zero and their results are dropped.
    _mm_store_ps (out, _mm_cvtpd_ps (pair.process (_mm_cvtps_pd (_mm_setr_ps (left, right, 0.0f, 0.0f)))));
    // store writes the updated state back into the sections; with one channel only the first
    // section is written.
    pair.store (sections, numChannels);
    return { out[0], out[1] };
}
} // namespace

TEST (EngineBiquadSection, NewSectionPassesSamplesUnchanged)
{
    // Default-constructed sections act as a pass-through, as the exact float equality on every
    // sample shows.
    BiquadSection s[2];
    for (float x : { 0.0f, 1.0f, -0.25f, 1e-3f, 3.5f })
        EXPECT_EQ (processFrame (s, x, -x), std::make_pair (x, -x));
}

TEST (EngineBiquadSection, FlushesStateWhoseSquareIsBelowTheThreshold)
{
    struct Case { double b1, b2; bool z1Flushed, z2Flushed; };
    const Case cases[] = {
        { 1e-31, 1e-31, true, true },   // squares 1e-62
        { 1e-29, 1e-29, false, false }, // squares 1e-58
        { -1e-31, 1e-29, true, false },
        { 0.5, -1e-35, false, true },
    };
    for (const auto& c : cases)
    {
        BiquadSection s[2];
        // The braces give b0, b1, b2, a1, a2; with b0 of 1 and both a coefficients zero, an input
        // of 1 leaves z1 = b1 and z2 = b2, so each row sets the state directly.
        s[0].coefficients = s[1].coefficients = { 1.0, c.b1, c.b2, 0.0, 0.0 };
        processFrame (s, 1.0f, 1.0f); // y = 1, so z1 = b1 and z2 = b2
        for (const auto& section : s)
        {
            EXPECT_EQ (section.z1 == 0.0, c.z1Flushed) << c.b1;
            EXPECT_EQ (section.z2 == 0.0, c.z2Flushed) << c.b2;
        }
    }
}

TEST (EngineBiquadSection, TwoLanesMatchThePlainPerChannelCode)
{
    // Designs from the makers and hand-made sets whose states sit at the
    // flush threshold; both channels with different signals; and one channel,
    // which must leave the second section alone.
    std::mt19937 rng (30);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    // The fourth set gives states whose squares are near 1e-60, between the flushed 1e-62 and the
    // kept 1e-58 of the test above; the fifth has poles close to the unit circle.
    const BiquadCoefficients sets[] = {
        makePeakingCoefficients (1000, 12, 0.3, 48000), makeLowShelfCoefficients (30, -18, 2.5, 44100),
        makeHighShelfCoefficients (15000, 9, 0.3, 96000), { 1.0, 1e-30, 1.0000001e-30, 0.0, 0.0 },
        { 0.5, -0.2, 0.1, -1.9, 0.95 },
    };
    for (const auto& set : sets)
        for (int numChannels : { 2, 1 })
        {
            BiquadSection lanes[2], left, right;
            // left and right are run one sample at a time by the plain helper and serve as the
            // reference for the two-lane pair.
            lanes[0].coefficients = lanes[1].coefficients = left.coefficients = right.coefficients = set;
            for (int i = 0; i < 2000; ++i)
            {
                // The left input alternates every 250 frames between full-scale noise and noise
                // scaled by 1e-25, which pushes the states down toward the flush threshold; the
                // right input is half-scale noise.
                const float l = i % 500 < 250 ? u (rng) : u (rng) * 1e-25f, r = u (rng) * 0.5f;
                // With one channel the left sample is fed to both lanes, yet only the first
                // section's state may change.
                const auto out = processFrame (lanes, l, numChannels == 2 ? r : l, numChannels);
                ASSERT_EQ (out.first, enginetest::processSample (left, l)) << i;
                ASSERT_EQ (lanes[0].z1, left.z1);
                ASSERT_EQ (lanes[0].z2, left.z2);
                if (numChannels == 2)
                {
                    ASSERT_EQ (out.second, enginetest::processSample (right, r)) << i;
                    ASSERT_EQ (lanes[1].z2, right.z2);
                }
                else
                {
                    // In mono the second section's state must stay zero, as it was when
                    // constructed.
                    ASSERT_EQ (lanes[1].z1, 0.0);
                    ASSERT_EQ (lanes[1].z2, 0.0);
                }
            }
        }
}

TEST (EngineBands, RedesignOnlyWhenAValueChanges)
{
    BellBand bell;
    bell.prepare (48000);
    bell.setParameters (1000.0f, 6.0f, 1.0f);
    const auto designed = bell.sections[0].coefficients;

    // Tamper with the coefficients: a redesign would overwrite this.
    bell.sections[0].coefficients.b0 = 42.0;
    // Parameters equal to the last ones must not trigger a redesign, so the tampered b0 survives.
    bell.setParameters (1000.0f, 6.0f, 1.0f);
    EXPECT_EQ (bell.sections[0].coefficients.b0, 42.0);

    // A change of one float step in the gain is enough to redesign, and the new design is copied
    // to both sections.
    bell.setParameters (1000.0f, std::nextafter (6.0f, 7.0f), 1.0f);
    EXPECT_NE (bell.sections[0].coefficients.b0, 42.0);
    EXPECT_NE (bell.sections[0].coefficients.b0, designed.b0);
    EXPECT_EQ (bell.sections[1].coefficients.b0, bell.sections[0].coefficients.b0);
}

TEST (EngineBands, CoefficientChangeKeepsTheFilterState)
{
    ShelfBand shelf (ShelfBand::lowShelf);
    shelf.prepare (44100);
    shelf.setParameters (100.0f, 6.0f, 0.85f);
    processFrame (shelf.sections, 1.0f, 0.5f);
    // The state is sampled from both sections so that a redesign that cleared either channel would
    // be caught.
    const double z1 = shelf.sections[0].z1, z2 = shelf.sections[1].z2;
    shelf.setParameters (200.0f, -3.0f, 1.0f);
    EXPECT_EQ (shelf.sections[0].z1, z1);
    EXPECT_EQ (shelf.sections[1].z2, z2);

    shelf.prepare (48000); // prepare clears the state
    EXPECT_EQ (shelf.sections[0].z1, 0.0);
    EXPECT_EQ (shelf.sections[1].z2, 0.0);
}

TEST (EngineBands, DesignWithTheirEffectiveQ)
{
    BellBand bell;
    bell.prepare (48000);
    bell.setParameters (2000.0f, 18.0f, 0.5f);
    // 0.5 / 8.2 is below the floor, so the band's effective Q is 0.1, and the band must match a
    // design made with that Q.
    const auto expected = makePeakingCoefficients (2000.0f, 18.0f, 0.1, 48000);
    EXPECT_EQ (bell.sections[1].coefficients.b0, expected.b0);
    EXPECT_EQ (bell.sections[1].coefficients.a2, expected.a2);

    ShelfBand high (ShelfBand::highShelf);
    EXPECT_EQ (high.frequency, 8000.0f);
    high.prepare (96000);
    // Without setParameters the high shelf is designed on prepare from its defaults: 8 kHz, 0 dB
    // and Q 0.85.
    const auto hs = makeHighShelfCoefficients (8000.0f, 0.0f, (double) 0.85f, 96000);
    EXPECT_EQ (high.sections[0].coefficients.a1, hs.a1);
}
