// How the framework's Linux message loop and X11 windows pass input and
// pictures along, in a private X server, under the two loops that run them:
// the framework's own (a standalone program, and a plug-in before its host
// attaches) and a host's, which polls the descriptors the framework registers
// and hands each readable one back, as a VST3 host's run loop does.
//
// Nothing here times the product: each test stops the loop where the fault
// would leave the event or picture waiting, and checks that it did not wait.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "support/XvfbTestEnvironment.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <poll.h>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("Loops/PlatformWindowPacing");

enum class Loop { framework, host };

std::string loopName (const ::testing::TestParamInfo<Loop>& info)
{
    return info.param == Loop::framework ? "FrameworkLoop" : "HostLoop";
}

// One turn of the loop, without waiting for anything to become readable.
void runOnce (Loop loop)
{
    if (loop == Loop::framework)
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
        return;
    }

    // A host hands the readable descriptors back in an order of its own;
    // this one takes the last registered first (the X connection before the
    // message queue).
    auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (fds.rbegin(), fds.rend());
    std::vector<pollfd> polled;
    for (auto fd : fds)
        polled.push_back ({ fd, POLLIN, 0 });
    if (::poll (polled.data(), (nfds_t) polled.size(), 1) > 0)
        for (const auto& p : polled)
            if (p.revents != 0)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (p.fd);
}

bool runUntil (Loop loop, const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        runOnce (loop);
    }
    return true;
}

// A small window in one colour that counts its keys and paints.
struct Probe : juce::Component
{
    Probe()
    {
        setOpaque (true);
        setWantsKeyboardFocus (true);
        setBounds (40, 40, 16, 16);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
        ++paints;
        lastPaintMs = juce::Time::getMillisecondCounterHiRes();
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        ++keys;
        if (onKey)
            onKey (key);
        return true;
    }

    ::Window window() const { return (::Window) (juce::pointer_sized_uint) getPeer()->getNativeHandle(); }

    juce::Colour colour { 0xffff0000 };
    int paints = 0, keys = 0;
    double lastPaintMs = 0.0;
    std::function<void (const juce::KeyPress&)> onKey;
};

struct PlatformWindowPacing : ::testing::TestWithParam<Loop>
{
    void SetUp() override
    {
        ASSERT_TRUE (privateXServerRuns());
        own = XOpenDisplay (nullptr);
        ASSERT_NE (own, nullptr);
        probe = std::make_unique<Probe>();
        ASSERT_TRUE (runUntil (Loop::framework, [&] { return serverShows (probe->colour); })) << "the window never showed";
    }

    void TearDown() override
    {
        probe.reset();
        if (own != nullptr)
            XCloseDisplay (own);
    }

    // The window's pixels as the X server has them, read on a connection of
    // the test's own.
    bool serverShows (juce::Colour colour)
    {
        XSync (own, False);
        XWindowAttributes attributes {};
        if (! XGetWindowAttributes (own, probe->window(), &attributes) || attributes.map_state != IsViewable)
            return false;
        auto* image = XGetImage (own, probe->window(), 8, 8, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const auto pixel = XGetPixel (image, 0, 0) & 0xffffff;
        XDestroyImage (image);
        return pixel == (colour.getARGB() & 0xffffff);
    }

    // Lets the window settle, so that its next repaint is its first for a
    // while: no picture for 100 ms, and the server done with the last one
    // (until then the framework paints nothing new; a server kept from
    // running on a loaded machine can take longer than a frame).
    void settle()
    {
        auto* windows = juce::XWindowSystem::getInstance();
        ASSERT_TRUE (runUntil (GetParam(), [&]
        {
            return windows->getNumPaintsPendingForWindow (probe->window()) == 0
                && juce::Time::getMillisecondCounterHiRes() - probe->lastPaintMs >= 100.0;
        })) << "the X server never finished the window's last picture";
    }

    // Runs the loop until `posted` (a message callback) has run, and returns
    // after the turn in which it ran.
    void runTurnOf (std::function<void()> posted)
    {
        bool ran = false;
        juce::MessageManager::callAsync ([&ran, posted]
        {
            posted();
            ran = true;
        });
        while (! ran)
            runOnce (GetParam());
    }

    // Gives the window the keyboard focus and lets it settle.
    void focusProbe()
    {
        probe->grabKeyboardFocus();
        ASSERT_TRUE (runUntil (GetParam(), [&] { return probe->hasKeyboardFocus (false); })) << "the window never took the focus";
        ASSERT_NO_FATAL_FAILURE (settle());
    }

    // Presses and releases a key: a key held down would repeat, and the
    // repeats would bring new bytes.
    void type (KeySym sym)
    {
        XTestFakeKeyEvent (own, XKeysymToKeycode (own, sym), True, CurrentTime);
        XTestFakeKeyEvent (own, XKeysymToKeycode (own, sym), False, CurrentTime);
        XSync (own, False);
    }

    // From now on `order` records each key the window handles and, for the
    // key "a", the message it posts, when that runs.
    void recordKeysAndMessages()
    {
        probe->onKey = [this] (const juce::KeyPress& key)
        {
            order.add (juce::String::charToString (key.getTextCharacter()));
            if (key.getTextCharacter() == 'a')
                juce::MessageManager::callAsync ([this] { order.add ("message"); });
        };
    }

    Display* own = nullptr;
    std::unique_ptr<Probe> probe;
    juce::StringArray order;
};
} // namespace

