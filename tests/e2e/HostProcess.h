#pragma once
#include <juce_core/juce_core.h>

namespace orv::e2e
{
    // How a run of the host tool ended, and what it wrote on stderr.
    struct HostRun
    {
        juce::String ending;   // "exit code N", "killed by signal N" or "still running after N s"
        juce::String errors;

        bool succeeded() const { return ending == "exit code 0"; }
    };

    // Runs the built host tool (build/tools/host/orvi-host) with these
    // arguments in a child process, so that a plug-in that crashes or hangs
    // the host ends that process and not the test's. A run still going after
    // the guard time is killed: it would hang a DAW too.
    HostRun runHost (const juce::StringArray& arguments, int guardSeconds = 120);
}
