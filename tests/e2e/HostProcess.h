#pragma once
#include <juce_core/juce_core.h>

namespace orv::e2e
{
    // How a run of the host tool ended, and what it wrote on stdout and stderr.
    struct HostRun
    {
        juce::String ending;   // "exit code N", "killed by signal N" or "still running after N s"
        juce::String output, errors;

        bool succeeded() const { return ending == "exit code 0"; }
    };

    struct HostLimits
    {
        int guardSeconds = 120;
        juce::uint64 addressSpaceBytes = 0;   // the child's RLIMIT_AS; 0 leaves it as it is
    };

    // Runs the built host tool (build/tools/host/orvi-host) with these
    // arguments in a child process, so that a plug-in that crashes or hangs
    // the host ends that process and not the test's. A run still going after
    // the guard time is killed: it would hang a DAW too. With an address-space
    // limit, memory the plug-in takes beyond it fails as on a machine without
    // it (not in a sanitized build, whose sanitizer reserves terabytes of
    // address space for itself: there the run has no limit).
    HostRun runHost (const juce::StringArray& arguments, const HostLimits& limits = {});
}
