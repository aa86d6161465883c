/*
 * Base of the skinned editors. The concrete editor's constructor calls initialiseLayout, which
 * loads the shared skin images and typeface only when no other editor holds them, sizes the
 * control slots from the GuiSpec, runs createLayout and then applies the visibility links. Sliders
 * and buttons are built into those slots and bound to parameters through attachments. paint draws
 * the background's first frame and the overlay labels, or an error panel when the skin could not
 * be opened. skinUserCount counts the editors that loaded the skin, and the last one to be
 * destroyed clears the shared tables.
 */
#include "editor/LayoutEditor.h"
#include "editor/TintCache.h"
#include "presets/ResourceFile.h"
#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// The framework's font loader goes on with a face that FreeType could not
// open, and takes the first character map of one without any (and crashes
// either way): only a font that FreeType opens with a character map is
// handed on to it.
bool opensAsFont (const juce::MemoryBlock& data)
{
    // Uses its own short-lived FreeType instance, tries face 0 from the memory block, and releases
    // the face and the library before returning. Any failure gives false.
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    bool usable = false;
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()),
                            (FT_Long) data.getSize(), 0, &face) == 0)
    {
        usable = face->num_charmaps > 0;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return usable;
}
} // namespace

namespace orv
{
LayoutEditor::LayoutEditor (juce::AudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
}

LayoutEditor::~LayoutEditor()
{
    // Only an editor whose layout loaded counts as a user. The last one clears the tint cache, the
    // images and the typeface.
    if (loaded && --skinUserCount == 0)
    {
        clearTintCache();
        skinImages.clear();
        skinTypeface = nullptr;
    }
}

void LayoutEditor::loadSkin (const ResourceFile& skin, const GuiSpec& spec)
{
    // Resets the shared table to imageCount empty entries (none if the count is negative) for the
    // loader to fill.
    skinImages.assign ((size_t) juce::jmax (0, spec.imageCount), SkinImage {});

    if (spec.imageLoader != nullptr)
        spec.imageLoader (skin);

    for (auto& entry : skinImages)
    {
        // Film strips are stacked vertically, and numFrames is raised to at least 1 so the
        // division is defined. A 64×3200 image with 50 frames gives 64×64 frames. An invalid image
        // gets zero size.
        entry.numFrames = juce::jmax (1, entry.numFrames);
        const bool valid = entry.image.isValid();
        entry.width = valid ? entry.image.getWidth() : 0;
        entry.frameHeight = valid ? entry.image.getHeight() / entry.numFrames : 0;
    }

    // Cleared first, so a skin without a usable font ends up with no typeface.
    skinTypeface = nullptr;

    if (spec.fontEntry != nullptr)
    {
        // The skin is never enciphered or signature-checked: empty key.
        const auto fontData = skin.readEntry (spec.fontEntry, {});
        // Only non-empty data that FreeType opens with a character map is passed to the framework.
        if (fontData.getSize() > 0 && opensAsFont (fontData))
            skinTypeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    }
}

bool LayoutEditor::initialiseLayout (const GuiSpec& guiSpec)
{
    spec = guiSpec;

    // Only the first editor opens the skin; later ones reuse the shared tables. When opening
    // fails, errorText holds the reason, the editor is sized to fit the error panel, and loaded
    // stays false. paint then shows the panel and the destructor doesn't count this editor.
    if (skinUserCount == 0)
    {
        ResourceFile skin;
        if (! skin.open (findSkinFile(), errorText))
        {
            setSize (600, 120);
            return false;
        }

        loadSkin (skin, spec);
    }

    ++skinUserCount;
    loaded = true;

    // Every slot starts empty, and createLayout fills them through addSlider, addButton and
    // addCustomWidget.
    sliders.resize ((size_t) spec.sliderCount);
    sliderAttachments.resize ((size_t) spec.sliderCount);
    buttons.resize ((size_t) spec.buttonCount);
    buttonAttachments.resize ((size_t) spec.buttonCount);
    visibilityLinks.resize ((size_t) spec.visibilityLinkCount);
    customWidgets.resize ((size_t) spec.customWidgetCount);
    customWidgetNames.resize ((size_t) spec.customWidgetCount);

    // backgroundIndex must lie within imageCount. The editor takes the size of one background
    // frame.
    const auto& background = skinImages[(size_t) spec.backgroundIndex];
    setSize (background.width, background.frameHeight);

    createLayout();
    // Runs after createLayout so that every linked component and button already exists.
    applyVisibilityLinks();
    return true;
}

void LayoutEditor::addSlider (int slot, const ParamRef& ref, int x, int y, int imageIndex)
{
    auto& widget = sliders[(size_t) slot];
    // The old attachment is dropped before the widget it refers to is replaced. A slider whose
    // parameter can't be found stays unbound.
    sliderAttachments[(size_t) slot].reset();
    widget = std::make_unique<Widget>();

    if (auto* parameter = findParameter (ref))
        sliderAttachments[(size_t) slot] = std::make_unique<juce::SliderParameterAttachment> (*parameter, *widget, nullptr);

    widget->setLookAndFeel (&widgetLookAndFeel);
    widget->imageIndex = imageIndex;
    const auto& img = skinImages[(size_t) imageIndex];
    // The widget is sized to one frame of its film strip and then moved to x, y.
    widget->setBounds (0, 0, img.width, img.frameHeight);
    widget->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    widget->setTopLeftPosition (x, y);

    setParamProperty (*widget, ref);
    addAndMakeVisible (*widget);
}

void LayoutEditor::addButton (int slot, const ParamRef& ref, int x, int y, int imageIndex)
{
    auto& button = buttons[(size_t) slot];
    buttonAttachments[(size_t) slot].reset();
    button = std::make_unique<BtnWidget> (1);

    // A ref with neither id nor index gets no lookup. One with only an index still goes to
    // findParameter, which in the base returns null without an id.
    auto* parameter = (ref.id == nullptr && ref.index < 0) ? nullptr : findParameter (ref);

    if (parameter == nullptr)
    {
        button->setClickingTogglesState (true);
        // An unbound button is a plain toggle. Repainting on click lets paintLabels re-check the
        // labels linked to it.
        button->onClick = [this] { repaint(); };
    }
    else
    {
        buttonAttachments[(size_t) slot] = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *button, nullptr);
    }

