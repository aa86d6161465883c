#include "engine/MpeInput.h"

namespace orv
{
namespace
{
    constexpr float maxRawValue = 16383.0f;

    float signedBend (int raw)
    {
        return raw < 8192 ? (float) raw * (1.0f / 8192.0f) - 1.0f
                          : (float) (raw - 8192) / 8191.0f;
    }

    float unsignedValue (juce::MPEValue value)
    {
        return (float) value.as14BitInt() / maxRawValue;
    }

    // The instrument takes any note number from its caller (it only asserts
    // in debug builds); the per-key arrays hold the MIDI keys.
    bool isKey (int note) noexcept
    {
        return note >= 0 && note < 128;
    }
}

MpeInput::MpeInput (MpeTarget& receiver, float levelOfNoteOns)
    : target (&receiver), noteOnLevel (levelOfNoteOns)
{
    instrument.addListener (this);
}

MpeInput::~MpeInput()
{
    // The instrument is destroyed after this body: stop its calls first.
    instrument.removeListener (this);
}

float MpeInput::pitchBendSemitones (const juce::MPENote& note) const
{
    const int channel = note.midiChannel;
    const auto layout = instrument.getZoneLayout();
    const auto lower = layout.getLowerZone();
    const auto upper = layout.getUpperZone();

    // The zone's master bend is deliberately left out.
    int range = 0;
    if (channel >= 2 && channel <= lower.numMemberChannels + 1)
        range = lower.perNotePitchbendRange;
    else if (channel >= 16 - upper.numMemberChannels && channel <= 15)
        range = upper.perNotePitchbendRange;

    return (float) range * signedBend (note.pitchbend.as14BitInt());
}

void MpeInput::sendExpression (int key, const juce::MPENote& note)
{
    target->pitchBend (key, pitchBendSemitones (note));
    target->pressure (key, unsignedValue (note.pressure));
    target->timbre (key, unsignedValue (note.timbre));
}

void MpeInput::noteAdded (juce::MPENote note)
{
    const int key = note.initialNote;

    if (! isKey (key))
        return;

    if (keyNoteCount[key] < 255)
        ++keyNoteCount[key];

    keyNoteId[key] = note.noteID;
    sendExpression (key, note);
    target->noteOn (key, noteOnLevel);
}

void MpeInput::notePressureChanged (juce::MPENote note)
{
    const int key = note.initialNote;
    if (isKey (key) && keyNoteId[key] == note.noteID)
        target->pressure (key, unsignedValue (note.pressure));
}

void MpeInput::notePitchbendChanged (juce::MPENote note)
{
    const int key = note.initialNote;
    if (isKey (key) && keyNoteId[key] == note.noteID)
        target->pitchBend (key, pitchBendSemitones (note));
}

void MpeInput::noteTimbreChanged (juce::MPENote note)
{
    const int key = note.initialNote;
    if (isKey (key) && keyNoteId[key] == note.noteID)
        target->timbre (key, unsignedValue (note.timbre));
}

void MpeInput::noteReleased (juce::MPENote note)
{
    const int key = note.initialNote;

    if (! isKey (key))
        return;

    if (keyNoteCount[key] > 0)
        --keyNoteCount[key];

    if (key == heldKey)
        return;

    if (keyNoteCount[key] == 0)
    {
        keyNoteId[key] = 0;
        target->noteOff (key);
        return;
    }

    if (keyNoteId[key] != note.noteID)
        return;

    // The key's note has gone while others on it play on: follow the most
    // recent of them, without a new note-on. The released note is still in
    // the instrument's list during this call.
    keyNoteId[key] = 0;

    for (int i = instrument.getNumPlayingNotes(); --i >= 0;)
    {
        const auto other = instrument.getNote (i);

        if (other.midiChannel >= 1 && other.midiChannel <= 16 && other.initialNote < 128
            && other.initialNote == key && other.noteID != note.noteID)
        {
            keyNoteId[key] = other.noteID;
            sendExpression (key, other);
            return;
        }
    }
}
}
