#pragma once
// Angle helpers shared by the runtime's sources.

#include <cmath>

namespace engine::spine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegRad = kPi / 180.0f;
inline constexpr float kRadDeg = 180.0f / kPi;

// The same turn in (-180, 180].
inline float wrap180(float degrees)
{
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) {
        degrees -= 360;
    } else if (degrees <= -180) {
        degrees += 360;
    }
    return degrees;
}

} // namespace engine::spine
