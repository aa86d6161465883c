#include "engine/SaturationStage.h"

#include <cmath>

SaturationStage::SaturationStage()
    : oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                   true /* maximum quality */, false /* no integer-latency delay */)
{
}

void SaturationStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    oversampler.initProcessing (spec.maximumBlockSize);
    reset();
    designFilters();
}

void SaturationStage::reset() noexcept
{
    oversampler.reset();
    for (auto* s : { &highPass[0], &highPass[1], &lowPass[0], &lowPass[1] })
        s->reset();
}

void SaturationStage::designFilters() noexcept
{
    const double fs = sampleRate;

    // 1.414 is 2Q with Q = 0.707, kept as written rather than sqrt(2).
    BiquadCoefficients hp;
    {
        const double w0 = 31.41592653589793 / fs; // 2 pi 5 Hz
        const double cs = std::cos (w0);
        const double alpha = std::sin (w0) / 1.414;
        const double inv = 1.0 / (1.0 + alpha);
        hp.b0 = (1.0 + cs) * 0.5 * inv;
        hp.b1 = -(1.0 + cs) * inv;
        hp.b2 = hp.b0;
        hp.a1 = (-2.0 * cs) * inv;
        hp.a2 = (1.0 - alpha) * inv;
    }

    BiquadCoefficients lp;
    {
        const double fc = std::min (0.45 * fs, 40000.0);
        const double w0 = (fc * 6.283185307179586) / fs;
        const double cs = std::cos (w0);
        const double alpha = std::sin (w0) / 1.414;
        const double inv = 1.0 / (1.0 + alpha);
        lp.b0 = (1.0 - cs) * 0.5 * inv;
        lp.b1 = (1.0 - cs) * inv;
        lp.b2 = lp.b0;
        lp.a1 = (-2.0 * cs) * inv;
        lp.a2 = (1.0 - alpha) * inv;
    }

    for (int c = 0; c < 2; ++c)
    {
        highPass[c] = { hp, 0.0, 0.0 };
        lowPass[c]  = { lp, 0.0, 0.0 };
    }
}

void SaturationStage::processHighPass (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            data[i] = highPass[c].processSample (data[i]);
    }
}

void SaturationStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);

    // Before prepare() the oversampler is not ready: it hands back an empty
    // block and leaves the samples alone, so only the low-pass runs.
    auto oversampled = oversampler.processSamplesUp (block);
    for (size_t c = 0; c < oversampled.getNumChannels(); ++c)
    {
        auto* data = oversampled.getChannelPointer (c);
        for (size_t i = 0; i < oversampled.getNumSamples(); ++i)
            data[i] = saturate (data[i]);
    }
    oversampler.processSamplesDown (block);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            data[i] = lowPass[c].processSample (data[i]);
    }
}
