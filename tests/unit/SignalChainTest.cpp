// The audio callback: bit-exact path, sub-blocks, smoothing, bypass, output
// gain and metering.

#include "EngineTestHelpers.h"

using namespace enginetest;

namespace
{
// A processor prepared at the given rate and largest block size. For one channel it first switches
// to a mono-in, mono-out layout, so prepareToPlay runs with that layout in place; EXPECT_TRUE
// fails the test if the layout is refused.
struct Prepared
{
    explicit Prepared (double fs, int maxBlock = 1024, int channels = 2)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (p.setBusesLayout (mono));
        }
        p.prepareToPlay (fs, maxBlock);
    }
    OrviProcessor p;
};

// Steady noise, or noise that dies away and is followed by silence: as a
// signal ends, the oversampler's filter states fall into the range that is
// snapped to zero at the end of every block.
enum class Signal { steadyNoise, decayIntoSilence };

// One run for expectMatchesModel: the sample rate, a list of block sizes (zero allowed), the
// channel count, whether the saturation may keep the wide lanes, and the kind of input signal.
struct ModelCase
{
    double fs;
    std::vector<int> blocks;
    int channels;
    bool wideLanes;
    Signal signal = Signal::steadyNoise;
};

// Runs processor and model side by side over rounds of blocks of the given
// sizes with fresh random parameter values before every block: three rounds
// of steady noise, or a decay from full level to silence within 0.1 s
// followed by silence up to one second.
void expectMatchesModel (const ModelCase& c, unsigned seed)
{
    // Processor and model are both prepared for the largest block of the case, so every block
    // fits. For example, { 512, 100, 1, 33, 0, 64 } gives 512.
    const int maxBlock = *std::max_element (c.blocks.begin(), c.blocks.end());
    std::mt19937 rng (seed);

    OrviProcessor p;
    // Random values are set before prepareToPlay, so the processor starts at them without a ramp,
    // and the model is built from the same values.
    auto initial = randomParameters (rng, p);
    p.prepareToPlay (c.fs, maxBlock);
    // False forces the four-lane saturation; true keeps whatever the processor detected.
    p.saturation.useAvx2 = p.saturation.useAvx2 && c.wideLanes;
    ReferenceChain model (c.fs, maxBlock, initial);

    const bool decays = c.signal == Signal::decayIntoSilence;
    const int totalSamples = decays ? (int) c.fs : 0;
    // Over fs / 10 samples this factor multiplies to 1e-12. At 48000 Hz that is 4800 samples.
    const double decayPerSample = std::pow (1e-12, 10.0 / c.fs); // to 1e-12 in 0.1 s
    double envelope = 1.5;
    int done = 0;
    float lastLevel = 0.0f;

    // A decay runs whole rounds until one second of samples is done, so the last round may run
    // past it. Steady noise runs exactly three rounds.
    for (int round = 0; decays ? done < totalSamples : round < 3; ++round)
        for (int n : c.blocks)
        {
            // Each block gets new values: randomParameters sets them on the processor, and params
            // passes the same values to the model.
            const auto params = randomParameters (rng, p);
            juce::AudioBuffer<float> a (c.channels, n);
            fillNoise (a, rng, decays ? 1.0f : 1.5f);
            // The envelope advances once per sample frame, shared by all channels. Once it is at
            // or below 1e-12 the samples are set to exact zero, so the tail is true silence.
            if (decays)
                for (int i = 0; i < n; ++i, envelope *= decayPerSample)
                    for (int ch = 0; ch < c.channels; ++ch)
                        a.setSample (ch, i, envelope > 1e-12 ? a.getSample (ch, i) * (float) envelope : 0.0f);

            // The copy is taken before processing, so the model gets the same input samples.
            juce::AudioBuffer<float> b (a);
            process (p, a);
            model.process (b, params);
            ASSERT_TRUE (sameSamples (a, b)) << "fs " << c.fs << " block " << n << " channels " << c.channels
                                              << " after " << done << " samples";
            done += n;
            // A zero-length block has no samples to measure, so lastLevel keeps the channel 0 peak
            // of the last non-empty block.
            if (n > 0)
                lastLevel = a.getMagnitude (0, n);
        }

    // The tail of the 5 Hz high-pass takes seconds to reach exact zero; a
    // second takes the output well below the oversampler's snapping range.
    if (decays)
    {
        EXPECT_LT (lastLevel, 1e-9f) << "fs " << c.fs << ": the signal did not die away";
    }
}
} // namespace

