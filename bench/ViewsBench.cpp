// Cost of one paint of the editor's two live views, drawn into an off-screen
// software image the size of the view. The curve display repaints ~30 times a
// second and recomputes its 512-point, four-band response on every paint.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "engine/OrviProcessor.h"
#include "editor/EQCurveDisplay.h"
#include "editor/LevelMeter.h"

namespace
{
// Declared first in each benchmark, so the JUCE GUI state is set up before the views are built and
// torn down only after they are destroyed.
struct GuiInit
{
    juce::ScopedJuceInitialiser_GUI init;
};

void setPlain (OrviProcessor& p, const char* id, float value)
{
    auto* r = p.parameters.getParameter (id);
    // The plain value is mapped to 0..1 through the parameter's own range before it is set, so
    // callers pass decibels as they appear in the editor.
    r->setValueNotifyingHost (r->convertTo0to1 (value));
}

void BM_EQCurvePaint (benchmark::State& state)
{
    GuiInit gui;
    OrviProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    // The four gains differ in sign, so the painted curve is not a flat line.
    setPlain (processor, "ls_gain", 4.0f);
    setPlain (processor, "b1_gain", -6.0f);
    setPlain (processor, "b2_gain", 9.0f);
    setPlain (processor, "hs_gain", -3.0f);

    EQCurveDisplay display (processor);
    display.setSize (486, 220);
    juce::Image image (juce::Image::ARGB, 486, 220, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        // A new Graphics each pass; the image is never cleared, so each paint draws over the last.
        juce::Graphics g (image);
        display.paintEntireComponent (g, false);
        // Keeps the pixel writes from being optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_EQCurvePaint)->Unit (benchmark::kMicrosecond);

// The response computation alone, without rasterising.
void BM_EQCurveBuildPath (benchmark::State& state)
{
    GuiInit gui;
    OrviProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    EQCurveDisplay display (processor);
    display.setSize (486, 220);
    // Needs the setSize above; the plot area comes from the display's bounds.
    const auto plot = display.getPlotArea();
    juce::Path path;
    // Room is reserved once, so the timed loop does not include the path's growth.
    path.preallocateSpace (3 * 512 + 8);

    for (auto _ : state)
    {
        path.clear();
        display.buildCurvePath (path, plot);
        benchmark::DoNotOptimize (path);
    }
}
BENCHMARK (BM_EQCurveBuildPath)->Unit (benchmark::kMicrosecond);

void BM_LevelMeterPaint (benchmark::State& state)
{
    GuiInit gui;
    OrviProcessor processor;
    LevelMeter meter (processor);
    meter.setSize (56, 100);
    processor.peakLevels[0].store (0.5f);
    processor.peakLevels[1].store (1.0f);
    // Called by hand, with no message loop running, so the meter reads the stored peaks before the
    // first paint.
    meter.timerCallback();
    juce::Image image (juce::Image::ARGB, 56, 100, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        meter.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_LevelMeterPaint)->Unit (benchmark::kMicrosecond);
} // namespace
