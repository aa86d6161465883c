#include "engine/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
// Lanes 0 and 2 carry the left channel.
inline __m128 leftLanesMask() noexcept { return _mm_castsi128_ps (_mm_set_epi32 (0, -1, 0, -1)); }

inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}
} // namespace

HalfBandOversampler::HalfBandOversampler()
{
    // The framework's settings for one 2x stage at maximum quality.
    design (up, 0.05f, -90.0f);
    design (down, 0.06f, -75.0f);
}

float HalfBandOversampler::getLatencyInSamples()
{
    // Taken from the framework itself, so it is its value by construction.
    static const float latency = juce::dsp::Oversampling<float> (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                                 true, false).getLatencyInSamples();
    return latency;
}

void HalfBandOversampler::design (Path& path, float transitionWidth, float stopbandDb)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    // As the framework orders them: the direct path's all-passes, then the
    // delayed path's without its leading delay.
    std::vector<float> coefficients;
    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    const int total = (int) coefficients.size();
    const int delayedStages = total / 2;
    const int directStages = total - delayedStages;
    jassert (directStages <= maxStages);

    path.numStages = std::min (directStages, (int) maxStages);
    path.numPairedStages = std::min (delayedStages, path.numStages);
    for (int k = 0; k < path.numStages; ++k)
    {
        const float direct = coefficients[(size_t) k];
        const float delayed = k < delayedStages ? coefficients[(size_t) (directStages + k)] : 0.0f;
        path.alpha[k] = _mm_set_ps (delayed, delayed, direct, direct);
    }
}

void HalfBandOversampler::reset() noexcept
{
    for (auto* path : { &up, &down })
        for (auto& s : path->state)
            s = _mm_setzero_ps();
    delay = _mm_setzero_ps();
}

// One cascade step per stage, as the framework's all-pass:
// out = alpha * in + s; s = in - alpha * out. Stages that only the direct
// path has pass the delayed lanes through untouched.
inline __m128 HalfBandOversampler::Path::process (__m128 x) noexcept
{
    int k = 0;
    for (; k < numPairedStages; ++k)
    {
        const __m128 a = alpha[k];
        const __m128 out = _mm_add_ps (_mm_mul_ps (a, x), state[k]);
        state[k] = _mm_sub_ps (x, _mm_mul_ps (a, out));
        x = out;
    }

    const __m128 directLanes = _mm_castsi128_ps (_mm_set_epi32 (0, 0, -1, -1));
    for (; k < numStages; ++k)
    {
        const __m128 a = alpha[k];
        const __m128 out = _mm_add_ps (_mm_mul_ps (a, x), state[k]);
        state[k] = _mm_and_ps (directLanes, _mm_sub_ps (x, _mm_mul_ps (a, out)));
        x = select (directLanes, out, x);
    }
    return x;
}

void HalfBandOversampler::Path::keepRightLanes (const __m128 (&before)[maxStages]) noexcept
{
    const __m128 left = leftLanesMask();
    for (int k = 0; k < numStages; ++k)
        state[k] = select (left, state[k], before[k]);
}

void HalfBandOversampler::processUp (const float* left, const float* right, int numChannels, int n, float* oversampled) noexcept
{
    __m128 before[maxStages];
    std::copy (std::begin (up.state), std::end (up.state), before);
    if (numChannels < 2)
        right = left;

    for (int i = 0; i < n; ++i)
    {
        const __m128 x = _mm_set_ps (right[i], left[i], right[i], left[i]);
        _mm_storeu_ps (oversampled + 4 * i, up.process (x));
    }

    if (numChannels < 2)
        up.keepRightLanes (before);
}

void HalfBandOversampler::processDown (const float* oversampled, int numChannels, int n, float* left, float* right) noexcept
{
    __m128 before[maxStages];
    std::copy (std::begin (down.state), std::end (down.state), before);
    const __m128 delayBefore = delay;
    const __m128 half = _mm_set1_ps (0.5f);

    __m128 d = delay;
    for (int i = 0; i < n; ++i)
    {
        const __m128 v = down.process (_mm_loadu_ps (oversampled + 4 * i));
        const __m128 out = _mm_mul_ps (_mm_add_ps (d, v), half); // lanes 0, 1: (delay + direct) * 0.5
        d = _mm_movehl_ps (d, v);                                  // lanes 0, 1: this frame's delayed output

        left[i] = _mm_cvtss_f32 (out);
        if (numChannels > 1)
            right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    delay = d;

    if (numChannels < 2)
    {
        down.keepRightLanes (before);
        delay = _mm_move_ss (delayBefore, delay);
    }
}

void HalfBandOversampler::snapStatesToZero() noexcept
{
    // Zero unless strictly outside +-1e-8 (so NaN becomes zero too).
    const __m128 hi = _mm_set1_ps (1.0e-8f), lo = _mm_set1_ps (-1.0e-8f);
    for (auto* path : { &up, &down })
        for (int k = 0; k < path->numStages; ++k)
        {
            auto& s = path->state[k];
            s = _mm_and_ps (s, _mm_or_ps (_mm_cmplt_ps (s, lo), _mm_cmpgt_ps (s, hi)));
        }
}
