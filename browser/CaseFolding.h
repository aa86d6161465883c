#pragma once
#include <juce_core/juce_core.h>
#include <string>

namespace orv
{
// Unicode simple case folding (one character to one, the table in
// CaseFoldingTable.h): the same answer in every locale. The framework's
// case-insensitive compares go through the C library's towlower/towupper,
// which in the "C" locale most hosts run in fold only A to Z.
juce::juce_wchar foldCase (juce::juce_wchar c) noexcept;

// Appends `text` with every character folded, as UTF-8: two texts that differ
// only in case give the same bytes, so a plain byte search finds one text in
// another whatever the case of either.
void appendFolded (const juce::String& text, std::string& out);
std::string foldedUtf8 (const juce::String& text);
} // namespace orv
