#pragma once
// Real pointer events for end-to-end tests: the X server's XTest extension
// moves the pointer and presses its buttons as a user's hand would, so the
// event reaches whichever window lies under the pointer (for a plug-in
// editor, the plug-in's own embedded window).
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orv::e2e
{
    class XTestPointer
    {
    public:
        // Opens its own connection to the display in DISPLAY.
        XTestPointer() : display (XOpenDisplay (nullptr))
        {
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;
            available = display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
        }

        ~XTestPointer()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        bool isAvailable() const { return available; }

        // A left click at (x, y) inside the component's window on the desktop.
        void clickIn (juce::Component& topLevel, int x, int y)
        {
            const auto window = (::Window) (juce::pointer_sized_uint) topLevel.getPeer()->getNativeHandle();
            int rootX = 0, rootY = 0;
            ::Window child = 0;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);

            XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
        }

    private:
        ::Display* display = nullptr;
        bool available = false;

        JUCE_DECLARE_NON_COPYABLE (XTestPointer)
    };
}