// A synchronous request reads every event that has arrived into Xlib's own
// queue; poll then sees nothing on the connection. A key that arrived just
// before it must still be handled, not left until more bytes happen to come.
TEST_P (PlatformWindowPacing, KeyReadAheadBySynchronousRequestIsHandled)
{
    ASSERT_NO_FATAL_FAILURE (focusProbe());
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    bool queuedUnseen = false;

    // Inside a message callback, as the framework's own requests are made.
    runTurnOf ([&]
    {
        type (XK_a);
        pollfd connection { ConnectionNumber (display), POLLIN, 0 };
        ::poll (&connection, 1, 2000);   // the key has reached the connection
        XSync (display, False);          // and is read ahead into Xlib's queue
        connection.revents = 0;
        queuedUnseen = XEventsQueued (display, QueuedAlready) > 0 && ::poll (&connection, 1, 0) == 0;
    });
    ASSERT_TRUE (queuedUnseen) << "the key was not waiting in Xlib's queue, unseen by poll: the test tested nothing";

    EXPECT_TRUE (runUntil (GetParam(), [&] { return probe->keys > 0; })) << "the key waited in Xlib's queue while nothing else arrived";
}

// A message posted while handling an event runs before the next event is
// handled, as on the other platforms. A text editor handles Escape through
// such a message: a key typed right after Escape, arriving with it, was
// typed and then cleared away with the text.
TEST_P (PlatformWindowPacing, MessagePostedForAKeyRunsBeforeTheNextKey)
{
    ASSERT_NO_FATAL_FAILURE (focusProbe());
    recordKeysAndMessages();

    // Both keys arrive together: all four events wait in Xlib's queue.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    type (XK_a);
    type (XK_b);
    for (int waited = 0; waited < 2000 && XEventsQueued (display, QueuedAlready) < 4; waited += 10)
    {
        juce::Thread::sleep (10);
        XSync (display, False);
    }
    ASSERT_GE (XEventsQueued (display, QueuedAlready), 4) << "the keys did not arrive together: the test tested nothing";

    runUntil (GetParam(), [&] { return order.size() >= 3; });
    EXPECT_EQ (order.joinIntoString (" "), "a message b");
}

// The same when the next key arrives after the message was posted: the key
// must not overtake it, even when the loop hands back the X connection's
// descriptor alone, as a host may.
TEST_P (PlatformWindowPacing, MessagePostedForAKeyRunsBeforeAKeyArrivingLater)
{
    ASSERT_NO_FATAL_FAILURE (focusProbe());
    recordKeysAndMessages();

    pollfd connection { ConnectionNumber (juce::XWindowSystem::getInstance()->getDisplay()), POLLIN, 0 };
    const auto handBackConnection = [&]
    {
        ASSERT_EQ (::poll (&connection, 1, 2000), 1) << "the key did not arrive";
        if (GetParam() == Loop::host)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection.fd);
        else
            runOnce (Loop::framework);
    };

    type (XK_a);
    ASSERT_NO_FATAL_FAILURE (handBackConnection());
    ASSERT_EQ (order[0], "a");
    type (XK_b);
    ASSERT_NO_FATAL_FAILURE (handBackConnection());
    runUntil (GetParam(), [&] { return order.size() >= 3; });
    EXPECT_EQ (order.joinIntoString (" "), "a message b");
}

// A repaint asked for while handling a message is painted once the messages
// pending are handled: within the same turn of the loop, not at the next tick
// of the window's repaint timer.
TEST_P (PlatformWindowPacing, RepaintIsPaintedInTheTurnThatAskedForIt)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        ASSERT_NO_FATAL_FAILURE (settle());
        const auto paintsBefore = probe->paints;
        runTurnOf ([&]
        {
            probe->colour = attempt % 2 == 0 ? juce::Colour (0xff0000ff) : juce::Colour (0xffff0000);
            probe->repaint();
        });
        EXPECT_GT (probe->paints, paintsBefore) << "attempt " << attempt << ": the repaint waited for the repaint timer";
    }
}

// A picture never shows work half done: a repaint asked for while handling
// a message waits until the messages posted meanwhile (an asynchronous
// layout, say) have been handled too.
TEST_P (PlatformWindowPacing, PaintWaitsForTheMessagesPosted)
{
    ASSERT_NO_FATAL_FAILURE (settle());
    const auto paintsBefore = probe->paints;
    int paintsWhenDone = -1;
    runTurnOf ([&]
    {
        probe->colour = juce::Colour (0xff00ff00);   // half done
        probe->repaint();
        juce::MessageManager::callAsync ([&]
        {
            paintsWhenDone = probe->paints;
            probe->colour = juce::Colour (0xff0000ff);
            probe->repaint();
        });
    });
    ASSERT_TRUE (runUntil (GetParam(), [&] { return paintsWhenDone >= 0 && probe->paints > paintsBefore; }));
    EXPECT_EQ (paintsWhenDone, paintsBefore) << "the window painted before the message posted with the change was handled";
}

// Once painted, the picture goes to the X server at once: with the loop
// stopped right after the paint, the server still gets it.
TEST_P (PlatformWindowPacing, PaintReachesTheServerWithoutAnotherTurn)
{
    ASSERT_NO_FATAL_FAILURE (settle());
    const auto paintsBefore = probe->paints;
    probe->colour = juce::Colour (0xff0000ff);
    probe->repaint();
    ASSERT_TRUE (runUntil (GetParam(), [&] { return probe->paints > paintsBefore; })) << "the window never painted";

    // The loop is not run again: nothing else can send the picture.
    bool shown = false;
    for (int waited = 0; waited < 2000 && ! shown; waited += 10)
    {
        shown = serverShows (probe->colour);
        if (! shown)
            juce::Thread::sleep (10);
    }
    EXPECT_TRUE (shown) << "the painted picture stayed in Xlib's output buffer";
}

INSTANTIATE_TEST_SUITE_P (Loops, PlatformWindowPacing, ::testing::Values (Loop::framework, Loop::host), loopName);
