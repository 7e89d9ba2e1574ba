#pragma once
// Custom shader effects the game defines, found by the name "<category>.custom.<name>" that a fill carries
// (Paint::effect; an image, composite or effect fill gives the effect its textures).
//
// How a kernel is written. The fragment kernel is GLSL ES 3.00 without a #version line; it defines
//     vec4 kernel(vec2 texCoord)
// and the renderer wraps it in one prelude that gives it:
//   - texCoord: the object's texture coordinate, (0, 0) at its top-left corner and (1, 1) at its bottom-right;
//   - sampler0 (filter, composite): the object's texture, the fill's image (an image object's own picture);
//     sampler1 (composite): the fill's second image (image2; sampler0's image when it has none). Generators get
//     a white texture. Texels are premultiplied by their alpha;
//   - totalTime: the running time in seconds (the frame clock) for time-dependent effects, 0 for the others;
//   - every parameter of `uniforms` and `vertexData` as a uniform of its name: one number is a float, two to
//     four a vec2 to vec4, nine a mat3 (columns first); values missing from the fill keep their defaults, so a
//     shorter list fills a matrix's first entries, column by column;
//   - vec4 colorScale(vec4 color): the final colour scaling by the object's tint and alpha. The kernel returns
//     its premultiplied colour through it: `return colorScale(vec4(rgb * a, a));`.
// Precision is highp; names beginning with u_ or v_, fragColor, maskCoverage and placeMask belong to the prelude,
// and the driver's line numbers count from the kernel's first line. The optional vertex kernel defines vec2
// vertexKernel(vec2 position), which moves each vertex in content coordinates and sees the same parameters and
// totalTime. A kernel that fails to compile is reported once on the console with the driver's log, and the object draws
// with its plain fill: its image when it has one, else the fill colour.

#include <string>
#include <vector>

namespace engine {

struct EffectParam {
    std::string name;
    // 1 to 4 numbers or 9; its length gives the GLSL type (float, vec2, vec3, vec4, mat3)
    std::vector<float> defaultValue;
};

struct EffectDefinition {
    // "filter", "generator", "composite"
    std::string category;
    std::string name;
    // the kernel reads the time in seconds
    bool isTimeDependent = false;
    std::vector<EffectParam> uniforms;
    // single numbers per object passed along with its vertices (up to 4)
    std::vector<EffectParam> vertexData;
    // GLSL ES source of the fragment kernel (and optionally the vertex kernel), written as described above
    std::string fragment;
    std::string vertex;
    // Cheaper full-screen layers. An effect whose picture is smooth enough is drawn at this share of the
    // screen's resolution into a buffer of its own and scaled up (1: drawn straight at full resolution; only
    // rects without a vertex kernel, in the normal or add blend, take a buffer), and the buffer is drawn again
    // only when what it shows changes.
    float resolution = 1.0f;
    // The time the kernel reads moves on this many times a second instead of every frame, for what changes
    // slowly (0: every frame).
    float timeSteps = 0;

    std::string fullName() const { return category + ".custom." + name; }
};

// Defines (or replaces) an effect; false when category or name is empty, there is no fragment kernel, or a
// parameter has no name or a size other than 1 to 4 or 9 (vertex data: 1).
bool defineEffect(const EffectDefinition& definition);
// The effect of that full name, or nullptr.
const EffectDefinition* findEffect(const std::string& fullName);
std::vector<std::string> effectNames();

} // namespace engine
