#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

// Linear ramps for the twelve band parameters, in parameter-table order
// (frequency, gain, Q of low shelf, bell 1, bell 2, high shelf).
struct ParameterSmoothers
{
    static constexpr int numSmoothed = 12;
    static constexpr double rampSeconds = 0.03;

    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, numSmoothed> values;
};
