/*
 * Defines a generator that computes its streaks from position and time alone, reading no image and
 * taking no parameters.
 */
#include "Utils/graphics/landingStars.hpp"

#include "Utils/graphics/kernels.hpp"

namespace graphics::landingStars {

namespace {

// The width is cut into 1250 columns (25 * 50), and those with a positive cosine are lit. The
// added 0.5 keeps y between 12.5 and 37.5, so h / y stays finite.
const char* const kKernel = R"(
vec4 kernel(vec2 texCoord) {
    float x = 25.0 * texCoord.x;
    float y = 25.0 * (texCoord.y + 0.5);
    float column = ceil(50.0 * x);
    float h = cos(column);
    float light = 0.0;
    if (h > 0.0) {
        light = clamp(exp(-30.0 * y * fract(h * column - 10.0 * h / y + 0.1 * totalTime)) / h, 0.0, 1.0);
    }
    return colorScale(vec4(vec3(light), 1.0));
}
)";

} // namespace

engine::EffectDefinition definition()
{
    engine::EffectDefinition d;
    d.category = "generator";
    d.name = "landing";
    d.isTimeDependent = true;
    d.fragment = kKernel;
    return d;
}

bool registerEffect()
{
    return registerOnce(kEffectName, definition);
}

} // namespace graphics::landingStars
