#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

namespace orv
{
// A triangular pad that sets two parameters at once: dragging the puck moves
// the first parameter along the edge P0-P1 and the second toward the opposite
// corner P2. Background and puck come from the shared skin; the corners are
// labelled and, while dragging, a formatter can show both values. The owner
// sets the public fields after construction.
class PadJoystick : public juce::Component,
                    public juce::Timer
{
public:
    // Where a corner lies: topLeft (14, 14), topRight (w - 14, 14); any other
    // kind is the bottom centre (w / 2, h - 25), raised to leave room for its label.
    enum CornerKind { topLeft = 0, topRight = 1, bottomCentre = 2 };

    static constexpr int pollIntervalMs = 33;

    // The barycentric position of a point: s along the edge P0-P1, t toward P2.
    struct Values
    {
        float s = 0.0f, t = 0.0f;
    };

    PadJoystick();
    ~PadJoystick() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Repaints only when a parameter moved since the last paint, so the pad
    // follows host automation without redrawing an idle pad.
    void timerCallback() override;

    juce::Point<float> valuesToPoint (float s, float t) const;
    Values pointToValues (juce::Point<float> point) const;
    juce::Point<float> getCentroid() const;
    void drawCornerLabel (juce::Graphics&, juce::Point<float> position, const juce::String& text) const;

    // The pad's values: the parameters' normalised values, the second one
    // inverted when invertSecond; 0 for a missing parameter.
    float getFirstValue() const;
    float getSecondValue() const;

    int backgroundImage = 0;   // orv::skinImages index, drawn stretched over the pad
    int puckImage = 0;         // orv::skinImages index, drawn 28 x 28 at the puck
    bool invertSecond = false;
    int cornerKinds[3] = { topLeft, topRight, bottomCentre };
    juce::String cornerLabels[3];
    std::function<juce::String (float first, float second)> valueFormatter;   // plain values; may be empty
    juce::RangedAudioParameter* firstParam = nullptr;
    juce::RangedAudioParameter* secondParam = nullptr;
    bool dragging = false;
    float lastFirst = 0.0f, lastSecond = 0.0f;   // the values as last painted

private:
    juce::Point<float> cornerPosition (int kind) const;
    bool hasBothParameters() const noexcept { return firstParam != nullptr && secondParam != nullptr; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadJoystick)
};
}
