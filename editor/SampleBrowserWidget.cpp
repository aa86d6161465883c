/*
 * Draws and drives a selector face. setText stores the text, resets the scroll and starts the
 * scroll timer only when the text overflows. Each tick advances a phase and turns it into a cosine
 * offset that eases the text toward its far end and back. paint draws the background, the text
 * fitted or clipped and scrolled, and the button frames chosen by pressedZone. A press records its
 * zone, and the release fires that zone's callback only if it is still over the same zone.
 */
#include "editor/SampleBrowserWidget.h"
#include "editor/SkinTables.h"
#include <cmath>

namespace
{
    constexpr juce::uint32 textColour        = 0xffe05818;
    constexpr juce::uint32 extraFill         = 0xff1e3048;
    constexpr juce::uint32 extraFillPressed  = 0xff3a5070;
    constexpr juce::uint32 extraOutline      = 0xff506880;
    constexpr juce::uint32 extraText         = 0xffb8d0f0;
    constexpr juce::uint32 extraTextPressed  = 0xffffffff;

    constexpr int scrollIntervalMs = 30;
    constexpr float scrollStep = 1.0f / 300.0f;   // one sweep there and back in 300 ticks

    // Draws frame `frame` of a skin strip scaled into a rectangle; a missing
    // image draws nothing.
    void drawSkinFrame (juce::Graphics& g, int imageIndex, int frame, juce::Rectangle<int> dest)
    {
        if (const auto* skin = orv::findSkinImage (imageIndex))
            orv::drawSkinFrame (g, skin->image, *skin, frame, dest);
    }
}

SampleBrowserWidget::SampleBrowserWidget (int bgImageIndex, int prevImageIndex, int nextImageIndex,
                                          int textBoxWidth, int textBoxHeight, int buttonSide,
                                          int textFontHeight, bool withExtraButton)
    : bgImage (bgImageIndex), prevImage (prevImageIndex), nextImage (nextImageIndex),
      textWidth (textBoxWidth), textHeight (textBoxHeight), buttonSize (buttonSide),
      fontHeight (textFontHeight), hasExtraButton (withExtraButton)
{
    // Each button adds its side plus a 4 px gap, so a 280 px text box with three 24 px buttons is
    // 280 + 3 * 28 = 364 px wide.
    const int numButtons = hasExtraButton ? 3 : 2;
    setSize (textWidth + numButtons * (buttonSize + 4), juce::jmax (textHeight, buttonSize));
    setPaintingIsUnclipped (true);
}

juce::Font SampleBrowserWidget::getTextFont() const
{
    return orv::getSkinFont ((float) fontHeight);
}

float SampleBrowserWidget::measureText() const
{
    // The exact width: the rounded-up integer width would end the scroll up
    // to a pixel short of its far position.
    return getTextFont().getStringWidthFloat (text);
}

void SampleBrowserWidget::setText (const juce::String& newText)
{
    text = newText;
    scrollPhase = 0.0f;
    scrollOffset = 0.0f;

    // Text counts as fitting up to textWidth - 24 px; paint and timerCallback test the same limit.
    if (measureText() > (float) getMaxFittedWidth())
        startTimer (scrollIntervalMs);
    else
        stopTimer();

    repaint();
}

juce::Rectangle<int> SampleBrowserWidget::getZoneBounds (int zone) const noexcept
{
    switch (zone)
    {
        case textZone:  return { 0, 0, textWidth, textHeight };
        // Each button follows the previous element after a 4 px gap.
        case prevZone:  return { textWidth + 4, 0, buttonSize, buttonSize };
        case nextZone:  return { textWidth + buttonSize + 8, 0, buttonSize, buttonSize };
        case extraZone: return hasExtraButton ? juce::Rectangle<int> { textWidth + 2 * buttonSize + 12, 0, buttonSize, buttonSize }
                                              : juce::Rectangle<int>();
        default:        return {};
    }
}

int SampleBrowserWidget::getZoneAt (juce::Point<int> p) const noexcept
{
    // Zones are tested in order and the first hit wins. Without the extra button its zone is an
    // empty rectangle, which contains no point.
    for (int zone = textZone; zone <= extraZone; ++zone)
        if (getZoneBounds (zone).contains (p))
            return zone;

    return noZone;
}

