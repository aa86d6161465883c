// The fixed stage: high-pass, saturation curve, oversampler, low-pass.

#include "EngineTestHelpers.h"

#include <complex>

namespace
{
// Evaluates the biquad's response on the unit circle with z1 = e^(-jω), ω =
// 2π·frequency/sampleRate, and a0 taken as 1. At frequency 0, z1 is 1, so the result is the DC
// gain |(b0+b1+b2)/(1+a1+a2)|.
double magnitudeAt (const BiquadCoefficients& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * 3.141592653589793 * frequency / sampleRate);
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1));
}

// Runs the block routine on eight copies of x with wide = false, the non-AVX2 path, and returns
// the first lane.
float saturate (float x)
{
    float v[8] = { x, x, x, x, x, x, x, x };
    SaturationStage::saturate (v, 8, false);
    return v[0];
}

// Prepares a stage for stereo with the given sample rate and maximum block size.
std::unique_ptr<SaturationStage> preparedStage (double sampleRate, int maxBlock = 512)
{
    auto stage = std::make_unique<SaturationStage>();
    stage->prepare ({ sampleRate, (juce::uint32) maxBlock, 2 });
    return stage;
}
} // namespace

TEST (EngineSaturationCurve, MapsTheReferenceValues)
{
    struct Case { float in, out; };
    // The curve is not odd: for 0.5, s = 0.51 and inner = 0.051·0.51 + 0.51 = 0.53601, giving tanh
    // ≈ 0.48996. For -0.5, inner = 0.02601 − 0.51 = −0.48399, giving ≈ −0.44943.
    const Case cases[] = { { 0.0f, 0.0f }, { 0.5f, 0.48996f }, { -0.5f, -0.44943f }, { 1.0f, 0.80897f },
                           { -1.0f, -0.72398f }, { 2.0f, 0.98540f }, { -2.0f, -0.92518f } };
    for (const auto& c : cases)
        EXPECT_NEAR (saturate (c.in), c.out, 5e-6f) << c.in;

    // Zero must map to exactly zero, not just within the tolerance above.
    EXPECT_EQ (saturate (0.0f), 0.0f);
}

TEST (EngineSaturationCurve, IsComputedInSinglePrecisionInTheWrittenOrder)
{
    // The seed is fixed so inputs repeat. Every fourth value is scaled by 1, 1e-3, 10 or 1e-20 in
    // turn, so small, large and tiny magnitudes are all covered.
    std::mt19937 rng (20);
    std::uniform_real_distribution<float> u (-8.0f, 8.0f);
    std::vector<float> in (4096);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = u (rng) * (i % 4 == 1 ? 1e-3f : i % 4 == 2 ? 10.0f : i % 4 == 3 ? 1e-20f : 1.0f);

    for (bool wide : { false, true })
    {
        // The wide path is only tested where the processor reports AVX2.
        if (wide && ! SaturationStage::processorHasAvx2())
            continue;
        auto out = in;
        SaturationStage::saturate (out.data(), (int) out.size(), wide);
        for (size_t i = 0; i < in.size(); ++i)
        {
            // ASSERT_EQ demands the same single-precision steps in the same order: gain 1.02, then
            // (s·0.1)·s + s, then tanhf. Any reordering or fused multiply-add could change the
            // last bit.
            const float s = in[i] * 1.02f;
            const float inner = (s * 0.1f) * s + s;
            ASSERT_EQ (out[i], tanhf (inner)) << in[i] << " wide " << wide;
        }
    }
}

TEST (EngineFixedFilters, CornersFollowTheSampleRate)
{
    struct Case { double fs, lowPassCorner; };
    // The low-pass corner is 0.45·fs capped at 40000: 44100 gives 19845 and 48000 gives 21600,
    // while 96000 would give 43200 and is capped.
    const Case cases[] = { { 44100, 19845 }, { 48000, 21600 }, { 88200, 39690 }, { 96000, 40000 }, { 192000, 40000 } };

    for (const auto& c : cases)
    {
        auto owner = preparedStage (c.fs);
        auto& stage = *owner;
        // Q = 0.707: the magnitude at the corner is 0.707.
        EXPECT_NEAR (magnitudeAt (stage.lowPass[0].coefficients, c.lowPassCorner, c.fs), 0.707, 1e-9) << c.fs;
        // Just below the corner, the second section's magnitude must differ from 0.707, while its
        // DC gain stays at 1.
        EXPECT_GT (std::abs (magnitudeAt (stage.lowPass[1].coefficients, c.lowPassCorner * 0.97, c.fs) - 0.707), 1e-3);
        EXPECT_NEAR (magnitudeAt (stage.lowPass[1].coefficients, 0, c.fs), 1.0, 1e-12);

        // The high-pass corner sits at 5 Hz on the second section. The first section passes 1 kHz
        // at unity and blocks DC.
        EXPECT_NEAR (magnitudeAt (stage.highPass[1].coefficients, 5, c.fs), 0.707, 1e-6) << c.fs;
        EXPECT_NEAR (magnitudeAt (stage.highPass[0].coefficients, 1000, c.fs), 1.0, 1e-5);
        EXPECT_NEAR (magnitudeAt (stage.highPass[0].coefficients, 0, c.fs), 0.0, 1e-12);
    }
}

