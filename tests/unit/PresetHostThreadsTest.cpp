// The host's thread restores states and changes programs while parameters
// change on another thread (as the plug-in client applies automation on the
// audio thread). Meant for the ThreadSanitizer build as much as for the
// ordinary one: the preset host shares only its atomic flags across threads.
#include "PresetTestBanks.h"
#include "engine/OrviProcessor.h"
#include <array>
#include <atomic>
#include <thread>

namespace
{
// The states the host saved with the first and with the second program chosen.
std::array<juce::MemoryBlock, 2> statesOfFirstTwoPrograms (OrviProcessor& p)
{
    std::array<juce::MemoryBlock, 2> states;
    for (int program = 0; program < 2; ++program)
    {
        p.setCurrentProgram (program);
        p.getStateInformation (states[(size_t) program]);
    }
    return states;
}
}

TEST (PresetHostThreads, RestoresAndProgramChangesRaceParameterChanges)
{
    PresetTestBanks folders;
    bankfiles::writeBankFile (folders.factoryFolder().getChildFile ("Factory.orv"), "Factory",
        { { "A", { { "ls_gain", "3" } } }, { "B", { { "hs_gain", "-3" } } }, { "C", {} } });

    OrviProcessor p;
    const auto states = statesOfFirstTwoPrograms (p);

    std::atomic<bool> stop { false };
    std::thread automation ([&]
    {
        auto* gain = p.parameters.getParameter ("b1_gain");
        auto* freq = p.parameters.getParameter ("b2_freq");
        for (int i = 0; ! stop.load() && i < 200000; ++i)
        {
            gain->setValueNotifyingHost ((float) (i % 100) / 100.0f);
            freq->setValueNotifyingHost ((float) (i % 37) / 37.0f);
            (void) p.dirty.load();
        }
    });

    // Automation never takes a program change back: each one holds.
    int programsKept = 0;
    for (int i = 0; i < 300; ++i)
    {
        const auto& state = states[(size_t) (i % 2)];
        p.setStateInformation (state.getData(), (int) state.getSize());
        p.setCurrentProgram (i % 3);
        programsKept += p.getCurrentProgram() == i % 3 ? 1 : 0;
        (void) p.getProgramName (i % 3);
    }

    stop = true;
    automation.join();

    EXPECT_EQ (programsKept, 300);
    EXPECT_FALSE (p.loading.load());
    EXPECT_EQ (p.getCurrentBankName(), "Factory");
}

// A host may restore states and change programs on a thread of its own while
// the editor's preset bar reads the current preset on the message thread.
TEST (PresetHostThreads, CurrentPresetReadWhileTheHostChangesIt)
{
    PresetTestBanks folders;
    bankfiles::writeBankFile (folders.factoryFolder().getChildFile ("Factory.orv"), "Factory",
        { { "A", {} }, { "Longer preset name B", {} }, { "C", {} } });

    OrviProcessor p;
    const auto states = statesOfFirstTwoPrograms (p);

    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 300; ++i)
        {
            const auto& state = states[(size_t) (i % 2)];
            p.setStateInformation (state.getData(), (int) state.getSize());
            p.setCurrentProgram (i % 3);
            p.loadPreset (-1, 0);
        }
        stop = true;
    });

    const juce::StringArray expected { "", "A", "Longer preset name B", "C" };
    int unexpected = 0;
    while (! stop.load())
    {
        const auto name = p.getCurrentPresetName();
        const auto index = p.getCurrentPresetIndex();
        unexpected += expected.contains (name) ? 0 : 1;
        unexpected += juce::isPositiveAndBelow (index + 1, 4) ? 0 : 1;
    }
    host.join();

    EXPECT_EQ (unexpected, 0);
}
