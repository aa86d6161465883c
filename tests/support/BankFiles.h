#pragma once
#include "presets/PresetBank.h"
#include "support/BankReader.h"
#include "tools/orvsign/ContainerSigner.h"
#include "tools/orvsign/TestKeys.h"
#include "support/TempFolder.h"
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// Bank files for unit and end-to-end tests, written byte for byte so that
// tests do not depend on the code under test to make their inputs (and read
// back with BankReader.h).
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

// Makes the file hold exactly these bytes, also none, written in place: the
// framework's replaceWithData deletes a file given no bytes, and writes
// through a temporary file whose longer name may not fit beside a long one.
inline bool writeFileBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::FileOutputStream out (file);
    return out.openedOk() && out.setPosition (0) && out.truncate().wasOk()
        && (bytes.isEmpty() || out.write (bytes.getData(), bytes.getSize()));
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
    // Written to a stream: appending to a String copies it each time, which
    // for a bank of 100,000 names takes minutes.
    juce::MemoryOutputStream json;
    json << "{\"display_name\": \"" << displayName << "\", \"version\": 1, \"preset_names\": [";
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
    json << "}";
    return json.toUTF8();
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

// The gzip stream of a meta entry listing `count` presets with empty names:
// a few bytes per thousand names, however many there are.
inline juce::MemoryBlock gzipOfMetaWithEmptyNames (const juce::String& displayName, size_t count)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream gzip (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip << "{\"display_name\": \"" << displayName << "\", \"version\": 1, \"preset_names\": [";
        const auto names = juce::String::repeatedString ("\"\", ", 100000);
        for (size_t done = 0; done + 1 < count; done += 100000)
            gzip.write (names.toRawUTF8(), (size_t) juce::jmin ((size_t) 100000, count - 1 - done) * 4);
        gzip << (count > 0 ? "\"\"" : "") << "]}";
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

// A container header claiming `count` entries, its first `wholeRecords`
// records such as a real table holds (each an empty entry whose data would
// start right after the table), then zero bytes up to the end of the table,
// which take no space on disk (a sparse file).
inline bool writeClaimingTable (const juce::File& file, juce::uint32 count, juce::uint32 wholeRecords = 0)
{
    const auto tableEnd = (juce::uint64) ResourceHeader::size + (juce::uint64) count * ResourceEntry::size;
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;
        out.write (ResourceHeader::magicBytes, sizeof (ResourceHeader::magicBytes));
        out.writeShort (1);
        out.writeShort (0);
        out.writeInt ((int) count);
        for (juce::uint32 i = 0; i < wholeRecords; ++i)
        {
            char name[ResourceEntry::nameSize] {};
            juce::String ("e" + juce::String (i)).copyToUTF8 (name, sizeof (name));
            out.write (name, sizeof (name));
            out.writeInt (5);
            out.writeInt (0);
            out.writeInt64 ((juce::int64) tableEnd);
            out.writeInt64 (0);
            out.writeInt64 (0);
        }
    }
    return ::truncate (file.getFullPathName().toRawUTF8(), (off_t) tableEnd) == 0;
}

inline juce::MemoryBlock gzipOf (const juce::String& text)
{
    juce::MemoryBlock compressed;
    gzipResourceData (bytesOf (text), compressed);
    return compressed;
}

// The temporary file that a container writer (this process's, or the one
// whose process id is given) uses beside a target: hidden, marked as this
// product's, named after the target's whole file name, cut to 234 bytes (at
// a character's start) so that the name stays within the 255 a file system
// allows.
inline juce::File tempFileFor (const juce::File& target, int writer = (int) getpid())
{
    std::string stem (target.getFileName().toRawUTF8());
    if (stem.size() > 234)
    {
        auto cut = (size_t) 234;
        while (cut > 0 && (stem[cut] & 0xc0) == 0x80)   // never inside a character
            --cut;
        stem.resize (cut);
    }

    // Joined as text: a name starting with "~" is not a path from a home folder.
    return juce::File (target.getParentDirectory().getFullPathName() + "/." + juce::String::fromUTF8 (stem.c_str())
                       + ".orvi-" + juce::String (writer) + ".tmp");
}

// The message of a write that failed, naming the file written and the reason.
inline juce::String cannotSave (const juce::File& target, const juce::String& reason)
{
    return "Cannot save \"" + target.getFullPathName() + "\": " + reason + ".";
}

// The folder the plug-in reads user banks from, under the application-data
// folder in force (a test's own, see ScopedDataHome).
inline juce::File userBankFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("HarlixMusic/Orvi/Presets");
}

using Values = std::vector<std::pair<juce::String, juce::String>>;

struct PresetSpec
{
    juce::String name;
    Values values;
};

// Presets named as given, each holding its position + 1 as its "ls_gain" (so
// that a test tells them apart by value), or `gain` for all when given.
inline std::vector<PresetSpec> presetsNamed (const juce::StringArray& names, const juce::String& gain = {})
{
    std::vector<PresetSpec> presets;
    for (int i = 0; i < names.size(); ++i)
        presets.push_back ({ names[i], { { "ls_gain", gain.isNotEmpty() ? gain : juce::String (i + 1) } } });
    return presets;
}

inline juce::var makePresetJson (const juce::String& name, const Values& values)
{
    auto* params = new juce::DynamicObject();
    for (const auto& [key, value] : values)
        params->setProperty (juce::Identifier (key), value);

    auto* preset = new juce::DynamicObject();
    preset->setProperty ("name", name);
    preset->setProperty ("params", juce::var (params));
    return juce::var (preset);
}

// A plain bank file (entries compressed, neither signed nor enciphered): its
// presets, whose "params" hold exactly the given texts, and the folder list
// when one is given. An entry text given in rawEntries replaces the JSON of
// the preset at that index (to make unreadable presets).
inline juce::File writeBankFile (const juce::File& file, const juce::String& displayName,
                                 const std::vector<PresetSpec>& presets,
                                 const juce::StringArray& folders = {},
                                 const std::map<int, juce::String>& rawEntries = {})
{
    juce::StringArray names, texts;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto& p = presets[(size_t) i];
        const auto raw = rawEntries.find (i);
        names.add (p.name);
        texts.add (raw != rawEntries.end() ? raw->second : toBankJson (makePresetJson (p.name, p.values)));
    }
    auto* meta = new juce::DynamicObject();
    meta->setProperty ("display_name", displayName);
    meta->setProperty ("version", 1);
    meta->setProperty ("preset_names", juce::Array<juce::var> (names.strings.begin(), names.size()));
    if (! folders.isEmpty())
        meta->setProperty ("folder_names", juce::Array<juce::var> (folders.strings.begin(), folders.size()));
    return write (file, toBankJson (juce::var (meta)), texts);
}

// A user bank laid out before the plug-in starts: presets named as given (see
// presetsNamed) in the user bank folder.
inline juce::File writeUserBank (const juce::String& fileName, const juce::String& displayName,
                                 const juce::StringArray& presetNames, const juce::StringArray& folders = {},
                                 const juce::String& gain = {})
{
    return writeBankFile (userBankFolder().getChildFile (fileName), displayName, presetsNamed (presetNames, gain), folders);
}
} // namespace bankfiles
