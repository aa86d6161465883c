#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

class OrviProcessor;

// The editor's stereo LED peak meter. Every 33 ms it takes the peaks that the audio
// thread collected (exchanging them with zero), lets the display fall at 1.5 dB per
// tick, and keeps a hot lamp and a clip lamp lit for 44 ticks after a loud peak.
// It never takes the mouse: clicks reach whatever lies behind it.
class LevelMeter : public juce::Component,
                   public juce::Timer
{
public:
    static constexpr int numSegments = 14;
    static constexpr int numLevelSegments = 12;
    static constexpr int holdTicks = 45;

    explicit LevelMeter (OrviProcessor&);
    ~LevelMeter() override;

    void timerCallback() override;
    void paint (juce::Graphics&) override;

    float getDisplayLevel (int channel) const { return displayLevels[(size_t) channel]; }
    int getHotHold (int channel) const        { return hotHolds[(size_t) channel]; }
    int getClipHold (int channel) const       { return clipHolds[(size_t) channel]; }

    // How many of the twelve level segments a displayed level lights (-48..0 dB in 4 dB steps).
    static int litLevelSegments (float levelDb);

private:
    void paintColumn (juce::Graphics&, juce::Rectangle<float> column, float levelDb, bool hotLit, bool clipLit);

    OrviProcessor& processor;
    std::array<float, 2> displayLevels { -100.0f, -100.0f };
    std::array<int, 2> hotHolds { 0, 0 };
    std::array<int, 2> clipHolds { 0, 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
