/*
 * Drives and watches the X display: opens its own connection, checks for the XTest and MIT-SHM
 * extensions, copies a chosen screen rectangle into a shared-memory image, hashes it, and fakes
 * keys, buttons and pointer motion. watch() must be called before grab(), lastPicture() or the
 * timed loops; until then every grab gives 0. measure(), waitUntilStill() and measureResponses()
 * share one loop on the calling thread: send the input that is due, grab, note any change, then
 * sleep to the next tick about a millisecond later.
 */
#include "ScreenSampler.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace onscreen
{
namespace
{
    // The members hold X objects as void*, and these casts restore their types.
    Display* dpy (void* d) { return static_cast<Display*> (d); }

    // How long a key stays down; well below the server's auto-repeat delay.
    constexpr double keyDownMs = 15.0;
    // This is the intended spacing of samples. A grab that takes longer only delays the next
    // sample, as the tick clamping in the loops shows.
    constexpr double sampleIntervalMs = 1.0;

    // Returns at once when the target time has already passed, so a loop that is running late does
    // not sleep.
    void sleepUntilMs (double targetMs)
    {
        const auto wait = targetMs - nowMs();
        if (wait > 0)
            std::this_thread::sleep_for (std::chrono::microseconds ((long long) (wait * 1000.0)));
    }
}

double nowMs()
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// If any check fails, the connection is closed and display stays null. isOpen() is then false, and
// watch() does nothing.
ScreenSampler::ScreenSampler()
{
    auto* d = XOpenDisplay (nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    Bool pixmaps = False;
    if (d == nullptr)
        error = "Cannot open the X display";
    else if (! XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor))
        error = "The X server has no XTest extension";
    else if (! XShmQueryVersion (d, &major, &minor, &pixmaps))
        error = "The X server has no MIT-SHM extension";

    if (d != nullptr && error.isNotEmpty())
        XCloseDisplay (d);
    else
        display = d;
}

ScreenSampler::~ScreenSampler()
{
    releaseImage();
    if (display != nullptr)
        XCloseDisplay (dpy (display));
}

// The order matters: the server detaches and XSync waits for it before this side detaches and
// frees the info, so the server has finished with the segment first.
void ScreenSampler::releaseImage()
{
    if (image == nullptr)
        return;

    auto* info = static_cast<XShmSegmentInfo*> (shmInfo);
    XShmDetach (dpy (display), info);
    XSync (dpy (display), False);
    XDestroyImage (static_cast<XImage*> (image));   // frees the XImage, not the segment
    shmdt (info->shmaddr);
    delete info;
    image = nullptr;
    shmInfo = nullptr;
}

void ScreenSampler::watch (juce::Rectangle<int> screenArea)
{
    // An unchanged area keeps the current image. Any other area rebuilds the image at the new
    // size.
    if (display == nullptr || screenArea == area)
        return;

    releaseImage();
    area = screenArea;
    auto* d = dpy (display);
    const auto screen = DefaultScreen (d);
    auto* info = new XShmSegmentInfo {};
    auto* xImage = XShmCreateImage (d, DefaultVisual (d, screen), (unsigned int) DefaultDepth (d, screen), ZPixmap,
                                    nullptr, info, (unsigned int) area.getWidth(), (unsigned int) area.getHeight());
    // The segment is sized from the image's row stride, which can exceed the width times the bytes
    // per pixel because of row padding.
    info->shmid = shmget (IPC_PRIVATE, (size_t) (xImage->bytes_per_line * xImage->height), IPC_CREAT | 0600);
    info->shmaddr = xImage->data = static_cast<char*> (shmat (info->shmid, nullptr, 0));
    info->readOnly = False;
    XShmAttach (d, info);
    // XSync makes the server's attach complete before the segment is marked for removal.
    XSync (d, False);
    shmctl (info->shmid, IPC_RMID, nullptr);   // goes when both sides detach
    image = xImage;
    shmInfo = info;
}

uint64_t ScreenSampler::grab()
{
    auto* d = dpy (display);
    auto* xImage = static_cast<XImage*> (image);
    // With no image (no display, or watch() never called) or a failed copy, the result is 0.
    if (xImage == nullptr || ! XShmGetImage (d, DefaultRootWindow (d), xImage, area.getX(), area.getY(), AllPlanes))
        return 0;

    // FNV-1a over 64-bit words of each row's pixels (not the row padding).
    uint64_t hash = 14695981039346656037ull;
    // Only the visible bytes are hashed. For example, 100 pixels at 32 bits per pixel give 400
    // bytes, hashed as 50 words. A 9-byte row is hashed as one word plus one byte.
    const auto rowBytes = (size_t) (xImage->width * xImage->bits_per_pixel / 8);
    for (int y = 0; y < xImage->height; ++y)
    {
        const auto* row = reinterpret_cast<const unsigned char*> (xImage->data + (size_t) y * (size_t) xImage->bytes_per_line);
        size_t i = 0;
        for (; i + 8 <= rowBytes; i += 8)
        {
            uint64_t word;
            std::memcpy (&word, row + i, 8);
            hash = (hash ^ word) * 1099511628211ull;
        }
        for (; i < rowBytes; ++i)
            hash = (hash ^ row[i]) * 1099511628211ull;
    }
    return hash;
}

juce::Image ScreenSampler::lastPicture() const
{
    auto* xImage = static_cast<XImage*> (image);
    if (xImage == nullptr)
        return {};

    juce::Image picture (juce::Image::RGB, xImage->width, xImage->height, false);
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    // Each pixel value is read as a juce ARGB colour with its alpha forced to 255, so the picture
    // is opaque whatever the top byte holds.
    for (int y = 0; y < xImage->height; ++y)
        for (int x = 0; x < xImage->width; ++x)
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) XGetPixel (xImage, x, y)).withAlpha ((juce::uint8) 255));
    return picture;
}

