#pragma once

#include "engine/Biquad.h"

#include <emmintrin.h>

// Runs a pair of BiquadSections (left, right) side by side in the two double
// lanes of an SSE2 register. Each lane does the operations of one section in
// the written order, so the results are bit for bit those of a plain
// per-channel loop. Load it before a run of samples and store it back after;
// with one channel only lane 0 is written back.
struct StereoBiquad
{
    explicit StereoBiquad (const BiquadSection (&s)[2]) noexcept
        : b0 (_mm_set_pd (s[1].coefficients.b0, s[0].coefficients.b0)),
          b1 (_mm_set_pd (s[1].coefficients.b1, s[0].coefficients.b1)),
          b2 (_mm_set_pd (s[1].coefficients.b2, s[0].coefficients.b2)),
          a1 (_mm_set_pd (s[1].coefficients.a1, s[0].coefficients.a1)),
          a2 (_mm_set_pd (s[1].coefficients.a2, s[0].coefficients.a2)),
          z1 (_mm_set_pd (s[1].z1, s[0].z1)),
          z2 (_mm_set_pd (s[1].z2, s[0].z2))
    {
    }

    void store (BiquadSection (&s)[2], int numChannels) const noexcept
    {
        _mm_storel_pd (&s[0].z1, z1);
        _mm_storel_pd (&s[0].z2, z2);
        if (numChannels > 1)
        {
            _mm_storeh_pd (&s[1].z1, z1);
            _mm_storeh_pd (&s[1].z2, z2);
        }
    }

    // x holds two float samples widened to double; so does the result.
    __m128d process (__m128d x) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
        const __m128d n1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
        const __m128d n2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));

        const __m128d threshold = _mm_set1_pd (1e-60);
        z1 = _mm_andnot_pd (_mm_cmplt_pd (_mm_mul_pd (n1, n1), threshold), n1);
        z2 = _mm_andnot_pd (_mm_cmplt_pd (_mm_mul_pd (n2, n2), threshold), n2);

        // A section's output is a float sample: round it as the scalar code does.
        return _mm_cvtps_pd (_mm_cvtpd_ps (y));
    }

    __m128d b0, b1, b2, a1, a2, z1, z2;
};
