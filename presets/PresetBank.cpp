#include "presets/PresetBank.h"
#include <cstring>
#include <string_view>
#include <unordered_set>

const juce::String PresetBank::metaEntryName { "__PRESET_META__" };

juce::MemoryBlock PresetBank::openFile (const juce::File& bankFile, const juce::String& key, bool verifySignature,
                                        juce::String& error)
{
    constexpr int maxAttempts = 3;
    juce::MemoryBlock meta;

    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        meta.reset();

        if (! resourceFile.open (bankFile, error))
            return {};

        juce::String ignored;
        if (! verifySignature || resourceFile.verifySignature (key, ignored, false))
            meta = resourceFile.readEntry (metaEntryName, key);

        if (resourceFile.isCurrent())
            break;
    }

    return meta;
}

bool PresetBank::takeMeta (const juce::var& meta, const juce::File& bankFile)
{
    if (! meta.isObject())
        return false;

    file = bankFile;
    displayName = meta["display_name"].toString();
    if (displayName.isEmpty())
        displayName = bankFile.getFileNameWithoutExtension();

    readMeta (meta, *this);
    return true;
}

bool PresetBank::read (const juce::File& bankFile, const juce::String& key, bool verifySignature)
{
    juce::String ignored;
    return takeMeta (parseBankJson (openFile (bankFile, key, verifySignature, ignored)), bankFile);
}

void PresetBank::readMeta (const juce::var& meta, PresetBank& bank)
{
    bank.presets.clearQuick();
    bank.presetCache.clearQuick();
    bank.folderNames.clearQuick();

    if (const auto* names = meta["preset_names"].getArray())
    {
        for (int i = 0; i < names->size(); ++i)
        {
            bank.presets.add ({ names->getReference (i).toString(), makePresetEntryName (i), makePresetId(), true });
            bank.presetCache.add ({});
        }
    }

    // Repeats are found by hashing: a folder list of thousands of nested
    // paths, compared each with every other, would take minutes.
    if (const auto* folders = meta["folder_names"].getArray())
    {
        std::unordered_set<std::string_view> listed;
        listed.reserve ((size_t) folders->size());

        for (const auto& folder : *folders)
        {
            const auto path = folder.toString();

            if (listed.emplace (path.toRawUTF8(), path.getNumBytesAsUTF8()).second)
                bank.folderNames.add (path);
        }
    }
}

namespace
{
// The entry name of an index, written into `text`; its length. Made without
// formatting: reading or saving a large bank names every entry.
size_t writePresetEntryName (int index, char (&text)[32])
{
    char digits[16];
    size_t numDigits = 0;
    for (auto rest = (unsigned int) juce::jmax (0, index); numDigits < 3 || rest > 0; rest /= 10)
        digits[numDigits++] = (char) ('0' + rest % 10);

    std::memcpy (text, "preset_", 7);
    for (size_t i = 0; i < numDigits; ++i)
        text[7 + i] = digits[numDigits - 1 - i];
    text[7 + numDigits] = 0;
    return 7 + numDigits;
}
} // namespace

juce::String makePresetEntryName (int index)
{
    char text[32];
    const auto length = writePresetEntryName (index, text);
    return juce::String (juce::CharPointer_ASCII (text), length);
}

juce::String makePresetEntryName (int index, const juce::String& current)
{
    char text[32];
    const auto length = writePresetEntryName (index, text);
    if (current.getNumBytesAsUTF8() == length && std::memcmp (current.toRawUTF8(), text, length) == 0)
        return current;
    return juce::String (juce::CharPointer_ASCII (text), length);
}

//==============================================================================
namespace
{
// Like the framework's one-line JSON, but with characters beyond ASCII kept
// as raw UTF-8 instead of \u escapes.
void writeJsonString (juce::MemoryOutputStream& out, const juce::String& text)
{
    out << '"';

    // Byte by byte over the UTF-8 form: well-formed multi-byte characters go
    // out unchanged; whatever is not valid UTF-8 (a lone surrogate from some
    // other program's text, a stray byte) becomes U+FFFD, so that the file
    // stays readable for every UTF-8 reader.
    // (The text ends at its first zero byte; strlen finds it many bytes at a
    // time, which counts for names and values megabytes long.)
    const auto* p = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    const auto* const end = p + std::strlen (text.toRawUTF8());

    for (; p < end; ++p)
    {
        // Plain characters go out a run at a time.
        const auto* run = p;
        while (p < end && *p >= 32 && *p < 0x80 && *p != '"' && *p != '\\')
            ++p;
        if (p > run)
            out.write (run, (size_t) (p - run));
        if (p == end)
            break;

        const auto c = *p;

        if (c >= 0x80)
        {
            if (const auto length = validUtf8Length (p, end); length > 0)
            {
                out.write (p, length);
                p += length - 1;
            }
            else
            {
                out.write ("\xef\xbf\xbd", 3);
            }

            continue;
        }

        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\b': out << "\\b";  break;
            case '\f': out << "\\f";  break;
            case '\t': out << "\\t";  break;
            case '\r': out << "\\r";  break;
            case '\n': out << "\\n";  break;
            default:
                if (c < 32)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out.writeByte ((char) c);
                break;
        }
    }

