/*
 * Turns a finished Cairo image into JPEG bytes in memory, by lending its pixels to SDL_image and
 * copying out what was written.
 */
#include "artgen/Jpeg.hpp"

#include "common/ToolSupport.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <vector>

namespace tools {

std::string encodeJpeg(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // SDL borrows this memory without copying it, so the Cairo surface must outlive the SDL one.
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    // Cairo keeps premultiplied ARGB words, so dropping alpha lays the picture over black.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> image(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, stride, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface);
    if (!image) {
        throw ToolError(std::string("JPEG encoding failed: ") + SDL_GetError());
    }
    // The memory stream cannot grow, so the buffer gets four bytes a pixel plus 65536 spare: 100
    // by 100 makes 105536.
    std::vector<char> buffer(static_cast<size_t>(w) * static_cast<size_t>(h) * 4 + 65536);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    if (!out || IMG_SaveJPG_RW(image.get(), out, 0, 90) != 0) {
        if (out) {
            SDL_RWclose(out);
        }
        throw ToolError(std::string("JPEG encoding failed: ") + IMG_GetError());
    }
    // The position is the length written; the 0 passed to the save call kept the stream open for
    // this question.
    const Sint64 size = SDL_RWtell(out);
    SDL_RWclose(out);
    if (size <= 0) {
        throw ToolError("JPEG encoding failed: nothing written");
    }
    return std::string(buffer.data(), static_cast<size_t>(size));
}

} // namespace tools
