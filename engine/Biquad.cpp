#include "engine/Biquad.h"

#include <cmath>

namespace
{
struct CommonTerms
{
    double A, cs, sn, alpha;
};

// The products and quotients are formed in exactly this order so the audio
// bands and the curve display agree to the last bit.
CommonTerms commonTerms (double frequency, double gainDb, double q, double sampleRate) noexcept
{
    frequency = designFrequency (frequency, sampleRate);
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = (frequency * 6.283185307179586) / sampleRate;
    const double sn = std::sin (w0);
    return { A, std::cos (w0), sn, sn / (q + q) };
}
} // namespace

double designFrequency (double frequency, double sampleRate) noexcept
{
    // At or above Nyquist the cookbook formulas give a negative bandwidth term
    // and poles outside the unit circle: the filter runs away to NaN. Below
    // this limit every design is stable; no parameter reaches it at 44.1 kHz.
    const double limit = maxDesignFrequencyRatio * sampleRate;
    return frequency < limit ? frequency : limit;
}

BiquadCoefficients makePeakingCoefficients (double frequency, double gainDb, double q, double sampleRate) noexcept
{
    const auto t = commonTerms (frequency, gainDb, q, sampleRate);
    const double inv = 1.0 / (1.0 + t.alpha / t.A);

    BiquadCoefficients c;
    c.b0 = (1.0 + t.alpha * t.A) * inv;
    c.b1 = (-2.0 * t.cs) * inv;
    c.b2 = (1.0 - t.alpha * t.A) * inv;
    c.a1 = c.b1;
    c.a2 = (1.0 - t.alpha / t.A) * inv;
    return c;
}

BiquadCoefficients makeLowShelfCoefficients (double frequency, double gainDb, double q, double sampleRate) noexcept
{
    const auto t = commonTerms (frequency, gainDb, q, sampleRate);
    const double A = t.A, cs = t.cs;
    const double k = t.alpha * (2.0 * std::sqrt (A));
    const double inv = 1.0 / ((A + 1.0) + (A - 1.0) * cs + k);

    BiquadCoefficients c;
    c.b0 = A * ((A + 1.0) - (A - 1.0) * cs + k) * inv;
    c.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs) * inv;
    c.b2 = A * ((A + 1.0) - (A - 1.0) * cs - k) * inv;
    c.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs) * inv;
    c.a2 = ((A + 1.0) + (A - 1.0) * cs - k) * inv;
    return c;
}

BiquadCoefficients makeHighShelfCoefficients (double frequency, double gainDb, double q, double sampleRate) noexcept
{
    const auto t = commonTerms (frequency, gainDb, q, sampleRate);
    const double A = t.A, cs = t.cs;
    const double k = t.alpha * (2.0 * std::sqrt (A));
    const double inv = 1.0 / ((A + 1.0) - (A - 1.0) * cs + k);

    BiquadCoefficients c;
    c.b0 = A * ((A + 1.0) + (A - 1.0) * cs + k) * inv;
    c.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs) * inv;
    c.b2 = A * ((A + 1.0) + (A - 1.0) * cs - k) * inv;
    c.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs) * inv;
    c.a2 = ((A + 1.0) - (A - 1.0) * cs - k) * inv;
    return c;
}

double bellEffectiveQ (float q, float gainDb) noexcept
{
    double qEff = (double) q / (std::abs ((double) gainDb) * 0.4 + 1.0);
    if (0.1 > qEff)
        qEff = 0.1;
    return qEff;
}

double shelfEffectiveQ (float q) noexcept
{
    double qEff = (double) q;
    if (0.1 > qEff)
        qEff = 0.1;
    return qEff;
}
