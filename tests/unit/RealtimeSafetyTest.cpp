// The audio callback allocates and frees nothing.

#include "AllocationGuard.h"
#include "EngineTestHelpers.h"

using namespace enginetest;

TEST (EngineAllocationGuard, CountsAllocationsOnThisThread)
{
    // Debug builds make the leak detector's counters on a class's first use,
    // and the C library may grow its list of exit handlers for them: done
    // here, before counting, only the buffers' own allocations are counted.
    {
        juce::AudioBuffer<float> buffer (1, 1);
        juce::MemoryBlock block (1);
    }

    AllocationCounter counter;
    auto p = std::make_unique<int> (3);
    std::vector<float> v (100);
    p.reset();
    EXPECT_EQ (counter.allocations(), 2);
    EXPECT_EQ (counter.releases(), 1);

    // JUCE's buffers allocate with malloc, not operator new.
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MemoryBlock block;
        block.setSize (1000, true);
    }
    EXPECT_EQ (counter.allocations(), 4);
    EXPECT_EQ (counter.releases(), 3);
}

TEST (EngineRealtimeSafety, ProcessBlockNeverAllocates)
{
    enum class Mode { steady, automated, bypassed, mono };
    for (auto mode : { Mode::steady, Mode::automated, Mode::bypassed, Mode::mono })
        for (int blockSize : { 32, 100, 512 })
        {
            std::mt19937 rng (12);
            OrviProcessor p;
            const int channels = mode == Mode::mono ? 1 : 2;
            p.prepareToPlay (48000, blockSize);
            setParameter (p, "bypass", mode == Mode::bypassed ? 1.0f : 0.0f);

            juce::AudioBuffer<float> b (channels, blockSize);
            juce::MidiBuffer midi;
            for (int block = 0; block < 50; ++block)
            {
                if (mode != Mode::steady)
                    randomParameters (rng, p);
                fillNoise (b, rng);

                AllocationCounter counter;
                p.processBlock (b, midi);
                ASSERT_EQ (counter.allocations(), 0) << (int) mode << " " << blockSize;
                ASSERT_EQ (counter.releases(), 0) << (int) mode << " " << blockSize;
            }
        }
}
