#pragma once
#include <functional>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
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
        int ends[2];
        if (::socketpair (AF_UNIX, SOCK_STREAM, 0, ends) != 0)
            return;

        child = ::fork();

        if (child == 0)
        {
            ::close (ends[0]);
            unsigned char step = 0;

            while (::recv (ends[1], &step, 1, 0) == 1)
            {
                const unsigned char result = step < stepsToRun.size() && stepsToRun[step]() ? 1 : 0;
                if (::send (ends[1], &result, 1, MSG_NOSIGNAL) != 1)
                    break;
            }

            ::_exit (0);   // never the test's own exit path
        }

        ::close (ends[1]);
        channel = ends[0];
    }

    ~OtherProcess()
    {
        if (channel >= 0)
            ::close (channel);   // the other process ends when it sees the channel close
        if (child > 0)
            ::waitpid (child, nullptr, 0);
    }

    bool isRunning() const { return child > 0 && channel >= 0; }
    pid_t processId() const { return child; }

    // Runs one step in the other process and waits for its answer.
    bool run (size_t step)  { return start (step) && finish(); }

    // Starts a step without waiting; finish() then gives its answer. A
    // process that died answers false.
    bool start (size_t step)
    {
        const auto command = (unsigned char) step;
        return ::send (channel, &command, 1, MSG_NOSIGNAL) == 1;
    }

    // True once the step started last has answered: finish() then returns
    // at once.
    bool hasAnswered() const
    {
        pollfd answer { channel, POLLIN, 0 };
        return ::poll (&answer, 1, 0) == 1;
    }

    bool finish()
    {
        unsigned char result = 0;
        return ::recv (channel, &result, 1, 0) == 1 && result == 1;
    }

private:
    pid_t child = -1;
    int channel = -1;
};

// The id of a process that has ended and been reaped: no live process has it
// (until the system hands it out again, long after).
inline pid_t endedProcessId()
{
    const auto child = ::fork();

    if (child == 0)
        ::_exit (0);

    ::waitpid (child, nullptr, 0);
    return child;
}
