#pragma once

#include <xmmintrin.h>

// Two-times up- and down-sampling for a stereo signal with the framework's
// half-band polyphase IIR design (juce::dsp::Oversampling with
// filterHalfBandPolyphaseIIR, one stage, maximum quality, no integer-latency
// delay): the same coefficients, the same cascaded all-pass structure and the
// same end-of-block snapping of the filter states, so the output is bit for
// bit the framework's. Both paths of both channels share one SSE register:
// lanes (left, right) of the direct path and (left, right) of the delayed one.
//
// Frames go through an UpRun or a DownRun, which hold the filter states in
// registers for a run of frames and write them back when finished.
class HalfBandOversampler
{
public:
    // What the framework's design gives for its maximum-quality settings:
    // up-sampling 4 all-passes on the direct path and 3 on the delayed one,
    // down-sampling 3 and 3.
    static constexpr int upStages = 4, upPairedStages = 3, downStages = 3;

    HalfBandOversampler();

    // Latency in host-rate samples, as the framework reports it (fractional).
    static float getLatencyInSamples();

    void reset() noexcept;

    // The framework sets tiny filter states to zero after every block.
    void snapStatesToZero() noexcept;

    // One host-rate frame in, given as (left, right, left, right); out come
    // its two oversampled frames as (left even, right even, left odd, right odd).
    class UpRun
    {
    public:
        explicit UpRun (HalfBandOversampler& o) noexcept : owner (o)
        {
            for (int k = 0; k < upStages; ++k)
                state[k] = owner.upState[k];
        }

        __m128 process (__m128 x) noexcept
        {
            for (int k = 0; k < upStages; ++k)
                x = allpass (owner.upAlpha[k], state[k], x, k < upPairedStages);
            return x;
        }

        // With one channel the right lanes ran on a copy of the left; their
        // states are left as they were.
        void finish (int numChannels) noexcept
        {
            for (int k = 0; k < upStages; ++k)
                owner.upState[k] = numChannels > 1 ? state[k] : keepRight (state[k], owner.upState[k]);
        }

    private:
        HalfBandOversampler& owner;
        __m128 state[upStages];
    };

    // Two oversampled frames in, in the layout above; out comes the host-rate
    // frame in lanes 0 (left) and 1 (right).
    class DownRun
    {
    public:
        explicit DownRun (HalfBandOversampler& o) noexcept : owner (o), delay (o.downDelay)
        {
            for (int k = 0; k < downStages; ++k)
                state[k] = owner.downState[k];
        }

        __m128 process (__m128 x) noexcept
        {
            for (int k = 0; k < downStages; ++k)
                x = allpass (owner.downAlpha[k], state[k], x, true);
            const __m128 out = _mm_mul_ps (_mm_add_ps (delay, x), _mm_set1_ps (0.5f)); // (delay + direct) * 0.5
            delay = _mm_movehl_ps (delay, x);                                            // this frame's delayed output
            return out;
        }

        void finish (int numChannels) noexcept
        {
            for (int k = 0; k < downStages; ++k)
                owner.downState[k] = numChannels > 1 ? state[k] : keepRight (state[k], owner.downState[k]);
            owner.downDelay = numChannels > 1 ? delay : _mm_move_ss (owner.downDelay, delay);
        }

    private:
        HalfBandOversampler& owner;
        __m128 state[downStages];
        __m128 delay;
    };

private:
    // The framework's all-pass step: out = alpha in + s; s = in - alpha out.
    // A stage that only the direct path has passes the delayed lanes through.
    static __m128 allpass (__m128 alpha, __m128& s, __m128 x, bool paired) noexcept
    {
        const __m128 out = _mm_add_ps (_mm_mul_ps (alpha, x), s);
        s = _mm_sub_ps (x, _mm_mul_ps (alpha, out));
        if (paired)
            return out;

        const __m128 direct = _mm_castsi128_ps (_mm_set_epi32 (0, 0, -1, -1));
        s = _mm_and_ps (direct, s);
        return _mm_or_ps (_mm_and_ps (direct, out), _mm_andnot_ps (direct, x));
    }

    // Lanes 0 and 2 (left) from now, lanes 1 and 3 (right) from before.
    static __m128 keepRight (__m128 now, __m128 before) noexcept
    {
        const __m128 left = _mm_castsi128_ps (_mm_set_epi32 (0, -1, 0, -1));
        return _mm_or_ps (_mm_and_ps (left, now), _mm_andnot_ps (left, before));
    }

    __m128 upAlpha[upStages] {}, upState[upStages] {};
    __m128 downAlpha[downStages] {}, downState[downStages] {};
    __m128 downDelay {}; // last delayed-path output of the down-sampler (lanes 0, 1)
};