    out << '"';
}

void writeJson (juce::MemoryOutputStream& out, const juce::var& value)
{
    if (value.isString())
    {
        writeJsonString (out, value.toString());
    }
    else if (const auto* array = value.getArray())
    {
        out << '[';
        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << ", ";
            writeJson (out, array->getReference (i));
        }
        out << ']';
    }
    else if (auto* object = value.getDynamicObject())
    {
        out << '{';
        const auto& properties = object->getProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            if (i > 0)
                out << ", ";
            writeJsonString (out, properties.getName (i).toString());
            out << ": ";
            writeJson (out, properties.getValueAt (i));
        }
        out << '}';
    }
    else
    {
        out << juce::JSON::toString (value, true, 15);   // numbers, booleans, null
    }
}

// The framework's parser recurses once per nesting level; bank files nest two
// levels deep, so a text nested absurdly deep is refused before it can
// exhaust the stack. Each value it parses (and each preset a meta entry
// lists) takes tens of bytes of memory where the text may take two: a few
// megabytes of gzip can list millions of empty names, which would take
// gigabytes. The count bound (BankLimits::maxJsonValues) takes every meta
// entry that the writer allows.
bool isBeyondParsingBounds (const char* text, size_t size)
{
    constexpr int maxDepth = 100;
    int depth = 0;
    size_t separators = 0;
    bool inString = false;

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            // To the string's end or its next escape at once: names and
            // values may be megabytes long.
            const auto* rest = text + i;
            const auto* quote = static_cast<const char*> (std::memchr (rest, '"', size - i));
            const auto* escape = static_cast<const char*> (std::memchr (rest, '\\', (size_t) ((quote != nullptr ? quote : text + size) - rest)));

            if (escape != nullptr)
            {
                i = (size_t) (escape - text) + 1;   // the escaped character is skipped with it
            }
            else if (quote != nullptr)
            {
                i = (size_t) (quote - text);
                inString = false;
            }
            else
            {
                break;
            }
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
        else if (c == ',' && ++separators >= BankLimits::maxJsonValues)
            return true;
    }

    return false;
}

// The value of the escape \uXXXX at text[i], -1 when there is none.
int unicodeEscapeAt (const char* text, size_t size, size_t i)
{
    if (i + 6 > size || text[i] != '\\' || text[i + 1] != 'u')
        return -1;

    int value = 0;

    for (size_t k = 2; k < 6; ++k)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i + k]);

        if (digit < 0)
            return -1;

        value = value * 16 + digit;
    }

    return value;
}

bool isHighSurrogate (int unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLowSurrogate (int unit)  { return unit >= 0xdc00 && unit <= 0xdfff; }

// The escapes that the framework's parser cannot take as they are.
bool isRewrittenEscape (int unit) { return unit == 0 || isHighSurrogate (unit) || isLowSurrogate (unit); }

// The framework's parser makes one character of every \uXXXX escape, so a
// character beyond the Basic Multilingual Plane escaped as a surrogate pair
// ("\ud83c\udf9b", as other programs write it) would become two lone
// surrogates; and it refuses the whole text at "\u0000" (a NUL character,
// as Python's json module writes one), which would hide a whole bank for one
// name. Before the text is parsed, such pairs become the character's own
// UTF-8 bytes, and a lone surrogate escape or a NUL becomes U+FFFD, as the
// writer writes text that is not UTF-8.
juce::MemoryBlock rewriteEscapes (const juce::MemoryBlock& data)
{
    const auto* text = static_cast<const char*> (data.getData());
    const auto size = data.getSize();
    juce::MemoryOutputStream out (size);
    bool inString = false;

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = text[i];

        if (c == '"')
            inString = ! inString;

        const auto unit = inString ? unicodeEscapeAt (text, size, i) : -1;

        if (c == '\\' && inString && ! isRewrittenEscape (unit))
        {
            // Any other escape, \" and \\ among them, is copied whole.
            out.writeByte (c);
            if (i + 1 < size)
                out.writeByte (text[++i]);
            continue;
        }

        if (! isRewrittenEscape (unit))
        {
            out.writeByte (c);
            continue;
        }

        const auto low = unicodeEscapeAt (text, size, i + 6);
        const auto pair = isHighSurrogate (unit) && isLowSurrogate (low);
        const auto character = pair ? (juce::juce_wchar) (0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00))
                                    : (juce::juce_wchar) 0xfffd;

        char bytes[8] {};
        juce::CharPointer_UTF8 utf8 (bytes);
        utf8.write (character);
        out.write (bytes, (size_t) (utf8.getAddress() - bytes));
        i += pair ? 11 : 5;
    }

    return out.getMemoryBlock();
}

