#pragma once

// tanhf for several floats at once, giving exactly the C library's results:
// the same single-precision algorithm (tanh through expm1 with the same
// argument reduction, polynomial and reconstruction), every branch computed
// for all lanes and each lane's own branch selected. The tests check it
// against tanhf over every float.
//
// One algorithm, two widths: four lanes (SSE2, any x86-64) and eight (AVX2,
// chosen at run time where the processor has it).
// Always inlined, so the eight-lane types never cross a call boundary.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vectortanh
{
typedef float Float4 __attribute__ ((vector_size (16)));
typedef int Int4 __attribute__ ((vector_size (16)));
typedef float Float8 __attribute__ ((vector_size (32)));
typedef int Int8 __attribute__ ((vector_size (32)));

template <typename F, typename I>
[[gnu::always_inline]] inline F fromBits (int b) noexcept { return (F) (I {} + b); }

template <typename F, typename I>
[[gnu::always_inline]] inline F addToExponent (F y, I k) noexcept { return (F) ((I) y + (k << 23)); }

template <typename F, typename I>
[[gnu::always_inline]] inline F powerOfTwo (I k) noexcept { return (F) ((k + 127) << 23); }

// expm1 for the arguments tanh gives it: at least 2, or negative above -2.
// For those, k is 0, -1, -2, -3 or 3 to 63, and the exact +-ln2 reduction
// happens only on the negative side, where it equals the general reduction
// with k = -1 (v - (-1) ln2Hi is v + ln2Hi). With k = 0 the general
// reduction leaves v unchanged.
template <typename F, typename I>
[[gnu::always_inline]] inline F expm1ForTanh (F v) noexcept
{
    const F one = F {} + 1.0f, half = F {} + 0.5f;
    const F ln2Hi = fromBits<F, I> (0x3f317180), ln2Lo = fromBits<F, I> (0x3717f7d1);
    const I ha = (I) v & 0x7fffffff;

    const I large = ha > 0x3eb17218;                   // |v| > ln2 / 2
    const I near = large & (ha <= 0x3F851591);         // and below 1.5 ln2

    const F halfWithSign = (F) ((I) half | ((I) v & (int) 0x80000000));
    I k = __builtin_convertvector (fromBits<F, I> (0x3fb8aa3b) * v + halfWithSign, I);
    k = (k | near) & large;                            // -1 where near, 0 up to ln2 / 2
    const F t = __builtin_convertvector (k, F);
    const F hi = v - t * ln2Hi;
    const F lo = t * ln2Lo;
    const F x = hi - lo;
    const F c = (hi - x) - lo;

    const F hfx = half * x;
    const F hxs = x * hfx;
    F r1 = hxs * fromBits<F, I> ((int) 0xb457edbb);
    r1 = hxs * (fromBits<F, I> (0x36867e54) + r1);
    r1 = hxs * (fromBits<F, I> ((int) 0xb8a670cd) + r1);
    r1 = hxs * (fromBits<F, I> (0x3ad00d01) + r1);
    r1 = one + hxs * (fromBits<F, I> ((int) 0xbd088889) + r1);
    const F t3 = 3.0f - r1 * hfx;
    F e = hxs * ((r1 - t3) / (6.0f - x * t3));

    const F resultK0 = x - (x * e - hxs);
    e = ((x * (e - c)) - c) - hxs;
    const F resultKm1 = half * (x - e) - half;
    const F resultFar = addToExponent (one - (e - x), k) - one;                        // k <= -2 or k > 56
    const F resultMid = addToExponent ((one - powerOfTwo<F> (I {} - k)) - (e - x), k);    // 3 <= k < 23
    const F resultHigh = addToExponent ((x - (e + powerOfTwo<F> (I {} - k))) + one, k);   // 23 <= k <= 56

    F result = k < 23 ? resultMid : resultHigh;
    result = (k < -1) | (k > 56) ? resultFar : result;
    result = k == -1 ? resultKm1 : result;
    result = k == 0 ? resultK0 : result;

    return ha < 0x33000000 ? v : result; // below 2^-25, expm1 (v) is v
}

template <typename F, typename I>
[[gnu::always_inline]] inline F tanh (F x) noexcept
{
    const F one = F {} + 1.0f, two = F {} + 2.0f;
    const I sign = (I) x & (int) 0x80000000;
    const I ia = (I) x & 0x7fffffff;
    const F a = (F) ia;

    // 1 <= |x| < 22: 1 - 2 / (t + 2) with t = expm1 (2|x|);
    // below 1: -t / (t + 2) with t = expm1 (-2|x|).
    const I atLeastOne = ia > 0x3f7fffff;
    const F t = expm1ForTanh<F, I> ((F) ((I) (a + a) ^ (~atLeastOne & (int) 0x80000000)));
    const F quotient = (atLeastOne ? two : -t) / (t + two);
    F z = atLeastOne ? one - quotient : quotient;

    // From 22 on: 1 - 1e-30, which is 1; written as 1 - 1e-30 / |x| it is
    // still 1 there, and for NaN it gives the NaN back, as the library does.
    z = ia > 0x41afffff ? one - 1.0e-30f / a : z;
    z = (F) ((I) z | sign);                     // z is never negative: this is the sign of x

    return ia < 0x24000000 ? x * (one + x) : z; // below 2^-55: x (1 + x), which keeps +-0
}
} // namespace vectortanh

#pragma GCC diagnostic pop
