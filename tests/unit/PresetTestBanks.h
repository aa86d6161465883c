#pragma once
#include "presets/SharedBanks.h"
#include "support/ScopedEnvironment.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

// Bank folders for preset-host tests: a temporary bundle (module file and
// factory folder) and a temporary application-data folder, both removed
// afterwards. Bank files are written with the product's own bank writer.
struct PresetTestBanks
{
    using Values = std::initializer_list<std::pair<const char*, const char*>>;
    struct Preset { juce::String name; Values values; };

    PresetTestBanks() { module.getParentDirectory().createDirectory(); }

    juce::File factoryFolder() const { return root.file ("Orvi.vst3/Contents/Resources/Presets"); }
    juce::File userFolder() const    { return root.file ("data/HarlixMusic/Orvi/Presets"); }

    // Writes a bank file holding presets whose "params" carry exactly the
    // given texts.
    static void writeBank (const juce::File& file, const juce::String& displayName, std::initializer_list<Preset> presets)
    {
        file.getParentDirectory().createDirectory();
        PresetBank bank;
        bank.displayName = displayName;
        bank.file = file;
        bank.writable = true;

        for (const auto& preset : presets)
        {
            auto* params = new juce::DynamicObject();
            for (const auto& [key, value] : preset.values)
                params->setProperty (key, juce::String (value));

            auto* entry = new juce::DynamicObject();
            entry->setProperty ("name", preset.name);
            entry->setProperty ("params", juce::var (params));
            bank.presets.add ({ preset.name, {} });
            bank.presetCache.add (juce::var (entry));
        }

        orv::SharedBanks writer;
        juce::String error;
        ASSERT_TRUE (writer.saveBank (bank, error)) << error;
    }

    TempFolder root;
    juce::File module = root.file ("Orvi.vst3/Contents/x86_64-linux/Orvi.so");
    ScopedDataHome dataHome { root.file ("data") };
    ScopedModuleFile moduleFile { module };
};
