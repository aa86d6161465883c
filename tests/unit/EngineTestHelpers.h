#pragma once

// Helpers shared by the engine tests: setting parameters by plain value, test
// signals, and a straightforward per-channel model of the audio path that the
// processor's output is compared with bit for bit.

#include "engine/OrviProcessor.h"
#include "support/SameSamples.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <cmath>
#include <random>
#include <xmmintrin.h>
#include <vector>

namespace enginetest
{
using ParameterSet = std::array<float, OrviProcessor::numFloatParameters>;

inline ParameterSet defaultParameters()
{
    return { 60.0f, 0.0f, 0.85f, 1000.0f, 0.0f, 1.1f, 3000.0f, 0.0f, 1.1f, 8000.0f, 0.0f, 0.85f, 0.0f };
}

inline juce::RangedAudioParameter& parameter (OrviProcessor& p, const juce::String& id)
{
    auto* param = p.parameters.getParameter (id);
    EXPECT_NE (param, nullptr) << id;
    return *param;
}

// Restores a state block; a restore that never returns would hang the host,
// so the test gives up on it (and on the process, whose thread cannot be
// stopped) after a generous time.
inline void restoreWithinTime (OrviProcessor& p, const juce::MemoryBlock& block, const juce::String& what)
{
    auto restore = std::async (std::launch::async, [&] { p.setStateInformation (block.getData(), (int) block.getSize()); });

    if (restore.wait_for (std::chrono::seconds (20)) == std::future_status::timeout)
    {
        ADD_FAILURE() << what << ": the state restore does not return";
        std::fflush (stdout);
        std::_Exit (1);
    }

    restore.get();   // what it threw, thrown here
}

// Sets a parameter to a plain value the way a host would (normalised, snapped).
inline void setParameter (OrviProcessor& p, const juce::String& id, float plainValue)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (plainValue));
}

inline void setParameters (OrviProcessor& p, const ParameterSet& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        setParameter (p, OrviProcessor::floatParameterIds[i], values[i]);
}

// What the processor actually holds after snapping, for feeding the model.
inline ParameterSet currentParameters (OrviProcessor& p)
{
    ParameterSet s {};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = p.parameterValues[i]->load();
    return s;
}

// Plain values pass through the normalised range and its snapping, so they
// come back within single-precision rounding.
inline void expectNear (const ParameterSet& actual, const ParameterSet& expected, const std::string& what = {})
{
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], std::abs (expected[i]) * 1e-6f + 1e-5f) << OrviProcessor::floatParameterIds[i] << " " << what;
}

inline ParameterSet randomParameters (std::mt19937& rng, OrviProcessor& p)
{
    std::uniform_real_distribution<float> u (0.0f, 1.0f);
    for (auto* id : OrviProcessor::floatParameterIds)
        parameter (p, id).setValueNotifyingHost (u (rng));
    return currentParameters (p);
}

inline void fillNoise (juce::AudioBuffer<float>& b, std::mt19937& rng, float amplitude = 0.5f)
{
    std::uniform_real_distribution<float> u (-amplitude, amplitude);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, u (rng));
}

// One filter section, one sample, as written: the plain per-channel model
// that the processor's two-lane code must match bit for bit.
inline float processSample (BiquadSection& s, float sample)
{
    const auto& c = s.coefficients;
    const double x = sample;
    const double y = c.b0 * x + s.z1;
    s.z1 = c.b1 * x - c.a1 * y + s.z2;
    s.z2 = c.b2 * x - c.a2 * y;
    if (s.z1 * s.z1 < 1e-60) s.z1 = 0.0;
    if (s.z2 * s.z2 < 1e-60) s.z2 = 0.0;
    return (float) y;
}

// The saturation curve as written, one sample at a time.
inline float saturationCurve (float x)
{
    const float s = x * 1.02f;
    return tanhf (s * 0.1f * s + s);
}

