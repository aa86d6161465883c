/*
 * Maps parameter IDs as a user types them to the parameters of a JUCE-hosted plug-in, and reports
 * or sets their values. findParameter turns an ID into candidate VST3 IDs and matches them against
 * getVstId. describeParameters reads each parameter's normalised values and texts. setParameter
 * splits an id=value assignment, finds the parameter, converts the value to a normalised one and
 * sets it.
 */
#include "ParameterAccess.h"
#include "FactoryInfo.h"

namespace orv::host
{
    namespace
    {
        bool isNumber (const juce::String& text)
        {
            const auto t = text.trim();
            // At least one digit is required, so "." or "-" alone is rejected; only the character
            // set is checked, not the number's form.
            return t.isNotEmpty() && t.containsOnly ("0123456789.-+eE") && t.containsAnyOf ("0123456789");
        }

        bool isSwitchWord (const juce::String& text)
        {
            // Compared without regard to case, so "ON" or "Off" pass too; the plug-in's own parser
            // decides what they mean.
            return juce::StringArray { "on", "off", "true", "false", "yes", "no" }.contains (text.trim(), true);
        }

        juce::String displayIdFor (juce::uint32 vstId)
        {
            const auto code = fourCharCode (vstId);
            // A code made only of letters is shown as text; anything else, including codes with
            // digits or spaces, falls back to the decimal ID.
            return code.isNotEmpty() && code.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") ? code : juce::String (vstId);
        }
    }

    juce::uint32 vstIdForStringId (const juce::String& stringId)
    {
        // Masking with 0x7fffffff clears the top bit, so the result always fits a non-negative
        // signed 32-bit value.
        return static_cast<juce::uint32> (stringId.hashCode()) & 0x7fffffffu;
    }

    juce::uint32 getVstId (const juce::AudioProcessorParameter& parameter)
    {
        // The hosted parameter's ID string is read as an integer; parameters of any other type
        // fall back to their index.
        if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
            return static_cast<juce::uint32> (hosted->getParameterID().getLargeIntValue());

        return static_cast<juce::uint32> (parameter.getParameterIndex());
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
    {
        juce::Array<juce::uint32> candidates;

        if (id.isNotEmpty() && id.containsOnly ("0123456789"))
            candidates.add (static_cast<juce::uint32> (id.getLargeIntValue()));

        // Four characters are also read as a big-endian code, so "ABCD" becomes 0x41424344.
        if (id.length() == 4)
            candidates.add (juce::ByteOrder::bigEndianInt (id.toRawUTF8()));

        if (id.isNotEmpty())
            candidates.add (vstIdForStringId (id));

        // Candidates are tried in order (number, four-character code, hash), and the first that
        // matches any parameter wins; e.g. "1234" is tried as 1234 before its code and its hash.
        for (auto candidate : candidates)
            for (auto* p : plugin.getParameters())
                if (getVstId (*p) == candidate)
                    return p;

        return nullptr;
    }

    std::vector<ParameterReport> describeParameters (juce::AudioPluginInstance& plugin)
    {
        std::vector<ParameterReport> reports;
        const auto* hostBypass = plugin.getBypassParameter();

        for (auto* p : plugin.getParameters())
        {
            ParameterReport r;
            r.index = p->getParameterIndex();
            r.vstId = getVstId (*p);
            r.displayId = displayIdFor (r.vstId);
            r.name = p->getName (128);
            r.label = p->getLabel();
            r.defaultValue = p->getDefaultValue();
            r.currentValue = p->getValue();
            // The texts at 0 and 1 show the range's ends, since the host sees only normalised
            // values.
            r.textAtMinimum = p->getText (0.0f, 128);
            r.textAtDefault = p->getText (r.defaultValue, 128);
            r.textAtMaximum = p->getText (1.0f, 128);
            r.textNow = p->getText (r.currentValue, 128);
            r.numSteps = p->getNumSteps();
            r.discrete = p->isDiscrete();
            r.automatable = p->isAutomatable();
            r.isHostBypass = (p == hostBypass);
            reports.push_back (r);
        }

        return reports;
    }

    bool setParameter (juce::AudioPluginInstance& plugin, const juce::String& assignment, bool normalised,
                       juce::String& appliedText, juce::String& error)
    {
        if (! assignment.containsChar ('='))
        {
            error = "Parameter setting \"" + assignment + "\" is not of the form id=value";
            return false;
        }

        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = findParameter (plugin, id);

        if (parameter == nullptr)
        {
            error = "Unknown parameter ID \"" + id + "\"";
            return false;
        }

        float value = 0.0f;

        if (normalised)
        {
            if (! isNumber (valueText) || valueText.getFloatValue() < 0.0f || valueText.getFloatValue() > 1.0f)
            {
                error = "Normalised value \"" + valueText + "\" for " + id + " is not a number from 0 to 1";
                return false;
            }
            value = valueText.getFloatValue();
        }
        else
        {
            if (! isNumber (valueText) && ! isSwitchWord (valueText))
            {
                error = "Value \"" + valueText + "\" for " + id + " is not a number";
                return false;
            }
            // The plug-in's text parser yields a normalised value, which is clamped to 0..1 in
            // case it strays outside.
            value = juce::jlimit (0.0f, 1.0f, parameter->getValueForText (valueText));
        }

        parameter->setValueNotifyingHost (value);
        appliedText = parameter->getText (value, 128) + (parameter->getLabel().isNotEmpty() ? " " + parameter->getLabel() : juce::String());
        return true;
    }
}
