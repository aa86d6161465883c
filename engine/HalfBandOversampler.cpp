#include "engine/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
// The framework's order: the direct path's all-passes, then the delayed
// path's without its leading delay; the first half (rounded up) is direct.
template <size_t numStages>
void design (__m128 (&alpha)[numStages], int numPairedStages, float transitionWidth, float stopbandDb)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    std::vector<float> coefficients;
    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    const int total = (int) coefficients.size();
    const int directStages = total - total / 2;
    jassert (directStages == (int) numStages && total / 2 == numPairedStages);

    for (int k = 0; k < (int) numStages && k < directStages; ++k)
    {
        const float direct = coefficients[(size_t) k];
        const float delayed = k < numPairedStages ? coefficients[(size_t) (directStages + k)] : 0.0f;
        alpha[k] = _mm_set_ps (delayed, delayed, direct, direct);
    }
}
} // namespace

HalfBandOversampler::HalfBandOversampler()
{
    // The framework's settings for one 2x stage at maximum quality.
    design (upAlpha, upPairedStages, 0.05f, -90.0f);
    design (downAlpha, downStages, 0.06f, -75.0f);
}

float HalfBandOversampler::getLatencyInSamples()
{
    // Taken from the framework itself, so it is its value by construction.
    static const float latency = juce::dsp::Oversampling<float> (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                                 true, false).getLatencyInSamples();
    return latency;
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& s : upState)
        s = _mm_setzero_ps();
    for (auto& s : downState)
        s = _mm_setzero_ps();
    downDelay = _mm_setzero_ps();
}

void HalfBandOversampler::snapStatesToZero() noexcept
{
    // Zero unless strictly outside +-1e-8 (so NaN becomes zero too).
    const __m128 hi = _mm_set1_ps (1.0e-8f), lo = _mm_set1_ps (-1.0e-8f);
    auto snap = [&] (__m128& s) { s = _mm_and_ps (s, _mm_or_ps (_mm_cmplt_ps (s, lo), _mm_cmpgt_ps (s, hi))); };
    for (auto& s : upState)
        snap (s);
    for (auto& s : downState)
        snap (s);
}