void SampleBrowserWidget::mouseDown (const juce::MouseEvent& e)
{
    const int zone = getZoneAt (e.getPosition());

    // pressedZone is left unset here, so the following release finds no pressed zone and calls
    // nothing.
    if (e.mods.isRightButtonDown() && zone == textZone)
    {
        if (onTextRightClick)
            onTextRightClick();
        return;
    }

    // Any other press records its zone, even noZone, and the pressed button draws its frame 1.
    pressedZone = zone;
    repaint();
}

void SampleBrowserWidget::mouseUp (const juce::MouseEvent& e)
{
    const int zone = pressedZone;
    pressedZone = noZone;
    repaint();

    // Releasing outside the pressed zone cancels the click.
    if (zone == noZone || getZoneAt (e.getPosition()) != zone)
        return;

    // The table is indexed by Zone value. Slot 0, for noZone, is never read because of the check
    // above, and an empty callback is skipped.
    const std::function<void()>* callbacks[] = { nullptr, &onTextClick, &onPrevClick, &onNextClick, &onExtraClick };

    if (auto& callback = *callbacks[zone])
        callback();
}

void SampleBrowserWidget::paint (juce::Graphics& g)
{
    // The background is one picture, not a strip: all of it fills the box.
    if (const auto* bg = orv::findSkinImage (bgImage))
        g.drawImage (bg->image, 0, 0, textWidth, textHeight,
                     0, 0, bg->image.getWidth(), bg->image.getHeight());

    const auto font = getTextFont();
    const float w = font.getStringWidthFloat (text);
    g.setFont (font);
    g.setColour (juce::Colour (textColour));

    if (w <= (float) getMaxFittedWidth())
    {
        // Text that fits is drawn with 7 px margins.
        g.drawFittedText (text, 7, 0, textWidth - 14, textHeight, juce::Justification::centredLeft, 1);
    }
    else
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (2, 0, textWidth - 4, textHeight);
        // Overflowing text starts at x 12 and moves left by the scroll offset, clipped 2 px inside
        // the box. The box is w + 10 wide so drawText never truncates the text.
        g.drawText (text, 12 - (int) scrollOffset, 0, (int) w + 10, textHeight, juce::Justification::centredLeft, false);
    }

    drawSkinFrame (g, prevImage, pressedZone == prevZone ? 1 : 0, getZoneBounds (prevZone));
    drawSkinFrame (g, nextImage, pressedZone == nextZone ? 1 : 0, getZoneBounds (nextZone));

    if (hasExtraButton)
    {
        const auto box = getZoneBounds (extraZone);
        const bool pressed = pressedZone == extraZone;
        g.setColour (juce::Colour (pressed ? extraFillPressed : extraFill));
        g.fillRect (box);
        g.setColour (juce::Colour (extraOutline));
        g.drawRect (box, 1);
        g.setColour (juce::Colour (pressed ? extraTextPressed : extraText));
        g.setFont (orv::getSkinFont ((float) (fontHeight - 1)));
        g.drawFittedText ("P", box, juce::Justification::centred, 1);
    }
}

void SampleBrowserWidget::timerCallback()
{
    // The overflow is measured again each tick; once the text fits, the timer stops and the offset
    // returns to 0.
    const float overflow = measureText() - (float) getMaxFittedWidth();

    if (overflow <= 0.0f)
    {
        stopTimer();
        scrollOffset = 0.0f;
    }
    else
    {
        scrollPhase += scrollStep;

        // Wraps the phase to stay within 0..1.
        if (scrollPhase >= 1.0f)
            scrollPhase -= 1.0f;

        // The offset is 0 at phase 0 and the full overflow at phase 0.5. With a 40 px overflow,
        // phase 0.25 gives 20 px and phase 0.5 gives 40 px; a full cycle of 300 ticks at 30 ms
        // lasts 9 s.
        scrollOffset = (1.0f - std::cos (juce::MathConstants<float>::twoPi * scrollPhase)) * overflow * 0.5f;
    }

    repaint();
}
