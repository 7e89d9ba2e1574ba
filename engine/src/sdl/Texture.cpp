/*
 * Finds image files, decodes them and turns them into premultiplied GL textures that are shared by
 * name and by file. A request goes from the names known at the current display scale to the
 * resolved file, then to the textures already loaded, and only then to decoding and upload.
 * Whatever cannot be found or decoded gets a shared checkerboard, so callers of the cache's get
 * receive a texture either way. The upload helpers also serve the text atlas with single-channel
 * textures. Creating and destroying textures needs the GL context current.
 */
#include "Texture.hpp"

#include "GlUtil.hpp"
#include "PredecodedImages.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_image.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine::sdl {

namespace {

std::string withSuffix(const std::string& name, const std::string& suffix)
{
    const auto slash = name.find_last_of('/');
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return name + suffix;
    }
    return name.substr(0, dot) + suffix + name.substr(dot);
}

} // namespace

namespace {

// `opaque` rows are three bytes a pixel, each row starting on four bytes, as SDL lays them out.
TexturePtr upload(const uint8_t* pixels, int width, int height, bool opaque)
{
    TexturePtr texture = newTexture(width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (opaque) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    return texture;
}

} // namespace

// Leaves the new texture bound and without storage; the upload functions rely on that binding for
// the glTexImage2D call that follows.
TexturePtr newTexture(int width, int height)
{
    auto texture = std::make_shared<Texture>();
    texture->width = width;
    texture->height = height;
    glGenTextures(1, &texture->id);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    sampleOneLevel();
    return texture;
}

TexturePtr uploadPixels(const uint8_t* rgba, int width, int height)
{
    return upload(rgba, width, height, false);
}

// Allocates one byte a pixel with undefined contents, so the caller has to clear or fill it before
// sampling. The swizzle copies the red channel into all four, so a coverage of 128 samples as
// half-transparent premultiplied white.
TexturePtr uploadCoverage(int width, int height)
{
    TexturePtr texture = newTexture(width, height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    for (const GLenum channel :
         {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A}) {
        glTexParameteri(GL_TEXTURE_2D, channel, GL_RED);
    }
    return texture;
}

// Copies out the alpha channel as tightly packed rows, whatever the surface's pitch. The surface
// stays the caller's; on failure the size is 0 x 0 and the result empty.
std::vector<uint8_t> alphaPixels(SDL_Surface* surface, int& width, int& height)
{
    width = height = 0;
    if (surface == nullptr) {
        return {};
    }
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_ABGR8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    if (rgba == nullptr) {
        return {};
    }
    const int w = rgba->w;
    const int h = rgba->h;
    std::vector<uint8_t> alpha(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        uint8_t* out = alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            // In ABGR8888 the bytes lie in memory as R, G, B, A on a little-endian machine, so
            // alpha is the fourth.
            out[x] = row[x * 4 + 3];
        }
    }
    SDL_UnlockSurface(rgba);
    // Only a converted copy belongs to this function; the same pointer means no conversion took
    // place.
    if (rgba != surface) {
        SDL_FreeSurface(rgba);
    }
    width = w;
    height = h;
    return alpha;
}

// Runs when the last shared pointer goes, which may be later than the cache dropping its own.
Texture::~Texture()
{
    if (id != 0) {
        glDeleteTextures(1, &id);
    }
}

// Picks the double-size variant first on a dense display, then the plain file, then the variant
// again as a last resort on any display. Density 2 tells that two pixels make one content unit. A
// name that already holds "@2x" is taken as it stands, with density 1, and gets no second suffix.
std::optional<ImageFile> resolveImageFile(const std::string& name, float displayScale,
                                          const std::function<bool(const std::string&)>& exists)
{
    if (name.empty()) {
        return std::nullopt;
    }
    const std::string variant = withSuffix(name, "@2x");
    const bool namesVariant = name.find("@2x") != std::string::npos;
    if (!namesVariant && displayScale >= doubleVariantScale && exists(variant)) {
        return ImageFile{variant, 2.0f};
    }
    if (exists(name)) {
        return ImageFile{name, 1.0f};
    }
    if (!namesVariant && exists(variant)) {
        return ImageFile{variant, 2.0f};
    }
    return std::nullopt;
}

// Uploads a decoded surface, which stays the caller's to free. A surface already in ABGR8888 is
// premultiplied in place, so its pixels are changed afterwards and it must not be passed again as
// unpremultiplied. Returns null for a null or empty surface or a failed conversion.
TexturePtr uploadSurface(SDL_Surface* surface, bool alreadyPremultiplied)
{
    if (surface == nullptr) {
        return nullptr;
    }
    // A picture without alpha (a JPEG) goes up as it was decoded, nothing to premultiply.
    if (surface->format->format == SDL_PIXELFORMAT_RGB24 && surface->w > 0 && surface->h > 0 &&
        surface->pitch == (surface->w * 3 + 3) / 4 * 4) {
        SDL_LockSurface(surface);
        TexturePtr texture = upload(static_cast<const uint8_t*>(surface->pixels), surface->w, surface->h, true);
        SDL_UnlockSurface(surface);
        return texture;
    }
    // The decoded image is the only copy besides the driver's: a surface in another format is converted once.
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_ABGR8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    if (rgba == nullptr || rgba->w == 0 || rgba->h == 0) {
        if (rgba != nullptr && rgba != surface) {
            SDL_FreeSurface(rgba);
        }
        return nullptr;
    }
    SDL_LockSurface(rgba);
    if (!alreadyPremultiplied) {
        for (int y = 0; y < rgba->h; ++y) {
            auto* p = static_cast<uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x, p += 4) {
                const unsigned a = p[3];
                if (a == 255) {
                    continue;
                }
                // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) /
                // 255 = 100. At alpha 0 every channel becomes 0.
                p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
                p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
                p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
            }
        }
    }
    // Must look at the premultiplied bytes, where a fully transparent pixel is all zeros whatever
    // colour it was stored with. The first non-zero byte settles it, so only an entirely blank
    // picture is read to the end.
    bool visible = false;
    for (int y = 0; y < rgba->h && !visible; ++y) {
        const auto* p = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        visible = std::any_of(p, p + static_cast<ptrdiff_t>(rgba->w) * 4, [](uint8_t c) { return c != 0; });
    }
    TexturePtr texture;
    if (rgba->pitch == rgba->w * 4) {
        texture = uploadPixels(static_cast<const uint8_t*>(rgba->pixels), rgba->w, rgba->h);
    } else {
        // The row length is counted in pixels and stays in force in GL, so it is put back to 0 at
        // once; later uploads would otherwise step through their rows with this surface's width.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
        texture = uploadPixels(static_cast<const uint8_t*>(rgba->pixels), rgba->w, rgba->h);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    SDL_UnlockSurface(rgba);
    if (rgba != surface) {
        SDL_FreeSurface(rgba);
    }
    if (texture) {
        texture->invisible = !visible;
    }
    return texture;
}

TextureCache::TextureCache(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<ImageFile> TextureCache::find(const std::string& name) const
{
    // The root is added only for the check; the path returned stays relative to it.
    return resolveImageFile(name, displayScale_, [this](const std::string& path) { return fileExists(root_ / path); });
}

// Caches hold a premultiplied image under its name with this mark, apart from the same file read the usual way.
constexpr std::string_view kStoredPremultiplied = "\n(premultiplied)";

std::string TextureCache::key(const std::string& name, bool premultiplied)
{
    return premultiplied ? name + std::string(kStoredPremultiplied) : name;
}

// Keeps separate name tables for dense and ordinary displays, because the same name may resolve to
// different files. The checkerboard is filed like any other result, so a missing image is not
// searched for again until releaseUnused drops its name. Every request advances the use counter
// that orders the reserve.
TexturePtr TextureCache::get(const std::string& name, bool premultiplied)
{
    auto& byName = byName_[displayScale_ >= doubleVariantScale ? 1 : 0];
    const std::string named = key(name, premultiplied);
    auto known = byName.find(named);
    if (known != byName.end()) {
        known->second.lastUse = ++uses_;
        return known->second.texture;
    }
    TexturePtr texture = load(name, premultiplied);
    byName.emplace(named, Named{texture, ++uses_});
    return texture;
}

// Drops each texture that is neither used nor within the reserve. The names in the set must have
// the form that key builds, mark included, or a premultiplied image counts as unused. Objects
// still holding a dropped texture keep it alive through their own pointer.
void TextureCache::releaseUnused(const std::unordered_set<std::string>& used, size_t reserveBytes)
{
    // The unused ones, the most recently drawn first, keep their place while they fit in the reserve.
    std::vector<std::pair<uint64_t, const Texture*>> unused;
    std::unordered_set<const Texture*> kept;
    for (const auto& byName : byName_) {
        for (const auto& [name, entry] : byName) {
            if (used.count(name) != 0) {
                kept.insert(entry.texture.get());
            } else {
                unused.emplace_back(entry.lastUse, entry.texture.get());
            }
        }
    }
    std::sort(unused.begin(), unused.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    size_t reserved = 0;
    for (const auto& [lastUse, texture] : unused) {
        const size_t bytes = static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4;
        // A texture known under several names is charged once. One that does not fit is skipped
        // and smaller, older ones may still fit: with a reserve of 2 MiB, two 512 x 512 images of
        // 1 MiB each fill it.
        if (kept.count(texture) == 0 && reserved + bytes <= reserveBytes) {
            reserved += bytes;
            kept.insert(texture);
        }
    }
    for (auto& byName : byName_) {
        std::erase_if(byName, [&](const auto& entry) { return kept.count(entry.second.texture.get()) == 0; });
    }
    // This table holds pointers too, so a texture is freed only after both kinds of table let go
    // of it.
    std::erase_if(textures_, [&](const auto& entry) { return kept.count(entry.second.get()) == 0; });
#if defined(__GLIBC__)
    // The heap keeps what a frame frees (see GlWindow); what the scene that went held is handed back to the
    // system, from every thread's heap, so the next screen starts from what is in use.
    malloc_trim(0);
#endif
}

// Counts four bytes a pixel for every texture, those uploaded without alpha included. The
// checkerboard is left out, as it may be filed under several failed paths.
size_t TextureCache::bytes() const
{
    size_t total = 0;
    for (const auto& [path, texture] : textures_) {
        if (texture != checker_) {
            total += static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4;
        }
    }
    return total;
}

TexturePtr TextureCache::load(const std::string& name, bool premultiplied)
{
    const auto file = find(name);
    if (!file) {
        return checkerboard();
    }
    // Filed by resolved path, so both display scales share one texture when they resolve to the
    // same file. The premultiplied reading gets its own key because its pixels differ.
    const std::string key = premultiplied ? file->path + std::string(kStoredPremultiplied) : file->path;
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        return it->second;
    }
    TexturePtr texture;
    // A surface decoded beforehand is taken over and freed below just like one loaded here.
    SDL_Surface* surface = predecoded_ ? predecoded_->take(root_ / file->path) : nullptr;
    if (surface == nullptr) {
        surface = IMG_Load((root_ / file->path).string().c_str());
    }
    if (surface != nullptr) {
        texture = uploadSurface(surface, premultiplied);
        SDL_FreeSurface(surface);
    }
    // The density is set only on a texture of the file's own; the checkerboard is shared and keeps
    // its own.
    if (texture) {
        texture->density = file->density;
    } else {
        logLine("image: cannot load " + file->path + " (" + IMG_GetError() + "), drawing a checkerboard");
        texture = checkerboard();
    }
    // A failed decode is filed as well, so the file is not decoded, nor the message logged, at
    // each request.
    textures_[key] = texture;
    return texture;
}

// Size in content units: a 200 x 100 pixel file of density 2 gives 100 x 50. The file is looked up
// first so that a missing one yields no size instead of the checkerboard's. Asking loads the image
// and counts as a use.
std::optional<std::pair<float, float>> TextureCache::contentSize(const std::string& name)
{
    if (!find(name)) {
        return std::nullopt;
    }
    const TexturePtr texture = get(name);
    return std::make_pair(static_cast<float>(texture->width) / texture->density,
                          static_cast<float>(texture->height) / texture->density);
}

// Made at the first call and held outside the name and path tables, so releaseUnused never drops
// it.
const TexturePtr& TextureCache::white()
{
    if (!white_) {
        const uint8_t pixel[4] = {255, 255, 255, 255};
        white_ = uploadPixels(pixel, 1, 1);
    }
    return white_;
}

const TexturePtr& TextureCache::checkerboard()
{
    if (!checker_) {
        constexpr int size = 64;
        constexpr int cell = 8;
        std::vector<uint8_t> pixels(size * size * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Cells alternate along both axes: pixel (0, 0) is magenta, (8, 0) is black and
                // (8, 8) is magenta again.
                const bool magenta = ((x / cell) + (y / cell)) % 2 == 0;
                uint8_t* p = &pixels[(y * size + x) * 4];
                p[0] = magenta ? 255 : 0;
                p[1] = 0;
                p[2] = magenta ? 255 : 0;
                p[3] = 255;
            }
        }
        checker_ = uploadPixels(pixels.data(), size, size);
    }
    return checker_;
}

} // namespace engine::sdl
