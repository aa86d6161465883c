// One user bank of 100,000 presets without folders, as a user who keeps a
// whole library in one bank has it: the file written before the plug-in
// starts and scanned as at start-up, the preset manager's tree built (off
// screen). Each benchmark is one user action, from the call to the tree
// rebuilt: the bank's file work and the tree's.
#include <benchmark/benchmark.h>
#include "browser/PresetTreeItems.h"
#include "engine/OrviProcessor.h"
#include "BundleFolders.h"
#include "support/BankFiles.h"
#include <chrono>

namespace
{
constexpr int bigBankPresets = 100000;

struct BigBank
{
    BigBank()
    {
        write ("Big");
        processor = std::make_unique<OrviProcessor>();
        manager = std::make_unique<PresetManagerComponent> (*processor);
        manager->setSize (560, 600);
        manager->rebuildTree();
        bankIndex = processor->getBanks().banks.size() - 1;
    }

    ~BigBank()
    {
        manager.reset();
        processor.reset();
    }

    // Writes the bank file as another program would.
    void write (const juce::String& displayName) const
    {
        juce::StringArray names, entries;
        for (int p = 0; p < bigBankPresets; ++p)
        {
            names.add ("Preset " + juce::String (p));
            entries.add (bankfiles::preset (names[p], juce::String (p % 12)));
        }
        bankfiles::write (file(), bankfiles::meta (displayName, names), entries);
    }

    juce::File file() const { return bankfiles::userBankFolder().getChildFile ("big.orv"); }

    BundleFolders folders;
    std::unique_ptr<OrviProcessor> processor;
    std::unique_ptr<PresetManagerComponent> manager;
    int bankIndex = -1;
};

// Save over the bank's first preset with the bank selected: values captured,
// the bank rewritten and synced, the tree rebuilt, the preset made current.
void BM_BigBankSaveOver (benchmark::State& state)
{
    BigBank big;
    big.manager->findBankItem (big.bankIndex)->setSelected (true, true);

    for (auto _ : state)
        big.manager->savePreset ("Preset 0");

    if (big.processor->getCurrentPresetName() != "Preset 0")
        state.SkipWithError ("the saved preset is not current");
}
BENCHMARK (BM_BigBankSaveOver)->Unit (benchmark::kMillisecond)->Iterations (5)->Repetitions (3);

// The first save after the bank was read: every preset still only in the
// file, none read yet.
void BM_BigBankFirstSave (benchmark::State& state)
{
    for (auto _ : state)
    {
        BigBank big;
        big.manager->findBankItem (big.bankIndex)->setSelected (true, true);
        const auto start = std::chrono::steady_clock::now();
        big.manager->savePreset ("Preset 0");
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK (BM_BigBankFirstSave)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);

// F5 after another program rewrote the bank under another display name: the
// bank read again, the tree rebuilt.
void BM_BigBankRefreshChanged (benchmark::State& state)
{
    BigBank big;
    int turn = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        big.write ("Big " + juce::String (++turn));
        state.ResumeTiming();

        big.processor->getBanks().refresh();
        big.manager->rebuildTree();
    }
}
BENCHMARK (BM_BigBankRefreshChanged)->Unit (benchmark::kMillisecond)->Iterations (5)->Repetitions (3);
} // namespace
