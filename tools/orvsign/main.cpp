/*
 * Command-line front end over orvsign::buildContainer. It either rewrites an existing container's
 * entries into a new signed and/or enciphered container, or writes a fixed set of seed containers
 * built from one small bank. Conversion reads each entry through ResourceFile and keeps its
 * compressed flag. The seeds use a fixed-seed Random and the fuzzing test key, plus one file made
 * by the product's own writer.
 */
#include "tools/orvsign/ContainerSigner.h"
#include "tools/orvsign/TestKeys.h"
#include "presets/PresetBank.h"
#include <iostream>

// orvsign <plain.orv> <out.orv> <private-key-file> [--sign] [--encipher]
//     Rewrites a plain container signed and/or with every entry enciphered.
// orvsign --fuzz-seeds <folder>
//     Writes the fuzzing seed corpus: small plain, signed and enciphered
//     banks, made with the short fuzzing test key.
namespace
{
// Returns the UTF-8 bytes of text, without a terminating zero.
juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

// Builds a meta entry and two preset entries, all marked compressed and enciphered only when
// encipher is set.
juce::Array<orvsign::Entry> seedBank (bool encipher)
{
    const juce::String meta = "{\"display_name\": \"Seed\", \"version\": 1, \"preset_names\": [\"Pads/Warm\", \"Lead\"], "
                              "\"folder_names\": [\"Pads\", \"Empty\"]}";
    const juce::String presets[] {
        "{\"name\": \"Pads/Warm\", \"params\": {\"ls_gain\": \"1.5\", \"b1_freq\": \"440\", \"__FORMAT_VERSION__\": \"1\"}}",
        "{\"name\": \"Lead\", \"params\": {\"hs_q\": \"0.7\", \"__FX_CHAIN__\": \"\"}}",
    };

    juce::Array<orvsign::Entry> entries;
    entries.add ({ PresetBank::metaEntryName, PresetBank::metaEntryType, bytesOf (meta), true, encipher });
    for (int i = 0; i < 2; ++i)
        entries.add ({ makePresetEntryName (i), PresetBank::presetEntryType, bytesOf (presets[i]), true, encipher });
    return entries;
}

int writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    // The fixed seed drives the content keys, so the enciphered seeds come out the same on every
    // run.
    juce::Random random (1234);
    const auto& key = orvsign::testkeys::fuzzPrivate;

    auto uncompressed = seedBank (false);
    // Entry 1 is the first preset; it is the only entry stored uncompressed in uncompressed.orv.
    uncompressed.getReference (1).compress = false;

    const std::pair<const char*, juce::MemoryBlock> seeds[] {
        { "plain.orv", orvsign::buildContainer (seedBank (false), key, false, random) },
        { "signed.orv", orvsign::buildContainer (seedBank (false), key, true, random) },
        { "enciphered.orv", orvsign::buildContainer (seedBank (true), key, false, random) },
        { "enciphered_signed.orv", orvsign::buildContainer (seedBank (true), key, true, random) },
        { "uncompressed.orv", orvsign::buildContainer (uncompressed, key, false, random) },
    };

    // Stops at the first file that cannot be written and returns 1 without printing a message.
    for (const auto& [name, bytes] : seeds)
        if (! folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
            return 1;

    // The product's own writer, too.
    juce::String error;
    juce::Array<ResourceInput> inputs;
    // written.orv holds the same plain entries as plain.orv, but it is written by
    // writeResourceFile.
    for (const auto& e : seedBank (false))
        inputs.add ({ e.name, (int) e.type, e.content });
    if (! writeResourceFile (folder.getChildFile ("written.orv"), inputs, error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}

int convert (const juce::File& source, const juce::File& target, const juce::File& keyFile, bool sign, bool encipher)
{
    ResourceFile reader;
    juce::String error;
    if (! reader.open (source, error))
    {
        std::cerr << error << "\n";
        return 1;
    }

    juce::Array<orvsign::Entry> entries;
    for (const auto& e : reader.getEntries())
    {
        const auto name = juce::String::fromUTF8 (e.name, (int) e.getNameLength());
        // Each entry is read back by its name and stored again with its original compressed flag;
        // the encipher flag comes from the option and is the same for every entry.
        entries.add ({ name, e.type, reader.readEntry (name, {}), (e.flags & ResourceEntry::compressedFlag) != 0, encipher });
    }

    juce::Random random;
    // The trimmed text of the key file is used as the private key. With neither option, the output
    // is simply rebuilt plain.
    const auto bytes = orvsign::buildContainer (entries, keyFile.loadFileAsString().trim(), sign, random);
    return target.replaceWithData (bytes.getData(), bytes.getSize()) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // --fuzz-seeds is recognised only with exactly one argument after it; every path is resolved
    // against the working directory.
    if (args.size() == 2 && args[0] == "--fuzz-seeds")
        return writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

    // Arguments beyond the first three are checked only for --sign and --encipher; any others are
    // ignored.
    if (args.size() >= 3)
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        return convert (cwd.getChildFile (args[0]), cwd.getChildFile (args[1]), cwd.getChildFile (args[2]),
                        args.contains ("--sign"), args.contains ("--encipher"));
    }

    std::cerr << "usage: orvsign <plain.orv> <out.orv> <private-key-file> [--sign] [--encipher]\n"
                 "       orvsign --fuzz-seeds <folder>\n";
    return 2;
}
