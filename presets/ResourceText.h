#pragma once
#include <juce_core/juce_core.h>

// The containers' text: entry bytes read as UTF-8, whatever they hold.

// Length of the well-formed UTF-8 sequence at p (p < end), 0 when there is
// none: no overlong forms, no surrogates, nothing beyond U+10FFFF.
size_t validUtf8Length (const unsigned char* p, const unsigned char* end);

// Entry bytes as UTF-8 text, malformed sequences as U+FFFD; never reads past
// the block, whatever it holds.
juce::String resourceDataToString (const juce::MemoryBlock& data);
