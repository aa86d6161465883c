#pragma once
#include "support/BankFiles.h"
#include "support/ScopedEnvironment.h"
#include <gtest/gtest.h>

// Bank folders for preset-host tests: a temporary bundle (module file and
// factory folder) and a temporary application-data folder, both removed
// afterwards. Bank files go in with bankfiles::writeBankFile.
struct PresetTestBanks
{
    PresetTestBanks() { module.getParentDirectory().createDirectory(); }

    juce::File factoryFolder() const { return root.file ("Orvi.vst3/Contents/Resources/Presets"); }
    juce::File userFolder() const    { return bankfiles::userBankFolder(); }

    TempFolder root;
    juce::File module = root.file ("Orvi.vst3/Contents/x86_64-linux/Orvi.so");
    ScopedDataHome dataHome { root.file ("data") };
    ScopedModuleFile moduleFile { module };
};
