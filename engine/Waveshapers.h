#pragma once

// Single-sample waveshaper curves of the DSP framework, in single precision
// with the float library functions; products are evaluated left to right.
// Plain C++, no JUCE types.

// atan (x * pi * 0.6) / (pi / 2), softened by y - 0.05 y^3.
float waveshapeAtan (float x) noexcept;

// Odd logarithmic curve: ln (|x| * 8 + 1) / ln 9 with the sign of x; 1 maps to 1.
float waveshapeLog (float x) noexcept;

// tanh of twice x * 2.5 limited to +-0.7, times 0.8, softened by y - 0.04 y^3:
// flat beyond |x| = 0.28.
float waveshapeClippedTanh (float x) noexcept;

// Asymmetric curve: negative inputs are squashed rationally, positive ones
// through tanh; it does not pass through 0.
float waveshapeAsymmetricRaw (float x) noexcept;

// waveshapeAsymmetricRaw shifted so that 0 maps to exactly 0. The offset is
// computed on first use (safe against concurrent first calls) and kept.
float waveshapeAsymmetric (float x) noexcept;

// tanh (x * 0.8) * 1.1 for x >= 0, x / (0.4 x^2 + 1) * 1.05 below.
float waveshapeRational (float x) noexcept;

float waveshapeTanh (float x) noexcept;