// Whether the text may hold an escape that rewriteEscapes rewrites.
bool mayHoldRewrittenEscape (const juce::MemoryBlock& data)
{
    const auto* text = static_cast<const char*> (data.getData());
    const auto size = data.getSize();

    for (const auto* slash = static_cast<const char*> (std::memchr (text, '\\', size)); slash != nullptr;
         slash = static_cast<const char*> (std::memchr (slash + 1, '\\', size - (size_t) (slash + 1 - text))))
    {
        const auto i = (size_t) (slash - text);

        if (i + 3 < size && text[i + 1] == 'u'
            && (text[i + 2] == 'd' || text[i + 2] == 'D' || (text[i + 2] == '0' && unicodeEscapeAt (text, size, i) == 0)))
            return true;
    }

    return false;
}
} // namespace

ResourceInput PresetBank::makeMetaInput (const PresetBank& bank)
{
    // Written straight from the lists, as toBankJson writes the same object
    // ("display_name", "version", "preset_names", then "folder_names" when
    // there are any): a bank of 100,000 presets would otherwise build a tree
    // of values and copy its text twice.
    juce::MemoryOutputStream out;
    const auto writeArray = [&out] (const char* key, int size, auto&& textAt)
    {
        out << ", \"" << key << "\": [";
        for (int i = 0; i < size; ++i)
        {
            if (i > 0)
                out << ", ";
            writeJsonString (out, textAt (i));
        }
        out << ']';
    };

    out << "{\"display_name\": ";
    writeJsonString (out, bank.displayName);
    out << ", \"version\": 1";
    writeArray ("preset_names", bank.presets.size(),
                [&] (int i) -> const juce::String& { return bank.presets.getReference (i).name; });

    if (! bank.folderNames.isEmpty())
        writeArray ("folder_names", bank.folderNames.size(),
                    [&] (int i) -> const juce::String& { return bank.folderNames.getReference (i); });

    out << '}';
    return { metaEntryName, metaEntryType, out.getMemoryBlock() };
}

ResourceInput PresetBank::makePresetInput (int presetIndex, const juce::var& preset)
{
    juce::MemoryOutputStream out;
    writeJson (out, preset);
    return { makePresetEntryName (presetIndex), presetEntryType, out.getMemoryBlock() };
}

BankLimits::Passed PresetBank::findPassedLimit (const juce::Array<ResourceInput>& entries) const
{
    if ((size_t) presets.size() + (size_t) folderNames.size() > BankLimits::maxListedNames)
        return BankLimits::Passed::listedNames;

    uint64_t total = 0;

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        const auto size = entry.copiedEntry != nullptr ? entry.copiedEntry->uncompressedSize : (uint64_t) entry.data.getSize();

        if (size > BankLimits::maxEntryBytes)
            return i == 0 ? BankLimits::Passed::namesEntry : BankLimits::Passed::presetEntry;

        total += size;
    }

    return total > BankLimits::maxBankBytes ? BankLimits::Passed::bankBytes : BankLimits::Passed::none;
}

juce::String toBankJson (const juce::var& value)
{
    juce::MemoryOutputStream out;
    writeJson (out, value);
    return out.toUTF8();
}

juce::var parseBankJson (const juce::MemoryBlock& data)
{
    if (data.isEmpty() || isBeyondParsingBounds (static_cast<const char*> (data.getData()), data.getSize()))
        return {};

    juce::var result;
    const auto text = resourceDataToString (mayHoldRewrittenEscape (data) ? rewriteEscapes (data) : data);

    if (juce::JSON::parse (text, result).failed())
        return {};

    return result;
}
