#pragma once
// What a host stores for the plug-in: JUCE's VST3 hosting keeps the audio
// component's state (the plug-in's own block, then the client's private data)
// as text inside its own XML block.
#include <juce_audio_processors/juce_audio_processors.h>

namespace orv::e2e
{
    inline juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& componentState)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (state, hostState);
        return hostState;
    }

    // Empty when the host state holds no component state.
    inline juce::MemoryBlock componentStateIn (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock component;
        if (const auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (! component.fromBase64Encoding (host->getChildElementAllSubText ("IComponent", {})))
                component.reset();
        return component;
    }

    // The private data the client appends to the plug-in's block, laid out
    // as the client lays it out: a zero, the data, its size (here any value)
    // and the identifier.
    inline juce::MemoryBlock privateDataTail (const juce::MemoryBlock& privateData, juce::uint64 sizeField)
    {
        juce::MemoryOutputStream out;
        out.writeInt64 (0);
        out << privateData;
        out.writeInt64 ((juce::int64) sizeField);
        out << "JUCEPrivateData";
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock privateDataTail (const juce::MemoryBlock& privateData)
    {
        return privateDataTail (privateData, privateData.getSize());
    }

    // The client's private data: a tree holding its host bypass.
    inline juce::MemoryBlock privateDataWithBypass (bool bypassed)
    {
        juce::ValueTree tree ("JUCEPrivateData");
        tree.setProperty ("Bypass", bypassed, nullptr);
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }
}
