#include "engine/StateText.h"
#include "presets/ApvtsPresetHost.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace orv
{
namespace
{
// One of the root's two names: where its value lies in the text, and what
// it says.
struct LinkName
{
    explicit LinkName (const juce::Identifier& name) : attribute (name) {}

    const juce::Identifier& attribute;
    bool present = false;
    const char* begin = nullptr;   // the value, between the quotes
    const char* end = nullptr;
    std::string utf8;              // decoded, up to the bound
    bool tooLong = false;

    bool usable() const
    {
        return ! present || (! tooLong && juce::CharPointer_UTF8::isValidString (begin, (int) (end - begin)));
    }
};

// A strict reading of the state's XML text, one byte at a time and without
// recursion. Everything it accepts, the framework's parser reads the same
// way (same names, same nesting), so the checks below hold for what the
// parser builds.
class StateTextReader
{
public:
    StateTextReader (const char* begin, const char* endOfText, LinkName& bankName, LinkName& presetName)
        : start (begin), p (begin), end (endOfText), links { &bankName, &presetName } {}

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
            if (! withinBound() || ! take ('<'))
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
                if (name.empty() || ! readAttributes (depth == 0, selfClosing))
                    return false;

                if (! selfClosing)
                    open[depth++] = name;
            }

            skipWhitespace();   // and no other text between the tags
        }
        while (depth > 0);

        return p == end && withinBound();
    }

private:
    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                 || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // The parser's whitespace.
    static bool isWhitespace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

    // The text read so far, but for the two names' values.
    bool withinBound() const noexcept
    {
        return (size_t) (p - start) - linkBytes <= maxStateTextBytes;
    }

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
        const auto* nameStart = p;
        while (p != end && isNameChar (*p))
            ++p;
        return { nameStart, (size_t) (p - nameStart) };
    }

    LinkName* linkNamed (std::string_view name) const
    {
        for (auto* link : links)
            if (name == link->attribute.getCharPointer().getAddress())
                return link;
        return nullptr;
    }

    // After the tag's name, up to and including its "/>" or ">".
    bool readAttributes (bool isRoot, bool& selfClosing)
    {
        std::vector<std::string_view> names;

        for (;;)
        {
            skipWhitespace();

            if (! withinBound())
                return false;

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

            auto* link = isRoot ? linkNamed (name) : nullptr;
            if (! readQuotedValue (link))
                return false;

            // ValueTree::fromXml reads "base64:name" as name.
            const std::string_view prefix ("base64:");
            names.push_back (name.substr (name.compare (0, prefix.size(), prefix) == 0 ? prefix.size() : 0));
        }

        std::sort (names.begin(), names.end());
        return std::adjacent_find (names.begin(), names.end()) == names.end();
    }

    // Decodes the value into `link` when given one.
    bool readQuotedValue (LinkName* link)
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const char quote = *p++;
        const auto* valueStart = p;
        const auto* run = p;

        while (p != end && *p != quote)
        {
            if (*p == '<')
                return false;

            if (*p != '&')
            {
                ++p;
                continue;
            }

            if (link != nullptr)
                append (*link, run, p);

            const auto character = readReference();
            if (character == 0)
                return false;

            if (link != nullptr)
            {
                char bytes[4];
                juce::CharPointer_UTF8 written (bytes);
                written.write (character);
                append (*link, bytes, written.getAddress());
            }

            run = p;
        }

        if (link != nullptr)
        {
            append (*link, run, p);
            link->present = true;
            link->begin = valueStart;
            link->end = p;
            linkBytes += (size_t) (p - valueStart);
        }

        return take (quote);
    }

    static void append (LinkName& link, const char* from, const char* to)
    {
        const auto n = (size_t) (to - from);

        if (link.tooLong || link.utf8.size() + n > maxPresetLinkNameBytes)
            link.tooLong = true;
        else
            link.utf8.append (from, n);
    }

    // At a '&': one of the predefined entities, or a character given by its
    // number; the character it stands for, 0 when it is neither. Nothing
    // else can expand without a DTD; the parser would keep other names as
    // text, which the plug-in never writes.
    juce::juce_wchar readReference()
    {
        constexpr std::pair<std::string_view, char> entities[] = {
            { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' }
        };

        for (const auto& [entity, character] : entities)
            if (startsWith (entity))
            {
                p += entity.size();
                return character;
            }

        if (! startsWith ("&#"))
            return 0;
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
                return 0;
            code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
        }

        // A character that a string can hold: no zero, no surrogate, none
        // beyond Unicode.
        const bool isCharacter = code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        return digits > 0 && isCharacter && take (';') ? (juce::juce_wchar) code : 0;
    }

    const char* const start;
    const char* p;
    const char* const end;
    LinkName* const links[2];
    size_t linkBytes = 0;
};

