/*
 * Runs the host tool as a forked child and polls it until it exits or the guard time runs out. The
 * child's stdout and stderr go to temporary files, and its address space can be capped. The parent
 * builds every path and the argv array before forking, so the child works only on memory that is
 * already prepared and makes only system calls. Afterwards the parent reads both files into the
 * HostRun and records how the child ended.
 */
#include "HostProcess.h"
#include "support/SanitizedBuild.h"
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orv::e2e
{
    HostRun runHost (const juce::StringArray& arguments, const HostLimits& limits)
    {
        const juce::TemporaryFile outputFile ("orvi-host-output"), errorFile ("orvi-host-errors");
        const auto outputPath = outputFile.getFile().getFullPathName(), errorPath = errorFile.getFile().getFullPathName();
        // These raw pointers are taken before fork so that the child never has to allocate to get
        // at the paths.
        const char* const outputPathText = outputPath.toRawUTF8();
        const char* const errorPathText = errorPath.toRawUTF8();
       #ifdef ORVI_SANITIZED_ALLOCATOR
        // With the sanitized allocator the limit is forced to 0, and the child's check further
        // down then skips setrlimit entirely.
        const juce::uint64 addressSpaceBytes = 0;
       #else
        const auto addressSpaceBytes = limits.addressSpaceBytes;
       #endif
        const rlimit addressSpace { (rlim_t) addressSpaceBytes, (rlim_t) addressSpaceBytes };
        juce::StringArray command (juce::String (ORVI_HOST_PATH));
        command.addArray (arguments);
        std::vector<char*> argv;
        for (auto& argument : command)
            argv.push_back (const_cast<char*> (argument.toRawUTF8()));
        argv.push_back (nullptr);

        // Nothing but system calls between fork and exec: the test process
        // has other threads, whose locks the child would inherit held.
        const auto parent = ::getpid();
        const auto pid = ::fork();

        if (pid == 0)
        {
            // The host goes with the test process, even when that one crashes.
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            // If the test process died before prctl took effect, the child now has another parent,
            // so it exits with 126 rather than running on orphaned.
            if (::getppid() != parent)
                ::_exit (126);
            const int output = ::open (outputPathText, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errors = ::open (errorPathText, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2 (output, 1);
            ::dup2 (errors, 2);
            // A zero limit leaves RLIMIT_AS untouched. A failed setrlimit exits with 125, and a
            // failed execv with 127, so each failure gives a distinct code.
            if (addressSpace.rlim_cur > 0 && ::setrlimit (RLIMIT_AS, &addressSpace) != 0)
                ::_exit (125);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }

        HostRun run;
        if (pid < 0)
        {
            run.ending = "not started";
            return run;
        }

        int status = 0;
        // The deadline is in milliseconds, e.g. 60 guard seconds put it 60,000 ms after now;
        // polling every 10 ms keeps the wait close to that.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limits.guardSeconds * 1000;
        while (::waitpid (pid, &status, WNOHANG) == 0)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
                run.ending = "still running after " + juce::String (limits.guardSeconds) + " s";
                break;
            }
            juce::Thread::sleep (10);
        }

        // The ending is still empty only when the child was not killed for running too long.
        if (run.ending.isEmpty())
            run.ending = WIFEXITED (status) ? "exit code " + juce::String (WEXITSTATUS (status))
                                            : "killed by signal " + juce::String (WTERMSIG (status));
        run.output = outputFile.getFile().loadFileAsString();
        run.errors = errorFile.getFile().loadFileAsString();
        return run;
    }
}
