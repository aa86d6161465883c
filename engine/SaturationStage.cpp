#include "engine/SaturationStage.h"
#include "engine/StereoBiquad.h"
#include "engine/VectorTanh.h"

#include <cmath>
#include <cstring>

// The eight-lane vectors only live inside always-inlined code.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
template <typename F, typename I>
[[gnu::always_inline]] inline void saturateLanes (float* samples, int count) noexcept
{
    for (int i = 0; i < count; i += (int) (sizeof (F) / sizeof (float)))
    {
        F x;
        std::memcpy (&x, samples + i, sizeof (F));
        const F s = x * 1.02f;
        x = vectortanh::tanh<F, I> ((s * 0.1f) * s + s);
        std::memcpy (samples + i, &x, sizeof (F));
    }
}

__attribute__ ((target ("avx2"))) void saturateAvx2 (float* samples, int count) noexcept
{
    saturateLanes<vectortanh::Float8, vectortanh::Int8> (samples, count);
}

void saturateSse2 (float* samples, int count) noexcept
{
    saturateLanes<vectortanh::Float4, vectortanh::Int4> (samples, count);
}

// Lanes 0 and 1 of a frame (left, right) through the low-pass sections.
inline __m128 lowPassFrame (StereoBiquad& lp, __m128 frame) noexcept
{
    return _mm_cvtpd_ps (lp.process (_mm_cvtps_pd (frame)));
}

inline void store (__m128 frame, float* left, float* right, int numChannels) noexcept
{
    *left = _mm_cvtss_f32 (frame);
    if (numChannels > 1)
        *right = _mm_cvtss_f32 (_mm_shuffle_ps (frame, frame, _MM_SHUFFLE (1, 1, 1, 1)));
}
} // namespace

void SaturationStage::saturate (float* samples, int count, bool wide) noexcept
{
    if (wide)
        saturateAvx2 (samples, count);
    else
        saturateSse2 (samples, count);
}

bool SaturationStage::processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

void SaturationStage::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    // The oversampler works through a fixed scratch buffer, so nothing here
    // depends on the block size.
    sampleRate = spec.sampleRate;
    oversamplerReady = true;
    useAvx2 = processorHasAvx2();
    reset();
    designFilters();
}

void SaturationStage::reset() noexcept
{
    oversampler.reset();
    for (auto* s : { &highPass[0], &highPass[1], &lowPass[0], &lowPass[1] })
        s->reset();
}

void SaturationStage::designFilters() noexcept
{
    const double fs = sampleRate;

    // 1.414 is 2Q with Q = 0.707, kept as written rather than sqrt(2).
    BiquadCoefficients hp;
    {
        const double w0 = 31.41592653589793 / fs; // 2 pi 5 Hz
        const double cs = std::cos (w0);
        const double alpha = std::sin (w0) / 1.414;
        const double inv = 1.0 / (1.0 + alpha);
        hp.b0 = (1.0 + cs) * 0.5 * inv;
        hp.b1 = -(1.0 + cs) * inv;
        hp.b2 = hp.b0;
        hp.a1 = (-2.0 * cs) * inv;
        hp.a2 = (1.0 - alpha) * inv;
    }

    BiquadCoefficients lp;
    {
        const double fc = std::min (0.45 * fs, 40000.0);
        const double w0 = (fc * 6.283185307179586) / fs;
        const double cs = std::cos (w0);
        const double alpha = std::sin (w0) / 1.414;
        const double inv = 1.0 / (1.0 + alpha);
        lp.b0 = (1.0 - cs) * 0.5 * inv;
        lp.b1 = (1.0 - cs) * inv;
        lp.b2 = lp.b0;
        lp.a1 = (-2.0 * cs) * inv;
        lp.a2 = (1.0 - alpha) * inv;
    }

    for (int c = 0; c < 2; ++c)
    {
        highPass[c] = { hp, 0.0, 0.0 };
        lowPass[c]  = { lp, 0.0, 0.0 };
    }
}

void SaturationStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    if (numChannels > 0)
    {
        // A mono block runs its one channel in both lanes and keeps the first.
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (numChannels - 1);
        StereoBiquad lp (lowPass);

        for (int start = 0; start < numSamples; start += chunkLength)
        {
            const int n = std::min (chunkLength, numSamples - start);
            float* l = left + start;
            float* r = right + start;

            // Before prepare() there is no saturation, only the (identity) low-pass.
            if (! oversamplerReady)
            {
                for (int i = 0; i < n; ++i)
                    store (lowPassFrame (lp, _mm_setr_ps (l[i], r[i], 0.0f, 0.0f)), l + i, r + i, numChannels);
                continue;
            }

            HalfBandOversampler::UpRun up (oversampler);
            for (int i = 0; i < n; ++i)
                _mm_store_ps (scratch + 4 * i, up.process (_mm_setr_ps (l[i], r[i], l[i], r[i])));
            up.finish (numChannels);

            // Rounded up to whole groups of eight; the extra lanes are spare.
            saturate (scratch, (4 * n + 7) & ~7, useAvx2);

            // The low-pass runs in the same loop as the down-sampling, so the
            // two recursions overlap.
            HalfBandOversampler::DownRun down (oversampler);
            for (int i = 0; i < n; ++i)
                store (lowPassFrame (lp, down.process (_mm_load_ps (scratch + 4 * i))), l + i, r + i, numChannels);
            down.finish (numChannels);
        }

        lp.store (lowPass, numChannels);
    }

    if (oversamplerReady)
        oversampler.snapStatesToZero();
}
