#include "editor/WidgetLookAndFeel.h"
#include "editor/SkinnedWidgets.h"

namespace
{
    void drawFrame (juce::Graphics& g, const juce::Image& strip, int frameWidth, int frameHeight, int frame,
                    int x, int y, int w, int h)
    {
        g.drawImage (strip, x, y, w, h, 0, frame * frameHeight, frameWidth, frameHeight, false);
    }
}

int WidgetLookAndFeel::frameForPosition (int numFrames, float proportion)
{
    return juce::roundToInt ((float) (numFrames - 1) * proportion);
}

void WidgetLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float, float, juce::Slider& slider)
{
    auto& widget = static_cast<Widget&> (slider);
    const auto& img = orv::skinImages[(size_t) widget.imageIndex];
    const int frame = frameForPosition (img.numFrames, sliderPosProportional);

    if (orv::isDimmed (slider))
        g.setOpacity (0.32f);

    const auto& strip = widget.tinted.isValid() ? widget.tinted : img.image;
    drawFrame (g, strip, img.width, img.frameHeight, frame, x, y, width, height);
}

void WidgetLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int, float sliderPos,
                                          float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    auto& widget = static_cast<Widget&> (slider);
    const auto& img = orv::skinImages[(size_t) widget.imageIndex];
    const int top = (int) ((float) y + sliderPos - (float) img.frameHeight - 3.0f);
    drawFrame (g, img.image, img.width, img.frameHeight, 0, x, top, width, img.frameHeight);
}

int WidgetLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 0;
}

juce::Slider::SliderLayout WidgetLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int w = slider.getWidth(), h = slider.getHeight();
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, w, h };
    layout.textBoxBounds = { 0, 0, w, h };

    if (slider.isVertical())
    {
        const auto& widget = static_cast<Widget&> (slider);
        const int d = orv::skinImages[(size_t) widget.imageIndex].frameHeight / 2;
        layout.sliderBounds = { 0, d + 3, juce::jmax (0, w), juce::jmax (0, h - 2 * (d + 3)) };
    }

    return layout;
}

void WidgetLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    auto& btn = static_cast<BtnWidget&> (button);
    const auto& img = orv::skinImages[(size_t) btn.imageIndex];
    const int frame = btn.invert ^ (btn.getToggleState() ? 1 : 0);

    drawFrame (g, img.image, img.width, img.frameHeight, frame, 0, 0, img.width, img.frameHeight);
    btn.applyLinks();
}

void WidgetLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                           bool isHighlighted, bool, bool, const juce::String& text,
                                           const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    int frame = 0;
    const auto& img = orv::parseImageCode (text, frame);

    g.setColour (isHighlighted ? juce::Colour (0xff22233d)
                               : (frame % 2 != 0 ? juce::Colour (0xff242424) : juce::Colour (0xff1b1b1b)));
    g.fillRect (area);
    drawFrame (g, img.image, img.width, img.frameHeight, frame, 4, 4, img.width, img.frameHeight);
}

void WidgetLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool, int, int& idealWidth,
                                                   int& idealHeight)
{
    int frame = 0;
    const auto& img = orv::parseImageCode (text, frame);
    idealWidth = img.width + 8;
    idealHeight = img.frameHeight + 8;
}