// The cases mix the three rates, odd, single-sample and zero-length blocks, blocks of the full
// prepared size, and mono. Each case gets its own seed.
TEST (EngineSignalChain, MatchesThePlainModelBitForBit)
{
    // Cases without wide lanes run the saturation on four lanes, as on
    // processors without AVX2.
    const ModelCase cases[] = {
        { 44100, { 512, 100, 1, 33, 0, 64 }, 2, true },
        { 48000, { 32, 32, 7, 1024, 31 }, 2, true },
        { 96000, { 256, 65, 3 }, 2, true },
        { 48000, { 100, 64, 5 }, 1, true },
        { 44100, { 100, 64, 1, 513 }, 2, false },
        { 44100, { 512, 100, 1, 33, 0, 64 }, 2, true, Signal::decayIntoSilence },
        { 48000, { 256, 17 }, 1, true, Signal::decayIntoSilence },
        { 96000, { 128, 513 }, 2, false, Signal::decayIntoSilence },
    };
    unsigned seed = 10;
    for (const auto& c : cases)
        expectMatchesModel (c, seed++);
}

TEST (EngineSignalChain, BandsFollowThirtyTwoSampleSubBlocks)
{
    // A 100-sample block right after a change is filtered as 32, 32, 32, 4,
    // each sub-block with the coefficients of the smoothed values at its end.
    std::mt19937 rng (3);
    // The starting values are read before prepareToPlay, so the processor begins at them with no
    // ramp.
    OrviProcessor p;
    const auto initial = currentParameters (p);
    p.prepareToPlay (48000, 128);

    // The new values are set after prepare, so they start ramps.
    auto changed = initial;
    changed[4] = 12.0f;  // bell 1 gain
    changed[9] = 2000.0f; // high-shelf frequency
    setParameters (p, changed);

    juce::AudioBuffer<float> input (2, 100);
    fillNoise (input, rng);

    juce::AudioBuffer<float> out (input);
    process (p, out);

    // Only the 32-sample model may match. The 16, 100 and 1-sample models must differ, which pins
    // the sub-block size at exactly 32.
    for (int subBlock : { 32, 16, 100, 1 })
    {
        ReferenceChain model (48000, 128, initial, subBlock);
        juce::AudioBuffer<float> expected (input);
        model.process (expected, changed);
        EXPECT_EQ (sameSamples (out, expected), subBlock == 32) << subBlock;
    }

    // The bands hold the values reached after 100 of the 1440 ramp samples.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
    gain.reset (48000, 0.03);
    gain.setCurrentAndTargetValue (0.0f);
    gain.setTargetValue (12.0f);
    for (int n : { 32, 32, 32, 4 })
        gain.skip (n);
    EXPECT_EQ (p.bell1.gain, gain.getCurrentValue());
    EXPECT_GT (p.bell1.gain, 0.0f);
    EXPECT_LT (p.bell1.gain, 1.0f);
}

TEST (EngineSignalChain, BandParametersGlideOverThirtyMilliseconds)
{
    // Each ramp length is 0.03 * fs: 1323, 1440 and 2880.
    struct Case { double fs; int rampSamples; };
    for (const auto& c : { Case { 44100, 1323 }, Case { 48000, 1440 }, Case { 96000, 2880 } })
    {
        Prepared t (c.fs, 32);
        setParameter (t.p, "ls_gain", 12.0f);

        juce::AudioBuffer<float> b (2, 32);
        int done = 0;
        // Blocks of 32 run only while a whole block is left before the ramp ends, so the gain must
        // stay below its target.
        while (done + 32 < c.rampSamples)
        {
            b.clear();
            process (t.p, b);
            done += 32;
            ASSERT_LT (t.p.lowShelf.gain, 12.0f) << c.fs << " after " << done;
        }
        // The glide is linear. At 48000 Hz the loop stops at done = 1408, giving 12 * 1408 / 1440
        // ≈ 11.73. At 44100 Hz it stops at 1312.
        EXPECT_NEAR (t.p.lowShelf.gain, 12.0f * (float) done / (float) c.rampSamples, 1e-3f);
        // This block reaches or passes the end of the ramp, so the gain must land exactly on 12.
        process (t.p, b);
        EXPECT_EQ (t.p.lowShelf.gain, 12.0f) << c.fs;
        // Index 1 is the smoother behind "ls_gain".
        EXPECT_EQ (t.p.smoothers.values[1].getTargetValue(), 12.0f);
    }
}

