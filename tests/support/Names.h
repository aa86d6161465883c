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

// prefix + 0, prefix + 1, ..., each number padded with zeros to `digits`.
inline juce::StringArray numberedNames (const juce::String& prefix, int count, int digits = 0)
{
    juce::StringArray result;
    for (int i = 0; i < count; ++i)
        result.add (prefix + juce::String (i).paddedLeft ('0', digits));
    return result;
}
