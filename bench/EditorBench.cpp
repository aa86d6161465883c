// Cost of opening the skinned editor and of repainting it whole. The first
// editor of the process reads the skin file, decodes its PNGs and makes the
// eight tinted knob strips; later editors share all of that.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "editor/OrviEditor.h"
#include "editor/TintCache.h"
#include "engine/OrviProcessor.h"
#include "support/ScopedEnvironment.h"

namespace
{
struct SkinnedGui
{
    juce::ScopedJuceInitialiser_GUI init;
    ScopedModuleFile moduleFile { juce::File (ORVI_BENCH_BUNDLE_DIR).getChildFile ("Contents/x86_64-linux/Orvi.so") };
};

void BM_EditorOpenFirst (benchmark::State& state)
{
    SkinnedGui gui;
    OrviProcessor processor;

    for (auto _ : state)
    {
        OrviEditor editor (processor);   // the only editor: loads the skin and releases it again
        if (! editor.isSkinLoaded())
            state.SkipWithError ("skin missing");
        benchmark::DoNotOptimize (editor.getWidth());
    }
}
BENCHMARK (BM_EditorOpenFirst)->Unit (benchmark::kMillisecond);

void BM_EditorOpenShared (benchmark::State& state)
{
    SkinnedGui gui;
    OrviProcessor processor;
    OrviEditor holder (processor);   // keeps the skin loaded

    for (auto _ : state)
    {
        OrviEditor editor (processor);
        benchmark::DoNotOptimize (editor.getWidth());
    }
}
BENCHMARK (BM_EditorOpenShared)->Unit (benchmark::kMicrosecond);

// One tinted 48-frame strip of 48 x 48 px (110 592 pixels).
void BM_TintKnobStrip (benchmark::State& state)
{
    SkinnedGui gui;
    OrviProcessor processor;
    OrviEditor holder (processor);
    const auto& strip = orv::skinImages[OrviEditor::bigKnobImage];

    for (auto _ : state)
        benchmark::DoNotOptimize (orv::createTintedImage (strip, 179.0f, 1.1f, 1.7f));
}
BENCHMARK (BM_TintKnobStrip)->Unit (benchmark::kMicrosecond);

// Everything the editor shows: panel, 13 knobs, power button, curve display
// and level meter, into an off-screen software image.
void BM_EditorRepaint (benchmark::State& state)
{
    SkinnedGui gui;
    OrviProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    OrviEditor editor (processor);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_EditorRepaint)->Unit (benchmark::kMicrosecond);
}