// Worked thresholds: one ulp of 1.1 is about 1.19e-7, below 1.1 times epsilon (about 1.31e-7),
// while three ulps exceed it. One ulp of 1000 is about 6.1e-5, below about 1.19e-4, while four
// ulps exceed it.
TEST (EngineSignalChain, TargetsWithinRoundingOfThePresentTargetStartNoRamp)
{
    // A new value within float rounding of the present target (relative
    // epsilon, or the smallest normal float absolutely) is ignored; any larger
    // change starts a ramp.
    const auto up = [] (float x, int ulps) { while (ulps-- > 0) x = std::nextafter (x, 1e30f); return x; };
    const auto down = [] (float x, int ulps) { while (ulps-- > 0) x = std::nextafter (x, -1e30f); return x; };
    const float smallest = std::numeric_limits<float>::min();

    struct Case { const char* what; int index; float from, to; bool ramps; };
    const Case cases[] = {
        { "Q one step up", 5, 1.1f, up (1.1f, 1), false },
        { "Q one step down", 5, 1.1f, down (1.1f, 1), false },
        { "Q three steps up", 5, 1.1f, up (1.1f, 3), true },
        { "frequency one step up", 3, 1000.0f, up (1000.0f, 1), false },
        { "frequency four steps up", 3, 1000.0f, up (1000.0f, 4), true },
        { "gain from 0 by the smallest normal", 1, 0.0f, smallest, false },
        { "gain from 0 by minus the smallest normal", 1, 0.0f, -smallest, false },
        { "gain from 0 by eight smallest normals", 1, 0.0f, 8.0f * smallest, true },
        { "gain by 0.1 dB", 1, 0.0f, 0.1f, true },
    };

    for (const auto& c : cases)
    {
        OrviProcessor p;
        // Storing before prepare makes "from" the starting value with no ramp. Storing after
        // prepare makes the next block see "to" as a new target.
        p.parameterValues[(size_t) c.index]->store (c.from);
        p.prepareToPlay (48000, 64);
        p.parameterValues[(size_t) c.index]->store (c.to);

        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        process (p, b);

        const auto& smoother = p.smoothers.values[(size_t) c.index];
        EXPECT_EQ (smoother.isSmoothing(), c.ramps) << c.what;
        // When the change is ignored, the target stays at the old value.
        EXPECT_EQ (smoother.getTargetValue(), c.ramps ? c.to : c.from) << c.what;
    }
}

TEST (EngineSignalChain, FirstBlockAfterPrepareHasNoRamp)
{
    std::mt19937 rng (4);
    OrviProcessor p;
    const auto params = randomParameters (rng, p);
    p.prepareToPlay (44100, 256);

    // Index 0 is the low-shelf frequency and index 8 the second bell's Q; prepare applies both
    // directly.
    EXPECT_EQ (p.lowShelf.frequency, params[0]);
    EXPECT_EQ (p.bell2.q, params[8]);
    for (auto& s : p.smoothers.values)
        EXPECT_FALSE (s.isSmoothing());

    juce::AudioBuffer<float> a (2, 256);
    fillNoise (a, rng);
    juce::AudioBuffer<float> b (a);
    process (p, a);
    ReferenceChain model (44100, 256, params);
    model.process (b, params);
    EXPECT_TRUE (sameSamples (a, b));
}

