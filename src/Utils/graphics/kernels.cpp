/*
 * Supplies GLSL text that effect definitions put in front of their own kernels, and the helper
 * through which they register. The text is joined when a definition runs, so anything computed
 * here, such as the aspect ratio, becomes a constant of that shader.
 */
#include "Utils/graphics/kernels.hpp"

#include "Utils/Constants.hpp"

#include <cstdio>

namespace graphics {

// The wrap in cloudFractal works only while the period is whole cells in each octave. For k = 25
// it is (50, 0), then the matrix turns it into (80, 60) and (56, 192), all whole; for k = 1 the
// second would be (3.2, 2.4), and rounding it would leave a seam. The weights add up to 0.5125,
// which bounds the result on both sides.
const char* const kNoiseGlsl = R"(
float latticeValue(vec2 c) {
    return -1.0 + 2.0 * fract(sin(dot(c, vec2(127.1, 311.7))) * 43758.5453123);
}
float valueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 w = f * f * (3.0 - 2.0 * f);
    float bottom = mix(latticeValue(i), latticeValue(i + vec2(1.0, 0.0)), w.x);
    float top = mix(latticeValue(i + vec2(0.0, 1.0)), latticeValue(i + vec2(1.0, 1.0)), w.x);
    return mix(bottom, top, w.y);
}
// the lattice value of cell c taken back by whole periods, so that c and c + period read the same
float wrappedLatticeValue(vec2 c, vec2 period) {
    return latticeValue(c - floor((c.x + 0.5) / period.x) * period);
}
float wrappedNoise(vec2 p, vec2 period) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 w = f * f * (3.0 - 2.0 * f);
    float bottom = mix(wrappedLatticeValue(i, period), wrappedLatticeValue(i + vec2(1.0, 0.0), period), w.x);
    float top = mix(wrappedLatticeValue(i + vec2(0.0, 1.0), period), wrappedLatticeValue(i + vec2(1.0, 1.0), period), w.x);
    return mix(bottom, top, w.y);
}
float cloudFractal(vec2 p, float k) {
    const mat2 octave = mat2(1.6, 1.2, -1.2, 1.6);
    p *= k;
    p.x *= 2.0;
    // one step of p.x by 1 (a whole turn round a sphere) moves every octave's lattice by whole cells
    vec2 period = vec2(2.0 * k, 0.0);
    float f = 0.3 * wrappedNoise(p, period);
    p = octave * p;
    period = floor(octave * period + 0.5);
    f += 0.15 * wrappedNoise(p, period);
    p = octave * p;
    period = floor(octave * period + 0.5);
    f += 0.0625 * wrappedNoise(p, period);
    return f;
}
)";

// The angle is cut into sectors 1/150 radian wide, and cos(sector) serves as a fixed scattered
// value for each; sectors where it is not negative stay dark. The phase holds |h| * f / len^2 + t,
// so a bright point moves outward as t grows, and faster for a smaller f. Division by a small h
// can push the result far above 1, so callers clamp it.
const char* const kStarStreaksGlsl = R"(
float starStreaks(vec2 s, float f, float t) {
    float len = length(s);
    // the centre has no angle and an endless phase
    if (len < 1e-4) {
        return 0.0;
    }
    float sector = ceil(150.0 * atan(s.x, s.y));
    float h = cos(sector);
    if (h >= 0.0) {
        return 0.0;
    }
    float z = h / (len * len) * f;
    float e = exp(-30.0 * fract(h * sector - z + t));
    return e / (-h) * (len / 5.0) * (len / 5.0);
}
)";

std::string aspectRatioGlsl()
{
    // Without a screen height yet, a square area is assumed instead of dividing by zero.
    const double ratio = screenH > 0 ? screenW / screenH : 1.0;
    char line[64];
    // Fixed decimals keep a ratio of 1 a float literal, 1.000000; a bare 1 would be an int in
    // GLSL.
    std::snprintf(line, sizeof line, "const float aspectRatio = %.6f;\n", ratio);
    return line;
}

bool registerOnce(const std::string& fullName, engine::EffectDefinition (*make)())
{
    // fullName has to be the name the engine gives the made definition, as "filter.custom.offset"
    // for category "filter" and name "offset"; otherwise this lookup misses the effect. make is
    // not called when the effect is found.
    if (engine::findEffect(fullName)) {
        return true;
    }
    return engine::defineEffect(make());
}

} // namespace graphics
