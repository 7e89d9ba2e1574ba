#pragma once
// The system's sun: a flickering glow in its main and secondary colours.

#include <engine/effect.hpp>

namespace graphics::sun_shader {

inline constexpr const char* kEffectName = "generator.custom.sun";

engine::EffectDefinition definition();
// Defines the effect once; a repeated call changes nothing.
bool registerEffect();

} // namespace graphics::sun_shader
