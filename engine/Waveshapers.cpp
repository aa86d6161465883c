/*
 * Single-precision waveshaping curves, each mapping one sample to one output; only the asymmetric
 * one keeps a value, its raw output at zero, computed once on first use.
 */
#include "engine/Waveshapers.h"
#include <math.h>

float waveshapeAtan (float x) noexcept
{
    const float y = atanf (x * 3.1415927f * 0.6f) / 1.5707964f;
    // Trims the peak by 0.05 y cubed: y = 1 gives 0.95.
    return y - y * 0.05f * y * y;
}

float waveshapeLog (float x) noexcept
{
    const float sign = x >= 0.0f ? 1.0f : -1.0f;
    // Dividing by log 9 maps x = 1 to exactly 1, since 1 * 8 + 1 is 9.
    return logf (fabsf (x) * 8.0f + 1.0f) * sign / logf (9.0f);
}

float waveshapeClippedTanh (float x) noexcept
{
    float v = x * 2.5f;
    // Clamped, so tanh sees at most 1.4.
    v = v < -0.7f ? -0.7f : (v > 0.7f ? 0.7f : v);
    const float y = tanhf (v + v) * 0.8f;
    return y - y * 0.04f * y * y;
}

float waveshapeAsymmetricRaw (float x) noexcept
{
    const float a = tanhf (x * 1.5f) / tanhf (1.5f) * 0.95f - 0.05f;
    return 0.9f * (a < 0.0f ? a / (1.0f - a * 3.0f) : tanhf (a * 2.2f + 0.08f));
}

float waveshapeAsymmetric (float x) noexcept
{
    // A function-local static: initialised once, and the language makes
    // concurrent first calls wait for it.
    static const float offset = waveshapeAsymmetricRaw (0.0f);
    // Subtracting the raw curve's value at zero makes zero map to zero.
    return waveshapeAsymmetricRaw (x) - offset;
}

float waveshapeRational (float x) noexcept
{
    if (x >= 0.0f)
        return tanhf (x * 0.8f) * 1.1f;

    return x / (x * x * 0.4f + 1.0f) * 1.05f;
}

float waveshapeTanh (float x) noexcept
{
    return tanhf (x);
}
