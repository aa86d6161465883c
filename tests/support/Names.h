#pragma once
#include <juce_core/juce_core.h>
#include <initializer_list>

// A list of names (banks, presets, folders, rows) written as UTF-8 literals.
inline juce::StringArray names (std::initializer_list<const char*> items)
{
    juce::StringArray result;
    for (auto* s : items)
        result.add (juce::CharPointer_UTF8 (s));
    return result;
}
