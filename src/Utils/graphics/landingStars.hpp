#pragma once
// The star streaks of the shuttle landing and take-off: thin grey vertical streaks drifting with time.

#include <engine/effect.hpp>

namespace graphics::landingStars {

inline constexpr const char* kEffectName = "generator.custom.landing";

engine::EffectDefinition definition();
// Defines the effect once; a repeated call changes nothing.
bool registerEffect();

} // namespace graphics::landingStars
