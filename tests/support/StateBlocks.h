#pragma once
#include <juce_core/juce_core.h>

// The plug-in's host state block as the framework lays it out: "VC2!", a
// 32-bit length field, the XML text and a zero byte. Tests give the length
// field any value to forge a block.
inline juce::MemoryBlock stateBlockFromText (const juce::String& xmlText, int lengthField)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (lengthField);
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock stateBlockFromText (const juce::String& xmlText)
{
    return stateBlockFromText (xmlText, (int) xmlText.getNumBytesAsUTF8());
}
