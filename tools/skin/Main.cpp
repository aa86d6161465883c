// Build-time tool: draws the editor skin and writes it, with the skin font,
// as a resource container.
//   orvi_skin REGULAR_FONT.ttf BOLD_FONT.ttf OUTPUT/GUI.orv
#include "SkinArtwork.h"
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
    if (argc != 4)
    {
        std::cerr << "usage: orvi_skin REGULAR_FONT.ttf BOLD_FONT.ttf OUTPUT.orv\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::MemoryBlock regular, bold;
    if (! juce::File (argv[1]).loadFileAsData (regular) || ! juce::File (argv[2]).loadFileAsData (bold))
    {
        std::cerr << "orvi_skin: cannot read the font files\n";
        return 1;
    }

    const skinart::Fonts fonts { loadTypeface (regular), loadTypeface (bold) };

    // Entry names and order are those the editor loads.
    juce::Array<ResourceInput> inputs;
    const auto add = [&] (const char* name, const juce::MemoryBlock& data) { inputs.add ({ name, 1, data }); };
    add ("panel_composite", toPng (skinart::drawPanel (fonts)));
    add ("film_dkblue2_48px_48f", toPng (skinart::drawKnobStrip (48, 48)));
    add ("film_dkblue2_32px_48f", toPng (skinart::drawKnobStrip (32, 48)));
    add ("powerbtn_01b_shadow_up_48px", toPng (skinart::drawPowerButton()));
    add ("sample_browser_bg", toPng (skinart::drawBrowserBackground()));
    add ("sample_browser_prev", toPng (skinart::drawBrowserButton (false)));
    add ("sample_browser_next", toPng (skinart::drawBrowserButton (true)));
    add ("zodavedo_font", regular);

    const juce::File target (argv[3]);
    target.getParentDirectory().createDirectory();

    juce::String error;
    if (! writeResourceFile (target, inputs, error))
    {
        std::cerr << "orvi_skin: " << error << "\n";
        return 1;
    }

    return 0;
}
