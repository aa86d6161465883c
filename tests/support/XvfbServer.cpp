/*
 * Runs a private Xvfb server for tests. The constructor tries displays :90 to :189 that have no
 * lock file, and tryDisplay forks and execs Xvfb on each. It then waits for the display's socket
 * and checks that the lock names its own child. prepareForWindows keeps one connection open. stop
 * closes that connection and terminates and reaps the child, and forThisProcess keeps one static
 * instance and points DISPLAY at it.
 */
#include "XvfbServer.h"
#include "tools/host/WindowManagerAtoms.h"
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer (int width, int height)
{
    // A failed try always leaves pid at 0, so the loop goes on to the next display.
    for (int n = 90; n < 190 && pid <= 0; ++n)
        if (! juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
            tryDisplay (n, width, height);

    // A failed try's own message is kept; this one applies only when no display was tried.
    if (pid <= 0 && error.isEmpty())
        error = "Xvfb found no free display from :90 to :189";
}

XvfbServer::~XvfbServer()
{
    stop();
}

XvfbServer& XvfbServer::forThisProcess()
{
    static XvfbServer server;
    // DISPLAY is set again on every call, and left untouched while no server runs.
    if (server.isRunning())
        ::setenv ("DISPLAY", server.getDisplayName().toRawUTF8(), 1);
    return server;
}

void XvfbServer::tryDisplay (int n, int width, int height)
{
    const auto name = ":" + juce::String (n);
    const auto screen = juce::String (width) + "x" + juce::String (height) + "x24";
    const char* args[] = { "Xvfb", name.toRawUTF8(), "-screen", "0", screen.toRawUTF8(), "-nolisten", "tcp", nullptr };

    const auto parent = ::getpid();
    pid = ::fork();
    if (pid == 0)
    {
        // The server goes with the test process, even when that one crashes.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl, no signal would ever come, so the child quits.
        if (::getppid() != parent)
            ::_exit (1);
        const int quiet = ::open ("/dev/null", O_WRONLY);
        ::dup2 (quiet, 1);
        ::dup2 (quiet, 2);
        ::execvp ("Xvfb", const_cast<char**> (args));
        ::_exit (127);
    }

    if (pid < 0)
    {
        pid = 0;
        error = "Cannot start Xvfb";
        return;
    }

    const juce::File socket ("/tmp/.X11-unix/X" + juce::String (n));
    const juce::File lock ("/tmp/.X" + juce::String (n) + "-lock");
    bool exited = false;
    const auto alive = [&]
    {
        // Reaps at most once; exited keeps later calls from waiting on a reaped pid.
        if (! exited && ::waitpid (pid, nullptr, WNOHANG) == pid)
            exited = true;
        return ! exited;
    };
    // Polls every 50 ms, 200 times at most (10 s), and stops early once the socket appears or the
    // child exits.
    for (int waited = 0; waited < 10000 && ! socket.exists() && alive(); waited += 50)
        juce::Thread::sleep (50);

    // Another server may have taken the display meanwhile: ours must own the lock.
    if (alive() && socket.exists() && lock.loadFileAsString().trim() == juce::String ((int) pid))
    {
        displayName = name;
        if (prepareForWindows())
        {
            error.clear();
            return;
        }
    }

    if (exited)
    {
        pid = 0;   // already reaped: nothing to stop
        if (error.isEmpty())
            error = "Xvfb did not start (is the xvfb package installed?)";
    }
    else
        stop();
}

bool XvfbServer::prepareForWindows()
{
    auto* display = XOpenDisplay (displayName.toRawUTF8());
    if (display == nullptr)
    {
        error = "Cannot connect to the Xvfb server on " + displayName;
        return false;
    }

    orv::host::createWindowManagerAtoms (display);
    connection = display;
    return true;
}

void XvfbServer::stop()
{
    if (connection != nullptr)
        XCloseDisplay (static_cast<Display*> (connection));
    connection = nullptr;

    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
    }
    // Resetting pid lets the destructor call stop again without signalling anything.
    pid = 0;
    displayName.clear();
}
