/*
 * Defines a filter that uses the red channel of the object's own image as noise for the tunnel
 * walls and lays star streaks over them. definition() assembles the shader text and the uniform
 * defaults, and registerEffect() has it run only while the effect is still unknown, so the aspect
 * ratio is fixed at that moment.
 */
#include "Utils/graphics/hyperspace.hpp"

#include "Utils/graphics/kernels.hpp"

namespace graphics::hyperspace {

namespace {

// At speed 0 every point has r = 0 and comes out black. As speed goes to 1, f falls from 8 to 0.5,
// which makes the streaks run faster. The test on r also keeps 0.1 / (r * r) finite.
const char* const kKernel = R"(
const float PI = 3.14159265358979;

float wallNoise(vec2 p) {
    return clamp(texture(sampler0, fract(0.2 * p)).r, 0.0, 1.0);
}

vec4 kernel(vec2 texCoord) {
    vec2 s = vec2((texCoord.x - 0.5) * 2.0 * aspectRatio, (texCoord.y - 0.5) * 2.0);
    vec2 p = s * speed;
    float r = length(p);
    // a closed tunnel, and its dark centre
    if (r < 1e-4) {
        return colorScale(vec4(0.0, 0.0, 0.0, 1.0));
    }
    float t = totalTime;
    vec2 q = vec2(0.1 / (r * r) + 0.5 * t, 3.0 * atan(p.y, p.x) / PI);
    vec3 wallNear = color1 * wallNoise(abs(q));
    vec3 wallFar = 1.5 * color2 * wallNoise(0.7 * (1.0 - abs(q)) + vec2(-0.5 * t, 0.0));
    vec3 walls = (wallNear + wallFar) * 1.2;
    float f = ((1.0 - speed) * 15.0 + 1.0) / 2.0;
    float streaks = clamp(starStreaks(2.0 * s, f, t), 0.0, 1.0);
    return colorScale(vec4(clamp((walls + streaks) * r, 0.0, 1.0), 1.0));
}
)";

} // namespace

engine::EffectDefinition definition()
{
    engine::EffectDefinition d;
    d.category = "filter";
    d.name = "anotherDimension";
    d.isTimeDependent = true;
    d.uniforms = {{"speed", {1}}, {"color1", {1, 0, 0}}, {"color2", {1, 1, 0}}};
    // GLSL wants names declared before use, so aspectRatio and starStreaks go ahead of the kernel.
    d.fragment = aspectRatioGlsl() + kStarStreaksGlsl + kKernel;
    return d;
}

bool registerEffect()
{
    return registerOnce(kEffectName, definition);
}

} // namespace graphics::hyperspace
