#pragma once
// A repeating layer: the object's image shifted left by x of its width, wrapping around.

#include <engine/effect.hpp>

namespace graphics::offset {

inline constexpr const char* kEffectName = "filter.custom.offset";

engine::EffectDefinition definition();
// Defines the effect once; a repeated call changes nothing.
bool registerEffect();

} // namespace graphics::offset
