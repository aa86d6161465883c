#pragma once

// Second-order filter sections and the coefficient makers shared by the
// audio bands and the EQ curve display. Plain C++: no GUI or JUCE types, so
// any view can include it and draw exactly what the audio path computes.

struct BiquadCoefficients
{
    // Normalised so that a0 = 1.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// One channel of a transposed direct form II section in double precision.
// StereoBiquad runs a pair of them (left, right) per sample:
//   y = b0 x + z1;  z1 = b1 x - a1 y + z2;  z2 = b2 x - a2 y;
//   a state whose square is below 1e-60 becomes 0 (so it never decays into
//   subnormal numbers); y is returned rounded to float.
struct BiquadSection
{
    BiquadCoefficients coefficients;
    double z1 = 0.0, z2 = 0.0;

    void reset() noexcept { z1 = 0.0; z2 = 0.0; }
};

// Highest frequency a band is designed at, as a fraction of the sample rate:
// a band set higher (its range reaches 20 kHz, whatever the rate) is designed
// here instead, just below Nyquist.
constexpr double maxDesignFrequencyRatio = 0.49;
double designFrequency (double frequency, double sampleRate) noexcept;

// Audio EQ Cookbook designs; frequency in Hz (see designFrequency), gain in
// dB, sample rate in Hz.
BiquadCoefficients makePeakingCoefficients   (double frequency, double gainDb, double q, double sampleRate) noexcept;
BiquadCoefficients makeLowShelfCoefficients  (double frequency, double gainDb, double q, double sampleRate) noexcept;
BiquadCoefficients makeHighShelfCoefficients (double frequency, double gainDb, double q, double sampleRate) noexcept;

// The Q a band actually designs with. Bells widen as their gain moves away
// from 0 dB; both kinds are floored at 0.1.
double bellEffectiveQ  (float q, float gainDb) noexcept;
double shelfEffectiveQ (float q) noexcept;
