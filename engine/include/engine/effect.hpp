#pragma once
// Custom shader effects the game defines, found by the name "<category>.custom.<name>" that a fill carries.

#include <string>
#include <vector>

namespace engine {

struct EffectParam {
    std::string name;
    // 1 to 4 numbers; its length gives the GLSL type (float, vec2, vec3, vec4)
    std::vector<float> defaultValue;
};

struct EffectDefinition {
    // "filter", "generator", "composite"
    std::string category;
    std::string name;
    // the kernel reads the time in seconds
    bool isTimeDependent = false;
    std::vector<EffectParam> uniforms;
    // per-object values handed to the kernels as a per-vertex attribute (up to 4)
    std::vector<EffectParam> vertexData;
    // GLSL ES source of the fragment kernel (and optionally the vertex kernel), as the renderer expects them
    std::string fragment;
    std::string vertex;

    std::string fullName() const { return category + ".custom." + name; }
};

// Defines (or replaces) an effect; false when category or name is empty or there is no fragment kernel.
bool defineEffect(const EffectDefinition& definition);
// The effect of that full name, or nullptr.
const EffectDefinition* findEffect(const std::string& fullName);
std::vector<std::string> effectNames();

} // namespace engine
