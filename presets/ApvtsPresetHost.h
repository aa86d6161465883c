#pragma once
#include "presets/PresetHost.h"
#include "presets/PresetRef.h"
#include "presets/ProgramList.h"
#include <atomic>
#include <memory>
#include <vector>

namespace orv
{
// The preset host of one plug-in instance, over its processor's parameters:
// it applies presets, keeps the current preset and the modified flag, stores
// both in the saved state and offers every preset of every bank to the host
// as a program. All instances of a process share one bank collection.
class ApvtsPresetHost : public PresetHost,
                        public juce::AudioProcessorListener
{
public:
    using SharedBanks = orv::SharedBanks;

    ApvtsPresetHost (juce::AudioProcessor& processor, const juce::String& productName);
    ~ApvtsPresetHost() override;

    // Start-up, the last step of the processor's construction (its parameters
    // must exist): the first instance of a process scans the bank folders;
    // every instance builds its program list and starts listening.
    void initialisePresets();

    // <local application data>/HarlixMusic/<product>/Presets
    juce::File getUserPresetsFolder() const;
    // Contents/Resources/Presets of the bundle, found from the module's file.
    static juce::File getFactoryPresetsFolder();

    // State hooks: the current preset's names and modified flag travel as
    // properties of the saved parameter tree.
    void storePresetState (juce::ValueTree& state) const;
    void restorePresetState (const juce::ValueTree& state);

    // The processor's program operations.
    int getNumHostPrograms() const;
    int getCurrentHostProgram();
    void setCurrentHostProgram (int index);
    juce::String getHostProgramName (int index) const;

    //==========================================================================
    const SharedBanks& getBanks() const override        { return *banks; }
    SharedBanks& getBanks() override                    { return *banks; }
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() override;
    bool loadPreset (int bankIndex, int presetIndex) override;
    int createDefaultUserBank (juce::String& error) override;
    int createUserBank (const juce::String& bankName, juce::String& error) override;
    int getPresetFormatVersion() override               { return presetFormatVersion; }
    void setCurrentPreset (int bankIndex, int presetIndex) override;
    void setCurrentPresetByName (const juce::String& bankName, const juce::String& presetName) override;
    void followCurrentPreset (int bankIndex, int presetIndex) override;
    int getCurrentBankIndex() override;
    int getCurrentPresetIndex() override;
    juce::String getCurrentBankName() override          { return current.get().bankName; }
    juce::String getCurrentPresetName() override        { return current.get().presetName; }
    void addExtraPresetValues (juce::StringPairArray&) override {}
    juce::String getFxChainState() override             { return {}; }
    juce::String getExtraTextA() override               { return {}; }
    juce::String getExtraTextB() override               { return {}; }
    bool isParameterExcluded (const juce::String&) override { return false; }

    //==========================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    static const juce::Identifier presetBankProperty;    // "presetBank"
    static const juce::Identifier presetNameProperty;    // "presetName"
    static const juce::Identifier presetDirtyProperty;   // "presetDirty"

private:
    juce::AudioProcessor& processor;
    const juce::String productName;
    const juce::String publicKey;
    const int presetFormatVersion = 1;
    std::shared_ptr<SharedBanks> banks;
    PresetRef current;
    ProgramList programs;

    // Each parameter's normalised value when the preset was last applied or
    // the state restored, one per parameter in list order; sized at start-up.
    std::vector<std::atomic<float>> presetValues;

    void rememberPresetValues();
    bool movesAwayFromPreset (int parameterIndex, float newValue) const;

public:
    // Set when a parameter changes outside a load or a state restore; may be
    // set from the audio thread.
    std::atomic<bool> dirty { false };
    // Held while a preset is applied and while the processor replaces its
    // tree in a state restore: a load is refused meanwhile, and parameter
    // changes do not mark the preset modified.
    std::atomic<bool> loading { false };

    JUCE_DECLARE_NON_COPYABLE (ApvtsPresetHost)
};
}
