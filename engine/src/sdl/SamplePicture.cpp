/*
 * Writes a small opaque PNG, a white square in a dark grey frame, and returns false when the
 * surface or the file fails.
 */
#include <engine/sdl_backend.hpp>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>

namespace engine {

bool writeSamplePicture(const std::string& path)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr) {
        return false;
    }
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The frame is three pixels wide on each side: 0 to 2 and 29 to 31.
            const bool frame = x < 3 || y < 3 || x > 28 || y > 28;
            uint8_t* p = pixels + y * surface->pitch + x * 4;
            p[0] = p[1] = p[2] = frame ? 60 : 255;
            p[3] = 255;
        }
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine
