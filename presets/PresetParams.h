#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

namespace orv
{
    // Sets every ranged parameter of the list, in list order, from a preset's
    // "params" object: a value the preset holds (a number or numeric text) is
    // snapped into the parameter's range, a value it lacks becomes the
    // parameter's default. Parameters the exclusion test names are left alone;
    // keys that name no parameter are ignored. Every change notifies the host.
    void applyPresetParams (const juce::var& params,
                            const juce::Array<juce::AudioProcessorParameter*>& parameters,
                            const std::function<bool (const juce::String& parameterId)>& isExcluded);
}
