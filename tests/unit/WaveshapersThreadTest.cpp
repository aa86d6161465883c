// The first calls of the asymmetric curve race to compute its offset; the
// sanitizer build runs this file under ThreadSanitizer, which reports a racy
// one-time initialisation.
#include <gtest/gtest.h>
#include "engine/Waveshapers.h"
#include <atomic>
#include <thread>
#include <vector>

TEST (EngineWaveshapersThreads, ConcurrentFirstCallsAgreeOnTheOffset)
{
    constexpr int numThreads = 8;
    constexpr float inputs[] = { 0.0f, -0.5f, 0.25f, 1.0f };
    std::atomic<int> waiting { numThreads };
    std::vector<std::vector<float>> results (numThreads);
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&, i]
        {
            // Every thread makes its first call at the same moment.
            waiting.fetch_sub (1);
            while (waiting.load() > 0)
                std::this_thread::yield();

            for (float x : inputs)
                results[(size_t) i].push_back (waveshapeAsymmetric (x));
        });

    for (auto& t : threads)
        t.join();

    const float offset = waveshapeAsymmetricRaw (0.0f);
    for (const auto& r : results)
        for (size_t k = 0; k < std::size (inputs); ++k)
            EXPECT_EQ (r[k], waveshapeAsymmetricRaw (inputs[k]) - offset) << inputs[k];
}
