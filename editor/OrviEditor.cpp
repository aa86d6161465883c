#include "editor/OrviEditor.h"
#include "editor/EQCurveDisplay.h"
#include "editor/LevelMeter.h"
#include "editor/SkinEntries.h"
#include "engine/OrviProcessor.h"
#include "presets/ResourceFile.h"

namespace
{
    static_assert (std::size (orv::skinEntries) == OrviEditor::skinImageCount,
                   "the skin file holds one entry per editor image");

    struct KnobPlacement
    {
        int slot;
        const char* paramId;
        int x, y;
        int image;
        bool tinted;
        float hue, saturation, brightness;
    };

    // Each band's three knobs share one tint, so they share one tinted strip.
    constexpr KnobPlacement knobLayout[] = {
        { 1, "ls_freq", 58, 118, OrviEditor::bigKnobImage, true, -8.0f, 1.1f, 1.15f },
        { 2, "ls_gain", 58, 200, OrviEditor::smallKnobImage, true, -8.0f, 1.1f, 1.15f },
        { 3, "ls_q", 58, 265, OrviEditor::smallKnobImage, true, -8.0f, 1.1f, 1.15f },
        { 4, "b1_freq", 140, 118, OrviEditor::bigKnobImage, true, 179.0f, 1.1f, 1.7f },
        { 5, "b1_gain", 140, 200, OrviEditor::smallKnobImage, true, 179.0f, 1.1f, 1.7f },
        { 6, "b1_q", 140, 265, OrviEditor::smallKnobImage, true, 179.0f, 1.1f, 1.7f },
        { 7, "b2_freq", 222, 118, OrviEditor::bigKnobImage, true, 150.0f, 1.1f, 1.4f },
        { 8, "b2_gain", 222, 200, OrviEditor::smallKnobImage, true, 150.0f, 1.1f, 1.4f },
        { 9, "b2_q", 222, 265, OrviEditor::smallKnobImage, true, 150.0f, 1.1f, 1.4f },
        { 10, "hs_freq", 304, 118, OrviEditor::bigKnobImage, true, -49.0f, 1.1f, 1.3f },
        { 11, "hs_gain", 304, 200, OrviEditor::smallKnobImage, true, -49.0f, 1.1f, 1.3f },
        { 12, "hs_q", 304, 265, OrviEditor::smallKnobImage, true, -49.0f, 1.1f, 1.3f },
        { 13, "output_gain", 900, 266, OrviEditor::bigKnobImage, false, 0.0f, 1.0f, 1.0f },
    };

    struct CustomPlacement
    {
        const char* name;
        int x, y, width, height;
    };

    constexpr CustomPlacement customLayout[] = {
        { "preset_select", 656, 12, 280, 24 },
        { "eq_curve", 358, 78, 486, 220 },
        { "level_meter", 872, 120, 56, 100 },
    };
}

const orv::GuiSpec OrviEditor::guiSpec {
    &OrviEditor::loadSkinImages,
    skinImageCount,
    panelImage,
    orv::skinFontEntry,
    1,    // the power button
    14,   // slot 0 stays empty; 1 to 13 hold the knobs
    0,
    3,
};

OrviEditor::OrviEditor (OrviProcessor& p)
    : orv::LayoutEditor (p), processor (p), presetBar (p)
{
    initialiseLayout (guiSpec);
}

OrviEditor::~OrviEditor() = default;

void OrviEditor::loadSkinImages (const ResourceFile& skin)
{
    for (int i = 0; i < skinImageCount; ++i)
    {
        auto& entry = orv::skinImages[(size_t) i];
        entry.image = skin.loadImage (orv::skinEntries[i].name);
        entry.numFrames = orv::skinEntries[i].frames;
    }
}

void OrviEditor::createLayout()
{
    addButton (0, { -1, "bypass" }, 900, 96, powerButtonImage);

    for (const auto& knob : knobLayout)
    {
        addSlider (knob.slot, { -1, knob.paramId }, knob.x, knob.y, knob.image);

        if (knob.tinted && knob.slot < (int) sliders.size() && sliders[(size_t) knob.slot] != nullptr)
            sliders[(size_t) knob.slot]->setTint (knob.hue, knob.saturation, knob.brightness);
    }

    for (int i = 0; i < (int) std::size (customLayout); ++i)
    {
        const auto& w = customLayout[i];
        addCustomWidget (i, w.name, w.x, w.y, w.width, w.height);
    }
}

std::unique_ptr<juce::Component> OrviEditor::createCustomWidget (const juce::String& name, int)
{
    if (name == "preset_select")
        return presetBar.createWidget();

    if (name == "eq_curve")
        return std::make_unique<EQCurveDisplay> (processor);

    if (name == "level_meter")
        return std::make_unique<LevelMeter> (processor);

    return nullptr;
}
