#pragma once
#include "presets/SharedBanks.h"
#include "tools/orvsign/ContainerSigner.h"
#include "tools/orvsign/TestKeys.h"
#include "support/TempFolder.h"
#include <vector>

// Bank files for tests, written byte for byte so that tests do not depend on
// the code under test to make their inputs.
namespace bankfiles
{
inline juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

// Bytes that do not compress: their stored size is their size.
inline juce::MemoryBlock randomBytes (size_t size, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock block (size);
    random.fillBitsRandomly (block.getData(), size);
    return block;
}

struct Options
{
    bool sign = false;
    bool encipher = false;
    bool compress = true;
};

// A meta entry followed by the given preset entries named preset_000, ...
inline juce::File write (const juce::File& file, const juce::String& metaJson,
                         const juce::StringArray& presetJsons = {}, Options options = {})
{
    juce::Array<orvsign::Entry> entries;
    entries.add ({ "__PRESET_META__", 2, bytesOf (metaJson), options.compress, options.encipher });
    for (int i = 0; i < presetJsons.size(); ++i)
        entries.add ({ makePresetEntryName (i), 5, bytesOf (presetJsons[i]), options.compress, options.encipher });

    juce::Random random (1);
    const auto bytes = orvsign::buildContainer (entries, orvsign::testkeys::firstPrivate, options.sign, random);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

inline juce::String meta (const juce::String& displayName, const juce::StringArray& presetNames,
                          const juce::StringArray& folders = {})
{
    juce::String json = "{\"display_name\": \"" + displayName + "\", \"version\": 1, \"preset_names\": [";
    for (int i = 0; i < presetNames.size(); ++i)
        json << (i > 0 ? ", " : "") << "\"" << presetNames[i] << "\"";
    json << "]";
    if (! folders.isEmpty())
    {
        json << ", \"folder_names\": [";
        for (int i = 0; i < folders.size(); ++i)
            json << (i > 0 ? ", " : "") << "\"" << folders[i] << "\"";
        json << "]";
    }
    return json + "}";
}

inline juce::String preset (const juce::String& name, const juce::String& gain)
{
    return "{\"name\": \"" + name + "\", \"params\": {\"ls_gain\": \"" + gain + "\"}}";
}

// A bank with presets named name + " 0", name + " 1", ... whose "ls_gain"
// holds the preset's index.
inline juce::File writeSimple (const juce::File& file, const juce::String& displayName, int numPresets, Options options = {})
{
    juce::StringArray names, presets;
    for (int i = 0; i < numPresets; ++i)
    {
        names.add (displayName + " " + juce::String (i));
        presets.add (preset (names[i], juce::String (i)));
    }
    return write (file, meta (displayName, names), presets, options);
}

// The gzip stream of size zero bytes, made without holding them: a small
// entry that inflates to any size.
inline juce::MemoryBlock gzipOfZeros (size_t size)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream gzip (out, 1, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        const juce::MemoryBlock zeros ((size_t) 1 << 20, true);
        for (size_t done = 0; done < size; done += zeros.getSize())
            gzip.write (zeros.getData(), juce::jmin (zeros.getSize(), size - done));
    }
    return out.getMemoryBlock();
}

// A container whose entries hold the given gzip streams as they are, each
// marked compressed.
inline juce::File writeGzipEntries (const juce::File& file, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::Array<orvsign::Entry> stored;
    for (const auto& [name, gzip] : entries)
        stored.add ({ name, 5, gzip, false, false });

    juce::Random random (1);
    auto bytes = orvsign::buildContainer (stored, orvsign::testkeys::firstPrivate, false, random);
    for (size_t i = 0; i < entries.size(); ++i)
        static_cast<uint8_t*> (bytes.getData())[16 + 96 * i + 68] = 1;

    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

inline juce::MemoryBlock gzipOf (const juce::String& text)
{
    juce::MemoryBlock compressed;
    gzipResourceData (bytesOf (text), compressed);
    return compressed;
}

// The temporary file that this process's container writer uses beside a
// target (called in the process that writes).
inline juce::File tempFileFor (const juce::File& target)
{
    // Joined as text: a name starting with "~" is not a path from a home folder.
    return juce::File (target.getParentDirectory().getFullPathName() + "/" + target.getFileNameWithoutExtension()
                       + "." + juce::String ((int) getpid()) + ".tmp");
}

inline juce::String entryText (const juce::File& file, const juce::String& entryName)
{
    ResourceFile reader;
    juce::String error;
    if (! reader.open (file, error))
        return "<" + error + ">";
    return resourceDataToString (reader.readEntry (entryName, {}));
}

// A bank file's meta entry as it lies on disk, and the preset names it lists.
inline juce::var metaOf (const juce::File& bank)
{
    return juce::JSON::parse (entryText (bank, PresetBank::metaEntryName));
}

inline juce::StringArray presetNamesOf (const juce::File& bank)
{
    juce::StringArray names;
    const auto meta = metaOf (bank);
    if (auto* list = meta["preset_names"].getArray())
        for (const auto& name : *list)
            names.add (name.toString());
    return names;
}
} // namespace bankfiles
