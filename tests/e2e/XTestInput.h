#pragma once
#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <vector>

namespace orv::e2e
{
// A user's hands at the X server that DISPLAY names: real pointer and key
// events through the XTest extension, which the server delivers to the window
// under the pointer or with the focus, as it does a mouse's and a keyboard's.
// Between events the program under test runs (`idle`), so that each gesture
// arrives as a user would make it. Also the few window lookups a test needs to
// aim its events: top-level windows by title, where they are on the screen,
// and the close request a window manager's close button sends.
class XTestInput
{
public:
    using Idle = std::function<void (int milliseconds)>;
    using WindowId = unsigned long;

    explicit XTestInput (Idle idle);
    ~XTestInput();

    bool isOpen() const { return display != nullptr; }
    const juce::String& getError() const { return error; }

    void moveTo (juce::Point<int> screenPosition);
    void click (juce::Point<int> screenPosition, int button = 1);
    // Two clicks whose presses lie about `millisecondsBetweenPresses` apart;
    // returns how far apart the server took them.
    double doubleClick (juce::Point<int> screenPosition, int millisecondsBetweenPresses = 80);
    // Presses at `from`, moves there in small steps, releases at `to`, with
    // the named keys held throughout (X key names such as "Control_L");
    // `beforeRelease` runs at `to` while the button is still down.
    void drag (juce::Point<int> from, juce::Point<int> to, const juce::StringArray& heldKeys = {},
               const std::function<void()>& beforeRelease = {});

    // Types letters (capitals with Shift), digits and spaces.
    void typeText (const juce::String& text);
    // One key by its X name ("Return", "Escape", "F2", "Delete", "a"), with
    // the named keys held around it.
    void pressKey (const juce::String& keyName, const juce::StringArray& heldKeys = {});

    // The first top-level window with this title, or 0.
    WindowId findWindow (const juce::String& title);
    // Every top-level window with this title, bottom to top.
    juce::Array<WindowId> findWindows (const juce::String& title);
    // Where a window manager would put a window the user dragged there.
    void moveWindow (WindowId window, juce::Point<int> screenPosition);
    // The keyboard focus a window manager gives the window the user turns to
    // (the framework's own request can lose against another window's).
    void giveFocus (WindowId window);
    bool isShowing (WindowId window);
    // How many top-level windows are showing (a drag image is one).
    int countShowingWindows();
    juce::Rectangle<int> getScreenBounds (WindowId window);
    // A window manager's close button: the WM_DELETE_WINDOW request.
    void requestClose (WindowId window);

    // Lets the program run until the condition holds, up to the timeout.
    bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

private:
    // The root window's children, bottom to top.
    juce::Array<WindowId> topLevelWindows();
    void setKey (const juce::String& keyName, bool down);
    void setKeys (const juce::StringArray& keyNames, bool down);
    void flushAndIdle (int milliseconds);

    void* display = nullptr;
    Idle idle;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (XTestInput)
};
} // namespace orv::e2e
