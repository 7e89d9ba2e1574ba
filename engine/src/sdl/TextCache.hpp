#pragma once
// Texts drawn by SDL2_ttf, white on transparent (the colour is applied when drawing), packed into shared atlas
// pages so that many texts draw in one batch, and kept while they are in use.

#include "GlBatch.hpp"
#include "Texture.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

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

// Where a rendered text lies: its texture (an atlas page, or its own for a huge text), the part of it and its
// size in pixels.
struct TextSprite {
    TexturePtr texture;
    UvRect uv;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return texture != nullptr; }
};

class TextCache {
public:
    // How many frames a text may go undrawn before it is dropped.
    static constexpr uint64_t keepFrames = 120;
    static constexpr int pageSize = 1024;
    static constexpr size_t maxPages = 8;

    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The sprite of a text; empty for an empty text or a font that cannot be opened even as the fallback.
    TextSprite get(const TextKey& key);
    // Whether the text is rendered already.
    bool has(const TextKey& key) const { return entries_.count(key) != 0; }
    // Drops the texts not drawn during the last keepFrames frames, and starts the pages afresh once they are
    // full; called once a frame, after the frame's texts were drawn.
    void endFrame();
    size_t size() const { return entries_.size(); }
    size_t pages() const { return pages_.size(); }
    uint64_t renders() const { return renders_; }

private:
    struct Page {
        TexturePtr texture;
        int shelfY = 0;
        int shelfHeight = 0;
        int cursorX = 0;
    };
    struct Entry {
        TextSprite sprite;
        uint64_t lastFrame = 0;
    };
    TTF_Font* font(const std::string& file, int pixelSize);
    // Room for w x h pixels in a page; false when every page is full.
    bool place(int w, int h, size_t& page, int& x, int& y);
    void resetPages();
    static void clearPage(const Texture& page);

    std::unordered_map<TextKey, Entry, TextKeyHash> entries_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::vector<Page> pages_;
    bool pagesFull_ = false;
    uint64_t frame_ = 0;
    uint64_t renders_ = 0;
    bool ttfStarted_ = false;
};

} // namespace engine::sdl
