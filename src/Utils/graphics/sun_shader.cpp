#include "Utils/graphics/sun_shader.hpp"

#include "Utils/graphics/kernels.hpp"

namespace graphics::sun_shader {

namespace {

// A white-hot core in the main colour, a corona fading into the secondary colour and slow turning rays; the
// glow stays round on a rectangle of the content area's shape.
const char* const kKernel = R"(
vec4 kernel(vec2 texCoord) {
    vec2 s = vec2((texCoord.x - 0.5) * 2.0 * aspectRatio, (texCoord.y - 0.5) * 2.0);
    float r = length(s);
    float angle = r > 1e-4 ? atan(s.y, s.x) : 0.0;
    float rays = 0.5 + 0.5 * sin(angle * 7.0 + totalTime * 0.5) * sin(angle * 11.0 - totalTime * 0.8);
    float pulse = 1.0 + 0.06 * sin(totalTime * 2.1);
    float core = 1.0 - smoothstep(0.14 * pulse, 0.18 * pulse, r);
    float corona = exp(-r * 4.5) * (0.8 + 0.4 * rays);
    float alpha = clamp(max(core, corona * 1.4), 0.0, 1.0);
    vec3 glow = mix(secondaryColor, mainColor, clamp(exp(-r * 6.0) * 1.6, 0.0, 1.0));
    vec3 color = mix(glow, mix(mainColor, vec3(1.0), 0.6), core);
    return colorScale(vec4(color * alpha, alpha));
}
)";

} // namespace

engine::EffectDefinition definition()
{
    engine::EffectDefinition d;
    d.category = "generator";
    d.name = "sun";
    d.isTimeDependent = true;
    // A smooth glow over the whole map whose rays turn slowly: a quarter of the resolution, five steps a second
    // (a step moves the rays and the pulse by under two pixels).
    d.resolution = 0.25f;
    d.timeSteps = 5;
    d.uniforms = {{"mainColor", {0, 1, 0}}, {"secondaryColor", {1, 0, 0}}};
    d.fragment = aspectRatioGlsl() + kKernel;
    return d;
}

bool registerEffect()
{
    return registerOnce(kEffectName, definition);
}

} // namespace graphics::sun_shader
