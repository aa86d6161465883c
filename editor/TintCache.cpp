/*
 * Recoloured copies of film strips and the one process-wide cache that shares them. makeTintKey
 * rounds a request so nearby tints share an entry; a caller looks the key up in tintCache() and,
 * on a miss, fills it with createTintedImage, which rotates every pixel's hue and blends in the
 * saturation and brightness change by how colourful the pixel is.
 */
#include "editor/TintCache.h"
#include <algorithm>
#include <cmath>

namespace orv
{
TintKey makeTintKey (int imageIndex, float hueDegrees, float saturation, float brightness)
{
    TintKey key;
    key.imageIndex = imageIndex;
    // The double modulo brings any whole hue into 0..359: -30.4 rounds to -30, % 360 stays -30,
    // then +360 and % 360 give 330.
    key.hueDegrees = ((juce::roundToInt (hueDegrees) % 360) + 360) % 360;
    key.saturationPercent = juce::roundToInt (saturation * 100.0f);
    key.brightnessPercent = juce::roundToInt (brightness * 100.0f);
    return key;
}

TintCache& tintCache()
{
    static TintCache cache;
    return cache;
}

void clearTintCache()
{
    tintCache().clear();
}

namespace
{
    // Hue rotation about the luminance axis (luma weights 0.213, 0.715, 0.072).
    struct HueRotation
    {
        float m[3][3];

        // Each row sums to 1 at any angle, so greys keep their value, and theta 0 gives the
        // identity matrix.
        explicit HueRotation (float theta)
        {
            const float c = std::cos (theta);
            const float s = std::sin (theta);
            m[0][0] = 0.213f + c * 0.787f - s * 0.213f;
            m[0][1] = 0.715f - c * 0.715f - s * 0.715f;
            m[0][2] = 0.072f - c * 0.072f + s * 0.928f;
            m[1][0] = 0.213f - c * 0.213f + s * 0.143f;
            m[1][1] = 0.715f + c * 0.285f + s * 0.140f;
            m[1][2] = 0.072f - c * 0.072f - s * 0.283f;
            m[2][0] = 0.213f - c * 0.213f - s * 0.787f;
            m[2][1] = 0.715f - c * 0.715f + s * 0.715f;
            m[2][2] = 0.072f + c * 0.928f + s * 0.072f;
        }
    };

    juce::uint8 toByte (float v) noexcept
    {
        return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v));
    }
}

juce::Image createTintedImage (const SkinImage& source, float hueDegrees, float saturation, float brightness)
{
    if (! source.image.isValid())
        return {};

    const HueRotation rot (hueDegrees * 0.017453292f);
    auto result = source.image.convertedToFormat (juce::Image::ARGB);
    // convertedToFormat may return the source itself when it is already ARGB; writing into that
    // would recolour the skin's own strip.
    if (result.getPixelData() == source.image.getPixelData())
        result = result.createCopy();

    const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

        for (int x = 0; x < pixels.width; ++x, ++p)
        {
            // Fully transparent black maps to itself; strips are mostly that.
            if (p->getNativeARGB() == 0)
                continue;

            // Colours are taken as stored (premultiplied); the chroma ratio
            // does not depend on alpha.
            const float r = p->getRed(), g = p->getGreen(), b = p->getBlue();
            const float mx = std::max (r, std::max (g, b));
            const float mn = std::min (r, std::min (g, b));

            float w = 0.0f;
            if (mx > 0.0f)
            {
                // A chroma ratio of 0.2..0.5 maps to w 0..1: max 200 with min 100 gives 0.5 and w
                // 1, while min 170 gives 0.15 and w 0.
                const float t = ((mx - mn) / mx - 0.2f) / 0.3f;
                w = t < 0.0f ? 0.0f : std::min (1.0f, t);
            }

            const float f = w * w * (3.0f - 2.0f * w);

            const float rr = rot.m[0][0] * r + rot.m[0][1] * g + rot.m[0][2] * b;
            const float gg = rot.m[1][0] * r + rot.m[1][1] * g + rot.m[1][2] * b;
            const float bb = rot.m[2][0] * r + rot.m[2][1] * g + rot.m[2][2] * b;
            // Saturation scales each channel's distance from the rotated luma e, brightness scales
            // that result, and the smoothstep weight f blends from the rotated colour (f 0) to the
            // fully adjusted one (f 1).
            const float e = 0.213f * rr + 0.715f * gg + 0.072f * bb;

            const auto adjust = [&] (float v) { return v + f * ((((v - e) * saturation + e) * brightness) - v); };

            p->setARGB (p->getAlpha(), toByte (adjust (rr)), toByte (adjust (gg)), toByte (adjust (bb)));
        }
    }

    return result;
}
}
