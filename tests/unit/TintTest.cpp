/*
 * Tests the editor's tint. It checks how makeTintKey rounds hue into whole degrees and the factors
 * into percent, and when a key counts as identity. It also checks how keys order and compare.
 * Finally it checks what createTintedImage produces for one-row strips built by makeStrip and read
 * back raw by storedPixel, covering greys, clamping, the low-chroma band, hue rotation, alpha,
 * geometry, the source left unchanged and a null source.
 */
#include <gtest/gtest.h>
#include "editor/TintCache.h"

namespace
{
    struct Rgba { int r, g, b, a; };

    // Pixels are written and read as stored (premultiplied), as the tint sees them.
    orv::SkinImage makeStrip (const std::vector<Rgba>& pixels)
    {
        orv::SkinImage strip;
        // The image is created cleared; width equals the pixel count and each frame is one row
        // high.
        strip.image = juce::Image (juce::Image::ARGB, (int) pixels.size(), 1, true);
        strip.width = (int) pixels.size();
        strip.frameHeight = 1;
        const juce::Image::BitmapData data (strip.image, juce::Image::BitmapData::writeOnly);
        // Setting the channels straight into the PixelARGB stores them without premultiplying, so
        // the tint sees exactly the given values.
        for (size_t i = 0; i < pixels.size(); ++i)
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer ((int) i, 0))
                ->setARGB ((juce::uint8) pixels[i].a, (juce::uint8) pixels[i].r, (juce::uint8) pixels[i].g, (juce::uint8) pixels[i].b);
        return strip;
    }

    Rgba storedPixel (const juce::Image& image, int x)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, 0));
        return { p->getRed(), p->getGreen(), p->getBlue(), p->getAlpha() };
    }
}

TEST (EditorTintKey, QuantisesHueIntoWholeDegreesAndFactorsIntoPercent)
{
    struct Case { float hue, sat, bright; int keyHue, keySat, keyBright; bool identity; };
    const Case cases[] = {
        { -8.0f, 1.1f, 1.15f, 352, 110, 115, false },
        { -49.0f, 1.1f, 1.3f, 311, 110, 130, false },
        { 360.4f, 1.0f, 1.0f, 0, 100, 100, true },
        { 0.0f, 1.0f, 1.0f, 0, 100, 100, true },
        { 360.0f, 1.004f, 0.996f, 0, 100, 100, true },
        { -360.0f, 1.0f, 1.0f, 0, 100, 100, true },
        { 179.0f, 1.1f, 1.7f, 179, 110, 170, false },
        { 719.6f, 1.0f, 1.0f, 0, 100, 100, true },
        { -0.4f, 0.994f, 1.0f, 0, 99, 100, false },
    };

    for (const auto& c : cases)
    {
        const auto key = orv::makeTintKey (3, c.hue, c.sat, c.bright);
        EXPECT_EQ (key.imageIndex, 3);
        EXPECT_EQ (key.hueDegrees, c.keyHue) << c.hue;
        EXPECT_EQ (key.saturationPercent, c.keySat) << c.sat;
        EXPECT_EQ (key.brightnessPercent, c.keyBright) << c.bright;
        EXPECT_EQ (key.isIdentity(), c.identity) << c.hue;
    }
}

TEST (EditorTintKey, OrdersByImageThenHueThenSaturationThenBrightness)
{
    // a is below b despite larger later fields because the image index is compared first; b and c
    // differ only in brightness.
    const orv::TintKey a { 1, 359, 200, 200 }, b { 2, 0, 0, 0 }, c { 2, 0, 0, 1 };
    EXPECT_TRUE (a < b);
    EXPECT_TRUE (b < c);
    EXPECT_FALSE (c < b);
    EXPECT_TRUE (b == orv::TintKey ({ 2, 0, 0, 0 }));
}