void ScreenSampler::key (const juce::String& keyName, bool down)
{
    auto* d = dpy (display);
    const auto keysym = XStringToKeysym (keyName.toRawUTF8());
    const auto keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode (d, keysym);
    jassert (keycode != 0);   // no such key on the server's keyboard
    XTestFakeKeyEvent (d, keycode, down ? True : False, CurrentTime);
    // XFlush sends the event now, so the timing loops see input at the moment they send it.
    XFlush (d);
}

void ScreenSampler::button (int buttonNumber, bool down)
{
    XTestFakeButtonEvent (dpy (display), (unsigned int) buttonNumber, down ? True : False, CurrentTime);
    XFlush (dpy (display));
}

void ScreenSampler::moveTo (juce::Point<int> p)
{
    // Screen -1 means the current screen. The coordinates are absolute root-window positions.
    XTestFakeMotionEvent (dpy (display), -1, p.x, p.y, CurrentTime);
    XFlush (dpy (display));
}

// Example: before is A, and the changes are (-5,B), (3,C), (10,D), (20,A), (40,E). The final
// picture is E, so the count is 2 (C and D). B is dropped because its time is negative, A because
// it equals before.
int ScreenSampler::Trial::intermediatePictures() const
{
    const auto last = finalPicture();
    return (int) std::count_if (changes.begin(), changes.end(), [&] (const auto& change)
    {
        return change.first >= 0.0 && change.second != before && change.second != last;
    });
}

// While sampling, times run from start and are shifted by eventAt at the end. eventAt stays 0
// until steps[eventStep] is sent. lastChange starts at -1, so a trial with no change can only end
// by timeout, unsettled.
ScreenSampler::Trial ScreenSampler::measure (const std::vector<Step>& steps, size_t eventStep, double settleMs, double timeoutMs)
{
    Trial trial;
    trial.before = grab();
    auto last = trial.before;
    const auto start = nowMs();
    double eventAt = 0.0, lastChange = -1.0;
    size_t next = 0;

    for (double tick = start;; tick += sampleIntervalMs)
    {
        // Several due steps can be sent in one tick, and they go out before the grab so that this
        // tick's sample can already show their effect.
        while (next < steps.size() && steps[next].atMs <= nowMs() - start)
        {
            if (next == eventStep)
                eventAt = nowMs() - start;
            steps[next++].send (*this);
        }

        const auto hash = grab();
        const auto seen = nowMs() - start;
        if (hash != last)
        {
            trial.changes.emplace_back (seen, hash);
            last = hash;
            lastChange = seen;
        }

        if (next == steps.size())
        {
            // Settled only once the picture changed after the event: a drop
            // may keep the picture of its drag while it writes a bank.
            if (lastChange >= eventAt && seen - lastChange >= settleMs)
            {
                trial.settled = true;
                break;
            }
            // The timeout counts from the trial's start and is checked only once every step has
            // been sent.
            if (seen >= timeoutMs)
                break;
        }

        // This keeps a late sample from causing a burst of catch-up samples. For example, with
        // tick 10 and a sample ending at 17, tick becomes 16, so the next sample comes at once and
        // the loop is then back to 1 ms spacing.
        tick = std::max (tick, nowMs() - sampleIntervalMs);
        sleepUntilMs (tick + sampleIntervalMs);
    }

    // From the event on; changes before it (a click's press is a step before
    // its release) have negative times.
    for (auto& change : trial.changes)
        change.first -= eventAt;
    trial.eventAt = start + eventAt;
    return trial;
}

