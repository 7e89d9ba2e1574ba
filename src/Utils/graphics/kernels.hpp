#pragma once
// Pieces the game's shader effects share: GLSL text of the noise and the star streaks, the content area's
// aspect ratio written into a kernel, and a registration that happens once.

#include <engine/effect.hpp>

#include <string>

namespace graphics {

// float valueNoise(vec2 p) in [-1, 1] and float cloudFractal(vec2 p, float k): three octaves, written out, the
// same at p.x and p.x + 1 for k a multiple of 25, so clouds close up round a sphere.
extern const char* const kNoiseGlsl;

// float starStreaks(vec2 s, float f, float t): streaks around the centre for a point s measured from it; 0 at
// the centre itself.
extern const char* const kStarStreaksGlsl;

// "const float aspectRatio = <content width / content height>;" for the current screen metrics.
std::string aspectRatioGlsl();

// Defines the effect the first time; once one of that name exists, nothing changes and true is returned.
bool registerOnce(const std::string& fullName, engine::EffectDefinition (*make)());

} // namespace graphics
