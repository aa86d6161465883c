#pragma once

#include <xmmintrin.h>


// Two-times up- and down-sampling for a stereo signal with the framework's
// half-band polyphase IIR design (juce::dsp::Oversampling with
// filterHalfBandPolyphaseIIR, one stage, maximum quality, no integer-latency
// delay): the same coefficients, the same cascaded all-pass structure and the
// same end-of-block snapping of the filter states, so the output is bit for
// bit the framework's. Both paths of both channels share one SSE register:
// lanes (left, right) of the direct path and (left, right) of the delayed one.
class HalfBandOversampler
{
public:
    static constexpr int maxStages = 8;

    HalfBandOversampler();

    // Latency in host-rate samples, as the framework reports it (fractional).
    static float getLatencyInSamples();

    void reset() noexcept;

    // Up-samples n frames into 4n floats: per input frame the two output
    // samples of both channels as (left even, right even, left odd, right odd).
    // With one channel, the right input is ignored and its state left alone.
    void processUp (const float* left, const float* right, int numChannels, int n, float* oversampled) noexcept;

    // The reverse: 4n floats in the layout above back to n frames.
    void processDown (const float* oversampled, int numChannels, int n, float* left, float* right) noexcept;

    // The framework sets tiny filter states to zero after every block.
    void snapStatesToZero() noexcept;

private:
    struct Path
    {
        int numStages = 0, numPairedStages = 0;
        __m128 alpha[maxStages] {}, state[maxStages] {};

        __m128 process (__m128 x) noexcept;
        void keepRightLanes (const __m128 (&before)[maxStages]) noexcept;
    };

    static void design (Path& path, float transitionWidth, float stopbandDb);

    Path up, down;
    __m128 delay {}; // last delayed-path output of the down-sampler (lanes 0, 1)
};
