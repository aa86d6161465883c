#pragma once

#include "engine/Biquad.h"
#include "engine/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

// The fixed part of the audio path: a 5 Hz high-pass that runs before the
// bands (the processor runs it inside its band loop), and after them a
// 2x-oversampled asymmetric saturation followed by a low-pass at 0.45 times
// the host rate (at most 40 kHz). Two channels.
class SaturationStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;

    // Oversampled saturation, then the low-pass, in place on channels 0 and 1.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Latency of the oversampler in host-rate samples (not a whole number).
    static float getLatencyInSamples() { return HalfBandOversampler::getLatencyInSamples(); }

    // The saturation curve, applied at the oversampled rate, in place:
    // tanhf (s * 0.1f * s + s) with s = x * 1.02f, in single precision.
    // count must be a multiple of 8. wide selects the eight-lane AVX2 code,
    // which only processors that have AVX2 may run; both give the same bits.
    static void saturate (float* samples, int count, bool wide) noexcept;
    static bool processorHasAvx2() noexcept;

    HalfBandOversampler oversampler;
    bool oversamplerReady = false;
    bool useAvx2 = false; // decided by prepare() from the processor it runs on
    BiquadSection highPass[2];
    BiquadSection lowPass[2];
    double sampleRate = 44100.0;

private:
    void designFilters() noexcept;

    // Host-rate frames per pass through the oversampled scratch buffer.
    static constexpr int chunkLength = 32;
    alignas (32) float scratch[4 * chunkLength] {};
};
