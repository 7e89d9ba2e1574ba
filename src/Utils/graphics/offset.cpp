/*
 * Samples the object's image at texCoord.x + x and keeps the fraction, so with x = 0.25 the point
 * at 0.9 reads from 0.15.
 */
#include "Utils/graphics/offset.hpp"

#include "Utils/graphics/kernels.hpp"

namespace graphics::offset {

engine::EffectDefinition definition()
{
    engine::EffectDefinition d;
    d.category = "filter";
    d.name = "offset";
    d.vertexData = {{"x", {0}}};
    d.fragment = R"(
vec4 kernel(vec2 texCoord) {
    return colorScale(texture(sampler0, vec2(fract(texCoord.x + x), texCoord.y)));
}
)";
    return d;
}

bool registerEffect()
{
    return registerOnce(kEffectName, definition);
}

} // namespace graphics::offset
