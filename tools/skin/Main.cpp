// Build-time tool: draws the editor skin and writes it, with the skin font,
// as a resource container.
//   orvi_skin REGULAR_FONT.ttf BOLD_FONT.ttf OUTPUT/GUI.orv
#include "SkinArtwork.h"
#include "editor/SkinEntries.h"
#include "presets/ResourceFile.h"
#include <juce_events/juce_events.h>
#include <iostream>

namespace
{
    juce::MemoryBlock toPng (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    juce::Typeface::Ptr loadTypeface (const juce::MemoryBlock& data)
    {
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
}

int main (int argc, char** argv)
{
    // Exactly three arguments are needed; anything else prints the usage and exits with 2.
    if (argc != 4)
    {
        std::cerr << "usage: orvi_skin REGULAR_FONT.ttf BOLD_FONT.ttf OUTPUT.orv\n";
        return 2;
    }

    // JUCE's GUI is initialised before any typeface or image is made.
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::MemoryBlock regular, bold;
    if (! juce::File (argv[1]).loadFileAsData (regular) || ! juce::File (argv[2]).loadFileAsData (bold))
    {
        std::cerr << "orvi_skin: cannot read the font files\n";
        return 1;
    }

    // Both fonts become typefaces for drawing, but only the regular font's bytes are stored in the
    // container.
    const skinart::Fonts fonts { loadTypeface (regular), loadTypeface (bold) };

    // In the order of the editor's entry table.
    const juce::Image images[] = {
        skinart::drawPanel (fonts),
        skinart::drawKnobStrip (48, 48),
        skinart::drawKnobStrip (32, 48),
        skinart::drawPowerButton(),
        skinart::drawBrowserBackground(),
        skinart::drawBrowserButton (false),
        skinart::drawBrowserButton (true),
    };
    // The compile-time check only ensures the image list is as long as the editor's entry table;
    // the order has to be kept matching by hand.
    static_assert (std::size (images) == std::size (orv::skinEntries));

    juce::Array<ResourceInput> inputs;
    for (size_t i = 0; i < std::size (images); ++i)
        inputs.add ({ orv::skinEntries[i].name, 1, toPng (images[i]) });
    inputs.add ({ orv::skinFontEntry, 1, regular });

    const juce::File target (argv[3]);
    // The output folder is created first, so the write does not fail on a missing directory.
    target.getParentDirectory().createDirectory();

    juce::String error;
    if (! writeResourceFile (target, inputs, error))
    {
        std::cerr << "orvi_skin: " << error << "\n";
        return 1;
    }

    return 0;
}
