#pragma once
#include "editor/SkinnedWidgets.h"
#include "editor/WidgetLookAndFeel.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

class ResourceFile;

namespace orv
{
    // What a concrete editor takes from the skin file and how many control
    // slots it needs; copied into the editor when its layout is built.
    struct GuiSpec
    {
        void (*imageLoader) (const ResourceFile&) = nullptr;   // fills image and numFrames of each entry
        int imageCount = 0;
        int backgroundIndex = 0;          // its frame size is the editor size
        const char* fontEntry = nullptr;  // entry holding the skin's font file, or none
        int buttonCount = 0;
        int sliderCount = 0;
        int visibilityLinkCount = 0;
        int customWidgetCount = 0;
    };

    // A control's parameter: found by id; index is only recorded when there
    // is no id.
    struct ParamRef
    {
        int index = -1;
        const char* id = nullptr;
    };

    // Text painted over the background, optionally only while a button is
    // on (showWhen 1) or off (showWhen 0).
    struct OverlayLabel
    {
        juce::String text;
        int x = 0, y = 0;
        float fontHeight = 12.0f;
        juce::Colour colour;
        int linkedButton = -1;
        int showWhen = 1;
        bool centred = false;
    };

    // Base of a skinned editor: loads the shared skin once for all open
    // editors, builds film-strip knobs and buttons bound to parameters and
    // named custom widgets, and paints the background (or an error panel when
    // the skin cannot be opened). The last editor to close releases the skin.
    class LayoutEditor : public juce::AudioProcessorEditor
    {
    public:
        explicit LayoutEditor (juce::AudioProcessor&);
        ~LayoutEditor() override;

        void paint (juce::Graphics&) override;

        // Called last by the concrete editor's constructor with its skin
        // description. False when the skin could not be opened and the error
        // panel is shown.
        bool initialiseLayout (const GuiSpec& guiSpec);

        // Fills the shared skin tables (images with their film-strip geometry,
        // typeface) from an open skin file, as the layout's GuiSpec names them.
        static void loadSkin (const ResourceFile& skin, const GuiSpec& spec);

        virtual void createLayout() = 0;
        virtual juce::RangedAudioParameter* findParameter (const ParamRef&);
        virtual std::unique_ptr<juce::Component> createCustomWidget (const juce::String& name, int slot);

        void addSlider (int slot, const ParamRef& ref, int x, int y, int imageIndex);
        void addButton (int slot, const ParamRef& ref, int x, int y, int imageIndex);
        void addCustomWidget (int slot, const char* name, int x, int y, int width, int height);
        void setSliderTint (int slot, float hueDegrees, float saturation, float brightness);
        void setParamProperty (juce::Component&, const ParamRef&);
        void applyVisibilityLinks();

        bool isSkinLoaded() const noexcept { return loaded; }
        const juce::String& getErrorText() const noexcept { return errorText; }
        Widget* getSlider (int slot) const { return sliders[(size_t) slot].get(); }
        BtnWidget* getButton (int slot) const { return buttons[(size_t) slot].get(); }
        juce::Component* getCustomWidget (int slot) const { return customWidgets[(size_t) slot].get(); }
        const juce::String& getCustomWidgetName (int slot) const { return customWidgetNames[(size_t) slot]; }

    protected:
        void paintLoadError (juce::Graphics&);
        void paintLabels (juce::Graphics&);

        // Declaration order is destruction order reversed: attachments go
        // before their controls, the look-and-feel after every control.
        WidgetLookAndFeel widgetLookAndFeel;
        Widget7SegLookAndFeel segmentLookAndFeel;   // for digit displays; nothing here uses it
        BrowserLookAndFeel browserLookAndFeel;      // for plain menus; nothing here uses it
        std::vector<std::unique_ptr<Widget>> sliders;
        std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliderAttachments;
        std::vector<std::unique_ptr<BtnWidget>> buttons;
        std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttonAttachments;
        std::vector<VisibilityLink> visibilityLinks;
        std::vector<std::unique_ptr<juce::Component>> customWidgets;
        std::vector<juce::String> customWidgetNames;
        std::vector<OverlayLabel> overlayLabels;
        GuiSpec spec;
        bool loaded = false;
        juce::String errorText;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutEditor)
    };
}
