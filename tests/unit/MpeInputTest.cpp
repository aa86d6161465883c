// The MPE adaptor behind a real juce::MPEInstrument fed with MIDI messages:
// a lower zone on channels 2-6 (per-note bend range 48) and an upper zone on
// channels 13-15 (range 24), set up by the zone messages themselves.
#include <gtest/gtest.h>
#include "engine/MpeInput.h"
#include <algorithm>
#include <ostream>
#include <vector>

namespace
{
struct Event
{
    enum Kind { on, off, bend, pressure, timbre } kind;
    int key;
    float value = 0.0f;

    bool operator== (const Event& other) const { return kind == other.kind && key == other.key && value == other.value; }
};

std::ostream& operator<< (std::ostream& out, const Event& e)
{
    static const char* names[] = { "on", "off", "bend", "pressure", "timbre" };
    return out << names[e.kind] << ' ' << e.key << ' ' << e.value;
}

struct RecordingTarget : orv::MpeTarget
{
    void noteOn (int key, float level) override         { events.push_back ({ Event::on, key, level }); }
    void noteOff (int key) override                     { events.push_back ({ Event::off, key }); }
    void pitchBend (int key, float semitones) override  { events.push_back ({ Event::bend, key, semitones }); }
    void pressure (int key, float value) override       { events.push_back ({ Event::pressure, key, value }); }
    void timbre (int key, float value) override         { events.push_back ({ Event::timbre, key, value }); }

    // The events since the last take.
    std::vector<Event> take() { return std::exchange (events, {}); }

    std::vector<Event> events;
};

constexpr float level = 0.8f;
constexpr int lowerMembers = 5, lowerRange = 48, upperMembers = 3, upperRange = 24;

// 7-bit pressure and timbre reach the notes as 14-bit values.
float sevenBit (int value) { return (float) juce::MPEValue::from7BitInt (value).as14BitInt() / 16383.0f; }
const float centre = 8192.0f / 16383.0f;

class EngineMpeInput : public ::testing::Test
{
protected:
    EngineMpeInput()
    {
        juce::MPEZoneLayout layout;
        layout.setLowerZone (lowerMembers, lowerRange);
        layout.setUpperZone (upperMembers, upperRange);
        for (const auto m : juce::MPEMessages::setZoneLayout (layout))
            send (m.getMessage());
        target.take();
    }

    void send (const juce::MidiMessage& m) { input.instrument.processNextMidiEvent (m); }
    void noteOn (int channel, int key) { send (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 100)); }
    void noteOff (int channel, int key) { send (juce::MidiMessage::noteOff (channel, key)); }
    void bend (int channel, int raw) { send (juce::MidiMessage::pitchWheel (channel, raw)); }
    void press (int channel, int value) { send (juce::MidiMessage::channelPressureChange (channel, value)); }
    void timbre (int channel, int value) { send (juce::MidiMessage::controllerEvent (channel, 74, value)); }

    juce::uint16 noteIdOf (int channel, int key) const { return input.instrument.getNote (channel, key).noteID; }

    RecordingTarget target;
    orv::MpeInput input { target, level };
};
} // namespace

TEST_F (EngineMpeInput, TheZoneMessagesSetUpBothZones)
{
    const auto layout = input.instrument.getZoneLayout();
    EXPECT_EQ (layout.getLowerZone().numMemberChannels, lowerMembers);
    EXPECT_EQ (layout.getLowerZone().perNotePitchbendRange, lowerRange);
    EXPECT_EQ (layout.getUpperZone().numMemberChannels, upperMembers);
    EXPECT_EQ (layout.getUpperZone().perNotePitchbendRange, upperRange);
}

TEST_F (EngineMpeInput, TwoNotesOnOneKeyHandOverAndEndWithOneNoteOff)
{
    bend (2, 4096);   // the first note starts bent down half its range
    noteOn (2, 60);
    EXPECT_EQ (target.take(), (std::vector<Event> { { Event::bend, 60, -24.0f }, { Event::pressure, 60, 0.0f },
                                                    { Event::timbre, 60, centre }, { Event::on, 60, level } }));
    const auto first = noteIdOf (2, 60);

    noteOn (3, 60);
    EXPECT_EQ (target.take(), (std::vector<Event> { { Event::bend, 60, 0.0f }, { Event::pressure, 60, 0.0f },
                                                    { Event::timbre, 60, centre }, { Event::on, 60, level } }));
    EXPECT_EQ (input.keyNoteCount[60], 2);
    EXPECT_EQ (input.keyNoteId[60], noteIdOf (3, 60));

    press (2, 90);   // the first note is not followed: dropped
    EXPECT_TRUE (target.take().empty());
    press (3, 50);
    EXPECT_EQ (target.take(), (std::vector<Event> { { Event::pressure, 60, sevenBit (50) } }));

    // Releasing the followed note hands the key to the first one: its
    // expression, with the pressure it gained meanwhile, and no note-on.
    noteOff (3, 60);
    EXPECT_EQ (target.take(), (std::vector<Event> { { Event::bend, 60, -24.0f }, { Event::pressure, 60, sevenBit (90) },
                                                    { Event::timbre, 60, centre } }));
    EXPECT_EQ (input.keyNoteCount[60], 1);
    EXPECT_EQ (input.keyNoteId[60], first);

    noteOff (2, 60);
    EXPECT_EQ (target.take(), (std::vector<Event> { { Event::off, 60, 0.0f } }));
    EXPECT_EQ (input.keyNoteCount[60], 0);
    EXPECT_EQ (input.keyNoteId[60], 0);
}

