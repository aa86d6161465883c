#include "presets/SharedBanks.h"
#include "tools/orvsign/TestKeys.h"
#include <cstdio>
#include <unistd.h>

// Arbitrary bytes as a bank file: opened as a container, every entry read
// with and without the key, the signature checked, then the file scanned as
// a factory and as a user bank with every preset read and serialised again.
namespace
{
struct Folders
{
    Folders()
    {
        root.createDirectory();
        factory.createDirectory();
        user.createDirectory();
    }

    ~Folders() { root.deleteRecursively(); }

    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvi_fuzz_" + juce::String ((int) getpid())) };
    juce::File factory = root.getChildFile ("factory");
    juce::File user = root.getChildFile ("user");
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Folders folders;
    const auto& key = orvsign::testkeys::fuzzPublic;

    // Plain stdio: the framework's file replacement syncs to disk every time.
    for (const auto& folder : { folders.factory, folders.user })
        if (auto* f = std::fopen (folder.getChildFile ("input.orv").getFullPathName().toRawUTF8(), "wb"))
        {
            std::fwrite (data, 1, size, f);
            std::fclose (f);
        }

    ResourceFile reader;
    juce::String error;

    if (reader.open (folders.user.getChildFile ("input.orv"), error))
    {
        for (const auto& entry : reader.getEntries())
        {
            const auto name = juce::String::fromUTF8 (entry.name, (int) entry.getNameLength());
            reader.readEntry (name, key);
            reader.readEntry (name, {});
        }

        reader.verifySignature (key, error, true);
    }

    orv::SharedBanks banks;
    banks.publicKey = key;
    banks.rescan (folders.factory, folders.user);

    for (auto* bank : banks.banks)
        for (int i = 0; i < juce::jmin (bank->presets.size(), 64); ++i)
            toBankJson (banks.getPresetVar (*bank, i));

    return 0;
}
