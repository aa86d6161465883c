// Cost of one bank edit: every change rewrites the whole bank file (all
// presets serialised and compressed again), so it grows with the bank.
#include <benchmark/benchmark.h>
#include "presets/SharedBanks.h"
#include "support/TempFolder.h"

namespace
{
const char* const parameterIds[] = { "ls_freq", "ls_gain", "ls_q", "b1_freq", "b1_gain", "b1_q", "b2_freq",
                                     "b2_gain", "b2_q", "hs_freq", "hs_gain", "hs_q", "output_gain", "bypass" };

// A user bank of the given size in a temporary folder, every preset cached.
struct BenchBank
{
    // Builds the bank, fills it in memory, then writes it once, so every timed edit rewrites a
    // bank file that already exists.
    explicit BenchBank (int numPresets)
    {
        banks.rescan ({}, folder);
        juce::String error;
        bankIndex = banks.createUserBank ("Bench", folder, error);

        auto* params = new juce::DynamicObject();
        for (auto* id : parameterIds)
            params->setProperty (id, "1234.5678");
        // One params object is made once and referenced by every preset, so building the bank does
        // not depend on making the parameter values.
        const juce::var sharedParams (params);

        auto& bank = *banks.banks[bankIndex];
        for (int i = 0; i < numPresets; ++i)
        {
            // The modulus spreads presets over ten folders; for example, i = 23 gives "Folder
            // 3/Preset 23".
            const auto name = "Folder " + juce::String (i % 10) + "/Preset " + juce::String (i);
            auto* preset = new juce::DynamicObject();
            preset->setProperty ("name", name);
            preset->setProperty ("params", sharedParams);
            // Presets and presetCache grow in step, so index i names and caches the same preset,
            // and saveBank can serialise from the cache.
            bank.presets.add ({ name, {} });
            bank.presetCache.add (juce::var (preset));
        }
        banks.saveBank (bank, error);
    }

    // Declared before folder so that the temporary folder exists when folder is initialised from
    // it.
    TempFolder tempFolder;
    juce::File folder = tempFolder();
    orv::SharedBanks banks;
    int bankIndex = -1;
};

void BM_RenamePreset (benchmark::State& state)
{
    BenchBank bench ((int) state.range (0));
    juce::String error;
    // The counter gives every rename a new name, "Renamed 0", "Renamed 1" and so on, so each
    // iteration changes the name of preset 0.
    int n = 0;

    for (auto _ : state)
        if (! bench.banks.renamePreset (bench.bankIndex, 0, "Renamed " + juce::String (n++), error))
            state.SkipWithError (error.toRawUTF8());
}
// The argument is the number of presets in the bank.
BENCHMARK (BM_RenamePreset)->Arg (10)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond);

void BM_ExportBank (benchmark::State& state)
{
    BenchBank bench ((int) state.range (0));
    const auto all = bench.banks.getPresetsInFolder (bench.bankIndex, {});
    const auto target = bench.folder.getChildFile ("export.out");
    juce::String error;

    for (auto _ : state)
        if (! bench.banks.exportPresets (bench.bankIndex, all, {}, "Export", target, error))
            state.SkipWithError (error.toRawUTF8());
}
BENCHMARK (BM_ExportBank)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond);
} // namespace
