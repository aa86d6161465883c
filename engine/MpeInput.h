#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>

namespace orv
{
// Receives per-key events from an MpeInput. A key is a MIDI note number 0..127.
class MpeTarget
{
public:
    virtual ~MpeTarget() = default;
    virtual void noteOn (int key, float level) = 0;
    virtual void noteOff (int key) = 0;
    virtual void pitchBend (int key, float semitones) = 0;
    virtual void pressure (int key, float value) = 0;   // 0..1
    virtual void timbre (int key, float value) = 0;     // 0..1
};

// Folds the notes of an MPE instrument onto keys by their initial note. Notes
// that share an initial note share its key; the key follows one of them at a
// time (keyNoteId) and passes on only that note's expression. MIDI goes to
// `instrument` from outside; the callbacks run on the thread that feeds it.
class MpeInput : public juce::MPEInstrument::Listener
{
public:
    explicit MpeInput (MpeTarget& receiver, float levelOfNoteOns = 1.0f);
    ~MpeInput() override;

    void noteAdded (juce::MPENote) override;
    void notePressureChanged (juce::MPENote) override;
    void notePitchbendChanged (juce::MPENote) override;
    void noteTimbreChanged (juce::MPENote) override;
    void noteReleased (juce::MPENote) override;

    // The note's per-note bend in semitones: its bend times the per-note range
    // of the zone that uses its channel as a member channel (0 when none does).
    float pitchBendSemitones (const juce::MPENote&) const;

    MpeTarget* target;
    juce::MPEInstrument instrument;
    float noteOnLevel;
    int heldKey = -1;                 // releases of this key never end or re-route its note
    std::uint8_t keyNoteCount[128] {};  // active notes per initial note, saturating at 255
    std::uint16_t keyNoteId[128] {};    // the note each key follows; 0 = none

private:
    void sendExpression (int key, const juce::MPENote&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MpeInput)
};
}
