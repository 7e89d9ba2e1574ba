#pragma once
// The black-hole tunnel: walls in two colours from the object's noise image and star streaks, opening from the centre
// as speed grows.

#include <engine/effect.hpp>

namespace graphics::hyperspace {

inline constexpr const char* kEffectName = "filter.custom.anotherDimension";

engine::EffectDefinition definition();
// Defines the effect once; a repeated call changes nothing.
bool registerEffect();

} // namespace graphics::hyperspace
