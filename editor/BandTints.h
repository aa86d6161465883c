#pragma once
#include "engine/ParameterTable.h"

// Each EQ band's colour, as the tint (hue shift in degrees, saturation and
// brightness factors) that the editor gives the band's knobs and the skin
// tool gives the band's label, in band order.
namespace orv
{
    struct BandTint
    {
        float hue, saturation, brightness;
    };

    inline constexpr BandTint bandTints[numBands] = {
        { -8.0f, 1.1f, 1.15f },
        { 179.0f, 1.1f, 1.7f },
        { 150.0f, 1.1f, 1.4f },
        { -49.0f, 1.1f, 1.3f },
    };
}
