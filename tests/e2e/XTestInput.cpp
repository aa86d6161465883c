/*
 * Fakes a user's pointer and keyboard input on the X server through the XTest extension and
 * inspects its top-level windows, for tests that drive editors as a person would. The constructor
 * opens one display connection, kept untyped in display and cast back by dpy; it stays null when
 * the server or XTest is missing, and error says which. Each gesture flushes its requests, then
 * hands its pause to the given idle function so the caller's run loop keeps dispatching while the
 * events arrive. Clicks, drags and key presses are built from moveTo and setKey.
 */
#include "XTestInput.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace orv::e2e
{
namespace
{
    Display* dpy (void* d) { return static_cast<Display*> (d); }

    // Pauses that let a gesture's events arrive as separate ones; well inside
    // the framework's 400 ms double-click time.
    constexpr int eventGap = 40;
}

XTestInput::XTestInput (Idle idleFunction)
    : idle (std::move (idleFunction))
{
    auto* d = XOpenDisplay (nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (d == nullptr)
        error = "Cannot open the X display";
    else if (! XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor))
    {
        error = "The X server has no XTest extension";
        XCloseDisplay (d);
        d = nullptr;
    }
    display = d;
}

XTestInput::~XTestInput()
{
    if (display != nullptr)
        XCloseDisplay (dpy (display));
}

void XTestInput::flushAndIdle (int milliseconds)
{
    // XFlush sends queued requests without waiting for the server; with no idle function the pause
    // is skipped, not slept.
    XFlush (dpy (display));
    if (idle)
        idle (milliseconds);
}

void XTestInput::moveTo (juce::Point<int> p)
{
    // Screen -1 means the current screen; coordinates are absolute root-window pixels.
    XTestFakeMotionEvent (dpy (display), -1, p.x, p.y, CurrentTime);
    flushAndIdle (eventGap);
}

void XTestInput::click (juce::Point<int> p, int button)
{
    moveTo (p);
    XTestFakeButtonEvent (dpy (display), (unsigned int) button, True, CurrentTime);
    // The gap keeps press and release apart as two events rather than one instant tap.
    flushAndIdle (eventGap);
    XTestFakeButtonEvent (dpy (display), (unsigned int) button, False, CurrentTime);
    flushAndIdle (eventGap);
}

double XTestInput::doubleClick (juce::Point<int> p, int millisecondsBetweenPresses)
{
    moveTo (p);

    // Each press is on the server (XSync) when its time is read, so the two
    // readings lie as far apart as the server's time stamps of the presses.
    const auto press = [this]
    {
        XTestFakeButtonEvent (dpy (display), 1, True, CurrentTime);
        XSync (dpy (display), False);
        return juce::Time::getMillisecondCounterHiRes();
    };

    const auto first = press();
    flushAndIdle (eventGap);
    XTestFakeButtonEvent (dpy (display), 1, False, CurrentTime);
    // Idles for most of the requested interval, leaving 1 ms spare for the busy wait below, which
    // places the second press exactly on time: for 200 ms, 40 ms after the press, then 159 ms
    // here, then 1 ms sleeps until 200 ms have passed. jmax keeps intervals under 41 ms from
    // giving a negative pause.
    flushAndIdle (juce::jmax (0, millisecondsBetweenPresses - eventGap - 1));
    while (juce::Time::getMillisecondCounterHiRes() < first + millisecondsBetweenPresses)
        juce::Thread::sleep (1);

    const auto second = press();
    flushAndIdle (eventGap);
    XTestFakeButtonEvent (dpy (display), 1, False, CurrentTime);
    flushAndIdle (eventGap);
    // The measured interval can exceed the request when idle runs long, so callers can check it
    // against the double-click time.
    return second - first;
}

void XTestInput::drag (juce::Point<int> from, juce::Point<int> to, const juce::StringArray& heldKeys,
                       const std::function<void()>& beforeRelease)
{
    moveTo (from);
    setKeys (heldKeys, true);
    XTestFakeButtonEvent (dpy (display), 1, True, CurrentTime);
    flushAndIdle (eventGap);

    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);

    // Runs with the button and held keys still down, so the caller can inspect the state mid-drag.
    if (beforeRelease)
        beforeRelease();
    XTestFakeButtonEvent (dpy (display), 1, False, CurrentTime);
    flushAndIdle (eventGap);
    setKeys (heldKeys, false);
}