inline void process (OrviProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

// The audio path written out plainly, one channel after the other, with
// JUCE's own oversampler. Band coefficients are redesigned every sub-block
// (the makers are pure, so that equals redesigning only on change).
class ReferenceChain
{
public:
    ReferenceChain (double sampleRate, int maxBlock, const ParameterSet& initial, int subBlock = 32)
        : fs (sampleRate), subBlockLength (subBlock),
          oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
    {
        oversampler.initProcessing ((size_t) maxBlock);
        for (size_t i = 0; i < smoothers.values.size(); ++i)
        {
            smoothers.values[i].reset (sampleRate, 0.03);
            smoothers.values[i].setCurrentAndTargetValue (initial[i]);
        }
        designFixedFilters();
    }

    void process (juce::AudioBuffer<float>& buffer, const ParameterSet& params)
    {
        const juce::ScopedNoDenormals noDenormals;
        const int nch = std::min (buffer.getNumChannels(), 2);
        const int n = buffer.getNumSamples();

        for (int i = 0; i < ParameterSmoothers::numSmoothed; ++i)
            smoothers.setTarget (i, params[(size_t) i]);

        for (int c = 0; c < nch; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, processSample (hp[c], buffer.getSample (c, i)));

        for (int start = 0; start < n; start += subBlockLength)
        {
            const int len = std::min (subBlockLength, n - start);
            for (auto& s : smoothers.values)
                s.skip (len);

            BiquadCoefficients coeffs[4];
            for (int band = 0; band < 4; ++band)
            {
                const float f = smoothers.values[(size_t) band * 3].getCurrentValue();
                const float g = smoothers.values[(size_t) band * 3 + 1].getCurrentValue();
                const float q = smoothers.values[(size_t) band * 3 + 2].getCurrentValue();
                if (band == 0)      coeffs[band] = makeLowShelfCoefficients (f, g, shelfEffectiveQ (q), fs);
                else if (band == 3) coeffs[band] = makeHighShelfCoefficients (f, g, shelfEffectiveQ (q), fs);
                else                coeffs[band] = makePeakingCoefficients (f, g, bellEffectiveQ (q, g), fs);
            }

            for (int c = 0; c < nch; ++c)
                for (int band = 0; band < 4; ++band)
                {
                    auto& s = bands[band][c];
                    s.coefficients = coeffs[band];
                    for (int i = start; i < start + len; ++i)
                        buffer.setSample (c, i, processSample (s, buffer.getSample (c, i)));
                }
        }

        // The framework's oversampler takes no empty block.
        if (n > 0)
        {
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) nch, (size_t) n);
            auto up = oversampler.processSamplesUp (block);
            for (size_t c = 0; c < up.getNumChannels(); ++c)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                {
                    up.setSample ((int) c, (int) i, saturationCurve (up.getSample ((int) c, (int) i)));
                }
            oversampler.processSamplesDown (block);
        }

        const float gain = params[12] > -100.0f ? powf (10.0f, params[12] * 0.05f) : 0.0f;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
            {
                float x = buffer.getSample (c, i);
                if (c < nch)
                    x = processSample (lp[c], x);
                buffer.setSample (c, i, x * gain);
            }
    }

private:
    void designFixedFilters()
    {
        {
            const double w0 = 31.41592653589793 / fs;
            const double cs = std::cos (w0), alpha = std::sin (w0) / 1.414, inv = 1.0 / (1.0 + alpha);
            BiquadCoefficients c { (1.0 + cs) * 0.5 * inv, -(1.0 + cs) * inv, (1.0 + cs) * 0.5 * inv, (-2.0 * cs) * inv, (1.0 - alpha) * inv };
            hp[0].coefficients = hp[1].coefficients = c;
        }
        {
            const double fc = std::min (0.45 * fs, 40000.0);
            const double w0 = (fc * 6.283185307179586) / fs;
            const double cs = std::cos (w0), alpha = std::sin (w0) / 1.414, inv = 1.0 / (1.0 + alpha);
            BiquadCoefficients c { (1.0 - cs) * 0.5 * inv, (1.0 - cs) * inv, (1.0 - cs) * 0.5 * inv, (-2.0 * cs) * inv, (1.0 - alpha) * inv };
            lp[0].coefficients = lp[1].coefficients = c;
        }
    }

    double fs;
    int subBlockLength;
    ParameterSmoothers smoothers;
    BiquadSection hp[2], lp[2], bands[4][2];
    juce::dsp::Oversampling<float> oversampler;
};
} // namespace enginetest
