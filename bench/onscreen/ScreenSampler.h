#pragma once
#include <juce_graphics/juce_graphics.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace onscreen
{
// What a user sees, read from the X server: a rectangle of the screen copied
// through shared memory about every millisecond, each picture reduced to a
// hash, together with the user's hands (XTest keys and buttons) on its own
// connection. Used from one thread at a time (it has its own Display).
class ScreenSampler
{
public:
    ScreenSampler();
    ~ScreenSampler();

    bool isOpen() const { return error.isEmpty(); }
    const juce::String& getError() const { return error; }

    // The rectangle of the screen (root-window coordinates) that grab() reads.
    void watch (juce::Rectangle<int> screenArea);
    // The watched pixels now, as a hash.
    uint64_t grab();
    // The pixels of the last grab.
    juce::Image lastPicture() const;

    void key (const juce::String& keyName, bool down);
    void button (int buttonNumber, bool down);
    void moveTo (juce::Point<int> screenPosition);

    // A step of a gesture: `atMs` after the trial's start.
    struct Step
    {
        double atMs;
        std::function<void (ScreenSampler&)> send;
    };

    // The pictures of one trial: `before` just before the first step, then
    // each change with the time it was first seen.
    struct Trial
    {
        uint64_t before = 0;
        double eventAt = 0.0;   // nowMs() time
        std::vector<std::pair<double, uint64_t>> changes;   // ms after the event, hash
        bool settled = false;   // unchanged for the settle time before the timeout

        bool changed() const { return ! changes.empty() && changes.back().second != before; }
        uint64_t finalPicture() const { return changes.empty() ? before : changes.back().second; }
        // When the final picture appeared (it stayed to the end).
        double msToFinal() const { return changes.empty() ? 0.0 : changes.back().first; }
        // Pictures shown between the event and the final one that are
        // neither the picture before it nor the final one.
        int intermediatePictures() const;
    };

    // Sends the steps and samples until the picture, changed after
    // steps[eventStep] (e.g. a click's release), has stayed the same for
    // settleMs (or timeoutMs passed), timing from the sending of that step.
    Trial measure (const std::vector<Step>& steps, size_t eventStep = 0, double settleMs = 300.0, double timeoutMs = 4000.0);

    // Samples until the picture has not changed for stillMs; its hash, or 0
    // when it kept changing until the timeout.
    uint64_t waitUntilStill (double stillMs, double timeoutMs = 5000.0);

    // A key pressed `atMs` after the start and released shortly after.
    struct Keystroke
    {
        double atMs;
        juce::String key;
    };

    // What typing showed: for each keystroke, when it was pressed (nowMs()
    // time) and after how many ms the screen first showed its expected
    // picture or one of the next `lookahead` ones (a key handled together
    // with the next one is answered when both are painted), -1 when it never
    // did; and every change of picture (nowMs() time, hash).
    struct Typing
    {
        std::vector<double> pressedAt, answeredAfter;
        std::vector<std::pair<double, uint64_t>> pictures;
    };

    // Types the keystrokes while watching, until every key is answered or
    // tailMs after the last one.
    Typing measureResponses (const std::vector<Keystroke>& keys, const std::vector<uint64_t>& expected,
                             int lookahead, double tailMs = 2000.0);

private:
    void* display = nullptr;
    void* image = nullptr;      // XImage in shared memory
    void* shmInfo = nullptr;    // XShmSegmentInfo
    juce::Rectangle<int> area;
    juce::String error;

    void releaseImage();

    JUCE_DECLARE_NON_COPYABLE (ScreenSampler)
};

// Milliseconds since an arbitrary origin, monotonic.
double nowMs();
} // namespace onscreen