void XTestInput::setKey (const juce::String& keyName, bool down)
{
    const auto keysym = XStringToKeysym (keyName.toRawUTF8());
    const auto keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode (dpy (display), keysym);
    // An unknown key name gives keycode 0: nothing is sent, but the half-gap pause still runs.
    jassert (keycode != 0);   // no such key on the server's keyboard
    if (keycode != 0)
        XTestFakeKeyEvent (dpy (display), keycode, down ? True : False, CurrentTime);
    flushAndIdle (eventGap / 2);
}

void XTestInput::setKeys (const juce::StringArray& keyNames, bool down)
{
    for (const auto& key : keyNames)
        setKey (key, down);
}

void XTestInput::pressKey (const juce::String& keyName, const juce::StringArray& heldKeys)
{
    setKeys (heldKeys, true);
    setKey (keyName, true);
    setKey (keyName, false);
    setKeys (heldKeys, false);
}

void XTestInput::typeText (const juce::String& text)
{
    for (auto c : text)
    {
        // Upper-case letters become their lower-case keysym pressed with Shift_L, so "M" types as
        // Shift_L plus "m".
        const juce::String name = c == ' ' ? juce::String ("space") : juce::String::charToString (c).toLowerCase();
        pressKey (name, juce::CharacterFunctions::isUpperCase (c) ? juce::StringArray ("Shift_L") : juce::StringArray());
    }
}

XTestInput::WindowId XTestInput::findWindow (const juce::String& title)
{
    const auto found = findWindows (title);
    // XQueryTree lists children bottom to top, so this is the lowest matching window in the
    // stacking order.
    return found.isEmpty() ? 0 : found.getFirst();
}

juce::Array<XTestInput::WindowId> XTestInput::topLevelWindows()
{
    auto* d = dpy (display);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    juce::Array<WindowId> windows;
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count))
        for (unsigned int i = 0; i < count; ++i)
            windows.add (children[i]);
    if (children != nullptr)
        XFree (children);
    return windows;
}

juce::Array<XTestInput::WindowId> XTestInput::findWindows (const juce::String& title)
{
    juce::Array<WindowId> found;
    for (auto window : topLevelWindows())
    {
        XTextProperty name {};
        if (XGetWMName (dpy (display), window, &name) && name.value != nullptr)
        {
            // Matches only the whole title, never a part of it.
            if (juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems) == title)
                found.add (window);
            XFree (name.value);
        }
    }
    return found;
}

void XTestInput::moveWindow (WindowId window, juce::Point<int> p)
{
    XMoveWindow (dpy (display), window, p.x, p.y);
    flushAndIdle (eventGap);
}

void XTestInput::giveFocus (WindowId window)
{
    XSetInputFocus (dpy (display), window, RevertToParent, CurrentTime);
    flushAndIdle (eventGap);
}

bool XTestInput::isShowing (WindowId window)
{
    XWindowAttributes attributes {};
    // IsViewable needs the window and all its ancestors mapped; a failed query counts as not
    // showing.
    return window != 0 && XGetWindowAttributes (dpy (display), window, &attributes)
           && attributes.map_state == IsViewable;
}

int XTestInput::countShowingWindows()
{
    int showing = 0;
    for (auto window : topLevelWindows())
        showing += isShowing (window) ? 1 : 0;
    return showing;
}

juce::Rectangle<int> XTestInput::getScreenBounds (WindowId window)
{
    auto* d = dpy (display);
    XWindowAttributes attributes {};
    if (window == 0 || ! XGetWindowAttributes (d, window, &attributes))
        return {};

    int x = 0, y = 0;
    ::Window child = 0;
    // The attribute position is relative to the parent, so the origin is translated into root
    // coordinates instead.
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

void XTestInput::requestClose (WindowId window)
{
    auto* d = dpy (display);
    XEvent event {};
    // The same WM_DELETE_WINDOW message a window manager's close button sends; the window's owner
    // decides what closing does.
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (d, window, False, NoEventMask, &event);
    flushAndIdle (eventGap);
}

bool XTestInput::waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    for (int waited = 0; waited <= timeoutMilliseconds; waited += 50)
    {
        // Syncs first so earlier faked events have reached the server before the condition reads;
        // a 3000 ms timeout makes 61 checks, 50 ms apart.
        XSync (dpy (display), False);
        if (condition())
            return true;
        if (idle)
            idle (50);
        else
            juce::Thread::sleep (50);
    }
    return false;
}
} // namespace orv::e2e
