#pragma once
#include <gtest/gtest.h>
#include <memory>
#include "presets/SharedBanks.h"
#include "support/BankFiles.h"
#include "support/Names.h"

// A collection over empty factory and user folders in a temporary folder,
// keyed with the first test key.
class Banks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory.createDirectory();
        user.createDirectory();
        banks.publicKey = orvsign::testkeys::firstPublic;
    }

    void scan() { banks.rescan (factory, user); }

    juce::StringArray bankNames() const
    {
        juce::StringArray names;
        for (auto* bank : banks.banks)
            names.add (bank->displayName + (bank->writable ? "" : " (ro)"));
        return names;
    }

    juce::StringArray presetNames (int bankIndex) const
    {
        juce::StringArray names;
        for (const auto& p : banks.banks[bankIndex]->presets)
            names.add (p.name);
        return names;
    }

    juce::StringArray entryNames (int bankIndex) const
    {
        juce::StringArray names;
        for (const auto& p : banks.banks[bankIndex]->presets)
            names.add (p.entryName);
        return names;
    }

    // The collection of the next start, over the same folders.
    std::unique_ptr<orv::SharedBanks> nextStart() const
    {
        auto next = std::make_unique<orv::SharedBanks>();
        next->publicKey = orvsign::testkeys::firstPublic;
        next->rescan (factory, user);
        return next;
    }

    juce::String gainOf (int bankIndex, int presetIndex)
    {
        return banks.getPresetParams (bankIndex, presetIndex)["ls_gain"].toString();
    }

    TempFolder dir;
    juce::File factory = dir.file ("factory");
    juce::File user = dir.file ("user");
    orv::SharedBanks banks;
};

// The index of the bank shown under displayName; a test failure when there is none.
inline int bankIndexOf (const orv::SharedBanks& banks, const juce::String& displayName)
{
    for (int i = 0; i < banks.banks.size(); ++i)
        if (banks.banks[i]->displayName == displayName)
            return i;
    ADD_FAILURE() << "no bank " << displayName;
    return -1;
}
