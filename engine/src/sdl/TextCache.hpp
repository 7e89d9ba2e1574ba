#pragma once
// Texts drawn by SDL2_ttf into textures, white on transparent (the colour is applied when drawing), kept while
// they are in use.

#include "Texture.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

enum class TextAlign : uint8_t { left, center, right };

struct TextKey {
    std::string fontFile;
    int pixelSize = 0;
    std::string text;
    // Wrap width in pixels; 0 keeps each line whole.
    int wrapPixels = 0;
    TextAlign align = TextAlign::left;
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
    size_t operator()(const TextKey& key) const;
};

class TextCache {
public:
    // How many frames a text may go undrawn before its texture is dropped.
    static constexpr uint64_t keepFrames = 120;

    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The texture of a text; nullptr for an empty text or a font that cannot be opened even as the fallback.
    TexturePtr get(const TextKey& key);
    // Drops the texts not drawn during the last keepFrames frames; called once a frame.
    void endFrame();
    size_t size() const { return entries_.size(); }
    uint64_t renders() const { return renders_; }

private:
    TTF_Font* font(const std::string& file, int pixelSize);
    struct Entry {
        TexturePtr texture;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<TextKey, Entry, TextKeyHash> entries_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    uint64_t frame_ = 0;
    uint64_t renders_ = 0;
    bool ttfStarted_ = false;
};

} // namespace engine::sdl
