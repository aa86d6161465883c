/*
 * Builds the plug-in window from three tables. The skin entries fill the shared skinImages, the
 * knob placements pair with parameterTable by index, and the custom layout names the three widget
 * slots that createCustomWidget turns into components. The constructor hands guiSpec to
 * initialiseLayout.
 */
#include "editor/OrviEditor.h"
#include "editor/BandTints.h"
#include "editor/EQCurveDisplay.h"
#include "editor/LevelMeter.h"
#include "editor/SkinEntries.h"
#include "engine/OrviProcessor.h"
#include "presets/ResourceFile.h"

namespace
{
    // Ties the SkinImageIndex enum to the entry table, so adding an image to one without the other
    // fails to build.
    static_assert (std::size (orv::skinEntries) == OrviEditor::skinImageCount,
                   "the skin file holds one entry per editor image");

    // Knob slot k (1 to 13) holds the k-th parameter of the table.
    struct KnobPlacement
    {
        int x, y;
        int image;
    };

    // Entry i is knob slot i + 1 and parameterTable[i]. The columns at x 58, 140, 222 and 304 each
    // stack a big knob over two small ones, and the last knob sits alone at 900, 266.
    constexpr KnobPlacement knobLayout[] = {
        { 58, 118, OrviEditor::bigKnobImage },
        { 58, 200, OrviEditor::smallKnobImage },
        { 58, 265, OrviEditor::smallKnobImage },
        { 140, 118, OrviEditor::bigKnobImage },
        { 140, 200, OrviEditor::smallKnobImage },
        { 140, 265, OrviEditor::smallKnobImage },
        { 222, 118, OrviEditor::bigKnobImage },
        { 222, 200, OrviEditor::smallKnobImage },
        { 222, 265, OrviEditor::smallKnobImage },
        { 304, 118, OrviEditor::bigKnobImage },
        { 304, 200, OrviEditor::smallKnobImage },
        { 304, 265, OrviEditor::smallKnobImage },
        { 900, 266, OrviEditor::bigKnobImage },
    };
    // Keeps exactly one placement for each float parameter, so the loop in createLayout never
    // indexes past either table.
    static_assert (std::size (knobLayout) == orv::numFloatParameters);

    struct CustomPlacement
    {
        const char* name;
        int x, y, width, height;
    };

    // The names must match the strings compared in createCustomWidget; an entry's position becomes
    // its widget slot.
    constexpr CustomPlacement customLayout[] = {
        { "preset_select", 656, 12, 280, 24 },
        { "eq_curve", 358, 78, 486, 220 },
        { "level_meter", 872, 120, 56, 100 },
    };
}

// Positional aggregate initialisation, so the values must follow the field order of orv::GuiSpec.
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
    // Slot 0 is the power button, bound to the bypass parameter.
    addButton (0, { -1, orv::bypassParameterId }, 900, 96, powerButtonImage);

    // Each band's three knobs share one tint, so they share one tinted strip.
    for (size_t i = 0; i < std::size (knobLayout); ++i)
    {
        const auto& knob = knobLayout[i];
        const auto& param = orv::parameterTable[i];
        // Offset by one because slot 0 belongs to the power button.
        const int slot = (int) i + 1;
        addSlider (slot, { -1, param.id }, knob.x, knob.y, knob.image);

        // Tints only parameters that belong to a band (a negative band means none), and only when
        // that slot exists and holds a slider.
        if (param.band >= 0 && slot < (int) sliders.size() && sliders[(size_t) slot] != nullptr)
        {
            const auto& tint = orv::bandTints[param.band];
            sliders[(size_t) slot]->setTint (tint.hue, tint.saturation, tint.brightness);
        }
    }

    for (int i = 0; i < (int) std::size (customLayout); ++i)
    {
        const auto& w = customLayout[i];
        addCustomWidget (i, w.name, w.x, w.y, w.width, w.height);
    }
}

// The slot index is ignored and the name alone picks the widget. An unknown name yields nullptr.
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