TEST (EditorCreateTintedImage, MatchesHandComputedPixels)
{
    struct Case { const char* what; Rgba in; float hue, sat, bright; Rgba out; };
    const Case cases[] = {
        // Greys and black carry no chroma: unchanged by any tint.
        { "grey", { 100, 100, 100, 255 }, 179.0f, 1.1f, 1.7f, { 100, 100, 100, 255 } },
        { "white", { 255, 255, 255, 255 }, 311.0f, 1.1f, 1.3f, { 255, 255, 255, 255 } },
        { "black", { 0, 0, 0, 255 }, 150.0f, 1.1f, 1.4f, { 0, 0, 0, 255 } },
        // Fully saturated: E = 21.3; R = ((100 - 21.3) * 1.1 + 21.3) * 1.7 = 183.379,
        // G = B = ((0 - 21.3) * 1.1 + 21.3) * 1.7 = -3.621, clamped.
        { "saturated red", { 100, 0, 0, 255 }, 0.0f, 1.1f, 1.7f, { 183, 0, 0, 255 } },
        // ((200 - 42.6) * 1.1 + 42.6) * 1.7 = 366.8: clamped at 255.
        { "clamped red", { 200, 0, 0, 255 }, 0.0f, 1.1f, 1.7f, { 255, 0, 0, 255 } },
        // Chroma 0.35: t = 0.5, smooth weight 0.5. E = 72.455; R = 100 + 0.5 * 27.545,
        // G = B = 65 + 0.5 * (57.545 - 65).
        { "smoothstep band", { 100, 65, 65, 255 }, 0.0f, 2.0f, 1.0f, { 114, 61, 61, 255 } },
        // Chroma 0.2 exactly: weight 0, no saturation change.
        { "band edge", { 100, 80, 80, 255 }, 0.0f, 2.0f, 1.5f, { 100, 80, 80, 255 } },
        // A quarter turn: rows (0.213 - 0.213, 0.213 + 0.143, 0.213 - 0.787) times 100.
        { "hue rotation", { 100, 0, 0, 255 }, 90.0f, 1.0f, 1.0f, { 0, 36, 0, 255 } },
        // Stored premultiplied values are used as they are; alpha is kept and
        // the colour is still clamped only at 255.
        { "half alpha", { 100, 0, 0, 128 }, 0.0f, 1.1f, 1.7f, { 183, 0, 0, 128 } },
        { "transparent", { 0, 0, 0, 0 }, 179.0f, 1.1f, 1.7f, { 0, 0, 0, 0 } },
    };

    // All inputs share one strip. Each case tints the whole strip and checks only its own pixel.
    std::vector<Rgba> inputs;
    for (const auto& c : cases)
        inputs.push_back (c.in);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // The strip is rebuilt for every case, so no case sees the output of another.
        const auto source = makeStrip (inputs);
        const auto tinted = orv::createTintedImage (source, c.hue, c.sat, c.bright);
        ASSERT_TRUE (tinted.isValid());
        const auto px = storedPixel (tinted, (int) i);
        EXPECT_EQ (px.r, c.out.r) << c.what;
        EXPECT_EQ (px.g, c.out.g) << c.what;
        EXPECT_EQ (px.b, c.out.b) << c.what;
        EXPECT_EQ (px.a, c.out.a) << c.what;
    }
}

TEST (EditorCreateTintedImage, LeavesTheSourceUntouchedAndKeepsGeometry)
{
    const auto source = makeStrip ({ { 40, 110, 230, 255 }, { 10, 20, 30, 200 } });
    const auto tinted = orv::createTintedImage (source, 179.0f, 1.1f, 1.7f);

    EXPECT_EQ (tinted.getWidth(), 2);
    EXPECT_EQ (tinted.getHeight(), 1);
    // Different pixel data shows a new image. The source keeps its blue of 230 while the tinted
    // copy's blue changes.
    EXPECT_NE (tinted.getPixelData(), source.image.getPixelData());
    EXPECT_EQ (storedPixel (source.image, 0).r, 40);
    EXPECT_EQ (storedPixel (source.image, 0).b, 230);
    EXPECT_NE (storedPixel (tinted, 0).b, 230);
}

TEST (EditorCreateTintedImage, NullSourceGivesNullImage)
{
    // A default SkinImage holds no image, so the result is invalid.
    EXPECT_FALSE (orv::createTintedImage (orv::SkinImage {}, 90.0f, 1.1f, 1.2f).isValid());
}
