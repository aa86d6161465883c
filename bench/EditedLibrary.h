#pragma once
// A large library for the preset manager's editing benchmarks: the factory
// bank plus 100 user banks of 100 presets in 10 folders each, every preset
// cached (14 values each), so a bank is written without reading its file
// first; only the banks an edit changes are ever written.
#include "browser/PresetTreeItems.h"
#include "engine/OrviProcessor.h"
#include "BundleFolders.h"

namespace editbench
{
const char* const parameterIds[] = { "ls_freq", "ls_gain", "ls_q", "b1_freq", "b1_gain", "b1_q", "b2_freq",
                                     "b2_gain", "b2_q", "hs_freq", "hs_gain", "hs_q", "output_gain", "bypass" };

// A writable bank of 100 cached presets, not yet on disk: "Folder <f>/"
// + leafPrefix + <n>, numbered from `first`, ten to each of its ten folders,
// all holding `params`.
inline std::unique_ptr<PresetBank> makeUserBank (const juce::File& file, const juce::String& displayName, int first,
                                                 const juce::String& leafPrefix, const juce::var& params)
{
    auto bank = std::make_unique<PresetBank>();
    bank->displayName = displayName;
    bank->file = file;
    bank->writable = true;
    for (int f = 0; f < 10; ++f)
        bank->folderNames.add ("Folder " + juce::String (f));
    for (int p = 0; p < 100; ++p)
    {
        const auto name = "Folder " + juce::String (p / 10) + "/" + leafPrefix + juce::String (first + p);
        auto* preset = new juce::DynamicObject();
        preset->setProperty ("name", name);
        preset->setProperty ("params", params);
        bank->presets.add ({ name, {} });
        bank->presetCache.add (juce::var (preset));
    }
    return bank;
}

struct EditedLibrary
{
    EditedLibrary()
    {
        auto* params = new juce::DynamicObject();
        for (auto* id : parameterIds)
            params->setProperty (id, "1234.5678");
        const juce::var sharedParams (params);

        const auto userFolder = folders.dataHome.getChildFile ("bench-banks");
        userFolder.createDirectory();
        auto& banks = processor.getBanks();
        const juce::ScopedLock sl (banks.lock);
        first = banks.banks.size();
        for (int b = 0; b < 100; ++b)
            banks.banks.add (makeUserBank (userFolder.getChildFile ("bank" + juce::String (b) + ".orv"),
                                           "User Bank " + juce::String (b), b * 100, "Preset ", sharedParams).release());
        manager.setSize (560, 600);
        manager.rebuildTree();
    }

    BundleFolders folders;
    OrviProcessor processor;
    PresetManagerComponent manager { processor };
    int first = -1;   // index of the first user bank
};
} // namespace editbench
