/*
 * Applies a preset's stored values to the instance's ranged parameters, in list order, falling
 * back to each parameter's default when the preset has no usable value for it.
 */
#include "presets/PresetParams.h"

namespace orv
{
void applyPresetParams (const juce::var& params,
                        const juce::Array<juce::AudioProcessorParameter*>& parameters,
                        const std::function<bool (const juce::String&)>& isExcluded)
{
    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();

        if (isExcluded != nullptr && isExcluded (id))
            continue;

        // The default is already normalised, the 0..1 scale that setValueNotifyingHost takes; only
        // a stored plain value needs converting below.
        float value = ranged->getDefaultValue();
        const juce::Identifier key (id);

        if (auto* object = params.getDynamicObject(); object != nullptr && object->hasProperty (key))
        {
            const auto& stored = object->getProperty (key);

            // A method held under the key is no value, so the parameter keeps its default.
            if (! stored.isMethod())
            {
                // Text that is not a number reads as 0, which the range then snaps.
                const auto plain = (float) (double) stored;
                const auto& range = ranged->getNormalisableRange();
                // Snapped first, then normalised: 2.6 on a 0 to 10 range with interval 1 becomes
                // 3, then 0.3.
                value = range.convertTo0to1 (range.snapToLegalValue (plain));
            }
        }

        ranged->setValueNotifyingHost (value);
    }
}
}
