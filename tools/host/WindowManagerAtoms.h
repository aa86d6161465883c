#pragma once
#include <X11/Xlib.h>

namespace orv::host
{
    // JUCE looks these up without creating them; on a bare X server (no
    // window manager) they would not exist and setting window properties with
    // them fails. Creates them on the server and waits until it has them.
    inline void createWindowManagerAtoms (Display* display)
    {
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN", "_NET_WM_NAME", "_NET_WM_ICON", "_MOTIF_WM_HINTS",
                            "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_ACTIVE_WINDOW" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }
}
