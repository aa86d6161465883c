// Saving and deleting in the preset manager, as a user does them, over the
// large library: the bank file is rewritten (and synced), then the whole tree
// is rebuilt.
#include <benchmark/benchmark.h>
#include "EditedLibrary.h"

namespace
{
using editbench::EditedLibrary;

// Save over an existing preset of the selected bank: the values captured,
// one bank rewritten, the tree rebuilt, the preset made current and selected.
void BM_ManagerSavePreset (benchmark::State& state)
{
    EditedLibrary library;
    auto& manager = library.manager;
    manager.findBankItem (library.first)->setSelected (true, true);

    for (auto _ : state)
        manager.savePreset ("Folder 0/Preset 0");

    if (library.processor.getCurrentPresetName() != "Folder 0/Preset 0")
        state.SkipWithError ("the saved preset is not current");
}
BENCHMARK (BM_ManagerSavePreset)->Unit (benchmark::kMillisecond);

// A confirmed deletion of a preset: one bank rewritten without it, the
// current preset checked, the tree rebuilt. Each run takes the first preset
// of the next bank, so no bank runs out.
void BM_ManagerDeletePreset (benchmark::State& state)
{
    EditedLibrary library;
    auto& manager = library.manager;
    int n = 0;

    for (auto _ : state)
    {
        const int bank = library.first + n++ % 100;
        manager.deletePresetConfirmed (1, manager.targetAt (PmItem::Kind::preset, bank, 0, {}));
    }
}
BENCHMARK (BM_ManagerDeletePreset)->Unit (benchmark::kMillisecond);
} // namespace
