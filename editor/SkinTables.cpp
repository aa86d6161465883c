/*
 * Holds the skin state shared by the editor's widgets: the images with their strip geometry, the
 * typeface and a user count. It also provides helpers that look up images, draw one frame of a
 * strip, locate the skin file and make fonts.
 */
#include "editor/SkinTables.h"
#include "platform/Platform.h"

namespace orv
{
std::vector<SkinImage> skinImages;
juce::Typeface::Ptr skinTypeface;
int skinUserCount = 0;

const juce::Identifier paramPropertyId ("orvParam");
const juce::Identifier dimPropertyId ("orvDim");

const SkinImage* findSkinImage (int imageIndex)
{
    // An index out of range or an image that failed to load gives nullptr, so callers skip
    // drawing.
    if (! juce::isPositiveAndBelow (imageIndex, (int) skinImages.size()))
        return nullptr;

    const auto& skin = skinImages[(size_t) imageIndex];
    return skin.image.isNull() ? nullptr : &skin;
}

void drawSkinFrame (juce::Graphics& g, const juce::Image& strip, const SkinImage& geometry, int frame,
                    juce::Rectangle<int> dest)
{
    // Frame k is read from y = k * frameHeight and scaled into dest.
    g.drawImage (strip, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                 0, frame * geometry.frameHeight, geometry.width, geometry.frameHeight, false);
}

juce::File findSkinFile()
{
    const auto moduleFolder = platform::getModuleFile().getParentDirectory();
    const juce::File candidates[] = {
        platform::getBundleResourcesFolder().getChildFile ("GUI.orv"),
        moduleFolder.getChildFile ("Resources").getChildFile ("GUI.orv"),
        moduleFolder.getChildFile ("GUI.orv"),
    };

    // The first candidate that exists wins. If none exists, the bundle path is returned even
    // though no file is there.
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;

    return candidates[0];
}

juce::Font getSkinFont (float height)
{
    // Falls back to the default plain font when no skin typeface is loaded.
    if (skinTypeface != nullptr)
        return juce::Font (skinTypeface).withHeight (height);

    return juce::Font (height, juce::Font::plain);
}
}