// The hash is returned once it has been unchanged for stillMs, and any change restarts that wait.
// Reaching timeoutMs first gives 0.
uint64_t ScreenSampler::waitUntilStill (double stillMs, double timeoutMs)
{
    const auto start = nowMs();
    auto last = grab();
    auto lastChange = start;
    for (double tick = start;; tick += sampleIntervalMs)
    {
        const auto hash = grab();
        const auto now = nowMs();
        if (hash != last)
        {
            last = hash;
            lastChange = now;
        }
        if (now - lastChange >= stillMs)
            return last;
        if (now - start >= timeoutMs)
            return 0;
        tick = std::max (tick, now - sampleIntervalMs);
        sleepUntilMs (tick + sampleIntervalMs);
    }
}

// Each tick releases keys that have been held keyDownMs, presses the keys now due, grabs, and
// marks each pressed, unanswered key i as answered when expected[i] through expected[i+lookahead]
// contain the current hash.
ScreenSampler::Typing ScreenSampler::measureResponses (const std::vector<Keystroke>& keys, const std::vector<uint64_t>& expected,
                                                      int lookahead, double tailMs)
{
    jassert (keys.size() == expected.size());
    Typing typing;
    typing.pressedAt.assign (keys.size(), -1.0);
    typing.answeredAfter.assign (keys.size(), -1.0);
    std::vector<std::pair<double, size_t>> releases;
    size_t next = 0, firstOpen = 0;
    // Because last starts at 0, the first grab is recorded as a picture unless its own hash is 0.
    uint64_t last = 0;
    const auto start = nowMs();

    for (double tick = start;; tick += sampleIntervalMs)
    {
        const auto now = nowMs();
        for (auto it = releases.begin(); it != releases.end();)
        {
            if (it->first <= now)
            {
                key (keys[it->second].key, false);
                it = releases.erase (it);
            }
            else
                ++it;
        }
        while (next < keys.size() && start + keys[next].atMs <= now)
        {
            typing.pressedAt[next] = nowMs();
            key (keys[next].key, true);
            releases.emplace_back (typing.pressedAt[next] + keyDownMs, next);
            ++next;
        }

        const auto hash = grab();
        const auto seen = nowMs();
        if (hash != last)
            typing.pictures.emplace_back (seen, hash);
        last = hash;
        for (auto i = firstOpen; i < next; ++i)
        {
            if (typing.answeredAfter[i] >= 0.0)
                continue;
            // Example: with lookahead 1 and keys "a" then "b", a screen that jumps straight to b's
            // expected picture answers both a and b in the same tick.
            const auto end = std::min (keys.size(), i + 1 + (size_t) lookahead);
            if (std::find (expected.begin() + (long) i, expected.begin() + (long) end, hash) != expected.begin() + (long) end)
                typing.answeredAfter[i] = seen - typing.pressedAt[i];
        }
        // firstOpen skips the answered prefix so later ticks do not rescan it. Keys answered
        // beyond an open one are skipped by the check above.
        while (firstOpen < next && typing.answeredAfter[firstOpen] >= 0.0)
            ++firstOpen;

        // With no keys, this ends after one sample: firstOpen already equals the size, so
        // pressedAt.back() is never reached.
        if (next == keys.size() && releases.empty()
            && (firstOpen == keys.size() || seen - typing.pressedAt.back() > tailMs))
            break;

        tick = std::max (tick, nowMs() - sampleIntervalMs);
        sleepUntilMs (tick + sampleIntervalMs);
    }
    return typing;
}
} // namespace onscreen
