#include "presets/ResourceText.h"
#include <cstring>

size_t validUtf8Length (const unsigned char* p, const unsigned char* end)
{
    size_t length = 0;
    uint32_t value = 0, smallest = 0;

    if (*p < 0x80)                { return 1; }
    else if ((*p & 0xe0) == 0xc0) { length = 2; value = *p & 0x1fu; smallest = 0x80; }
    else if ((*p & 0xf0) == 0xe0) { length = 3; value = *p & 0x0fu; smallest = 0x800; }
    else if ((*p & 0xf8) == 0xf0) { length = 4; value = *p & 0x07u; smallest = 0x10000; }
    else                          { return 0; }

    if ((size_t) (end - p) < length)
        return 0;

    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xc0) != 0x80)
            return 0;

        value = (value << 6) | (p[i] & 0x3fu);
    }

    if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;

    return length;
}

juce::String resourceDataToString (const juce::MemoryBlock& data)
{
    // The framework's decoder trusts its input: a malformed sequence can make
    // it measure and copy past the text. Each one becomes U+FFFD first.
    // Well-formed runs are copied whole: a bank's entry may be tens of
    // megabytes of text.
    const auto* p = static_cast<const unsigned char*> (data.getData());
    const auto* const end = p + data.getSize();
    const auto* run = p;
    juce::MemoryOutputStream text (data.getSize() + 1);

    while (p < end)
    {
        if (*p < 0x80)
        {
            // ASCII, eight bytes at a time where there are eight.
            for (++p; end - p >= 8; p += 8)
            {
                uint64_t eight;
                std::memcpy (&eight, p, 8);
                if ((eight & 0x8080808080808080u) != 0)
                    break;
            }
        }
        else if (const auto length = validUtf8Length (p, end); length > 0)
        {
            p += length;
        }
        else
        {
            text.write (run, (size_t) (p - run));
            text.write ("\xef\xbf\xbd", 3);
            run = ++p;
        }
    }

    text.write (run, (size_t) (p - run));
    text.writeByte (0);
    return juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (text.getData())));
}
