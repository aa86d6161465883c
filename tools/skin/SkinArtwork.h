#pragma once
#include <juce_graphics/juce_graphics.h>

// The pictures of the editor skin, drawn with JUCE graphics. Positions on the
// panel follow the editor's layout table; knob strips hold 48 frames stacked
// top to bottom, buttons two (frame 0 off, frame 1 on/pressed).
namespace skinart
{
    struct Fonts
    {
        juce::Typeface::Ptr regular, bold;
    };

    juce::Image drawPanel (const Fonts&);
    juce::Image drawKnobStrip (int size, int numFrames);
    juce::Image drawPowerButton();
    juce::Image drawBrowserBackground();
    juce::Image drawBrowserButton (bool next);
}
