#pragma once
#include <functional>
#include <vector>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// A second process beside the test, as a second plug-in host would be: it is
// forked with the test's state as it is at that moment and then runs the
// steps it is given, one at a time when the test asks, so that a test can
// interleave the two processes' operations on the same files. Steps answer
// true or false; the process ends when the object goes.
class OtherProcess
{
public:
    using Step = std::function<bool()>;

    explicit OtherProcess (std::vector<Step> stepsToRun)
    {
        int toChild[2], fromChild[2];
        if (::pipe (toChild) != 0 || ::pipe (fromChild) != 0)
            return;

        child = ::fork();

        if (child == 0)
        {
            ::close (toChild[1]);
            ::close (fromChild[0]);
            unsigned char step = 0;

            while (::read (toChild[0], &step, 1) == 1)
            {
                const unsigned char result = step < stepsToRun.size() && stepsToRun[step]() ? 1 : 0;
                if (::write (fromChild[1], &result, 1) != 1)
                    break;
            }

            ::_exit (0);   // never the test's own exit path
        }

        ::close (toChild[0]);
        ::close (fromChild[1]);
        commands = toChild[1];
        results = fromChild[0];
    }

    ~OtherProcess()
    {
        if (commands >= 0)
            ::close (commands);
        if (results >= 0)
            ::close (results);
        if (child > 0)
            ::waitpid (child, nullptr, 0);
    }

    bool isRunning() const { return child > 0; }

    // Runs one step in the other process and waits for its answer.
    bool run (size_t step)
    {
        const auto command = (unsigned char) step;
        unsigned char result = 0;
        return ::write (commands, &command, 1) == 1 && ::read (results, &result, 1) == 1 && result == 1;
    }

    // Starts a step without waiting; finish() then gives its answer.
    bool start (size_t step)
    {
        const auto command = (unsigned char) step;
        return ::write (commands, &command, 1) == 1;
    }

    bool finish()
    {
        unsigned char result = 0;
        return ::read (results, &result, 1) == 1 && result == 1;
    }

private:
    pid_t child = -1;
    int commands = -1, results = -1;
};
