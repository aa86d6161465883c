#include "engine/OrviProcessor.h"
#include "FuzzSupport.h"
#include <cmath>

// Arbitrary bytes as the state block a host hands back from a project file,
// restored into a prepared instance, which must then process a block with a
// finite result and save its state as ever.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::usePrivateUserFolders();
    fuzz::startJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    constexpr int blockSize = 64;
    static OrviProcessor processor;
    static const auto initialState = [] {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }();

    // Each input starts from the same instance state, freshly prepared.
    processor.setStateInformation (initialState.getData(), (int) initialState.getSize());
    processor.prepareToPlay (48000.0, blockSize);
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, i, std::sin ((float) i * 0.3f));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
            {
                std::fprintf (stderr, "Non-finite output after the state restore\n");
                std::abort();
            }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (saved.isEmpty())
        std::abort();
    return 0;
}
