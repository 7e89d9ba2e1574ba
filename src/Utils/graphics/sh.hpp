#pragma once
// A planet body: a lit, turning sphere of its surface image under a drifting cloud shell. Its params matrix takes the
// planet type's seven visual numbers, column by column.

#include <engine/effect.hpp>

namespace graphics::sh {

inline constexpr const char* kEffectName = "composite.custom.planet";

engine::EffectDefinition definition();
// Defines the effect once; a repeated call changes nothing.
bool registerEffect();

} // namespace graphics::sh
