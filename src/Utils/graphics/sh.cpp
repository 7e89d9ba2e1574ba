/*
 * Draws a planet by casting a ray for each point from an eye at z = 3.5 and intersecting it with a
 * unit sphere and a larger cloud shell. Where the ray hits the body, the surface image is shaded
 * with the relief image and darkened under clouds; the shell's front and back points then add
 * cloud light. Alpha is 1 on the body and 0 past its rim, where only cloud colour is left, and
 * rays that miss the shell give nothing.
 */
#include "Utils/graphics/sh.hpp"

#include "Utils/graphics/kernels.hpp"

namespace graphics::sh {

namespace {

// params: [0][0] cloud density, [0][1] shine, [0][2] light side, [1][0] turning speed, [1][1] cloud drift,
// [1][2] cloud height, [2][0] cloud opacity
const char* const kKernel = R"(
const float PI = 3.14159265358979;

vec2 sphereTexCoord(vec3 dir, float turning) {
    float longitude = atan(dir.x, dir.z);
    float polar = acos(clamp(dir.y, -1.0, 1.0));
    return vec2(0.5 + longitude / (2.0 * PI) - turning * totalTime * 0.01, -polar / PI);
}

float cloudCover(vec3 dir, float density, float drift) {
    return clamp((cloudFractal(sphereTexCoord(dir, drift), 25.0) + density - 0.5) * 3.0, 0.0, 1.0);
}

vec4 kernel(vec2 texCoord) {
    float density = params[0][0];
    float lightSide = params[0][2];
    float turning = (params[1][0] - 0.5) * 50.0;
    float drift = (params[1][1] - 0.5) * 50.0;
    float cloudHeight = params[1][2];
    float cloudOpacity = params[2][0];

    vec3 eye = vec3(0.0, 0.0, 3.5);
    vec3 ray = normalize(vec3((texCoord.x - 0.5) * 2.0, (texCoord.y - 0.5) * 2.0, -2.5));
    float b = dot(eye, ray);
    float shell = b * b - (dot(eye, eye) - (1.0 + 0.5 * cloudHeight));
    if (shell < 0.0) {
        return colorScale(vec4(0.0));
    }
    vec3 front = normalize(eye + ray * (-b - sqrt(shell)));
    vec3 back = normalize(eye + ray * (-b + sqrt(shell)));
    float body = b * b - (dot(eye, eye) - 1.0);
    float inside = body > 0.0 ? 1.0 : (body == 0.0 ? 0.5 : 0.0);

    vec3 light = normalize(vec3((2.0 * lightSide - 1.0) * 2.0, 0.0, 1.0));
    vec3 color = vec3(0.0);
    float diffuse;
    if (inside > 0.0) {
        vec3 normal = normalize(eye + ray * (-b - sqrt(max(body, 0.0))));
        vec2 uv = fract(sphereTexCoord(normal, turning));
        vec3 relief = texture(sampler1, uv).rgb - 0.5;
        float reliefLength = length(relief);
        float shadow = reliefLength > 1e-5 ? 1.0 - dot(relief / reliefLength, light) : 1.0;
        diffuse = (smoothstep(0.3, 0.41, dot(normal, light) + 0.3) * shadow + 0.5) / 1.5;
        vec3 surface = texture(sampler0, uv).rgb;
        color = (surface - 0.3 * cloudCover(normal, density, drift) * cloudOpacity) * inside * diffuse;
    } else {
        // past the rim only the cloud shell shows, lit by its own front point
        diffuse = (smoothstep(0.3, 0.41, dot(front, light) + 0.3) + 0.5) / 1.5;
    }
    vec3 frontClouds = cloudCover(front, density, drift) * cloudColor * 0.9 * diffuse;
    vec3 backClouds = vec3(cloudCover(back, density, drift) * 0.3 * (1.0 - inside));
    color += cloudOpacity * max(frontClouds, backClouds);
    return colorScale(vec4(max(color, 0.0), inside));
}
)";

} // namespace

// The shell's squared radius is 1 + 0.5 * cloud height. At height 1 its edge lies at about 0.93 of
// the object's half width and the body's at about 0.75, so the object must be larger than the
// planet it shows.
engine::EffectDefinition definition()
{
    engine::EffectDefinition d;
    // The kernel reads two images at the same coordinates, the surface from sampler0 and the
    // relief from sampler1, so both maps must share one layout.
    d.category = "composite";
    d.name = "planet";
    d.isTimeDependent = true;
    // The surface turns by about a hundredth of its map a second: ten steps a second look the same.
    d.timeSteps = 10;
    // Nine floats fill the 3x3 matrix by columns, so element 3 is params[1][0]; the kernel does
    // not read the last two. For both speeds 0.5 means standing still and smaller values reverse
    // the direction: 0.52 gives 1, a hundredth of the map per unit of totalTime.
    d.uniforms = {{"params", std::vector<float>(9, 1.0f)}, {"cloudColor", {1, 1, 1}}};
    // The noise goes first because the kernel calls cloudFractal. It does so with k = 25, which
    // closes the clouds where the longitude jumps from one end of the map to the other.
    d.fragment = std::string(kNoiseGlsl) + kKernel;
    return d;
}

bool registerEffect()
{
    return registerOnce(kEffectName, definition);
}

} // namespace graphics::sh
