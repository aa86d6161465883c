#pragma once
#include <juce_core/juce_core.h>
#include <sys/types.h>

// A private X server (Xvfb) for tests that open windows, on the first free
// display from :90 up; the display's lock file names the server that won it,
// so tests running in parallel never share one. Programs without DISPLAY fall
// back to :0, which is why the low numbers are left alone.
//
// The server has no window manager: the server object keeps one connection of
// its own open, which creates the window-manager atoms that the framework's
// windows look up without creating, and keeps the server from resetting (and
// forgetting them) whenever its last other client goes.
class XvfbServer
{
public:
    explicit XvfbServer (int width = 1600, int height = 1200);
    ~XvfbServer();

    bool isRunning() const { return pid > 0; }
    const juce::String& getDisplayName() const { return displayName; }
    pid_t getPid() const { return pid; }
    const juce::String& getError() const { return error; }

    // One server for the whole test process, started on first use, with
    // DISPLAY pointing at it: windows connect to the display named there when
    // the first of them opens, and stay connected until the process ends.
    static XvfbServer& forThisProcess();

private:
    void tryDisplay (int n, int width, int height);
    bool prepareForWindows();
    void stop();

    pid_t pid = 0;
    void* connection = nullptr;
    juce::String displayName, error;
};
