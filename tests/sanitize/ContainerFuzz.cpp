#include "FuzzSupport.h"
#include "tools/orvsign/TestKeys.h"

// Arbitrary bytes as a container file: header and entry table, then every
// entry read (inflated when flagged). Entries flagged as enciphered are read
// with the key as well, and the signature is checked when the input carries
// one: big-number work only for inputs that ask for it.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile input;
    const auto& key = orvsign::testkeys::fuzzPublic;

    input.write (data, size);

    ResourceFile reader;
    juce::String error;

    if (! reader.open (input.getFile(), error))
        return 0;

    bool signedInput = false;

    for (const auto& entry : reader.getEntries())
    {
        const auto name = juce::String::fromUTF8 (entry.name, (int) entry.getNameLength());
        signedInput = signedInput || name == "__SIG__";
        reader.readEntry (name, {});

        if ((entry.flags & ResourceEntry::encipheredFlag) != 0)
            reader.readEntry (name, key);
    }

    if (signedInput)
        reader.verifySignature (key, error, true);

    return 0;
}
