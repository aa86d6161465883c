#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

// Questions a host asks the plug-in's VST3 component directly, below JUCE's
// hosting layer.
namespace orv::host
{
    // True when the instance's audio component answers a queryInterface for the
    // interface identifier made of these four words (as the SDK's INLINE_UID
    // takes them).
    bool componentAnswersTo (juce::AudioPluginInstance& plugin, const std::array<juce::uint32, 4>& iidWords);

    // The latency the component's audio processor reports now, or -1 when it
    // cannot be asked.
    int queryProcessorLatency (juce::AudioPluginInstance& plugin);
}
