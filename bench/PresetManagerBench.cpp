// The preset manager's tree rebuild, which runs on every keystroke in its
// search box, over a large library: the factory bank plus 100 user banks of
// 100 presets in 10 folders each.
#include <benchmark/benchmark.h>
#include "browser/PresetManagerComponent.h"
#include "engine/OrviProcessor.h"
#include "BundleFolders.h"

namespace
{
    struct LargeLibrary
    {
        LargeLibrary()
        {
            // The tree reads names and folder lists only: the banks are added
            // to the shared collection in memory, their presets unread.
            auto& banks = processor.getBanks();
            const juce::ScopedLock sl (banks.lock);
            for (int b = 0; b < 100; ++b)
            {
                auto* bank = new PresetBank();
                bank->displayName = "User Bank " + juce::String (b);
                bank->writable = true;
                for (int f = 0; f < 10; ++f)
                    bank->folderNames.add ("Folder " + juce::String (f));
                for (int p = 0; p < 100; ++p)
                {
                    bank->presets.add ({ "Folder " + juce::String (p / 10) + "/Preset " + juce::String (b * 100 + p), {} });
                    bank->presetCache.add ({});
                }
                banks.banks.add (bank);
            }
            manager.setSize (560, 600);
        }

        BundleFolders folders;
        OrviProcessor processor;
        orv::PresetManagerComponent manager { processor };
    };

    void rebuildWithFilter (benchmark::State& state, const char* filter)
    {
        LargeLibrary library;
        library.manager.searchBox.setText (filter, false);
        library.manager.rebuildTree();
        for (auto _ : state)
            library.manager.rebuildTree();
        state.counters["rows"] = library.manager.tree.getNumRowsInTree();
    }

    // Every bank, folder and preset (10,100 presets), openness and selection
    // saved from the previous tree and restored.
    void BM_RebuildTreeUnfiltered (benchmark::State& state) { rebuildWithFilter (state, ""); }
    BENCHMARK (BM_RebuildTreeUnfiltered)->Unit (benchmark::kMillisecond);

    // "preset 42" keeps 111 presets (42, 420-429, 4200-4299) of 3 banks.
    void BM_RebuildTreeFiltered (benchmark::State& state) { rebuildWithFilter (state, "preset 42"); }
    BENCHMARK (BM_RebuildTreeFiltered)->Unit (benchmark::kMillisecond);

    // A filter that matches nothing: every name is still tested.
    void BM_RebuildTreeNoMatch (benchmark::State& state) { rebuildWithFilter (state, "zzz"); }
    BENCHMARK (BM_RebuildTreeNoMatch)->Unit (benchmark::kMillisecond);
}