TEST_F (EngineMpeInput, ReleaseHandsTheKeyToTheMostRecentOtherNote)
{
    bend (2, 0);
    noteOn (2, 64);       // oldest, bent fully down
    bend (3, 16383);
    noteOn (3, 64);       // bent fully up
    noteOn (4, 64);       // followed
    noteOn (5, 65);       // another key altogether
    target.take();

    noteOff (4, 64);
    EXPECT_EQ (target.take(), (std::vector<Event> { { Event::bend, 64, 48.0f }, { Event::pressure, 64, 0.0f },
                                                    { Event::timbre, 64, centre } }));

    noteOff (2, 64);      // not followed and not the last: nothing
    EXPECT_TRUE (target.take().empty());
    EXPECT_EQ (input.keyNoteId[64], noteIdOf (3, 64));

    noteOff (3, 64);
    EXPECT_EQ (target.take(), (std::vector<Event> { { Event::off, 64, 0.0f } }));
    EXPECT_EQ (input.keyNoteCount[65], 1) << "the other key is untouched";
}

TEST_F (EngineMpeInput, OnlyTheFollowedNotePassesItsExpressionOn)
{
    noteOn (2, 60);
    noteOn (14, 60);      // upper zone; now followed
    target.take();

    bend (2, 0);
    press (2, 127);
    timbre (2, 10);
    EXPECT_TRUE (target.take().empty());

    bend (14, 0);
    press (14, 127);
    timbre (14, 10);
    EXPECT_EQ (target.take(), (std::vector<Event> { { Event::bend, 60, -24.0f }, { Event::pressure, 60, 1.0f },
                                                    { Event::timbre, 60, sevenBit (10) } }));
}

TEST_F (EngineMpeInput, BendRangeComesFromTheZoneUsingTheChannelAsAMember)
{
    // A fully-down bend sent before each note-on: the note starts with it.
    struct Case { int channel; float semitones; };
    const Case cases[] = {
        { 2, -48.0f }, { 6, -48.0f },      // lower zone members
        { 13, -24.0f }, { 15, -24.0f },    // upper zone members
        { 1, 0.0f }, { 16, 0.0f },         // the masters are no zone's members
    };
    int key = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        bend (c.channel, 0);
        target.take();    // a master's bend also reaches the zone's playing notes
        noteOn (c.channel, ++key);
        ASSERT_EQ (input.instrument.getNote (c.channel, key).pitchbend.as14BitInt(), 0) << "the note carries the bend";
        const auto events = target.take();
        ASSERT_FALSE (events.empty());
        EXPECT_EQ (events.front(), (Event { Event::bend, key, c.semitones }));
        bend (c.channel, 8192);
        target.take();
    }
}

TEST_F (EngineMpeInput, WithoutZonesNoChannelBends)
{
    // Legacy mode plays on every channel and clears the zones.
    input.instrument.enableLegacyMode();
    bend (5, 0);
    noteOn (5, 60);
    ASSERT_EQ (input.instrument.getNote (5, 60).pitchbend.as14BitInt(), 0);
    EXPECT_EQ (target.take().front(), (Event { Event::bend, 60, 0.0f }));
}

TEST_F (EngineMpeInput, TheHeldKeyNeverEndsNorHandsOver)
{
    input.heldKey = 60;
    noteOn (2, 60);
    noteOn (3, 60);
    target.take();
    const auto followed = noteIdOf (3, 60);

    noteOff (3, 60);
    EXPECT_TRUE (target.take().empty());
    EXPECT_EQ (input.keyNoteId[60], followed);
    noteOff (2, 60);
    EXPECT_TRUE (target.take().empty());
    EXPECT_EQ (input.keyNoteCount[60], 0);

    noteOn (2, 61);       // other keys end as usual
    noteOff (2, 61);
    EXPECT_EQ (target.take().back(), (Event { Event::off, 61, 0.0f }));
}

TEST_F (EngineMpeInput, NoteCountsStopAt255)
{
    input.keyNoteCount[60] = 254;
    noteOn (2, 60);
    EXPECT_EQ (input.keyNoteCount[60], 255);
    noteOn (3, 60);
    EXPECT_EQ (input.keyNoteCount[60], 255) << "saturates instead of wrapping to 0";
    target.take();

    noteOff (3, 60);      // the count stays above 0: hand-over, no note-off
    EXPECT_EQ (input.keyNoteCount[60], 254);
    EXPECT_EQ (target.take().size(), 3u);
    EXPECT_EQ (input.keyNoteId[60], noteIdOf (2, 60));
}

// The instrument takes any note number from its caller and only asserts on
// it in debug builds: notes beyond the MIDI keys reach no key.
TEST_F (EngineMpeInput, NotesBeyondTheMidiKeysAreIgnored)
{
    const auto velocity = juce::MPEValue::from7BitInt (100);

    for (const int note : { 128, 200, 255 })
    {
        input.instrument.noteOn (2, note, velocity);
        input.instrument.pitchbend (2, juce::MPEValue::from14BitInt (0));
        input.instrument.pressure (2, juce::MPEValue::from7BitInt (90));
        input.instrument.timbre (2, juce::MPEValue::from7BitInt (20));
        input.instrument.noteOff (2, note, velocity);
    }

    EXPECT_TRUE (target.take().empty());
    EXPECT_TRUE (std::all_of (std::begin (input.keyNoteCount), std::end (input.keyNoteCount), [] (auto n) { return n == 0; }));
    EXPECT_TRUE (std::all_of (std::begin (input.keyNoteId), std::end (input.keyNoteId), [] (auto id) { return id == 0; }));

    noteOn (2, 127);   // the highest key plays as ever
    EXPECT_EQ (target.take().back(), (Event { Event::on, 127, level }));
}
