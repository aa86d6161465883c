// One rename or drag-and-drop in the preset manager, as a user makes it, over
// a large library: the factory bank plus 100 user banks of 100 presets in 10
// folders each. Each changed bank file is rewritten (and synced), then the
// whole tree is rebuilt.
#include <benchmark/benchmark.h>
#include "browser/PresetTreeItems.h"
#include "engine/OrviProcessor.h"
#include "BundleFolders.h"

namespace
{
const char* const parameterIds[] = { "ls_freq", "ls_gain", "ls_q", "b1_freq", "b1_gain", "b1_q", "b2_freq",
                                     "b2_gain", "b2_q", "hs_freq", "hs_gain", "hs_q", "output_gain", "bypass" };

struct EditedLibrary
{
    EditedLibrary()
    {
        // Every preset is cached, so a bank is written without reading its
        // file first; only the banks an edit changes are ever written.
        auto* params = new juce::DynamicObject();
        for (auto* id : parameterIds)
            params->setProperty (id, "1234.5678");
        const juce::var sharedParams (params);

        const auto userFolder = folders.dataHome.getChildFile ("bench-banks");
        userFolder.createDirectory();
        auto& banks = processor.getBanks();
        const juce::ScopedLock sl (banks.lock);
        first = banks.banks.size();
        for (int b = 0; b < 100; ++b)
        {
            auto* bank = new PresetBank();
            bank->displayName = "User Bank " + juce::String (b);
            bank->file = userFolder.getChildFile ("bank" + juce::String (b) + ".orv");
            bank->writable = true;
            for (int f = 0; f < 10; ++f)
                bank->folderNames.add ("Folder " + juce::String (f));
            for (int p = 0; p < 100; ++p)
            {
                const auto name = "Folder " + juce::String (p / 10) + "/Preset " + juce::String (b * 100 + p);
                auto* preset = new juce::DynamicObject();
                preset->setProperty ("name", name);
                preset->setProperty ("params", sharedParams);
                bank->presets.add ({ name, {} });
                bank->presetCache.add (juce::var (preset));
            }
            banks.banks.add (bank);
        }
        manager.setSize (560, 600);
        manager.rebuildTree();
    }

    BundleFolders folders;
    OrviProcessor processor;
    orv::PresetManagerComponent manager { processor };
    int first = -1;   // index of the first user bank
};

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
        manager.performDrop (target, "Folder 0", orv::makePresetDragDescription (banks[from], presetIndex));
        presetIndex = library.processor.getBanks().getNumPresets (target) - 1;
        from = 1 - from;
    }
}
BENCHMARK (BM_ManagerMovePresetBetweenBanks)->Unit (benchmark::kMillisecond);
} // namespace
