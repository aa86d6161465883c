#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// A selector face: a text box drawn over a skin image, followed by a previous
// button, a next button and, optionally, a plain button marked "P". It knows
// nothing of what it selects: it shows the text its owner sets, scrolls that
// text back and forth when it is too long for the box, and reports clicks.
//
// A click counts only when it is released in the zone where it was pressed.
// The buttons react to any mouse button; on the text a right press reports at
// once and any other button reports at the release.
class SampleBrowserWidget : public juce::Component,
                            public juce::Timer
{
public:
    std::function<void()> onTextClick;
    std::function<void()> onTextRightClick;
    std::function<void()> onPrevClick;
    std::function<void()> onNextClick;
    std::function<void()> onExtraClick;

    enum Zone { noZone = 0, textZone = 1, prevZone = 2, nextZone = 3, extraZone = 4 };

    // Image indices refer to orv::skinImages: the text background and the two
    // button strips (frame 0 normal, frame 1 pressed).
    SampleBrowserWidget (int bgImage, int prevImage, int nextImage,
                         int textWidth, int textHeight, int buttonSize,
                         int fontHeight, bool hasExtraButton);

    // Shows a text and restarts its scrolling; the scroll timer runs only while
    // the text is wider than the box allows.
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    // The zone under a point in component pixels, or noZone.
    int getZoneAt (juce::Point<int> p) const noexcept;
    juce::Rectangle<int> getZoneBounds (int zone) const noexcept;

    int getPressedZone() const noexcept { return pressedZone; }
    float getScrollOffset() const noexcept { return scrollOffset; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    juce::Font getTextFont() const;
    float measureText() const;
    int getMaxFittedWidth() const noexcept { return textWidth - 24; }

    const int bgImage, prevImage, nextImage;
    const int textWidth, textHeight, buttonSize, fontHeight;
    const bool hasExtraButton;

    juce::String text { "(no sample)" };
    int pressedZone = noZone;
    float scrollPhase = 0.0f;
    float scrollOffset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowserWidget)
};
