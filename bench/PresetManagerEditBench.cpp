// One rename or drag-and-drop in the preset manager, as a user makes it, over
// a large library: the factory bank plus 100 user banks of 100 presets in 10
// folders each. Each changed bank file is rewritten (and synced), then the
// whole tree is rebuilt.
#include <benchmark/benchmark.h>
#include "EditedLibrary.h"

namespace
{
using editbench::EditedLibrary;

// A preset renamed in place (one bank rewritten).
void BM_ManagerRenamePreset (benchmark::State& state)
{
    EditedLibrary library;
    auto& manager = library.manager;
    juce::String name = "Folder 0/Preset 0";
    int n = 0;

    for (auto _ : state)
    {
        auto* item = manager.selectPreset (library.first, name);
        if (item == nullptr)
        {
            state.SkipWithError ("preset not found");
            break;
        }
        const auto leaf = "Renamed " + juce::String (n++);
        manager.applyRename (item, leaf);
        name = "Folder 0/" + leaf;
    }
}
BENCHMARK (BM_ManagerRenamePreset)->Unit (benchmark::kMillisecond);

// A preset moved into a folder of another bank and back: the copy is written
// to the target bank, then the source bank without it.
void BM_ManagerMovePresetBetweenBanks (benchmark::State& state)
{
    EditedLibrary library;
    auto& manager = library.manager;
    int banks[] = { library.first, library.first + 1 };
    int from = 0, presetIndex = 0;

    for (auto _ : state)
    {
        const int target = banks[1 - from];
        const auto& collection = library.processor.getBanks();
        manager.performDrop (target, "Folder 0",
                             makePresetDragDescription (banks[from], presetIndex, collection.getBankFile (banks[from]),
                                                        collection.getPresetId (banks[from], presetIndex),
                                                        collection.getPresetName (banks[from], presetIndex)));
        presetIndex = library.processor.getBanks().getNumPresets (target) - 1;
        from = 1 - from;
    }
}
BENCHMARK (BM_ManagerMovePresetBetweenBanks)->Unit (benchmark::kMillisecond);
} // namespace