TEST (EngineSaturationStageLifecycle, UnpreparedStageOnlyRunsTheIdentityLowPass)
{
    SaturationStage stage;
    juce::AudioBuffer<float> b (2, 64);
    std::mt19937 rng (1);
    enginetest::fillNoise (b, rng, 2.0f);
    juce::AudioBuffer<float> copy (b);
    stage.process (b);
    EXPECT_TRUE (sameSamples (b, copy));
}

TEST (EngineSaturationStageLifecycle, ResetGivesSilenceForSilenceAndKeepsCoefficients)
{
    auto owner = preparedStage (48000);
    auto& stage = *owner;
    // Coefficients are taken before processing so that the test can show reset() leaves them
    // alone.
    const auto lp = stage.lowPass[0].coefficients;

    juce::AudioBuffer<float> b (2, 256);
    std::mt19937 rng (2);
    enginetest::fillNoise (b, rng);
    stage.process (b);

    // Without the reset, the filter tails left by the noise would make the silent block nonzero.
    stage.reset();
    b.clear();
    stage.process (b);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            ASSERT_EQ (b.getSample (c, i), 0.0f);

    EXPECT_EQ (stage.lowPass[0].coefficients.b0, lp.b0);
    EXPECT_EQ (stage.lowPass[1].coefficients.a2, lp.a2);
}

TEST (EngineHalfBandOversampler, HasTheFrameworksFractionalLatency)
{
    // Two channels, factor 1 (2x), half-band polyphase IIR, maximum quality, and no integer
    // latency.
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    EXPECT_EQ (HalfBandOversampler::getLatencyInSamples(), reference.getLatencyInSamples());
    // The latency must be fractional, as the reference gives it without integer-latency
    // compensation.
    EXPECT_NE (HalfBandOversampler::getLatencyInSamples(), std::floor (HalfBandOversampler::getLatencyInSamples()));
}

TEST (EngineHalfBandOversampler, MatchesTheFrameworksOversamplerBitForBit)
{
    // Blocks of varied sizes and levels, including quiet ones whose filter
    // states fall into the end-of-block snapping range.
    struct Block { int size; float amplitude; };
    const Block blocks[] = { { 64, 1.0f }, { 1, 0.5f }, { 0, 0.0f }, { 33, 2.0f }, { 100, 1e-8f }, { 17, 3e-9f },
                             { 64, 0.0f }, { 5, 1e-6f }, { 128, 0.7f } };

    for (int channels : { 2, 1 })
    {
        // Denormal flushing is held the same for both sides so their quiet blocks round alike.
        const juce::ScopedNoDenormals noDenormals;
        std::mt19937 rng (21);
        juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        reference.initProcessing (128);
        HalfBandOversampler ours;

        for (int round = 0; round < 3; ++round)
            for (const auto& b : blocks)
            {
                juce::AudioBuffer<float> theirs (channels, b.size);
                enginetest::fillNoise (theirs, rng, b.amplitude);
                juce::AudioBuffer<float> mine (theirs);

                // The framework's oversampler takes no empty block (it would
                // leave its state as it is); ours is given it all the same.
                juce::dsp::AudioBlock<float> block (theirs);
                // An empty block gets an empty view, and the reference is not called for it.
                auto up = b.size > 0 ? reference.processSamplesUp (block) : juce::dsp::AudioBlock<float>();
                std::vector<float> scratch ((size_t) (4 * b.size) + 1);
                {
                    const float* l = mine.getReadPointer (0);
                    // For mono, r reads channel 0 too, since channels − 1 is 0.
                    const float* r = mine.getReadPointer (channels - 1);
                    HalfBandOversampler::UpRun run (ours);
                    for (int i = 0; i < b.size; ++i)
                        _mm_storeu_ps (scratch.data() + 4 * i, run.process (_mm_setr_ps (l[i], r[i], l[i], r[i])));
                    // Each run is scoped and finished with the channel count before the next one
                    // starts.
                    run.finish (channels);
                }

                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < b.size; ++i)
                    {
                        ASSERT_EQ (up.getSample (c, 2 * i), scratch[(size_t) (4 * i + c)]) << channels << " " << b.size << " " << i;
                        ASSERT_EQ (up.getSample (c, 2 * i + 1), scratch[(size_t) (4 * i + 2 + c)]) << channels << " " << b.size << " " << i;
                    }

                // A nonlinearity between the two halves, as in the product.
                for (size_t c = 0; c < up.getNumChannels(); ++c)
                    for (size_t i = 0; i < up.getNumSamples(); ++i)
                        up.setSample ((int) c, (int) i, enginetest::saturationCurve (up.getSample ((int) c, (int) i)));
                for (auto& x : scratch)
                    x = enginetest::saturationCurve (x);

                // The reference's downsampler is skipped for an empty block, as with the
                // upsampler.
                if (b.size > 0)
                    reference.processSamplesDown (block);
                {
                    HalfBandOversampler::DownRun run (ours);
                    for (int i = 0; i < b.size; ++i)
                    {
                        alignas (16) float out[4];
                        // The down run returns one sample per channel in the low lanes. Only lanes
                        // below the channel count are copied back.
                        _mm_store_ps (out, run.process (_mm_loadu_ps (scratch.data() + 4 * i)));
                        for (int c = 0; c < channels; ++c)
                            mine.setSample (c, i, out[c]);
                    }
                    run.finish (channels);
                }
                // Snapping the states after each block follows the reference's end-of-block
                // handling, which the quiet blocks reach.
                ours.snapStatesToZero();
                ASSERT_TRUE (sameSamples (theirs, mine)) << channels << " " << b.size;
            }
    }
}
