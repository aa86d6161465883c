#include "presets/PresetBank.h"
#include "presets/PresetParams.h"
#include "engine/OrviProcessor.h"
#include "FuzzSupport.h"

// Arbitrary bytes as a bank's JSON entries, through the code that reads a
// bank: parsed as the meta entry (display name, preset and folder names) and
// as a preset entry whose "params" are applied to a plug-in's parameters.
// Whatever parses must be written back and read again unchanged: a bank
// never loses what it held.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::usePrivateUserFolders();
    fuzz::startJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static OrviProcessor processor;

    const auto parsed = parseBankJson (juce::MemoryBlock (data, size));

    if (! parsed.isObject())
        return 0;

    PresetBank bank;
    bank.displayName = parsed["display_name"].toString();
    PresetBank::readMeta (parsed, bank);

    if (auto* object = parsed.getDynamicObject(); object != nullptr && object->hasProperty ("params"))
        orv::applyPresetParams (object->getProperty ("params"), processor.getParameters(), nullptr);

    const auto written = toBankJson (parsed);
    const auto reread = parseBankJson (juce::MemoryBlock (written.toRawUTF8(), written.getNumBytesAsUTF8()));

    if (toBankJson (reread) != written)
    {
        std::fprintf (stderr, "Bank JSON changed on a second read:\n%s\n%s\n",
                      written.toRawUTF8(), toBankJson (reread).toRawUTF8());
        std::abort();
    }

    return 0;
}
