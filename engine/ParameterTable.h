#pragma once
#include <array>
#include <cstring>

// The plug-in's fourteen parameters in the order the host sees them: the one
// place their IDs, names, ranges, defaults and bands are written. The
// processor, the editor, the curve display and the factory-bank tool read it.
namespace orv
{
    enum class ParameterKind { frequency, gain, q, outputGain, bypass };

    struct ParameterSpec
    {
        const char* id;
        const char* name;
        float minimum, maximum;
        float interval;       // 0: continuous
        float skew;           // 1: linear
        float centre;         // when not 0, the value at mid-travel (sets the skew)
        float defaultValue;
        int band;             // 0 low shelf, 1 bell 1, 2 bell 2, 3 high shelf; -1 none
        ParameterKind kind;
    };

    inline constexpr int numBands = 4;

    // clang-format off
    inline constexpr std::array<ParameterSpec, 14> parameterTable {{
        { "ls_freq",     "LS Freq",       20.0f,  2000.0f, 1.0f, 1.0f,  200.0f,  60.0f,   0, ParameterKind::frequency },
        { "ls_gain",     "LS Gain",      -18.0f,    18.0f, 0.1f, 1.0f,    0.0f,   0.0f,   0, ParameterKind::gain },
        { "ls_q",        "LS Q",           0.3f,     2.5f, 0.0f, 1.0f,    0.85f,  0.85f,  0, ParameterKind::q },
        { "b1_freq",     "Bell 1 Freq",  100.0f,  8000.0f, 0.0f, 0.25f,   0.0f, 1000.0f,  1, ParameterKind::frequency },
        { "b1_gain",     "Bell 1 Gain",  -18.0f,    18.0f, 0.1f, 1.0f,    0.0f,   0.0f,   1, ParameterKind::gain },
        { "b1_q",        "Bell 1 Q",       0.1f,     8.0f, 0.0f, 1.5f,    0.0f,   1.1f,   1, ParameterKind::q },
        { "b2_freq",     "Bell 2 Freq",  100.0f,  8000.0f, 0.0f, 0.25f,   0.0f, 3000.0f,  2, ParameterKind::frequency },
        { "b2_gain",     "Bell 2 Gain",  -18.0f,    18.0f, 0.1f, 1.0f,    0.0f,   0.0f,   2, ParameterKind::gain },
        { "b2_q",        "Bell 2 Q",       0.1f,     8.0f, 0.0f, 1.5f,    0.0f,   1.1f,   2, ParameterKind::q },
        { "hs_freq",     "HS Freq",      500.0f, 20000.0f, 1.0f, 1.0f, 3000.0f, 8000.0f,  3, ParameterKind::frequency },
        { "hs_gain",     "HS Gain",      -18.0f,    18.0f, 0.1f, 1.0f,    0.0f,   0.0f,   3, ParameterKind::gain },
        { "hs_q",        "HS Q",           0.3f,     2.5f, 0.0f, 1.0f,    0.85f,  0.85f,  3, ParameterKind::q },
        { "output_gain", "Output Gain",  -18.0f,    18.0f, 0.1f, 1.0f,    0.0f,   0.0f,  -1, ParameterKind::outputGain },
        { "bypass",      "Bypass",         0.0f,     1.0f, 1.0f, 1.0f,    0.0f,   0.0f,  -1, ParameterKind::bypass },
    }};
    // clang-format on

    // The float parameters come first; "bypass" is the last entry.
    inline constexpr int numFloatParameters = (int) parameterTable.size() - 1;
    inline constexpr const char* bypassParameterId = parameterTable.back().id;

    // The ID of a band's control of the given kind; null when there is none.
    constexpr const char* bandParameterId (int band, ParameterKind kind)
    {
        for (const auto& spec : parameterTable)
            if (spec.band == band && spec.kind == kind)
                return spec.id;
        return nullptr;
    }
}
