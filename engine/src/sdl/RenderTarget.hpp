#pragma once
// An offscreen framebuffer with a texture colour attachment and a stencil buffer: screenshots draw into one,
// and its texture can be drawn again like an image.

#include "Texture.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::sdl {

class RenderTarget {
public:
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool ok() const { return framebuffer_ != 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    const TexturePtr& texture() const { return texture_; }

    // Binds it with a viewport over all of it; unbind() returns drawing to the window.
    void bind();
    static void unbind();
    // Copies all of it to the window's framebuffer (the same size), which stays bound.
    void copyToWindow();

    // Its pixels as RGBA rows from the top.
    std::vector<uint8_t> readPixels();
    // The window's back buffer (width x height pixels) the same way; drawing stays on the window.
    static std::vector<uint8_t> readWindowPixels(int width, int height);
    // Saves its pixels as a PNG; false with a console line when the file cannot be written.
    bool savePng(const std::filesystem::path& path);

private:
    int width_;
    int height_;
    unsigned framebuffer_ = 0;
    unsigned stencil_ = 0;
    TexturePtr texture_;
};

} // namespace engine::sdl
