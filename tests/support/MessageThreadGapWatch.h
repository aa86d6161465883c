#pragma once
#include <juce_events/juce_events.h>

// The longest time, since it was made, that the message thread handled no
// message: a timer ticks every few milliseconds on it, and each tick notes how
// long ago the last one ran. A test whose gesture relies on the program
// answering an event within some time asks this whether the program could
// (the machine is shared: under load the thread may wait for a processor for
// a tenth of a second).
class MessageThreadGapWatch : private juce::Timer
{
public:
    MessageThreadGapWatch() { startTimer (tickMs); }
    ~MessageThreadGapWatch() override { stopTimer(); }

    double getLongestGapMs() const
    {
        return juce::jmax (longestGapMs, juce::Time::getMillisecondCounterHiRes() - lastTickMs);
    }

private:
    static constexpr int tickMs = 5;
    double lastTickMs = juce::Time::getMillisecondCounterHiRes();
    double longestGapMs = 0.0;

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestGapMs = juce::jmax (longestGapMs, now - lastTickMs);
        lastTickMs = now;
    }
};
