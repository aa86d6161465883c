#pragma once

#include "engine/Biquad.h"

// A two-channel EQ band: one section per channel sharing one coefficient set.
// The design (peaking or shelving) comes from the derived class.
template <typename Derived>
struct StereoBand
{
    BiquadSection sections[2];
    double sampleRate = 44100.0;
    float frequency, gain, q;

    StereoBand (float initialFrequency, float initialGain, float initialQ) noexcept
        : frequency (initialFrequency), gain (initialGain), q (initialQ) {}

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        updateCoefficients();
    }

    void reset() noexcept
    {
        sections[0].reset();
        sections[1].reset();
    }

    // Exact comparison on purpose: only a real change costs a redesign, and a
    // NaN never compares equal, so it always counts as one.
    void setParameters (float newFrequency, float newGain, float newQ) noexcept
    {
        if (newFrequency == frequency && newGain == gain && newQ == q)
            return;

        frequency = newFrequency;
        gain = newGain;
        q = newQ;
        updateCoefficients();
    }

    // Keeps the filter state, so a coefficient change does not click.
    void updateCoefficients() noexcept
    {
        const auto c = static_cast<Derived&> (*this).design();
        sections[0].coefficients = c;
        sections[1].coefficients = c;
    }
};

struct BellBand : StereoBand<BellBand>
{
    BellBand() noexcept : StereoBand (1000.0f, 0.0f, 1.1f) {}

    BiquadCoefficients design() const noexcept
    {
        return makePeakingCoefficients (frequency, gain, bellEffectiveQ (q, gain), sampleRate);
    }
};

struct ShelfBand : StereoBand<ShelfBand>
{
    enum Type { lowShelf = 0, highShelf = 1 };

    explicit ShelfBand (int shelfType) noexcept
        : StereoBand (shelfType == lowShelf ? 110.0f : 8000.0f, 0.0f, 0.85f), type (shelfType) {}

    BiquadCoefficients design() const noexcept
    {
        const double qEff = shelfEffectiveQ (q);
        return type == lowShelf ? makeLowShelfCoefficients (frequency, gain, qEff, sampleRate)
                                : makeHighShelfCoefficients (frequency, gain, qEff, sampleRate);
    }

    int type;
};