    button->setLookAndFeel (&widgetLookAndFeel);
    button->imageIndex = imageIndex;
    const auto& img = skinImages[(size_t) imageIndex];
    button->setBounds (0, 0, img.width, img.frameHeight);
    button->setTopLeftPosition (x, y);
    button->updateHitArea();

    setParamProperty (*button, ref);
    addAndMakeVisible (*button);
}

void LayoutEditor::addCustomWidget (int slot, const char* name, int x, int y, int width, int height)
{
    // Slots past the configured count are ignored. The name is stored even when createCustomWidget
    // returns nothing, which the base always does.
    if (slot >= (int) customWidgets.size())
        return;

    customWidgetNames[(size_t) slot] = juce::String::fromUTF8 (name);

    if (auto widget = createCustomWidget (customWidgetNames[(size_t) slot], slot))
    {
        widget->setBounds (x, y, width, height);
        addAndMakeVisible (*widget);
        customWidgets[(size_t) slot] = std::move (widget);
    }
}

void LayoutEditor::setSliderTint (int slot, float hueDegrees, float saturation, float brightness)
{
    // An out-of-range or empty slot is ignored.
    if (slot >= 0 && slot < (int) sliders.size() && sliders[(size_t) slot] != nullptr)
        sliders[(size_t) slot]->setTint (hueDegrees, saturation, brightness);
}

juce::RangedAudioParameter* LayoutEditor::findParameter (const ParamRef& ref)
{
    // Only the id is used. The search runs linearly over all processor parameters and returns null
    // when no id matches or the match isn't a ranged parameter.
    if (ref.id == nullptr)
        return nullptr;

    const auto id = juce::String::fromUTF8 (ref.id);

    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID == id)
                return dynamic_cast<juce::RangedAudioParameter*> (withId);

    return nullptr;
}

std::unique_ptr<juce::Component> LayoutEditor::createCustomWidget (const juce::String&, int)
{
    return nullptr;
}

void LayoutEditor::setParamProperty (juce::Component& component, const ParamRef& ref)
{
    // An id takes precedence over an index. With neither, no property is set.
    if (ref.id != nullptr)
        component.getProperties().set (paramPropertyId, juce::String::fromUTF8 (ref.id));
    else if (ref.index >= 0)
        component.getProperties().set (paramPropertyId, ref.index);
}

void LayoutEditor::applyVisibilityLinks()
{
    for (auto& link : visibilityLinks)
    {
        if (link.button == nullptr)
            continue;

        // One toggle state drives two components in opposite ways; missing ends are skipped.
        const bool on = link.button->getToggleState();
        if (link.showWhenOn != nullptr)
            link.showWhenOn->setVisible (on);
        if (link.showWhenOff != nullptr)
            link.showWhenOff->setVisible (! on);
    }
}

void LayoutEditor::paint (juce::Graphics& g)
{
    if (! loaded)
    {
        paintLoadError (g);
        return;
    }

    const auto& background = skinImages[(size_t) spec.backgroundIndex];
    // The background is always drawn from frame 0 at the editor's origin.
    drawSkinFrame (g, background.image, background, 0, { 0, 0, background.width, background.frameHeight });
    paintLabels (g);
}

void LayoutEditor::paintLoadError (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff1a0000));

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    // Box sizes are kept non-negative, so a very small editor still paints without negative
    // rectangles. The error text wraps to at most 4 lines.
    g.drawText (processor.getName() + ": Failed to load GUI resources",
                juce::Rectangle<int> (16, 16, juce::jmax (0, w - 32), juce::jmin (36, juce::jmax (0, h - 32))),
                juce::Justification::centredLeft, true);

    g.setFont (juce::Font (13.0f, juce::Font::plain));
    g.setColour (juce::Colour (0xffff8080));
    g.drawFittedText (errorText, juce::Rectangle<int> (16, 60, juce::jmax (0, w - 32), juce::jmax (0, h - 76)),
                      juce::Justification::topLeft, 4);
}

void LayoutEditor::paintLabels (juce::Graphics& g)
{
    for (const auto& label : overlayLabels)
    {
        // A linked label is drawn only while its button's state matches showWhen. A missing or
        // out-of-range button hides the label.
        if (label.linkedButton >= 0)
        {
            if (label.linkedButton >= (int) buttons.size() || buttons[(size_t) label.linkedButton] == nullptr)
                continue;
            if ((buttons[(size_t) label.linkedButton]->getToggleState() ? 1 : 0) != label.showWhen)
                continue;
        }

        g.setColour (label.colour);
        g.setFont (juce::Font (label.fontHeight, juce::Font::plain));

        // A centred label sits in an 80×14 box centred on x, y; otherwise the box's top-left
        // corner is at x, y.
        if (label.centred)
            g.drawText (label.text, label.x - 40, label.y - 7, 80, 14, juce::Justification::centred, false);
        else
            g.drawText (label.text, label.x, label.y, 80, 14, juce::Justification::centredLeft, false);
    }
}
}
