#include "editor/OrviEditor.h"
#include "editor/SkinEntries.h"
#include "editor/SkinTables.h"
#include "FuzzSupport.h"

// Arbitrary bytes as one entry of the skin file, picked by the first byte:
// one of the editor's images or its font. The skin is loaded as an editor
// loads it, then every image is drawn frame by frame and text is set in the
// skin's typeface.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;

    if (size == 0)
        return 0;

    juce::StringArray names;
    for (const auto& entry : orv::skinEntries)
        names.add (entry.name);
    names.add (orv::skinFontEntry);

    const auto name = names[data[0] % names.size()];
    const auto container = fuzz::makeStoredContainer ({ { name, juce::MemoryBlock (data + 1, size - 1) } });
    input.write (container.getData(), container.getSize());

    ResourceFile skin;
    juce::String error;
    if (! skin.open (input.getFile(), error))
        std::abort();   // the container itself is always well formed

    orv::LayoutEditor::loadSkin (skin, OrviEditor::guiSpec);

    juce::Image canvas (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (canvas);

    for (const auto& image : orv::skinImages)
        if (image.image.isValid())
            for (int frame = 0; frame < image.numFrames; ++frame)
                orv::drawSkinFrame (g, image.image, image, frame, canvas.getBounds());

    g.setFont (orv::getSkinFont (14.0f));
    g.drawText ("Orvi -12.5 dB 20 kHz", canvas.getBounds(), juce::Justification::centred);

    orv::skinImages.clear();
    orv::skinTypeface = nullptr;
    return 0;
}
