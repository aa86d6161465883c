#pragma once
#include "editor/SkinTables.h"

// Film-strip controls. They draw nothing themselves: WidgetLookAndFeel paints
// them from orv::skinImages by their imageIndex.

// A rotary knob shown as the strip frame that matches its value; it may carry
// a tinted copy of its strip.
class Widget : public juce::Slider
{
public:
    Widget();
    ~Widget() override;

    bool hitTest (int x, int y) override;

    // Recolours the knob through the process-wide tint cache; the identity
    // tint (after quantisation) or an image index outside the skin table
    // drops the tint and draws the plain strip.
    void setTint (float hueDegrees, float saturation, float brightness);

    int imageIndex = 0;
    juce::Image tinted;   // shared with the tint cache; null: the plain strip
    bool useHitRect = false;
    int hitLeft = 0, hitRight = 0, hitTop = 0, hitBottom = 0;   // exclusive bounds

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Widget)
};

// A two-frame toggle button with an 18 x 18 click area centred in its frame.
class BtnWidget : public juce::ToggleButton
{
public:
    explicit BtnWidget (int invertFrames);
    ~BtnWidget() override = default;

    bool hitTest (int x, int y) override;

    // The 18 x 18 square centred in one frame of this button's strip.
    void updateHitArea();

    // Shows or hides the linked components from this button's own state.
    void applyLinks();

    int imageIndex = 0;
    int invert = 0;   // drawn frame = invert XOR toggle state
    int hitLeft = 0, hitRight = 0, hitTop = 0, hitBottom = 0;   // exclusive bounds
    orv::VisibilityLink* links[6] = {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BtnWidget)
};

// Framework widgets this product never creates; the look-and-feels read
// their fields.

// A digit display: `digits` cells of a 12-frame strip (0-9, minus, blank).
class Widget7Seg : public juce::Slider
{
public:
    int imageIndex = 0;
    juce::uint8 digits = 0;
};

// Combo boxes drawn as one strip frame per selected item.
class DropdownWidget : public juce::ComboBox
{
public:
    int imageIndex = 0;
};

class WaveformWidget : public juce::ComboBox
{
public:
    int imageIndex = 0;
};

namespace orv
{
    // A two-character pop-up item code: image number and frame, each as the
    // character's code minus 33. Bad codes select frame 0 of image 0, so the
    // skin table must not be empty.
    const SkinImage& parseImageCode (const juce::String& text, int& frame);

    // The same code read without the table; false when it is not one.
    bool parseImageCodePair (const juce::String& text, int& image, int& frame);

    // The component's "orvDim" property; false when absent.
    bool isDimmed (const juce::Component& component);
}