TEST (EngineSignalChain, BypassPassesAudioAndFreezesTheChain)
{
    std::mt19937 rng (5);
    Prepared t (48000, 64);
    juce::AudioBuffer<float> warm (2, 64);
    fillNoise (warm, rng);
    process (t.p, warm);

    // The filter states reached after one warm block are recorded, to show that bypass leaves them
    // alone.
    const double z1 = t.p.bell1.sections[0].z1;
    const double hpState = t.p.saturation.highPass[1].z2;

    setParameter (t.p, "bypass", 1.0f);
    setParameter (t.p, "b1_gain", -12.0f);
    // Every bypassed block must come out identical to its input.
    for (int i = 0; i < 100; ++i)
    {
        juce::AudioBuffer<float> in (2, 64);
        fillNoise (in, rng);
        juce::AudioBuffer<float> out (in);
        process (t.p, out);
        ASSERT_TRUE (sameSamples (in, out));
    }
    EXPECT_EQ (t.p.bell1.sections[0].z1, z1);
    EXPECT_EQ (t.p.saturation.highPass[1].z2, hpState);
    // While bypassed, the -12 dB request does not become a smoother target, and the band keeps its
    // default gain of 0.
    EXPECT_EQ (t.p.smoothers.values[4].getTargetValue(), 0.0f);
    EXPECT_EQ (t.p.bell1.gain, 0.0f);

    // Leaving bypass glides from the values held before it.
    setParameter (t.p, "bypass", 0.0f);
    juce::AudioBuffer<float> b (2, 32);
    fillNoise (b, rng);
    process (t.p, b);
    // The first 32-sample block after bypass moves 32 of the 1440 ramp samples toward -12, giving
    // about -0.267.
    EXPECT_FLOAT_EQ (t.p.bell1.gain, -12.0f * 32.0f / 1440.0f);
}

TEST (EngineSignalChain, BypassMetersTheInput)
{
    Prepared t (44100, 64);
    setParameter (t.p, "bypass", 1.0f);
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    b.setSample (0, 10, -0.75f);
    b.setSample (1, 3, 0.25f);
    process (t.p, b);
    // Meters hold absolute peaks, so -0.75 reads as 0.75.
    EXPECT_EQ (t.p.peakLevels[0].load(), 0.75f);
    EXPECT_EQ (t.p.peakLevels[1].load(), 0.25f);
}

TEST (EngineSignalChain, OutputGainIsAPlainFactorPerBlock)
{
    struct Case { float db, factor; };
    // Each factor is 10^(dB / 20); for example, -6 dB gives about 0.501.
    const Case cases[] = { { -18.0f, 0.12589253f }, { 18.0f, 7.943283f }, { 0.0f, 1.0f }, { -6.0f, 0.5011872f } };

    for (const auto& c : cases)
    {
        std::mt19937 rng (6);
        Prepared unity (48000, 128, 2), gained (48000, 128, 2);
        setParameter (gained.p, "output_gain", c.db);
        // The factor is 0 at or below -100 dB, otherwise 10^(dB * 0.05).
        const float factor = gained.p.parameterValues[12]->load() > -100.0f ? powf (10.0f, gained.p.parameterValues[12]->load() * 0.05f) : 0.0f;
        EXPECT_FLOAT_EQ (factor, c.factor);

        for (int block = 0; block < 3; ++block)
        {
            juce::AudioBuffer<float> a (3, 128); // a third channel is scaled but not filtered
            fillNoise (a, rng, 0.3f);
            juce::AudioBuffer<float> input (a), b (a);
            process (unity.p, a);
            process (gained.p, b);
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 128; ++i)
                    ASSERT_EQ (b.getSample (ch, i), a.getSample (ch, i) * factor) << c.db;
            // At unity gain the third channel must come through unchanged.
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ (a.getSample (2, i), input.getSample (2, i));
        }
    }
}

TEST (EngineMetering, PeaksRiseOnlyOnStrictlyGreaterLevels)
{
    // Each block's peaks replace the held levels only where they are greater. Step 2 keeps 0.8 on
    // the left but raises the right to 0.5. The mono step feeds 0.9 to both meters. The take
    // resets both to 0, so step 4 reads its own peaks. The right sample is negated to show that
    // magnitudes are metered.
    struct Step { int channels; float left, right; float expectLeft, expectRight; bool take; };
    const Step steps[] = {
        { 2, 0.8f, 0.2f, 0.8f, 0.2f, false },
        { 2, 0.5f, 0.5f, 0.8f, 0.5f, false },  // 0.5 does not replace 0.8
        { 1, 0.9f, 0.0f, 0.9f, 0.9f, true },   // mono feeds both meters
        { 2, 0.1f, 0.3f, 0.1f, 0.3f, false },  // after the meter took the levels
    };

    Prepared t (44100, 16);
    setParameter (t.p, "bypass", 1.0f); // metering sees the input unchanged
    for (const auto& s : steps)
    {
        juce::AudioBuffer<float> b (s.channels, 16);
        b.clear();
        b.setSample (0, 5, s.left);
        if (s.channels > 1)
            b.setSample (1, 9, -s.right);
        process (t.p, b);
        EXPECT_EQ (t.p.peakLevels[0].load(), s.expectLeft);
        EXPECT_EQ (t.p.peakLevels[1].load(), s.expectRight);
        if (s.take)
        {
            // Exchanging with 0 is how a reader takes the levels and resets the meters.
            t.p.peakLevels[0].exchange (0.0f);
            t.p.peakLevels[1].exchange (0.0f);
        }
    }
}

