/*
 * Draws into a texture through an offscreen framebuffer, then copies the result to the window,
 * reads it back or writes it as a PNG. The constructor tries a plain stencil first and a packed
 * depth-stencil second, and keeps the framebuffer only when GL reports it complete. Both readers
 * share one helper that reads whatever framebuffer is bound, so each binds its source first. A GL
 * context must be current throughout, the destructor included.
 */
#include "RenderTarget.hpp"

#include <engine/log.hpp>

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <system_error>

namespace engine::sdl {

RenderTarget::RenderTarget(int width, int height) : width_(width), height_(height)
{
    texture_ = newTexture(width, height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    // Only clips use it: a stencil of a byte a pixel, where the driver takes one without depth, a quarter of a
    // packed depth-stencil buffer.
    glGenRenderbuffers(1, &stencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);

    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The stencil is detached before the same renderbuffer, still bound, gets new storage in
        // the packed format and goes back on both the depth and the stencil points.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        framebuffer_ = fb;
    } else {
        // framebuffer_ stays 0, so ok() is false; bind() on such a target would bind the window.
        logLine("render target: framebuffer incomplete");
        glDeleteFramebuffers(1, &fb);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTarget::~RenderTarget()
{
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
    }
    if (stencil_ != 0) {
        glDeleteRenderbuffers(1, &stencil_);
    }
}

void RenderTarget::bind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

void RenderTarget::unbind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::copyToWindow()
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The blit left the read side on this target; binding both sides to 0 makes a later read come
    // from the window too.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {

// The bound framebuffer's pixels as RGBA rows from the top.
std::vector<uint8_t> readBoundPixels(int width, int height)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height));
    // Rows are width * 4 bytes, already a multiple of 4, so GL puts no padding between them.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows start at the bottom.
    std::vector<uint8_t> row(rowBytes);
    // Rows swap in pairs from the outside in: with height 5, 0 with 4 and 1 with 3, while row 2
    // stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return pixels;
}

} // namespace

std::vector<uint8_t> RenderTarget::readPixels()
{
    // This binding is left in place, so a caller that goes on drawing to the window unbinds it
    // afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return readBoundPixels(width_, height_);
}

std::vector<uint8_t> RenderTarget::readWindowPixels(int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return readBoundPixels(width, height);
}

bool RenderTarget::savePng(const std::filesystem::path& path)
{
    std::vector<uint8_t> pixels = readPixels();
    // The surface borrows the bytes of pixels, so the vector must outlive it; freeing the surface
    // leaves them alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr) {
        return false;
    }
    std::error_code ignored;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    const bool saved = IMG_SavePNG(surface, path.string().c_str()) == 0;
    if (!saved) {
        logLine("screenshot: cannot write " + path.string() + ": " + IMG_GetError());
    }
    SDL_FreeSurface(surface);
    return saved;
}

} // namespace engine::sdl
