#pragma once
// GL textures: images from the resource folder (with their "@2x" variants), a white pixel for plain fills and a
// checkerboard that stands in for an image that cannot be loaded.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct SDL_Surface;

namespace engine::sdl {

class PredecodedImages;

// A number no other texture of the run has; a texture drawn into again takes a new one.
inline uint64_t newTextureSerial()
{
    static uint64_t last = 0;
    return ++last;
}

struct Texture {
    unsigned id = 0;
    uint64_t serial = newTextureSerial();
    int width = 0;  // pixels
    int height = 0; // pixels
    // Pixels per content unit of the file: 2 for an "@2x" variant chosen in place of the named file.
    float density = 1.0f;
    // every pixel of the picture is 0, 0, 0, 0: drawn in any blend mode it changes nothing
    bool invisible = false;
    ~Texture();
};
using TexturePtr = std::shared_ptr<Texture>;

// From this display scale (drawable pixels per content unit) up, "@2x" variants are preferred.
constexpr float doubleVariantScale = 1.4f;

struct ImageFile {
    std::string path; // relative to the resource folder
    float density = 1.0f;
};

// Which file serves an image name at a display scale: "name@2x.ext" from the threshold up when it exists; the
// named file otherwise, or the variant when only the variant exists. Nothing when neither exists.
std::optional<ImageFile> resolveImageFile(const std::string& name, float displayScale,
                                          const std::function<bool(const std::string&)>& exists);

// Uploads an SDL surface of any format as a premultiplied RGBA texture with linear filtering. A surface in RGBA byte
// order is premultiplied in place (its pixels change); any other is converted into one copy first.
TexturePtr uploadSurface(SDL_Surface* surface, bool alreadyPremultiplied = false);
// A new texture of that size, bound, sampling its one level (see sampleOneLevel); the caller gives its pixels.
TexturePtr newTexture(int width, int height);
// A texture of premultiplied RGBA pixels (nullptr pixels: transparent).
TexturePtr uploadPixels(const uint8_t* rgba, int width, int height);
// The alpha of an SDL surface of any format, one byte a pixel in rows without padding; empty when it cannot be
// converted.
std::vector<uint8_t> alphaPixels(SDL_Surface* surface, int& width, int& height);
// A transparent texture of one byte a pixel that draws as white of that coverage, premultiplied (each channel
// reads the byte): a quarter of the memory of RGBA for white texts.
TexturePtr uploadCoverage(int width, int height);

class TextureCache {
public:
    explicit TextureCache(std::filesystem::path root);

    void setDisplayScale(float scale) { displayScale_ = scale; }
    float displayScale() const { return displayScale_; }
    // Pictures decoded ahead: a file among them is taken from there in place of being read (nullptr: none).
    void usePredecoded(std::shared_ptr<PredecodedImages> images) { predecoded_ = std::move(images); }

    // The image's file, or nothing when no file serves the name (creating such an image fails at once).
    std::optional<ImageFile> find(const std::string& name) const;
    // The texture of an image; a file that exists but cannot be loaded draws as the checkerboard. An image
    // stored premultiplied is uploaded as it is, and kept apart from the same file read the usual way.
    TexturePtr get(const std::string& name, bool premultiplied = false);
    // Whether the image is loaded already (at the display scale in force).
    bool has(const std::string& name, bool premultiplied = false) const
    {
        return byName_[displayScale_ >= doubleVariantScale ? 1 : 0].count(key(name, premultiplied)) != 0;
    }
    // Content size of an image at its density; nothing when it has no file.
    std::optional<std::pair<float, float>> contentSize(const std::string& name);

    const TexturePtr& white();
    const TexturePtr& checkerboard();
    void clear()
    {
        textures_.clear();
        byName_[0].clear();
        byName_[1].clear();
    }

    // The key an image is cached under: its name, marked when it is stored premultiplied.
    static std::string key(const std::string& name, bool premultiplied);
    // Lets go of every image whose key is not in `used`, but for the ones drawn last up to `reserveBytes`.
    void releaseUnused(const std::unordered_set<std::string>& used, size_t reserveBytes);
    size_t size() const { return textures_.size(); }
    // The pixels held, four bytes each.
    size_t bytes() const;

private:
    struct Named {
        TexturePtr texture;
        // when it was last asked for (a count of requests)
        uint64_t lastUse = 0;
    };
    TexturePtr load(const std::string& name, bool premultiplied);
    std::filesystem::path root_;
    float displayScale_ = 1.0f;
    // by file path, and by image name for each variant choice (so a frame costs no file lookups)
    std::unordered_map<std::string, TexturePtr> textures_;
    std::unordered_map<std::string, Named> byName_[2];
    uint64_t uses_ = 0;
    TexturePtr white_;
    TexturePtr checker_;
    std::shared_ptr<PredecodedImages> predecoded_;
};

} // namespace engine::sdl
