#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orv::host
{
    // A plug-in bundle loaded through JUCE's VST3 hosting, the way a DAW loads it.
    struct LoadedPlugin
    {
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    // Scans the bundle and creates an instance of its first class. Call on the
    // message thread. On failure the instance is null and error holds one line
    // saying what is wrong.
    LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

    // The bundle's first class as a host's scan describes it, without creating an
    // instance. False, with the reason in error, when there is none.
    bool describePlugin (const juce::File& bundle, juce::PluginDescription& description, juce::String& error);
}
