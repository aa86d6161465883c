#include <benchmark/benchmark.h>
#include "presets/SharedBanks.h"
#include "support/TempFolder.h"

// Bank storage: start-up scan, whole-bank rewrite, first read of a preset.
namespace
{
const char* const parameterIds[] { "ls_freq", "ls_gain", "ls_q", "b1_freq", "b1_gain", "b1_q", "b2_freq",
                                   "b2_gain", "b2_q", "hs_freq", "hs_gain", "hs_q", "output_gain", "bypass" };

// A preset object as the preset manager saves it.
juce::var makePreset (const juce::String& name, int seed)
{
    auto* params = new juce::DynamicObject();
    for (auto* id : parameterIds)
        params->setProperty (id, juce::String (100.0 + seed * 0.37 + std::strlen (id), 6));
    params->setProperty ("__FX_CHAIN__", "");
    params->setProperty ("__FORMAT_VERSION__", "1");

    auto* preset = new juce::DynamicObject();
    preset->setProperty ("name", name);
    preset->setProperty ("params", juce::var (params));
    return juce::var (preset);
}

// A writable bank of numPresets cached presets, not yet on disk.
std::unique_ptr<PresetBank> makeBank (const juce::File& file, int numPresets)
{
    auto bank = std::make_unique<PresetBank>();
    bank->displayName = file.getFileNameWithoutExtension();
    bank->file = file;
    bank->writable = true;
    for (int i = 0; i < numPresets; ++i)
    {
        const auto name = "Folder " + juce::String (i / 10) + "/Preset " + juce::String (i);
        bank->presets.add ({ name, {} });
        bank->presetCache.add (makePreset (name, i));
    }
    return bank;
}

void writeBank (orv::SharedBanks& banks, const juce::File& file, int numPresets)
{
    auto bank = makeBank (file, numPresets);
    juce::String error;
    if (! banks.saveBank (*bank, error))
        throw std::runtime_error (error.toStdString());
}
} // namespace

static void BM_ScanUserFolder100Banks100Presets (benchmark::State& state)
{
    TempFolder dir;
    orv::SharedBanks writer;
    for (int b = 0; b < 100; ++b)
        writeBank (writer, dir.file ("Bank " + juce::String (b) + ".orv"), 100);

    for (auto _ : state)
    {
        orv::SharedBanks banks;
        banks.rescan (juce::File(), dir());
        if (banks.banks.size() != 100)
            state.SkipWithError ("scan lost banks");
        benchmark::DoNotOptimize (banks.banks.size());
    }
}
BENCHMARK (BM_ScanUserFolder100Banks100Presets)->Unit (benchmark::kMillisecond);

// F5 over the same folder: every file's identity is looked at, and only the
// one bank file another program rewrote meanwhile is read again.
static void BM_RefreshOneOf100BanksChanged (benchmark::State& state)
{
    TempFolder dir;
    orv::SharedBanks writer;
    for (int b = 0; b < 100; ++b)
        writeBank (writer, dir.file ("Bank " + juce::String (b) + ".orv"), 100);

    orv::SharedBanks banks;
    banks.rescan (juce::File(), dir());
    for (auto _ : state)
    {
        state.PauseTiming();
        writeBank (writer, dir.file ("Bank 50.orv"), 100);
        state.ResumeTiming();

        banks.refresh();
        if (banks.banks.size() != 100)
            state.SkipWithError ("refresh lost banks");
    }
}
BENCHMARK (BM_RefreshOneOf100BanksChanged)->Unit (benchmark::kMillisecond);

// The first read of one very large bank: its whole entry table of 100,001
// records (9.6 MB) is read and checked, then its meta entry.
static void BM_ScanOneBank100000Presets (benchmark::State& state)
{
    TempFolder dir;
    orv::SharedBanks writer;
    writeBank (writer, dir.file ("Huge.orv"), 100000);

    for (auto _ : state)
    {
        orv::SharedBanks banks;
        banks.rescan (juce::File(), dir());
        if (banks.banks.size() != 1 || banks.banks[0]->presets.size() != 100000)
            state.SkipWithError ("scan lost the bank");
    }
}
BENCHMARK (BM_ScanOneBank100000Presets)->Unit (benchmark::kMillisecond);

static void BM_SaveBank1000Presets (benchmark::State& state)
{
    TempFolder dir;
    orv::SharedBanks banks;
    auto bank = makeBank (dir.file ("Big.orv"), 1000);
    juce::String error;

    for (auto _ : state)
        if (! banks.saveBank (*bank, error))
            state.SkipWithError (error.toRawUTF8());

    state.counters["bytes"] = (double) bank->file.getSize();
}
BENCHMARK (BM_SaveBank1000Presets)->Unit (benchmark::kMillisecond);

static void BM_ReadOnePresetCold (benchmark::State& state)
{
    TempFolder dir;
    orv::SharedBanks banks;
    writeBank (banks, dir.file ("Big.orv"), 1000);
    banks.rescan (juce::File(), dir());
    auto& bank = *banks.banks[0];

    for (auto _ : state)
    {
        bank.presetCache.set (500, {});   // forget it: read and parse the entry again
        benchmark::DoNotOptimize (banks.getPresetVar (bank, 500));
    }
}
BENCHMARK (BM_ReadOnePresetCold)->Unit (benchmark::kMicrosecond);
