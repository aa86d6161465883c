#pragma once
#include "ScreenSampler.h"
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>
#include <unistd.h>

namespace onscreen
{
// The machine is shared (and virtual): now and then the message thread or
// the X server waits for a processor, or no thread of this process runs at
// all, for tens of milliseconds. Made on the message thread, a StallWatch
// notes both from a thread of its own that wakes every millisecond: the time
// the message thread and the X server (process `serverPid`) spent waiting to
// run (the kernel's schedstat), and each time the watch itself woke more
// than 10 ms late. Results can then say which late answers were the
// machine's doing.
class StallWatch
{
public:
    explicit StallWatch (pid_t serverPid)
        : schedstats { "/proc/self/task/" + std::to_string (::gettid()) + "/schedstat",
                       "/proc/" + std::to_string (serverPid) + "/schedstat" }
    {
        thread = std::thread ([this]
        {
            auto last = nowMs();
            while (! stop)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                const auto now = nowMs();
                const std::lock_guard<std::mutex> lock (mutex);
                waits.emplace_back (now, waitedMs());
                if (now - last > 10.0)
                    stalls.emplace_back (last, now);
                last = now;
            }
        });
    }

    ~StallWatch()
    {
        stop = true;
        thread.join();
    }

    size_t getNumStalls() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return stalls.size();
    }

    // Whether, between `from` and `to` (nowMs() time), the watch stalled or
    // the message thread and the X server together waited more than 5 ms
    // for a processor.
    bool stalledDuring (double from, double to) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (const auto& [start, end] : stalls)
            if (start < to && end > from)
                return true;

        const auto waitedBy = [&] (double t)
        {
            const auto at = std::lower_bound (waits.begin(), waits.end(), std::make_pair (t, 0.0));
            return at == waits.end() ? (waits.empty() ? 0.0 : waits.back().second) : at->second;
        };
        return waitedBy (to) - waitedBy (from) > 5.0;
    }

private:
    const std::vector<std::string> schedstats;
    std::atomic<bool> stop { false };
    mutable std::mutex mutex;
    std::vector<std::pair<double, double>> stalls, waits;   // (start, end); (time, total wait so far)
    std::thread thread;

    double waitedMs() const
    {
        double total = 0.0;
        for (const auto& file : schedstats)
        {
            std::ifstream in (file);
            double runNs = 0.0, waitNs = 0.0;
            in >> runNs >> waitNs;
            total += waitNs / 1.0e6;
        }
        return total;
    }
};
} // namespace onscreen
