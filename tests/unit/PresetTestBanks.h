#pragma once
#include "presets/SharedBanks.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>
#include <initializer_list>
#include <utility>

// Bank folders for preset-host tests: a temporary bundle (module file and
// factory folder) and a temporary application-data folder, both removed
// afterwards. Bank files are written with the product's own bank writer.
struct PresetTestBanks
{
    using Values = std::initializer_list<std::pair<const char*, const char*>>;
    struct Preset { juce::String name; Values values; };

    PresetTestBanks()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("orvi-presethost-test-" + juce::String ((int) ::getpid()), {}, false);
        root.createDirectory();

        const char* previous = std::getenv ("XDG_DATA_HOME");
        hadDataHome = previous != nullptr;
        if (hadDataHome)
            previousDataHome = previous;
        ::setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

        const auto module = root.getChildFile ("Orvi.vst3/Contents/x86_64-linux/Orvi.so");
        module.getParentDirectory().createDirectory();
        orv::platform::setModuleFileOverride (module);
    }

    ~PresetTestBanks()
    {
        orv::platform::setModuleFileOverride ({});
        if (hadDataHome)
            ::setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
        root.deleteRecursively();
    }

    juce::File factoryFolder() const { return root.getChildFile ("Orvi.vst3/Contents/Resources/Presets"); }
    juce::File userFolder() const    { return root.getChildFile ("data/HarlixMusic/Orvi/Presets"); }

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

    juce::File root;
    bool hadDataHome = false;
    juce::String previousDataHome;
};
