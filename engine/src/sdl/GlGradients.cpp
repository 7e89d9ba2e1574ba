/*
 * Turns a gradient into a small premultiplied RGBA image and keeps the uploaded texture for reuse.
 * The cache writes the gradient's numbers and texel size into a text key and returns the stored
 * texture on a hit; on a miss it computes the pixels, uploads them and stores the result. The key
 * and the pixels take a radial gradient's size from the same helper, so boxes whose proportions
 * round to the same texel size share a texture.
 */
#include "GlGradients.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine::sdl {

namespace {

constexpr int kTexels = 64;
// A cache this large is swept of the gradients no frame holds any more.
constexpr size_t kSweepAt = 256;

// Mixes the straight colours first and premultiplies afterwards. Opaque white to transparent black
// at t = 0.5 gives alpha 0.5 and rgb 0.5, stored as 64, 64, 64, 128. Clamping t gives points
// outside a radial gradient's radii the nearer end colour.
void put(uint8_t* out, const Color& a, const Color& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const float alpha = std::clamp(a.a + (b.a - a.a) * t, 0.0f, 1.0f);
    const float rgb[3] = {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<uint8_t>(std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * alpha * 255.0f));
    }
    out[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
}

// The proportions of a radial gradient's texture: the box's, kept to whole texels.
void radialSize(float boxW, float boxH, int& width, int& height)
{
    const float w = std::max(boxW, 1e-3f);
    const float h = std::max(boxH, 1e-3f);
    if (w >= h) {
        width = kTexels;
        // A 200 x 50 box gets 64 x 16 texels. A very thin box would round to zero rows, so one is
        // kept.
        height = std::max(1, static_cast<int>(std::lround(kTexels * h / w)));
    } else {
        height = kTexels;
        width = std::max(1, static_cast<int>(std::lround(kTexels * w / h)));
    }
}

} // namespace

std::vector<uint8_t> gradientPixels(const Gradient& g, float boxW, float boxH, int& width, int& height)
{
    std::vector<uint8_t> pixels;
    if (g.type == Gradient::Type::linear) {
        // A direction that is none of the four names runs downward.
        const bool vertical = g.direction != "left" && g.direction != "right";
        // the colours run from color1 toward the direction named
        const bool reversed = g.direction == "up" || g.direction == "left";
        width = vertical ? 1 : kTexels;
        height = vertical ? kTexels : 1;
        pixels.resize(static_cast<size_t>(kTexels) * 4);
        for (int i = 0; i < kTexels; ++i) {
            const float t = (static_cast<float>(i) + 0.5f) / kTexels;
            put(&pixels[static_cast<size_t>(i) * 4], g.color1, g.color2, reversed ? 1 - t : t);
        }
        return pixels;
    }
    radialSize(boxW, boxH, width, height);
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const float w = std::max(boxW, 1e-3f);
    const float h = std::max(boxH, 1e-3f);
    const float side = std::max(w, h);
    // With equal or inverted radii the tiny span avoids a division by zero and gives a hard edge
    // at the inner radius.
    const float span = std::max(g.outerRadius - g.innerRadius, 1e-6f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * w;
            const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * h;
            // Measured in box units and divided by the longer side, so rings stay round in an
            // oblong box: centred in 200 x 100, the right edge is at 0.5 and the top at 0.25.
            const float d = std::hypot(px - g.centerX * w, py - g.centerY * h) / side;
            put(&pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4], g.color1,
                g.color2, (d - g.innerRadius) / span);
        }
    }
    return pixels;
}

TexturePtr GradientCache::get(const Gradient& g, float boxW, float boxH)
{
    int w = 0, h = 0;
    // Linear texels do not depend on the box, so its size stays 0x0 in the key.
    if (g.type == Gradient::Type::radial) {
        radialSize(boxW, boxH, w, h);
    }
    char key[320];
    std::snprintf(key, sizeof key, "%d|%s|%g,%g,%g,%g|%g,%g,%g,%g|%g,%g,%g,%g|%dx%d", static_cast<int>(g.type),
                  g.type == Gradient::Type::linear ? g.direction.c_str() : "", g.color1.r, g.color1.g, g.color1.b,
                  g.color1.a, g.color2.r, g.color2.g, g.color2.b, g.color2.a, g.centerX, g.centerY, g.innerRadius,
                  g.outerRadius, w, h);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        return it->second;
    }
    if (textures_.size() >= kSweepAt) {
        // A count of one means only the cache holds the texture. Those still held elsewhere stay,
        // so the map can grow past the limit.
        std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = gradientPixels(g, boxW, boxH, width, height);
    TexturePtr texture = uploadPixels(pixels.data(), width, height);
    textures_.emplace(key, texture);
    return texture;
}

} // namespace engine::sdl
