// The preset manager's tree rebuild, which runs on every keystroke in its
// search box, over a large library: the factory bank plus 100 user banks of
// 100 presets in 10 folders each.
#include <benchmark/benchmark.h>
#include "browser/PresetManagerComponent.h"
#include "engine/OrviProcessor.h"
#include "BundleFolders.h"

namespace
{
    // A writable bank in memory, its presets unread ("Folder <p / perFolder>/
    // Preset <first + p>"), listing its folders when asked to: the tree reads
    // names and folder lists only.
    PresetBank* makeBank (const juce::String& displayName, int numPresets, int first, int perFolder, bool listFolders)
    {
        auto* bank = new PresetBank();
        bank->displayName = displayName;
        bank->writable = true;
        for (int f = 0; listFolders && f < numPresets / perFolder; ++f)
            bank->folderNames.add ("Folder " + juce::String (f));
        for (int p = 0; p < numPresets; ++p)
        {
            bank->presets.add ({ "Folder " + juce::String (p / perFolder) + "/Preset " + juce::String (first + p), {} });
            bank->presetCache.add ({});
        }
        return bank;
    }

    // The factory bank plus the banks a library adds to the shared collection.
    struct ManagerLibrary
    {
        template <typename AddBanks>
        explicit ManagerLibrary (AddBanks&& addBanks)
        {
            auto& banks = processor.getBanks();
            const juce::ScopedLock sl (banks.lock);
            addBanks (banks.banks);
            manager.setSize (560, 600);
        }

        BundleFolders folders;
        OrviProcessor processor;
        PresetManagerComponent manager { processor };
    };

    // 100 user banks of 100 presets in 10 listed folders.
    struct LargeLibrary : ManagerLibrary
    {
        LargeLibrary() : ManagerLibrary ([] (auto& banks)
        {
            for (int b = 0; b < 100; ++b)
                banks.add (makeBank ("User Bank " + juce::String (b), 100, b * 100, 10, true));
        }) {}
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

    // One user bank of 100,000 presets in 100 folders beside the factory bank.
    struct HugeBank : ManagerLibrary
    {
        HugeBank() : ManagerLibrary ([] (auto& banks) { banks.add (makeBank ("Huge", 100000, 0, 1000, false)); }) {}
    };

    // The library's tree built; the index of its last bank, the one the
    // current-mark benchmarks move through.
    int buildTreeAndFindLastBank (ManagerLibrary& library)
    {
        library.manager.rebuildTree();
        return library.processor.getBanks().banks.size() - 1;
    }

    // The preset bar's 250 ms poll while the current preset stays (the
    // bank's last preset): asks the host where the current preset is, no more.
    template <typename Library>
    void BM_CurrentMarkUnchanged (benchmark::State& state)
    {
        Library library;
        const auto last = buildTreeAndFindLastBank (library);
        library.processor.setCurrentPreset (last, library.processor.getBanks().getNumPresets (last) - 1);
        library.manager.updateCurrentMark();
        for (auto _ : state)
            library.manager.updateCurrentMark();
    }
    BENCHMARK (BM_CurrentMarkUnchanged<LargeLibrary>)->Unit (benchmark::kMicrosecond);
    BENCHMARK (BM_CurrentMarkUnchanged<HugeBank>)->Unit (benchmark::kMicrosecond);

    // The poll after the host made another preset current (a program change),
    // the last bank's last and first preset in turn: the host's change and
    // finding the two rows whose mark changed.
    template <typename Library>
    void BM_CurrentMarkMoved (benchmark::State& state)
    {
        Library library;
        const auto last = buildTreeAndFindLastBank (library);
        const int presets[] = { library.processor.getBanks().getNumPresets (last) - 1, 0 };
        int turn = 0;
        for (auto _ : state)
        {
            library.processor.setCurrentPreset (last, presets[turn ^= 1]);
            library.manager.updateCurrentMark();
        }
    }
    BENCHMARK (BM_CurrentMarkMoved<LargeLibrary>)->Unit (benchmark::kMicrosecond);
    BENCHMARK (BM_CurrentMarkMoved<HugeBank>)->Unit (benchmark::kMicrosecond);
}
