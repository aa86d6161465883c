// The waveshaper curves against values worked out independently in double
// precision; the tolerance is what single-precision arithmetic and the float
// library functions explain (a few units in the last place).
#include <gtest/gtest.h>
#include "engine/Waveshapers.h"
#include <cfloat>
#include <cmath>

namespace
{
    using Curve = float (*) (float) noexcept;

    // Inputs span both signs, small magnitudes near zero and values past ±1, so each curve is
    // checked near its origin and where it saturates; every row of the table gives one value per
    // input, in this order.
    constexpr float inputs[] = { -3.0f, -1.0f, -0.5f, -0.1f, 0.05f, 0.2f, 0.5f, 1.0f, 2.5f };

    struct Row
    {
        const char* name;
        Curve curve;
        // Sized by the inputs: a row with fewer initialisers is zero-filled and fails wherever the
        // curve is not zero.
        double expected[std::size (inputs)];
    };

    // Worked out in double precision from the curves' definitions.
    const Row table[] = {
        { "atan", waveshapeAtan,
          { -0.853493732, -0.673092821, -0.475583857, -0.118524898, 0.059812583, 0.228906603, 0.475583857, 0.673092821, 0.834307677 } },
        { "log", waveshapeLog,
          { -1.464973521, -1.0, -0.732486760, -0.267513240, 0.153135114, 0.434871999, 0.732486760, 1.0, 1.385621875 } },
        { "clipped tanh", waveshapeClippedTanh,
          { -0.694068594, -0.694068594, -0.694068594, -0.367672633, 0.195634048, 0.600228405, 0.694068594, 0.694068594, 0.694068594 } },
        { "asymmetric raw", waveshapeAsymmetricRaw,
          { -0.230198118, -0.225, -0.204757830, -0.114676128, 0.127699405, 0.510027972, 0.803704224, 0.871227273, 0.881232284 } },
        { "asymmetric", waveshapeAsymmetric,
          { -0.191067684, -0.185869565, -0.165627395, -0.075545693, 0.166829840, 0.549158407, 0.842834659, 0.910357708, 0.920362719 } },
        { "rational", waveshapeRational,
          { -0.684782609, -0.75, -0.477272727, -0.104581673, 0.043976548, 0.174513355, 0.417943858, 0.730440447, 1.060430338 } },
        { "tanh", waveshapeTanh,
          { -0.995054754, -0.761594156, -0.462117157, -0.099667995, 0.049958375, 0.197375320, 0.462117157, 0.761594156, 0.986614298 } },
    };
}

TEST (EngineWaveshapers, MatchDoublePrecisionValuesWithinSinglePrecision)
{
    for (const auto& row : table)
        for (size_t i = 0; i < std::size (inputs); ++i)
        {
            const double expected = row.expected[i];
            // Relative for results above 1, absolute below: for the log curve at -3 (expected
            // -1.4650) it is 8 × 1.19e-7 × 1.4650 ≈ 1.4e-6, while for any expected value under 1
            // it stays at 9.5e-7.
            const double tolerance = 8.0 * FLT_EPSILON * std::max (1.0, std::abs (expected));
            EXPECT_NEAR (row.curve (inputs[i]), expected, tolerance) << row.name << " at " << inputs[i];
        }
}

TEST (EngineWaveshapers, FixedPoints)
{
    EXPECT_EQ (waveshapeAsymmetric (0.0f), 0.0f);
    // The asymmetric row equals the raw row plus one constant, 0.039130435 at every input (for
    // example -0.225 against -0.185869565 at -1), and that constant is what brings its value at 0
    // to exactly 0.
    EXPECT_NE (waveshapeAsymmetricRaw (0.0f), 0.0f) << "the raw curve is the one that needs the offset";
    EXPECT_EQ (waveshapeLog (1.0f), 1.0f);
    EXPECT_EQ (waveshapeLog (-1.0f), -1.0f);
    EXPECT_EQ (waveshapeLog (0.0f), 0.0f);
    EXPECT_EQ (waveshapeTanh (0.0f), 0.0f);
    EXPECT_EQ (waveshapeAtan (0.0f), 0.0f);
    EXPECT_EQ (waveshapeRational (0.0f), 0.0f);
}

TEST (EngineWaveshapers, ClippedTanhIsFlatFromAQuarterAndALittle)
{
    // Flat at 0.69407 (about 0.6941) from |x| = 0.28 on, with the sign of x.
    const float top = waveshapeClippedTanh (0.28f);
    EXPECT_NEAR (top, 0.69411f, 1.0e-4f);
    // Exact equality: every input from 0.28 up, even 1e6, must give the very same float as 0.28
    // does, with the sign following x.
    for (float x : { 0.28f, 0.3f, 0.5f, 1.0f, 10.0f, 1.0e6f })
    {
        EXPECT_EQ (waveshapeClippedTanh (x), top) << x;
        EXPECT_EQ (waveshapeClippedTanh (-x), -top) << x;
    }
    EXPECT_LT (waveshapeClippedTanh (0.279f), top) << "still rising just below 0.28";
}

TEST (EngineWaveshapers, OddCurvesAreOddAndTheOthersAreNot)
{
    for (float x : { 0.01f, 0.3f, 0.9f, 4.0f })
    {
        // Compared exactly, so a curve whose negative side rounds differently from its positive
        // side fails here.
        for (auto curve : { waveshapeAtan, waveshapeLog, waveshapeClippedTanh, waveshapeTanh })
            EXPECT_EQ (curve (-x), -curve (x)) << x;

        // NE at every x: the asymmetric and rational curves must break odd symmetry at each of
        // these four points.
        EXPECT_NE (waveshapeAsymmetric (-x), -waveshapeAsymmetric (x)) << x;
        EXPECT_NE (waveshapeRational (-x), -waveshapeRational (x)) << x;
    }
}
