// The preset host over the factory bank that the build writes into the
// bundle: applying a preset, a further instance starting (no scan), the
// host's program query, and building the preset menu.
#include <benchmark/benchmark.h>
#include "browser/PresetMenu.h"
#include "engine/OrviProcessor.h"
#include "BundleFolders.h"
#include <memory>

namespace
{
    void BM_LoadPreset (benchmark::State& state)
    {
        BundleFolders folders;
        OrviProcessor processor;
        const int n = processor.getBanks().getNumPresets (0);
        int i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize (processor.loadPreset (0, i++ % n));
    }
    BENCHMARK (BM_LoadPreset);

    void BM_FurtherInstanceStarts (benchmark::State& state)
    {
        BundleFolders folders;
        OrviProcessor first;
        for (auto _ : state)
        {
            auto another = std::make_unique<OrviProcessor>();
            benchmark::DoNotOptimize (another->getNumPrograms());
        }
    }
    BENCHMARK (BM_FurtherInstanceStarts)->Unit (benchmark::kMicrosecond);

    void BM_GetCurrentProgram (benchmark::State& state)
    {
        BundleFolders folders;
        OrviProcessor processor;
        processor.setCurrentProgram (processor.getNumPrograms() - 1);
        for (auto _ : state)
            benchmark::DoNotOptimize (processor.getCurrentProgram());
    }
    BENCHMARK (BM_GetCurrentProgram);

    void BM_BuildPresetMenu (benchmark::State& state)
    {
        BundleFolders folders;
        OrviProcessor processor;
        processor.loadPreset (0, 5);
        for (auto _ : state)
            benchmark::DoNotOptimize (orv::buildPresetMenu (processor).items.size());
    }
    BENCHMARK (BM_BuildPresetMenu)->Unit (benchmark::kMicrosecond);
}
