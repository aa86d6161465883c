#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// Linear ramps for the twelve band parameters, in parameter-table order
// (frequency, gain, Q of low shelf, bell 1, bell 2, high shelf).
struct ParameterSmoothers
{
    static constexpr int numSmoothed = 12;
    static constexpr double rampSeconds = 0.03;

    // Gives smoother i a new target. A value within rounding of the present
    // target (relative float epsilon, or the smallest normal float absolutely)
    // is ignored, so that automation noise of a bit or two never restarts a
    // 30 ms ramp; SmoothedValue::setTargetValue of the JUCE we build on would
    // restart it on any difference at all.
    void setTarget (int i, float newTarget) noexcept
    {
        auto& smoother = values[(size_t) i];
        if (! isWithinRounding (newTarget, smoother.getTargetValue()))
            smoother.setTargetValue (newTarget);
    }

    static bool isWithinRounding (float a, float b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const float difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
            || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, numSmoothed> values;
};
