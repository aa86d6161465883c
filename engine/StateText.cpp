#include "engine/StateText.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <string_view>
#include <vector>

namespace orv
{
namespace
{
// A strict reading of the state's XML text, one byte at a time and without
// recursion. Everything it accepts, the framework's parser reads the same
// way (same names, same nesting), so the checks below hold for what the
// parser builds.
class StateTextReader
{
public:
    StateTextReader (const char* begin, const char* endOfText) : p (begin), end (endOfText) {}

    bool read()
    {
        skipWhitespace();

        if (startsWith ("<?"))
        {
            const std::string_view closing ("?>");
            const auto* close = std::search (p + 2, end, closing.begin(), closing.end());
            if (close == end)
                return false;
            p = close + 2;
            skipWhitespace();
        }

        int depth = 0;
        int children = 0;
        std::string_view open[maxStateDepth];

        do
        {
            if (! take ('<'))
                return false;

            if (take ('/'))
            {
                if (depth == 0 || readName() != open[depth - 1])
                    return false;
                skipWhitespace();
                if (! take ('>'))
                    return false;
                --depth;
            }
            else
            {
                if (depth == maxStateDepth || (depth == 1 && ++children > maxStateChildren))
                    return false;

                const auto name = readName();
                bool selfClosing = false;
                if (name.empty() || ! readAttributes (selfClosing))
                    return false;

                if (! selfClosing)
                    open[depth++] = name;
            }

            skipWhitespace();   // and no other text between the tags
        }
        while (depth > 0);

        return p == end;
    }

private:
    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                 || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // The parser's whitespace.
    static bool isWhitespace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

    bool startsWith (std::string_view s) const noexcept
    {
        return (size_t) (end - p) >= s.size() && std::equal (s.begin(), s.end(), p);
    }

    bool take (char c) noexcept
    {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }

    void skipWhitespace() noexcept
    {
        while (p != end && isWhitespace (*p))
            ++p;
    }

    std::string_view readName() noexcept
    {
        const auto* start = p;
        while (p != end && isNameChar (*p))
            ++p;
        return { start, (size_t) (p - start) };
    }

    // After the tag's name, up to and including its "/>" or ">".
    bool readAttributes (bool& selfClosing)
    {
        std::vector<std::string_view> names;

        for (;;)
        {
            skipWhitespace();

            if (startsWith ("/>") || startsWith (">"))
            {
                selfClosing = *p == '/';
                p += selfClosing ? 2 : 1;
                break;
            }

            const auto name = readName();
            skipWhitespace();
            if (name.empty() || ! take ('='))
                return false;
            skipWhitespace();
            if (! readQuotedValue())
                return false;
            names.push_back (name);
        }

        std::sort (names.begin(), names.end());
        return std::adjacent_find (names.begin(), names.end()) == names.end();
    }

    bool readQuotedValue()
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const char quote = *p++;

        while (p != end && *p != quote)
        {
            if (*p == '<')
                return false;

            if (*p != '&')
                ++p;
            else if (! readReference())
                return false;
        }

        return take (quote);
    }

    // At a '&': one of the predefined entities, or a character given by
    // its number. Nothing else can expand without a DTD; the parser would
    // keep other names as text, which the plug-in never writes.
    bool readReference()
    {
        for (std::string_view entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            if (startsWith (entity))
            {
                p += entity.size();
                return true;
            }

        if (! startsWith ("&#"))
            return false;
        p += 2;

        const bool hex = take ('x');
        const int maxDigits = hex ? 6 : 7;
        juce::uint32 code = 0;
        int digits = 0;

        for (; p != end && *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                                  : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0 || digits == maxDigits)
                return false;
            code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
        }

        // A character that a string can hold: no zero, no surrogate, none
        // beyond Unicode.
        const bool isCharacter = code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        return digits > 0 && isCharacter && take (';');
    }

    const char* p;
    const char* const end;
};
} // namespace

bool isStateTextAcceptable (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8;
    const auto* bytes = static_cast<const char*> (data);
    const auto length = sizeInBytes > headerSize ? (int) juce::ByteOrder::littleEndianInt (bytes + 4) : 0;

    if (length <= 0)
        return true;   // the framework refuses it unread

    // Looking for the zero byte beyond the bound would only cost time.
    const auto* text = bytes + headerSize;
    const auto available = (size_t) juce::jmin (sizeInBytes - headerSize, length);
    const auto* searchEnd = text + juce::jmin (available, maxStateTextBytes + 1);
    const auto* end = std::find (text, searchEnd, '\0');

    if ((size_t) (end - text) > maxStateTextBytes)
        return false;

    // The parser's character walk steps over the end of text that is not
    // UTF-8.
    if (! juce::CharPointer_UTF8::isValidString (text, (int) (end - text)))
        return false;

    return StateTextReader (text, end).read();
}
}
