#pragma once
// The star field of a flight inside the system: white streaks running out from the centre, faster as speed grows.

#include <engine/effect.hpp>

namespace graphics::toplanet {

inline constexpr const char* kEffectName = "generator.custom.toPlanet";

engine::EffectDefinition definition();
// Defines the effect once; a repeated call changes nothing.
bool registerEffect();

} // namespace graphics::toplanet
