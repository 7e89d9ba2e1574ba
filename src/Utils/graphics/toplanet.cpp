/*
 * Defines a generator that draws the shared star streaks at a constant opacity of 0.7, also
 * between the streaks. It applies no aspect ratio, so the pattern stretches with the object.
 */
#include "Utils/graphics/toplanet.hpp"

#include "Utils/graphics/kernels.hpp"

namespace graphics::toplanet {

namespace {

// f falls from 1.5 at speed 0 to 0.25 at speed 1, and a smaller f moves the streaks faster.
const char* const kKernel = R"(
vec4 kernel(vec2 texCoord) {
    vec2 s = vec2((texCoord.x - 0.5) * 2.0, (texCoord.y - 0.5) * 2.0);
    float f = ((1.0 - speed) * 5.0 + 1.0) / 4.0;
    float light = clamp(2.0 * starStreaks(s, f, totalTime), 0.0, 1.0);
    return colorScale(vec4(vec3(light) * 0.7, 0.7));
}
)";

} // namespace

engine::EffectDefinition definition()
{
    engine::EffectDefinition d;
    d.category = "generator";
    d.name = "toPlanet";
    d.isTimeDependent = true;
    // The streaks fill the screen during a flight: drawn at half the resolution.
    d.resolution = 0.5f;
    d.vertexData = {{"speed", {0}}};
    // The std::string is needed because two character pointers cannot be added.
    d.fragment = std::string(kStarStreaksGlsl) + kKernel;
    return d;
}

bool registerEffect()
{
    return registerOnce(kEffectName, definition);
}

} // namespace graphics::toplanet
