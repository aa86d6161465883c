#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orv::host
{
    // A hosted parameter as a VST3 host sees it. Ranges exist for the host only
    // as normalised values and the plug-in's text for them.
    struct ParameterReport
    {
        int index = 0;
        juce::uint32 vstId = 0;
        juce::String displayId;  // the four-character code ("byps") where the ID is one, else the number
        juce::String name, label;
        float defaultValue = 0.0f, currentValue = 0.0f;  // normalised
        juce::String textAtMinimum, textAtDefault, textAtMaximum, textNow;
        int numSteps = 0;
        bool discrete = false, automatable = false, isHostBypass = false;
    };

    // The VST3 parameter ID that a JUCE-built plug-in gives a parameter with this
    // string ID (the string's hash with its top bit cleared).
    juce::uint32 vstIdForStringId (const juce::String& stringId);

    // The VST3 parameter ID of a hosted parameter.
    juce::uint32 getVstId (const juce::AudioProcessorParameter& parameter);

    // Finds a parameter by its string ID (as the plug-in's code names it, e.g.
    // "ls_freq"), its four-character code ("byps") or its numeric VST3 ID.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id);

    std::vector<ParameterReport> describeParameters (juce::AudioPluginInstance& plugin);

    // Sets a parameter from "id=value". The value is plain, in the parameter's
    // own units, read by the plug-in's text parser ("6", "2500", "on"), unless
    // normalised is true, when it is a number from 0 to 1. Returns false with one
    // line in error for an unknown ID or an unreadable value; on success
    // appliedText is the parameter's text for its new value.
    bool setParameter (juce::AudioPluginInstance& plugin, const juce::String& assignment, bool normalised,
                       juce::String& appliedText, juce::String& error);
}
