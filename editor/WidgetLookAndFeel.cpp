/*
 * Paints skinned controls from the shared film strips: each draw method casts the framework
 * component to its skinned type, takes the strip at its imageIndex in orv::skinImages and hands
 * one frame to drawSkinFrame. Knobs pick the frame from their position, buttons from toggle state
 * and invert, combo boxes from the selected index, digit displays per cell from the value, and
 * pop-up items from a two-character code in their text. Painting a button also updates its linked
 * components' visibility. BrowserLookAndFeel redraws ordinary menu items with its own text
 * colours.
 */
#include "editor/WidgetLookAndFeel.h"
#include "editor/SkinnedWidgets.h"

int WidgetLookAndFeel::frameForPosition (int numFrames, float proportion)
{
    // Rounds to the nearest frame, so the end frames get half a step each: with 5 frames, 0.12
    // gives 0 (0.48), 0.13 gives 1 (0.52) and 1.0 gives 4.
    return juce::roundToInt ((float) (numFrames - 1) * proportion);
}

void WidgetLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float, float, juce::Slider& slider)
{
    auto& widget = static_cast<Widget&> (slider);
    const auto& img = orv::skinImages[(size_t) widget.imageIndex];
    const int frame = frameForPosition (img.numFrames, sliderPosProportional);

    // The opacity applies to the image drawn after it, so dimming has to be set before
    // drawSkinFrame.
    if (orv::isDimmed (slider))
        g.setOpacity (0.32f);

    // A tinted strip is drawn with the plain entry's geometry; a null tint falls back to the
    // skin's own image.
    const auto& strip = widget.tinted.isValid() ? widget.tinted : img.image;
    orv::drawSkinFrame (g, strip, img, frame, { x, y, width, height });
}

void WidgetLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int, float sliderPos,
                                          float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    auto& widget = static_cast<Widget&> (slider);
    const auto& img = orv::skinImages[(size_t) widget.imageIndex];
    // The thumb is the strip's first frame with its bottom edge 3 pixels above sliderPos:
    // sliderPos 100 and a 20-pixel frame give top = y + 77.
    const int top = (int) ((float) y + sliderPos - (float) img.frameHeight - 3.0f);
    orv::drawSkinFrame (g, img.image, img, 0, { x, top, width, img.frameHeight });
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
        // Each end of a vertical track is inset by half a frame plus 3: height 200 and frameHeight
        // 20 give d 10 and a track from y 13, 174 pixels tall; jmax keeps the height at 0 when the
        // slider is too short.
        layout.sliderBounds = { 0, d + 3, juce::jmax (0, w), juce::jmax (0, h - 2 * (d + 3)) };
    }

    return layout;
}

void WidgetLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    auto& btn = static_cast<BtnWidget&> (button);
    const auto& img = orv::skinImages[(size_t) btn.imageIndex];
    // invert flips which frame means on: with invert 1 an off button shows frame 1 and an on one
    // frame 0.
    const int frame = btn.invert ^ (btn.getToggleState() ? 1 : 0);

    // Drawn from the top-left at the frame's own size, whatever the button's bounds.
    orv::drawSkinFrame (g, img.image, img, frame, { 0, 0, img.width, img.frameHeight });
    // Every repaint of the button brings its linked components in line with its current toggle
    // state.
    btn.applyLinks();
}

void WidgetLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                           bool isHighlighted, bool, bool, const juce::String& text,
                                           const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    int frame = 0;
    const auto& img = orv::parseImageCode (text, frame);

    // Rows alternate between two colours by frame parity, with a third under the highlighted item;
    // the image sits 4 pixels in, matching the 8 pixels getIdealPopupMenuItemSize adds.
    g.setColour (isHighlighted ? juce::Colour (0xff22233d)
                               : (frame % 2 != 0 ? juce::Colour (0xff242424) : juce::Colour (0xff1b1b1b)));
    g.fillRect (area);
    orv::drawSkinFrame (g, img.image, img, frame, { 4, 4, img.width, img.frameHeight });
}

void WidgetLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool, int, int& idealWidth,
                                                   int& idealHeight)
{
    int frame = 0;
    const auto& img = orv::parseImageCode (text, frame);
    // A bad code still gets a size, taken from image 0 through parseImageCode's fallback.
    idealWidth = img.width + 8;
    idealHeight = img.frameHeight + 8;
}

void WidgetLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto* dropdown = dynamic_cast<DropdownWidget*> (&box);
    // Any combo box that is not a DropdownWidget is taken as a WaveformWidget.
    const int imageIndex = dropdown != nullptr ? dropdown->imageIndex : static_cast<WaveformWidget&> (box).imageIndex;
    const auto& img = orv::skinImages[(size_t) imageIndex];

    if (orv::isDimmed (box))
        g.setOpacity (0.32f);

    // With nothing selected (-1) the source lies above the strip: nothing shows.
    orv::drawSkinFrame (g, img.image, img, box.getSelectedItemIndex(), { 0, 0, img.width, img.frameHeight });
}

void WidgetLookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    // With the label hidden, the selection shows only as the strip frame.
    label.setVisible (false);
}

std::vector<int> Widget7SegLookAndFeel::digitFrames (int digits, double value)
{
    // Every cell starts blank (11); the loop fills from the right and stops at the first cell past
    // the number.
    std::vector<int> frames ((size_t) digits, 11);
    const int v = (int) value;   // truncated toward zero
    int a = std::abs (v);

    // Digits 4, value 42.7: v 42 fills cells 3 and 2 with 2 and 4, cell 1 stays 11, giving blank,
    // blank, 4, 2. Value -7 gives blank, blank, minus, 7; value 0 puts 0 in the last cell; 12345
    // in three cells shows 3, 4, 5. A minus appears only after at least one digit and only if a
    // cell is left for it, so -0.5 shows a lone 0.
    for (int i = digits - 1; i >= 0; --i)
    {
        if (a > 0)
        {
            frames[(size_t) i] = a % 10;
            a /= 10;
            continue;
        }

        if (i == digits - 1)
            frames[(size_t) i] = 0;
        else
            frames[(size_t) i] = value <= 0.0 ? 10 : 11;
        break;   // every cell further left stays blank
    }

    return frames;
}

void Widget7SegLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int, int height, float, float,
                                              float, juce::Slider& slider)
{
    const auto& display = static_cast<Widget7Seg&> (slider);
    const int digits = display.digits;
    if (digits == 0 || digits > 127)
        return;

    const auto& img = orv::skinImages[(size_t) display.imageIndex];
    const auto frames = digitFrames (digits, slider.getValue());

    // Cells sit side by side, one strip width apart from x, each drawn at the full passed height.
    for (int i = 0; i < digits; ++i)
        orv::drawSkinFrame (g, img.image, img, frames[(size_t) i], { x + i * img.width, y, img.width, height });
}

void Widget7SegLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                  const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    // Focus deepens the colour, a disabled button is half transparent, and hover or press moves it
    // toward its contrasting colour, further when pressed.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    if (down || highlighted)
        baseColour = baseColour.contrasting (down ? 0.2f : 0.05f);

    // Square corners over the whole button, connected edges or not.
    juce::Path path;
    path.addRectangle (button.getLocalBounds().toFloat());
    g.setColour (baseColour);
    g.fillPath (path);
    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void BrowserLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators are left entirely to the framework.
    if (isSeparator)
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, true, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                                 shortcutKeyText, icon, textColour);
        return;
    }

    // Precedence: the caller's colour, then amber for ticked items, then the highlighted text
    // colour, then the normal one; inactive items then get half the alpha.
    auto colour = textColour != nullptr ? *textColour
                : isTicked ? juce::Colour (0xffffaa30)
                : (isHighlighted && isActive) ? findColour (juce::PopupMenu::highlightedTextColourId)
                : findColour (juce::PopupMenu::textColourId);
    if (! isActive)
        colour = colour.withAlpha ((juce::uint8) juce::roundToInt (colour.getAlpha() * 0.5f));

    // The rest as the framework draws an item.
    auto r = area.reduced (1);

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }

    g.setColour (colour);
    // Side padding is at most 5 pixels and shrinks on items narrower than 100.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // The font shrinks to fit the row: a 26-pixel item reduced to 24 allows at most about 18.5
    // pixels.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // The icon column is reserved whether or not an icon or tick is drawn, so item texts start at
    // one x.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // An icon also gets half a column of gap after it; a tick does not.
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the menu font before any shrinking, not from the possibly
        // reduced font.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    // The shortcut text is drawn right-aligned over the same area as the item text, inside this
    // 3-pixel right margin.
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
