#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

class OrviProcessor;

// The editor's response-curve view: the four bands' combined magnitude response,
// computed with the audio path's own coefficient makers, plus one draggable handle
// per band. Left-drag moves a band's frequency and gain, right-drag its Q. It polls
// the parameters every 33 ms instead of listening, so automation, presets and knob
// movements all show up without any wiring.
class EQCurveDisplay : public juce::Component,
                       public juce::Timer
{
public:
    struct Band
    {
        juce::String label;
        juce::RangedAudioParameter* frequency = nullptr;
        juce::RangedAudioParameter* gain = nullptr;
        juce::RangedAudioParameter* q = nullptr;
        juce::uint32 colour = 0;
    };

    static constexpr int numCurvePoints = 512;

    explicit EQCurveDisplay (OrviProcessor&);
    ~EQCurveDisplay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Geometry, in view coordinates of the current size.
    juce::Rectangle<float> getPlotArea() const;
    float frequencyToX (float frequency) const;
    float xToFrequency (float x) const;
    float gainToY (float gainDb) const;
    float yToGain (float y) const;
    juce::Point<float> getHandlePosition (int band) const;
    int findBandAt (juce::Point<float>) const;

    // Appends the response over the given plot rectangle to the path, 512 points
    // from 20 Hz to 20 kHz.
    void buildCurvePath (juce::Path&, juce::Rectangle<float> plot) const;

    // The sample rate the curve is computed for.
    double getCurveSampleRate() const;

    // The readout line for a band's plain values, e.g. "1.50 kHz   -3.0 dB   Q 1.10".
    static juce::String formatReadout (float frequency, float gainDb, float q);

    int getActiveBand() const noexcept  { return activeBand; }
    int getHoverBand() const noexcept   { return hoverBand; }
    bool isQDrag() const noexcept       { return qDrag; }
    const Band& getBand (int index) const { return bands[(size_t) index]; }

private:
    void setParameterValue (juce::RangedAudioParameter*, float plainValue);
    void paintBandHandles (juce::Graphics&);
    void paintReadout (juce::Graphics&);

    OrviProcessor& processor;
    std::array<Band, 4> bands;
    int activeBand = -1;
    int hoverBand = -1;
    bool qDrag = false;
    float dragStartQ = 1.0f;
    float dragStartY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQCurveDisplay)
};
