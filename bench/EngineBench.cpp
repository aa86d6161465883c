// Cost of the audio path per stereo frame: the whole callback with steady and
// with moving band parameters, and the band filters and the fixed stage alone.
// Counters: "ns/frame" (time per stereo sample) and "realtime" (seconds of
// audio processed per second).

#include "engine/OrviProcessor.h"
#include "engine/StereoBiquad.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
void fillNoise (juce::AudioBuffer<float>& b, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-0.7f, 0.7f);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, u (rng));
}

void setCounters (benchmark::State& state, double sampleRate, int blockSize)
{
    const double frames = (double) blockSize * (double) state.iterations();
    state.counters["ns/frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

// Every band parameter takes a new value before every block, so all four bands
// redesign in every sub-block while the ramps run.
void processBlock (benchmark::State& state, bool automated)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);

    OrviProcessor p;
    p.prepareToPlay (sampleRate, blockSize);

    // Non-trivial steady settings, so no band is a pass-through.
    const float settingsA[] = { 120, 4.5f, 0.7f, 800, -6, 1.4f, 4000, 3, 2.2f, 9000, -2.5f, 0.9f };
    const float settingsB[] = { 90, -3, 1.1f, 1300, 5, 0.8f, 2500, -4, 3.1f, 7000, 2, 1.3f };
    for (int i = 0; i < 12; ++i)
        p.parameterValues[(size_t) i]->store (settingsA[i]);
    p.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    fillNoise (input, 1);
    juce::MidiBuffer midi;
    bool flip = false;

    for (auto _ : state)
    {
        if (automated)
        {
            const float* s = flip ? settingsB : settingsA;
            for (int i = 0; i < 12; ++i)
                p.parameterValues[(size_t) i]->store (s[i]);
            flip = ! flip;
        }
        buffer.makeCopyOf (input, true);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setCounters (state, sampleRate, blockSize);
}

void bmSteady (benchmark::State& state) { processBlock (state, false); }
void bmAutomated (benchmark::State& state) { processBlock (state, true); }

// The high-pass and the four bands over a block, both channels in SIMD
// lanes as the callback runs them, coefficients steady.
void bmFiltersOnly (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);
    ShelfBand low (ShelfBand::lowShelf), high (ShelfBand::highShelf);
    BellBand b1, b2;
    low.prepare (sampleRate);  low.setParameters (120, 4.5f, 0.7f);
    b1.prepare (sampleRate);   b1.setParameters (800, -6, 1.4f);
    b2.prepare (sampleRate);   b2.setParameters (4000, 3, 2.2f);
    high.prepare (sampleRate); high.setParameters (9000, -2.5f, 0.9f);
    SaturationStage stage;
    stage.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    juce::AudioBuffer<float> buffer (2, blockSize);
    fillNoise (buffer, 2);
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        float* l = buffer.getWritePointer (0);
        float* r = buffer.getWritePointer (1);
        StereoBiquad hp (stage.highPass), s1 (low.sections), s2 (b1.sections), s3 (b2.sections), s4 (high.sections);
        for (int i = 0; i < blockSize; ++i)
        {
            const __m128d x = _mm_cvtps_pd (_mm_setr_ps (l[i], r[i], 0.0f, 0.0f));
            const __m128 y = _mm_cvtpd_ps (s4.process (s3.process (s2.process (s1.process (hp.process (x))))));
            l[i] = _mm_cvtss_f32 (y);
            r[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        }
        hp.store (stage.highPass, 2);
        s1.store (low.sections, 2);
        s2.store (b1.sections, 2);
        s3.store (b2.sections, 2);
        s4.store (high.sections, 2);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setCounters (state, sampleRate, blockSize);
}

// Oversampled saturation and low-pass over a block.
void bmSaturationStage (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);
    SaturationStage stage;
    stage.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    fillNoise (input, 3);
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        stage.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setCounters (state, sampleRate, blockSize);
}

void configurations (benchmark::internal::Benchmark* b)
{
    for (int rate : { 44100, 48000, 96000 })
        for (int block : { 32, 64, 512 })
            b->Args ({ rate, block });
}
} // namespace

BENCHMARK (bmSteady)->Apply (configurations);
BENCHMARK (bmAutomated)->Apply (configurations);
BENCHMARK (bmFiltersOnly)->Apply (configurations);
BENCHMARK (bmSaturationStage)->Apply (configurations);

BENCHMARK_MAIN();
