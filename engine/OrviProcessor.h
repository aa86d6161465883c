#pragma once

#include "engine/EqBands.h"
#include "engine/ParameterTable.h"
#include "engine/ParameterSmoothers.h"
#include "engine/SaturationStage.h"
#include "presets/ApvtsPresetHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The plug-in's audio processor: a stereo four-band EQ with a fixed 5 Hz
// high-pass in front and an oversampled saturation, low-pass and output gain
// behind the bands. It is also its instance's preset host.
class OrviProcessor : public juce::AudioProcessor,
                      public orv::ApvtsPresetHost
{
public:
    // Float parameters in table order; "bypass" follows them.
    static constexpr int numFloatParameters = 13;
    static const std::array<const char*, numFloatParameters> floatParameterIds;
    static constexpr int subBlockLength = 32;

    OrviProcessor();
    ~OrviProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "Orvi"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout&) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    // The host's programs are the presets of all banks.
    int getNumPrograms() override { return getNumHostPrograms(); }
    int getCurrentProgram() override { return getCurrentHostProgram(); }
    void setCurrentProgram (int index) override { setCurrentHostProgram (index); }
    const juce::String getProgramName (int index) override { return getHostProgramName (index); }
    void changeProgramName (int, const juce::String&) override {}

    // Loading a preset never switches the plug-in's own bypass.
    bool isParameterExcluded (const juce::String& parameterId) override { return parameterId == orv::bypassParameterId; }
    using juce::AudioProcessor::getParameters;
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() override { return AudioProcessor::getParameters(); }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Hands the smoothed band values (after skipping numSamples) to the bands.
    void updateBands (int numSamples) noexcept;
    // Raises peakLevels from the block's per-channel magnitudes.
    void updatePeakLevels (const juce::AudioBuffer<float>& buffer) noexcept;
    // The 5 Hz high-pass and the four bands over n samples (at most one
    // sub-block) of one or two channels, with the bands' present coefficients.
    // With one channel, right must equal left.
    void filterSubBlock (float* left, float* right, int numChannels, int n) noexcept;

    juce::AudioProcessorValueTreeState parameters;

    // Largest block magnitude (left, right) since the meter last took it;
    // the meter takes each with exchange (0).
    std::atomic<float> peakLevels[2] { 0.0f, 0.0f };
    static_assert (std::atomic<float>::is_always_lock_free, "the meter and the audio thread share these without locks");

    ShelfBand lowShelf { ShelfBand::lowShelf };
    BellBand bell1;
    BellBand bell2;
    ShelfBand highShelf { ShelfBand::highShelf };
    SaturationStage saturation;

    // Raw (plain) parameter values, looked up once so the audio thread never
    // searches by ID.
    std::array<std::atomic<float>*, numFloatParameters> parameterValues {};
    std::atomic<float>* bypassValue = nullptr;

    ParameterSmoothers smoothers;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrviProcessor)
};
