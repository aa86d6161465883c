#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orv::host
{
    // The demo signal: a stereo logarithmic sine sweep from 20 Hz to 20 kHz at
    // half of full scale, with a short silence at both ends.
    juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds);

    // Reads a whole WAV file (or any format JUCE's basic formats know).
    bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);

    // Writes a WAV file with 16 or 24-bit integer or 32-bit float samples.
    bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       int bitsPerSample, juce::String& error);

    // Sample-rate conversion for inputs whose rate differs from the chosen one.
    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate);

    // Sets the plug-in's buses to numChannels in and out (1 or 2) and prepares it;
    // its latency is then the one the active component reports.
    bool preparePlugin (juce::AudioPluginInstance& plugin, int numChannels, double sampleRate, int blockSize,
                        juce::String& error);

    // Runs the audio through the plug-in in place, in consecutive blocks of at
    // most blockSize samples, as a host's audio callback would.
    void processInBlocks (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& audio, int blockSize);

    // Per-channel peak magnitudes. NaN never compares greater, so these say
    // nothing about samples that are not finite: ask findNonFiniteSample.
    juce::Array<float> channelPeaks (const juce::AudioBuffer<float>& audio);

    // The first NaN or infinite sample as "channel C, sample I: VALUE"; empty
    // when every sample is finite.
    juce::String findNonFiniteSample (const juce::AudioBuffer<float>& audio);
}
