#include "presets/PresetBank.h"

const juce::String PresetBank::metaEntryName { "__PRESET_META__" };

void PresetBank::readMeta (const juce::var& meta, PresetBank& bank)
{
    bank.presets.clearQuick();
    bank.presetCache.clearQuick();
    bank.folderNames.clearQuick();

    if (const auto* names = meta["preset_names"].getArray())
    {
        for (int i = 0; i < names->size(); ++i)
        {
            bank.presets.add ({ names->getReference (i).toString(), makePresetEntryName (i) });
            bank.presetCache.add ({});
        }
    }

    if (const auto* folders = meta["folder_names"].getArray())
        for (const auto& folder : *folders)
            bank.folderNames.addIfNotAlreadyThere (folder.toString());
}

juce::var PresetBank::makeMeta (const PresetBank& bank)
{
    juce::Array<juce::var> presetNames;
    for (const auto& preset : bank.presets)
        presetNames.add (preset.name);

    auto* meta = new juce::DynamicObject();
    meta->setProperty ("display_name", bank.displayName);
    meta->setProperty ("version", 1);
    meta->setProperty ("preset_names", presetNames);
    if (! bank.folderNames.isEmpty())
    {
        juce::Array<juce::var> folderNames;
        for (const auto& folder : bank.folderNames)
            folderNames.add (folder);
        meta->setProperty ("folder_names", folderNames);
    }

    return juce::var (meta);
}

juce::String makePresetEntryName (int index)
{
    return "preset_" + juce::String (index).paddedLeft ('0', 3);
}

//==============================================================================
namespace
{
// Like the framework's one-line JSON, but with characters beyond ASCII kept
// as raw UTF-8 instead of \u escapes.
void writeJsonString (juce::MemoryOutputStream& out, const juce::String& text)
{
    out << '"';

    // Byte by byte over the UTF-8 form: bytes of multi-byte characters are
    // all 0x80 or above and go out unchanged.
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;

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
// exhaust the stack.
bool isNestedTooDeeply (const char* text, size_t size)
{
    constexpr int maxDepth = 100;
    int depth = 0;
    bool inString = false;

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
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
    }

    return false;
}
} // namespace

juce::String toBankJson (const juce::var& value)
{
    juce::MemoryOutputStream out;
    writeJson (out, value);
    return out.toUTF8();
}

juce::var parseBankJson (const juce::MemoryBlock& data)
{
    if (data.isEmpty() || isNestedTooDeeply (static_cast<const char*> (data.getData()), data.getSize()))
        return {};

    juce::var result;
    if (juce::JSON::parse (resourceDataToString (data), result).failed())
        return {};

    return result;
}
