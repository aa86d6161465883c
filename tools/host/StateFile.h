#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orv::host
{
    // Saves the plug-in's whole host state (what a DAW stores in its project)
    // to a file. Call on the message thread.
    bool saveStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error);

    // Restores a state written by saveStateFile into the plug-in.
    bool restoreStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error);
}
