// The host state: saving and restoring a real one (the shape check runs on
// both), restoring one whose preset name is long (7,300 to 1,000,000 emoji,
// each written as a 9-byte character reference) and one with a 50 MB preset
// name (beyond what a bank holds: the parameters are restored, the link
// dropped); and the preset bar with a 50 MB name current (a bank file from
// elsewhere may hold one): making its label, its 250 ms poll and painting
// its face.
#include <benchmark/benchmark.h>
#include "browser/PresetBar.h"
#include "engine/OrviProcessor.h"
#include "BundleFolders.h"

namespace
{
    constexpr int hugeNameLength = 50 * 1000 * 1000;

    juce::MemoryBlock savedState (OrviProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void BM_SaveState (benchmark::State& state)
    {
        BundleFolders folders;
        OrviProcessor processor;
        processor.loadPreset (0, 5);
        for (auto _ : state)
            benchmark::DoNotOptimize (savedState (processor).getSize());
    }
    BENCHMARK (BM_SaveState)->Unit (benchmark::kMicrosecond);

    void BM_RestoreState (benchmark::State& state)
    {
        BundleFolders folders;
        OrviProcessor processor;
        processor.loadPreset (0, 5);
        const auto block = savedState (processor);
        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());
    }
    BENCHMARK (BM_RestoreState)->Unit (benchmark::kMicrosecond);

    juce::MemoryBlock stateNamed (const juce::String& presetName)
    {
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OrviState presetBank=\"Bank\" presetName=\""
                          + presetName + "\" presetDirty=\"1\"><PARAM id=\"ls_gain\" value=\"6.0\"/></OrviState>";
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    void restore (benchmark::State& state, const juce::MemoryBlock& block)
    {
        BundleFolders folders;
        OrviProcessor processor;
        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
    }

    void BM_RestoreStateWithLongPresetName (benchmark::State& state)
    {
        restore (state, stateNamed (juce::String::repeatedString ("&#127929;", (int) state.range (0))));
    }
    BENCHMARK (BM_RestoreStateWithLongPresetName)->Arg (7300)->Arg (100000)->Arg (1000000)->Unit (benchmark::kMillisecond);

    void BM_RestoreStateWithHugePresetName (benchmark::State& state)
    {
        restore (state, stateNamed (juce::String::repeatedString ("n", hugeNameLength)));
    }
    BENCHMARK (BM_RestoreStateWithHugePresetName)->Unit (benchmark::kMillisecond);

    void BM_PresetLabelOfHugeName (benchmark::State& state)
    {
        const auto name = "Folder/" + juce::String::repeatedString ("n", hugeNameLength);
        for (auto _ : state)
            benchmark::DoNotOptimize (orv::makePresetLabel (name, true).length());
    }
    BENCHMARK (BM_PresetLabelOfHugeName)->Unit (benchmark::kMillisecond);

    // The preset bar and its face, with a 50 MB name current.
    struct BarWithHugeName
    {
        BundleFolders folders;
        OrviProcessor processor;
        orv::PresetBar bar { processor };
        std::unique_ptr<SampleBrowserWidget> widget;

        BarWithHugeName()
        {
            processor.setCurrentPresetByName ("Bank", "Folder/" + juce::String::repeatedString ("n", hugeNameLength));
            widget = bar.createWidget();
        }
    };

    void BM_PresetBarPollWithHugeName (benchmark::State& state)
    {
        BarWithHugeName b;
        for (auto _ : state)
            b.bar.timerCallback();
    }
    BENCHMARK (BM_PresetBarPollWithHugeName)->Unit (benchmark::kMicrosecond);

    void BM_PresetFacePaintWithHugeName (benchmark::State& state)
    {
        BarWithHugeName b;
        juce::Image canvas (juce::Image::ARGB, b.widget->getWidth(), b.widget->getHeight(), true);
        for (auto _ : state)
        {
            juce::Graphics g (canvas);
            b.widget->paintEntireComponent (g, false);
        }
    }
    BENCHMARK (BM_PresetFacePaintWithHugeName)->Unit (benchmark::kMicrosecond);
}
