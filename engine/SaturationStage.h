#pragma once

#include "engine/Biquad.h"

#include <juce_dsp/juce_dsp.h>

// The fixed part of the audio path: a 5 Hz high-pass that runs before the
// bands, and after them a 2x-oversampled asymmetric saturation followed by a
// low-pass at 0.45 times the host rate (at most 40 kHz). Two channels.
class SaturationStage
{
public:
    SaturationStage();

    // Allocates the oversampler's buffers for spec.maximumBlockSize samples.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    void processHighPass (juce::AudioBuffer<float>& buffer) noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Latency of the oversampler in host-rate samples (not a whole number).
    float getLatencyInSamples() const noexcept { return oversampler.getLatencyInSamples(); }

    // The saturation curve, applied at the oversampled rate.
    static float saturate (float x) noexcept
    {
        const float s = x * 1.02f;
        return std::tanh (s * 0.1f * s + s);
    }

    juce::dsp::Oversampling<float> oversampler;
    BiquadSection highPass[2];
    BiquadSection lowPass[2];
    double sampleRate = 44100.0;

private:
    void designFilters() noexcept;
};