// How the framework prints a double that is no finite number (the sign of a
// NaN included, which the C library prints).
bool isPrintedNonFiniteNumber (const juce::String& text)
{
    return juce::StringArray { "nan", "-nan", "inf", "-inf" }.contains (text);
}

// The text for the framework's parser: the names' values left empty. Empty
// when what is left is not UTF-8, over which the parser's character walk
// would step past the end.
juce::String textWithoutLinkNames (const char* text, const char* end, const LinkName& bankName, const LinkName& presetName)
{
    std::vector<const LinkName*> inOrder;
    for (const auto* link : { &bankName, &presetName })
        if (link->present)
            inOrder.push_back (link);
    std::sort (inOrder.begin(), inOrder.end(), [] (auto* a, auto* b) { return a->begin < b->begin; });

    std::string kept;
    const auto* from = text;

    for (const auto* link : inOrder)
    {
        kept.append (from, link->begin);
        from = link->end;
    }

    kept.append (from, end);

    if (! juce::CharPointer_UTF8::isValidString (kept.data(), (int) kept.size()))
        return {};

    return juce::String::fromUTF8 (kept.data(), (int) kept.size());
}
} // namespace

StateBlock readStateBlock (const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    constexpr int headerSize = 8;
    const auto* bytes = static_cast<const char*> (data);

    if (sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)   // "VC2!"
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    const auto* text = bytes + headerSize;
    const auto* end = std::find (text, text + juce::jmin (sizeInBytes - headerSize, length), '\0');

    LinkName bankName { ApvtsPresetHost::presetBankProperty };
    LinkName presetName { ApvtsPresetHost::presetNameProperty };

    if (! StateTextReader (text, end, bankName, presetName).read())
        return {};

    const auto kept = textWithoutLinkNames (text, end, bankName, presetName);
    const auto xml = juce::parseXML (kept);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootType.toString()))
        return {};

    // NaN or infinity would reach the filters and the next save. Earlier
    // versions saved a value that a host had set to NaN as the framework
    // prints it; that one parameter takes its default, the others restore.
    for (auto* child : xml->getChildIterator())
    {
        if (! child->hasAttribute ("value") || std::isfinite (child->getDoubleAttribute ("value")))
            continue;

        if (! isPrintedNonFiniteNumber (child->getStringAttribute ("value")))
            return {};

        child->removeAttribute ("value");
    }

    StateBlock block { juce::ValueTree::fromXml (*xml) };

    if (! bankName.usable() || ! presetName.usable())
    {
        block.presetLinkDropped = true;

        for (const auto* property : { &ApvtsPresetHost::presetBankProperty, &ApvtsPresetHost::presetNameProperty,
                                      &ApvtsPresetHost::presetDirtyProperty })
            block.tree.removeProperty (*property, nullptr);
    }
    else
    {
        for (const auto* link : { &bankName, &presetName })
            if (link->present)
                block.tree.setProperty (link->attribute, juce::String::fromUTF8 (link->utf8.data(), (int) link->utf8.size()), nullptr);
    }

    return block;
}
}
