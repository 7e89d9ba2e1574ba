#pragma once
// The programs of the game's custom shader effects: each kernel wrapped in the one prelude of effect.hpp,
// compiled when an object first draws with it, with a masked variant beside it.

#include "GlBatch.hpp"

#include <engine/display.hpp>
#include <engine/effect.hpp>

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine::sdl {

// The GLSL of an effect's two shaders around its kernels.
std::string effectVertexSource(const EffectDefinition& definition, bool masked);
std::string effectFragmentSource(const EffectDefinition& definition, bool masked);

// The values of an effect's parameters for one fill: the fill's numbers over the defaults, entry by entry.
std::vector<float> effectParamValue(const EffectParam& param, const Paint& fill);

class EffectPrograms {
public:
    EffectPrograms() = default;
    ~EffectPrograms();
    EffectPrograms(const EffectPrograms&) = delete;
    EffectPrograms& operator=(const EffectPrograms&) = delete;

    // The program of the effect of that full name, 0 when no effect has the name or its kernels do not
    // compile (reported once per version of its source).
    unsigned program(const std::string& fullName, bool masked);
    // The uniform values of the program for one fill at a time in seconds.
    std::vector<UniformValue> uniforms(const std::string& fullName, bool masked, const Paint& fill,
                                       double seconds) const;
    // Deletes the programs of every effect not named in `used` (the driver keeps a few hundred KiB of compiled
    // code and shader variants for each); one used again is compiled again.
    void releaseUnused(const std::unordered_set<std::string>& used);

private:
    struct Compiled {
        EffectDefinition definition;
        bool compiled = false;
        unsigned program = 0;
        int timeLocation = -1;
        std::vector<std::pair<EffectParam, int>> params;
    };
    std::map<std::pair<std::string, bool>, Compiled> programs_;
    std::set<std::string> reported_;
};

} // namespace engine::sdl
