#include "presets/ResourceFile.h"
#include <juce_graphics/juce_graphics.h>
#include <png.h>

namespace
{
// No skin image comes near this; a header that claims more is damaged and
// would only make the decoder allocate gigabytes.
constexpr size_t maxPixels = (size_t) 1 << 24;

// The framework's PNG loader, as built against the system's libpng, crashes
// on damaged images (its error handler returns into libpng), even on some
// that libpng's simplified reader decodes. That reader handles every error
// itself; its pixels become the image the framework's loader would make:
// premultiplied ARGB when the file has alpha, else RGB.
juce::Image decodePng (const juce::MemoryBlock& data)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_memory (&image, data.getData(), data.getSize()))
        return {};

    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;

    if ((size_t) image.width * image.height > maxPixels)
    {
        png_image_free (&image);
        return {};
    }

    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (image));
    const auto ok = png_image_finish_read (&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free (&image);

    if (! ok)
        return {};

    const auto width = (int) image.width, height = (int) image.height;
    juce::Image result (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, hasAlpha);
    const juce::Image::BitmapData dest (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* src = pixels.data() + (size_t) y * (size_t) width * 4;
        auto* line = dest.getLinePointer (y);

        for (int x = 0; x < width; ++x, src += 4, line += dest.pixelStride)
        {
            if (hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (line);
                pixel->setARGB (src[3], src[0], src[1], src[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (line)->setARGB (0, src[0], src[1], src[2]);
            }
        }
    }

    return result;
}
} // namespace

// Kept apart from the container code so that reading containers needs no
// graphics module.
juce::Image ResourceFile::loadImage (const juce::String& entryName) const
{
    const auto data = readEntry (entryName, {});
    return data.isEmpty() ? juce::Image() : decodePng (data);
}
