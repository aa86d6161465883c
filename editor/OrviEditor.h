#pragma once
#include "editor/LayoutEditor.h"
#include "browser/PresetBar.h"

class OrviProcessor;

// The plug-in's window: the skinned layout of the power button, the thirteen
// knobs with their band tints, and the preset selector, EQ curve and level
// meter slots.
class OrviEditor : public orv::LayoutEditor
{
public:
    explicit OrviEditor (OrviProcessor&);
    ~OrviEditor() override;

    // Skin images in table order, as the layout refers to them.
    enum SkinImageIndex
    {
        panelImage = 0,
        bigKnobImage,
        smallKnobImage,
        powerButtonImage,
        browserBackgroundImage,
        browserPrevImage,
        browserNextImage,
        skinImageCount
    };

    static const orv::GuiSpec guiSpec;

    // Loads the seven images of the skin into orv::skinImages with their
    // frame counts; the framework derives the frame sizes.
    static void loadSkinImages (const ResourceFile&);

    void createLayout() override;
    std::unique_ptr<juce::Component> createCustomWidget (const juce::String& name, int slot) override;

private:
    OrviProcessor& processor;
    // Destroyed before the base releases the widgets, so its pointer to the
    // selector face never outlives the face.
    orv::PresetBar presetBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrviEditor)
};
