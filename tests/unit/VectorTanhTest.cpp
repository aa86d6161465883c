// The vector tanh must equal the C library's tanhf bit for bit, at both widths
// (the wide one where the processor has AVX2).

#include "engine/SaturationStage.h"
#include "engine/VectorTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include <algorithm>
#include <xmmintrin.h>

// The eight-lane vectors only live inside always-inlined code.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
float fromBits (std::uint32_t b) { float f; std::memcpy (&f, &b, 4); return f; }
std::uint32_t toBits (float f) { std::uint32_t b; std::memcpy (&b, &f, 4); return b; }

using namespace vectortanh;

// No vector crosses the boundary into the AVX2 function as an argument (as
// in the saturation stage), which clang would refuse.
template <typename F, typename I>
[[gnu::always_inline]] inline void tanhLanes (const float* in, float* out)
{
    F x;
    std::memcpy (&x, in, sizeof x);
    x = vectortanh::tanh<F, I> (x);
    std::memcpy (out, &x, sizeof x);
}

__attribute__ ((target ("avx2"))) void tanhWide (const float* in, float* out)
{
    tanhLanes<Float8, Int8> (in, out);
}

void tanhNarrow (const float* in, float* out)
{
    for (int half = 0; half < 2; ++half)
    {
        Float4 x;
        std::memcpy (&x, in + 4 * half, sizeof x);
        x = vectortanh::tanh<Float4, Int4> (x);
        std::memcpy (out + 4 * half, &x, sizeof x);
    }
}

bool hasAvx2() { return SaturationStage::processorHasAvx2(); }

bool same (float a, float b) { return toBits (a) == toBits (b) || (std::isnan (a) && std::isnan (b)); }

// Checks the bit patterns first, first + stride, ... below end; returns the
// first mismatching pattern or 0.
std::uint32_t firstMismatch (std::uint64_t first, std::uint64_t end, std::uint64_t stride)
{
    const bool wide = hasAvx2();
    for (std::uint64_t b = first; b < end; b += 8 * stride)
    {
        float in[8], narrow[8], broad[8];
        for (int j = 0; j < 8; ++j)
            in[j] = fromBits ((std::uint32_t) std::min (b + (std::uint64_t) j * stride, end - 1));
        tanhNarrow (in, narrow);
        if (wide)
            tanhWide (in, broad);
        for (int j = 0; j < 8; ++j)
        {
            const float expected = tanhf (in[j]);
            if (! same (narrow[j], expected) || (wide && ! same (broad[j], expected)))
                return toBits (in[j]) == 0 ? 1u : toBits (in[j]);
        }
    }
    return 0;
}

// Both floating-point modes the callback may see: the host's and its own
// flush-to-zero / denormals-are-zero mode.
template <typename Check>
void inBothModes (Check check)
{
    const auto saved = _mm_getcsr();
    _mm_setcsr (saved & ~0x8040u);
    check();
    _mm_setcsr (saved | 0x8040u);
    check();
    _mm_setcsr (saved);
}
} // namespace

TEST (EngineVectorTanh, SpecialValues)
{
    const float values[] = { 0.0f, -0.0f, 1e-45f, -1e-45f, 1e-38f, 1e-20f, -3e-17f, 2.7e-8f, 0.17f, 0.52f, 1.0f, -1.0f,
                             0.99999994f, 2.0f, -2.5f, 7.8f, 19.6f, 21.999998f, 22.0f, 1e10f, INFINITY, -INFINITY, NAN, -NAN };
    inBothModes ([&]
    {
        for (float v : values)
        {
            float in[8], narrow[8], broad[8];
            std::fill (in, in + 8, v);
            tanhNarrow (in, narrow);
            EXPECT_TRUE (same (narrow[0], tanhf (v))) << v << " gives " << narrow[0] << " instead of " << tanhf (v);
            if (hasAvx2())
            {
                tanhWide (in, broad);
                EXPECT_TRUE (same (broad[7], tanhf (v))) << v << " gives " << broad[7] << " instead of " << tanhf (v);
            }
        }
    });
}

TEST (EngineVectorTanh, MatchesTanhfAcrossAllFloats)
{
    // A prime stride through every bit pattern, and every pattern around the
    // algorithm's branch points, in both signs.
    inBothModes ([]
    {
        EXPECT_EQ (firstMismatch (0, 1ull << 32, 997), 0u);
        const std::uint32_t edges[] = { 0x24000000, 0x32800000, 0x3e317218, 0x3f051592, 0x3f800000, 0x40f9d1e6, 0x411d1e1d, 0x41b00000 };
        for (auto edge : edges)
            for (std::uint32_t sign : { 0u, 0x80000000u })
                EXPECT_EQ (firstMismatch (sign + edge - 65536, sign + edge + 65536, 1), 0u) << std::hex << edge;
    });
}

// Every float the saturation can hand to tanh (from -2.5 up) and all others:
// about 4 billion values, so it only runs when asked for
// (--gtest_also_run_disabled_tests).
TEST (EngineVectorTanh, DISABLED_MatchesTanhfForEveryFloat)
{
    inBothModes ([]
    {
        const unsigned threads = std::max (1u, std::min (6u, std::thread::hardware_concurrency()));
        std::vector<std::uint32_t> results (threads);
        std::vector<std::thread> pool; // new threads inherit the floating-point mode
        const std::uint64_t total = 1ull << 32, share = total / threads;
        for (unsigned i = 0; i < threads; ++i)
            pool.emplace_back ([&, i]
            {
                results[i] = firstMismatch (i * share, i + 1 == threads ? total : (i + 1) * share, 1);
            });
        for (auto& t : pool)
            t.join();
        for (auto r : results)
            EXPECT_EQ (r, 0u) << std::hex << r;
    });
}
