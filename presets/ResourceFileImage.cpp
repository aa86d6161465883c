#include "presets/ResourceFile.h"
#include <juce_graphics/juce_graphics.h>
#include <png.h>

namespace
{
// The framework's PNG loader, as built against the system's libpng, crashes
// on damaged images (its error handler returns into libpng). The library's
// own simplified reader handles every error itself: only data that it
// decodes completely is handed on to the framework's loader.
bool decodesCleanly (const juce::MemoryBlock& data)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_memory (&image, data.getData(), data.getSize()))
        return false;

    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (image));
    const auto ok = png_image_finish_read (&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free (&image);
    return ok;
}
} // namespace

// Kept apart from the container code so that reading containers needs no
// graphics module.
juce::Image ResourceFile::loadImage (const juce::String& entryName) const
{
    const auto data = readEntry (entryName, {});

    if (data.isEmpty() || ! decodesCleanly (data))
        return {};

    juce::MemoryInputStream in (data, false);
    juce::PNGImageFormat png;
    return png.decodeImage (in);
}
