#pragma once
#include "editor/SkinTables.h"
#include <map>
#include <tuple>

// Colour tints of film strips. A tinted strip is expensive to make (every
// pixel of all its frames), so one copy per distinct quantised tint is kept
// for the whole process and shared by every knob that asks for it.
namespace orv
{
    struct TintKey
    {
        int imageIndex = 0;
        int hueDegrees = 0;        // 0..359
        int saturationPercent = 100;
        int brightnessPercent = 100;

        bool isIdentity() const noexcept
        {
            return hueDegrees == 0 && saturationPercent == 100 && brightnessPercent == 100;
        }

        bool operator< (const TintKey& other) const noexcept
        {
            return std::tie (imageIndex, hueDegrees, saturationPercent, brightnessPercent)
                 < std::tie (other.imageIndex, other.hueDegrees, other.saturationPercent, other.brightnessPercent);
        }

        bool operator== (const TintKey& other) const noexcept
        {
            return ! (*this < other) && ! (other < *this);
        }
    };

    // Whole degrees brought into 0..359 and hundredths of the two factors,
    // so nearly equal requests land on one cache entry.
    TintKey makeTintKey (int imageIndex, float hueDegrees, float saturation, float brightness);

    using TintCache = std::map<TintKey, juce::Image>;
    TintCache& tintCache();
    void clearTintCache();

    // A recoloured ARGB copy of the whole strip: every pixel's hue is rotated;
    // colourful pixels also get the saturation and brightness change, fading
    // in between 20 % and 50 % chroma so greys and near-greys stay as they are.
    juce::Image createTintedImage (const SkinImage& source, float hueDegrees, float saturation, float brightness);
}
