/*
 * Keeps one process-wide table of effect definitions under their full names. A definition is
 * stored only once it has passed all the checks, and a second one with the same full name replaces
 * the first.
 */
#include <engine/effect.hpp>

#include <map>

namespace engine {

namespace {

std::map<std::string, EffectDefinition>& effects()
{
    static std::map<std::string, EffectDefinition> m;
    return m;
}

} // namespace

bool defineEffect(const EffectDefinition& definition)
{
    if (definition.category.empty() || definition.name.empty() || definition.fragment.empty()) {
        return false;
    }
    for (const auto& p : definition.uniforms) {
        const size_t n = p.defaultValue.size();
        // One to four default numbers are accepted, or nine; 0, 5 and 16 are refused.
        if (p.name.empty() || n == 0 || (n > 4 && n != 9)) {
            return false;
        }
    }
    for (const auto& p : definition.vertexData) {
        if (p.name.empty() || p.defaultValue.size() != 1) {
            return false;
        }
    }
    if (definition.vertexData.size() > 4) {
        return false;
    }
    // The negated form also turns away NaN, since NaN > 0 is false; testing resolution <= 0
    // instead would let it in.
    if (!(definition.resolution > 0 && definition.resolution <= 1) || !(definition.timeSteps >= 0)) {
        return false;
    }
    effects()[definition.fullName()] = definition;
    return true;
}

const EffectDefinition* findEffect(const std::string& fullName)
{
    auto it = effects().find(fullName);
    return it == effects().end() ? nullptr : &it->second;
}

std::vector<std::string> effectNames()
{
    std::vector<std::string> out;
    for (const auto& [name, def] : effects()) {
        out.push_back(name);
    }
    return out;
}

} // namespace engine
