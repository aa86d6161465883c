// Inputs that the fuzz targets (tests/sanitize) found faults with, kept in
// tests/sanitize/regressions/<seeds>/ and run here through the same steps.

#include "EngineTestHelpers.h"
#include <cmath>

namespace
{
juce::Array<juce::File> keptInputs (const char* seeds)
{
    return juce::File (ORVI_FUZZ_REGRESSIONS_DIR).getChildFile (seeds)
               .findChildFiles (juce::File::findFiles, false);
}

} // namespace

// A restored state, whatever it held, leaves an instance that processes a
// block to a finite result and saves its state.
TEST (FuzzRegressions, StateBlocks)
{
    const auto inputs = keptInputs ("states");
    ASSERT_FALSE (inputs.isEmpty());

    for (const auto& file : inputs)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));

        OrviProcessor p;
        p.prepareToPlay (48000.0, 64);
        enginetest::restoreWithinTime (p, block, file.getFileName());

        juce::AudioBuffer<float> buffer (2, 64);
        for (int i = 0; i < 64; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, std::sin ((float) i * 0.3f));
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << channel << ":" << i;

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        EXPECT_GT (saved.getSize(), 8u);
    }
}
