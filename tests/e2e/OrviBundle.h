#pragma once
// Helpers shared by the end-to-end tests: the built bundle, loaded and driven
// through the project's own VST3 hosting code.
#include <gtest/gtest.h>
#include "AudioRender.h"
#include "HostState.h"
#include "ParameterAccess.h"
#include "PluginLoader.h"
#include "support/SameSamples.h"
#include <cmath>
#include <vector>

namespace orv::e2e
{
    inline juce::File bundleFile() { return juce::File (ORVI_BUNDLE_PATH); }

    // A fresh instance of the bundle, or a test failure naming the reason.
    inline std::unique_ptr<juce::AudioPluginInstance> loadOrvi (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto loaded = host::loadPlugin (bundleFile(), sampleRate, blockSize, error);
        EXPECT_NE (loaded.instance, nullptr) << error;
        return std::move (loaded.instance);
    }

    // The plug-in's own state tree ("OrviState") inside a state block the host
    // saved.
    inline std::unique_ptr<juce::XmlElement> orviState (const juce::MemoryBlock& hostState)
    {
        const auto component = componentStateIn (hostState);
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    }

    inline void prepare (juce::AudioPluginInstance& plugin, int numChannels, double sampleRate, int blockSize)
    {
        juce::String error;
        ASSERT_TRUE (host::preparePlugin (plugin, numChannels, sampleRate, blockSize, error)) << error;
    }

    inline juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const juce::String& id)
    {
        auto* p = host::findParameter (plugin, id);
        if (p == nullptr)
            throw std::runtime_error ("no parameter " + id.toStdString());
        return *p;
    }

    // Every parameter's normalised value, in the plug-in's order.
    inline std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, juce::Random& random)
    {
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
        return audio;
    }

    // The first sample that is NaN, infinite or subnormal, as text; empty when none is.
    inline std::string findBadSample (const juce::AudioBuffer<float>& audio)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto x = audio.getSample (ch, i);
                if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                    return "channel " + std::to_string (ch) + " sample " + std::to_string (i) + " is " + std::to_string (x);
            }
        return {};
    }

    // Two parameter texts show the same value: numbers equal to within the
    // precision of the seven decimals JUCE prints for a continuous parameter,
    // other texts exactly.
    inline bool sameDisplayedValue (const juce::String& a, const juce::String& b)
    {
        const auto numeric = [] (const juce::String& t) { return t.trim().containsOnly ("0123456789.-+eE") && t.containsAnyOf ("0123456789"); };
        if (! numeric (a) || ! numeric (b))
            return a == b;
        const auto x = a.getDoubleValue(), y = b.getDoubleValue();
        return std::abs (x - y) <= 1.0e-6 * juce::jmax (1.0, std::abs (x));
    }

    // Noise through an already prepared plug-in, in blocks of blockSize,
    // comes out sample for sample as it went in (a bypassed plug-in).
    inline bool passesNoiseUnchanged (juce::AudioProcessor& plugin, int blockSize, int seed)
    {
        juce::Random random (seed);
        const auto input = noise (2, 4096, 0.5f, random);
        auto audio = input;
        host::processInBlocks (plugin, audio, blockSize);
        return sameSamples (audio, input);
    }
}
