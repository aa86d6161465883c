#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// The one loaded skin, shared by every open editor of every plug-in instance
// in the process. Filled by the first editor that loads the skin, emptied by
// the last one that closes; message thread only, no lock.
namespace orv
{
    // A vertical film strip: frame k is the source rectangle
    // (0, k * frameHeight, width, frameHeight).
    struct SkinImage
    {
        juce::Image image;
        int width = 0;
        int frameHeight = 0;
        int numFrames = 1;
    };

    // Draws frame `frame` of `strip` into dest, scaled when the sizes differ.
    // `strip` is the entry's own image or a tinted copy with its geometry.
    void drawSkinFrame (juce::Graphics&, const juce::Image& strip, const SkinImage& geometry, int frame,
                        juce::Rectangle<int> dest);

    extern std::vector<SkinImage> skinImages;
    extern juce::Typeface::Ptr skinTypeface;
    extern int skinUserCount;

    // The skin image at an index, or null when the skin has none there (index
    // outside the table, or an entry whose image is missing).
    const SkinImage* findSkinImage (int imageIndex);

    // Component properties: a control's parameter ID (or index), and "draw
    // this control dimmed".
    extern const juce::Identifier paramPropertyId;
    extern const juce::Identifier dimPropertyId;

    // Keeps two components' visibility in step with a button's toggle state.
    struct VisibilityLink
    {
        juce::Button* button = nullptr;
        juce::Component* showWhenOn = nullptr;
        juce::Component* showWhenOff = nullptr;
    };

    // "GUI.orv" beside the module: the bundle's Resources folder first, then a
    // Resources folder inside the module's folder, then the module's folder.
    // When none exists, the first place (so the error names it).
    juce::File findSkinFile();

    // The skin's typeface at the given height, or the default font when the
    // skin brought none.
    juce::Font getSkinFont (float height);
}
