// Inputs that the fuzz targets (tests/sanitize) found faults with, kept in
// tests/sanitize/regressions/<seeds>/ and run here through the same steps.

#include "EngineTestHelpers.h"
#include "support/TempFolder.h"
#include "editor/OrviEditor.h"
#include "editor/SkinEntries.h"
#include "editor/SkinTables.h"
#include "presets/ResourceFile.h"
#include <cmath>

namespace
{
juce::Array<juce::File> keptInputs (const char* seeds)
{
    return juce::File (ORVI_FUZZ_REGRESSIONS_DIR).getChildFile (seeds)
               .findChildFiles (juce::File::findFiles, false);
}

} // namespace

// A restored state, whatever it held, leaves an instance that processes a
// block to a finite result and saves its state.
TEST (EngineFuzzRegressions, StateBlocks)
{
    const auto inputs = keptInputs ("states");
    ASSERT_FALSE (inputs.isEmpty());

    for (const auto& file : inputs)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));

        OrviProcessor p;
        p.prepareToPlay (48000.0, 64);
        enginetest::restoreWithinTime (p, block, file.getFileName());

        juce::AudioBuffer<float> buffer (2, 64);
        for (int i = 0; i < 64; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, std::sin ((float) i * 0.3f));
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << channel << ":" << i;

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        EXPECT_GT (saved.getSize(), 8u);
    }
}

// One entry of the skin file, the first byte picking which (the editor's
// images in order, then its font), loaded as an editor loads the skin and
// drawn with; what the decoders refuse is left out.
TEST (EditorFuzzRegressions, SkinEntries)
{
    const auto inputs = keptInputs ("skin");
    ASSERT_FALSE (inputs.isEmpty());
    const TempFolder dir;

    for (const auto& file : inputs)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        ASSERT_GT (data.getSize(), 0u);

        const auto selector = (size_t) static_cast<const uint8_t*> (data.getData())[0] % (std::size (orv::skinEntries) + 1);
        const juce::String name = selector < std::size (orv::skinEntries) ? orv::skinEntries[selector].name
                                                                          : orv::skinFontEntry;
        const auto skinFile = dir.file ("GUI.orv");
        juce::String error;
        ASSERT_TRUE (writeResourceFile (skinFile, { { name, 1, juce::MemoryBlock (data.begin() + 1, data.getSize() - 1) } },
                                        error)) << error;
        ResourceFile skin;
        ASSERT_TRUE (skin.open (skinFile, error)) << error;

        orv::LayoutEditor::loadSkin (skin, OrviEditor::guiSpec);
        juce::Image canvas (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (canvas);
        g.setFont (orv::getSkinFont (14.0f));
        g.drawText ("Orvi -12.5 dB", canvas.getBounds(), juce::Justification::centred);

        orv::skinImages.clear();
        orv::skinTypeface = nullptr;
    }
}
