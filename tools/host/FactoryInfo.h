#pragma once
#include <juce_core/juce_core.h>
#include <array>

namespace orv::host
{
    // One class as the module's factory lists it.
    struct FactoryClass
    {
        juce::String name, category, subCategories, vendor, version, sdkVersion;
        std::array<juce::uint8, 16> classId {};  // the identifier's bytes as the module holds them
        std::array<juce::uint32, 4> classIdWords {};  // the same identifier as its four 32-bit words
        int cardinality = 0;
        juce::uint32 classFlags = 0;
        bool hasExtendedInfo = false;  // vendor, version, sub-categories and SDK version were reported
    };

    // What the module's factory says about itself and its classes.
    struct FactoryInfo
    {
        juce::String vendor, url, email;
        juce::int32 flags = 0;
        juce::StringArray interfaces;  // which factory interfaces the module answers to
        std::vector<FactoryClass> classes;
    };

    // The binary inside a VST3 bundle for this machine.
    juce::File getModuleBinary (const juce::File& bundle);

    // Loads the bundle's binary itself and reads its plug-in factory directly,
    // for the values JUCE's hosting does not pass on (factory flags, e-mail, web
    // address, class IDs, SDK version). False, with one line in error, when the
    // bundle has no loadable VST3 module.
    bool readFactoryInfo (const juce::File& bundle, FactoryInfo& info, juce::String& error);

    // The identifier as four words, in hex: "ABCDEF01 9182FAEB 48726C78 4F727669".
    juce::String formatClassId (const FactoryClass& cls);
    // A 32-bit word read as a four-character code when all four are printable.
    juce::String fourCharCode (juce::uint32 word);
}
