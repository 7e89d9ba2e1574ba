#pragma once
// Gradient fills as small textures stretched over the object's box: linear ones a strip of texels along their
// direction, radial ones a square (or the box's proportions) of texels around their centre.

#include "Texture.hpp"

#include <engine/display.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::sdl {

// Texels of a gradient over a box of boxW x boxH units: premultiplied RGBA rows from the top, and their size.
std::vector<uint8_t> gradientPixels(const Gradient& gradient, float boxW, float boxH, int& width, int& height);

class GradientCache {
public:
    // The texture of a gradient for a box of that size (only its proportions matter).
    TexturePtr get(const Gradient& gradient, float boxW, float boxH);
    size_t size() const { return textures_.size(); }

private:
    std::unordered_map<std::string, TexturePtr> textures_;
};

} // namespace engine::sdl
