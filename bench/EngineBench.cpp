// Cost of the audio path per stereo frame: the whole callback with steady and
// with moving band parameters, and the band filters and the fixed stage alone.
// Counters: "ns/frame" (time per stereo sample) and "realtime" (seconds of
// audio processed per second).

#include "engine/OrviProcessor.h"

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

// The high-pass and the four bands, both channels, coefficients steady.
void bmFiltersOnly (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);
    OrviProcessor p;
    const float settings[] = { 120, 4.5f, 0.7f, 800, -6, 1.4f, 4000, 3, 2.2f, 9000, -2.5f, 0.9f };
    for (int i = 0; i < 12; ++i)
        p.parameterValues[(size_t) i]->store (settings[i]);
    p.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    fillNoise (input, 2);
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        for (int start = 0; start < blockSize; start += OrviProcessor::subBlockLength)
            p.filterSubBlock (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), 2,
                              std::min (OrviProcessor::subBlockLength, blockSize - start));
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

// The saturation curve alone on 4 oversampled values per stereo frame,
// eight lanes (AVX2) or four (SSE2).
void bmSaturationCurve (benchmark::State& state)
{
    const bool wide = state.range (0) != 0;
    if (wide && ! SaturationStage::processorHasAvx2())
    {
        state.SkipWithError ("no AVX2");
        return;
    }
    alignas (32) float input[128], data[128];
    for (int i = 0; i < 128; ++i)
        input[i] = std::sin ((float) i * 0.37f) * 2.5f;

    for (auto _ : state)
    {
        std::copy (input, input + 128, data);
        SaturationStage::saturate (data, 128, wide);
        benchmark::DoNotOptimize (data);
    }
    setCounters (state, 48000.0, 32);
}

// One redesign of each of the four bands, as a ramp does per sub-block.
void bmBandRedesign (benchmark::State& state)
{
    ShelfBand low (ShelfBand::lowShelf), high (ShelfBand::highShelf);
    BellBand b1, b2;
    for (auto* b : { &b1, &b2 })
        b->prepare (48000);
    low.prepare (48000);
    high.prepare (48000);
    float step = 0.0f;

    for (auto _ : state)
    {
        step = step > 1.0f ? 0.0f : step + 1e-3f;
        low.setParameters (100.0f + step, 3.0f + step, 0.8f + step);
        b1.setParameters (900.0f + step, -4.0f + step, 1.2f + step);
        b2.setParameters (3000.0f + step, 5.0f - step, 2.0f + step);
        high.setParameters (8000.0f - step, -2.0f - step, 0.9f + step);
        benchmark::DoNotOptimize (&b2.sections[0].coefficients);
    }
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
BENCHMARK (bmBandRedesign);
BENCHMARK (bmSaturationCurve)->Arg (0)->Arg (1);

BENCHMARK_MAIN();