TEST (EngineMetering, ProcessedBlockMagnitudeAndEmptyBlocks)
{
    std::mt19937 rng (7);
    Prepared t (48000, 256);
    juce::AudioBuffer<float> b (2, 256);
    fillNoise (b, rng);
    process (t.p, b);
    // After processing, b holds the output, so the meters show the processed block's peaks.
    EXPECT_EQ (t.p.peakLevels[0].load(), b.getMagnitude (0, 0, 256));
    EXPECT_EQ (t.p.peakLevels[1].load(), b.getMagnitude (1, 0, 256));

    // An empty block leaves the levels but still sets the smoothers' targets.
    const float left = t.p.peakLevels[0].load();
    setParameter (t.p, "hs_gain", 5.0f);
    juce::AudioBuffer<float> empty (2, 0);
    process (t.p, empty);
    EXPECT_EQ (t.p.peakLevels[0].load(), left);
    // Index 10 is the smoother behind "hs_gain".
    EXPECT_EQ (t.p.smoothers.values[10].getTargetValue(), 5.0f);
}

TEST (EngineSignalChain, SubnormalsAreFlushedAndTheFloatingPointModeRestored)
{
    Prepared t (48000, 64);
    juce::AudioBuffer<float> tiny (2, 64), zero (2, 64);
    zero.clear();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            tiny.setSample (c, i, (i % 2 ? -1.0f : 1.0f) * std::numeric_limits<float>::denorm_min() * (float) (i + 1));

    const auto before = _mm_getcsr();
    // Both processors start unwarmed, so the later comparison isolates how subnormal input is
    // treated.
    _mm_setcsr (before & ~0x8040u); // a host running without FTZ/DAZ
    const auto hostMode = _mm_getcsr();
    process (t.p, tiny);
    // The processor's own floating-point mode must not leak back to the host.
    EXPECT_EQ (_mm_getcsr(), hostMode);
    _mm_setcsr (before);

    Prepared fresh (48000, 64);
    process (fresh.p, zero);
    // The subnormal input must give exactly the output of silence in a fresh processor, so the
    // subnormals count as zero.
    EXPECT_TRUE (sameSamples (tiny, zero));
}

TEST (EngineSignalChain, SilenceInGivesSilenceOut)
{
    std::mt19937 rng (13);
    for (int channels : { 2, 1 })
    {
        Prepared t (44100, 256, channels);
        // Random band settings must still turn silence into exact zeros, for both stereo and mono,
        // over 20 blocks.
        randomParameters (rng, t.p);
        for (int block = 0; block < 20; ++block)
        {
            juce::AudioBuffer<float> b (channels, 256);
            b.clear();
            process (t.p, b);
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ (b.getMagnitude (c, 0, 256), 0.0f) << channels;
        }
    }
}

TEST (EngineSignalChain, RandomAutomationNeverGivesNonFiniteOrSubnormalOutput)
{
    std::mt19937 rng (8);
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 64, 128, 256, 512, 1024 })
        {
            Prepared t (fs, blockSize);
            std::uniform_int_distribution<int> length (0, blockSize);
            // Each rate and block size runs for half a second of samples, with block lengths drawn
            // from 0 up to the prepared size.
            for (int done = 0; done < (int) fs / 2;)
            {
                randomParameters (rng, t.p);
                const int n = length (rng);
                juce::AudioBuffer<float> b (2, n);
                fillNoise (b, rng, 4.0f);
                if (done % 3 == 0)
                    b.applyGain (1e-30f); // quiet passages towards the subnormal range
                process (t.p, b);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        const float y = b.getSample (c, i);
                        ASSERT_TRUE (std::isfinite (y)) << fs << " " << blockSize;
                        // Every output sample must be exactly zero or a normal float, never
                        // subnormal.
                        ASSERT_TRUE (y == 0.0f || std::isnormal (y)) << fs << " " << blockSize;
                    }
                // A zero-length block still advances the count by one, so the loop always ends.
                done += std::max (n, 1);
            }
        }
}
