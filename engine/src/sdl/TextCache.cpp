/*
 * Renders texts with SDL_ttf into coverage bitmaps and hands out sprites that say where each one
 * lies on the GPU. A request first looks among the known entries; on a miss it opens or reuses the
 * font, renders, and packs the result into a shared page, or gives it a texture of its own when no
 * page takes it. The frame counter stamps each use, and endFrame uses those stamps to drop idle
 * texts. Requests and endFrame touch GL textures, so both need the context current.
 */
#include "TextCache.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include <functional>
#include <set>

namespace engine::sdl {

// Mixes every field that equality compares, so equal keys hash alike; the shifts make the result
// depend on the order of text and font file.
size_t TextKeyHash::operator()(const TextKey& key) const
{
    size_t h = std::hash<std::string>()(key.text);
    h ^= std::hash<std::string>()(key.fontFile) + 0x9e3779b9 + (h << 6) + (h >> 2);
    h ^= static_cast<size_t>(key.pixelSize) * 1000003u + static_cast<size_t>(key.wrapPixels) * 31u +
         static_cast<size_t>(key.align);
    return h;
}

TextCache::TextCache()
{
    // Counted by SDL_ttf, so the engine's text metrics may hold it too.
    if (TTF_Init() != 0) {
        logLine(std::string("text: cannot start SDL_ttf: ") + TTF_GetError());
        return;
    }
    // Stays false after a failed start, which makes get return empty sprites and keeps the
    // destructor from calling TTF_Quit without a matching TTF_Init.
    ttfStarted_ = true;
}

TextCache::~TextCache()
{
    entries_.clear();
    // A fallback font is filed under the failed name too: close each one once.
    std::set<TTF_Font*> open;
    for (auto& [key, font] : fonts_) {
        if (font != nullptr) {
            open.insert(font);
        }
    }
    // Fonts have to be closed before TTF_Quit, which may shut the library down.
    for (TTF_Font* font : open) {
        TTF_CloseFont(font);
    }
    if (ttfStarted_) {
        TTF_Quit();
    }
}

// Opens a font once per file and size. A failure is filed as well, so a bad file is not opened
// again for that size, and the message appears once per file whatever the sizes asked for.
TTF_Font* TextCache::font(const std::string& file, int pixelSize)
{
    const auto key = std::make_pair(file, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (font == nullptr) {
        static std::set<std::string> reported;
        if (reported.insert(file).second) {
            logLine("text: cannot open font " + file + ": " + TTF_GetError() + ", using the default font");
        }
        const std::string fallback = (resourceDir() / "fonts" / "DejaVuSans.ttf").string();
        // Ends the recursion: the inner call asks for the fallback itself, and if that fails too,
        // null is filed under both keys.
        if (file != fallback) {
            font = this->font(fallback, pixelSize);
        }
    }
    fonts_[key] = font;
    return font;
}

// Returns the filed sprite and stamps it with the current frame, or renders the text now. Empty
// results are not filed, so a text that failed to render is tried again at the next request.
TextSprite TextCache::get(const TextKey& key)
{
    if (key.text.empty() || key.pixelSize <= 0 || !ttfStarted_) {
        return {};
    }
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastFrame = frame_;
        return it->second.sprite;
    }
    TTF_Font* f = font(key.fontFile, key.pixelSize);
    if (f == nullptr) {
        return {};
    }
    const SDL_Color white{255, 255, 255, 255};
    int align = TTF_WRAPPED_ALIGN_LEFT;
    if (key.align == TextAlign::center) {
        align = TTF_WRAPPED_ALIGN_CENTER;
    } else if (key.align == TextAlign::right) {
        align = TTF_WRAPPED_ALIGN_RIGHT;
    }
    // The font object is shared by all texts of its file and size and keeps the alignment of the
    // last one, so it is set before each rendering.
    TTF_SetFontWrappedAlign(f, align);
    SDL_Surface* surface = key.wrapPixels > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), white,
                                                                               static_cast<Uint32>(key.wrapPixels))
                                              : TTF_RenderUTF8_Blended(f, key.text.c_str(), white);
    if (surface == nullptr) {
        return {};
    }
    int w = 0;
    int h = 0;
    const std::vector<uint8_t> coverage = alphaPixels(surface, w, h);
    SDL_FreeSurface(surface);
    if (w == 0 || h == 0) {
        return {};
    }
    ++renders_;
    TextSprite sprite;
    sprite.width = w;
    sprite.height = h;
    size_t page = 0;
    int x = 0;
    int y = 0;
    if (place(w, h, page, x, y)) {
        sprite.texture = pages_[page].texture;
        glBindTexture(GL_TEXTURE_2D, sprite.texture->id);
        // Coverage rows are packed without padding. With the default alignment of 4, a text 5
        // pixels wide would be read as if its rows were 8 bytes long.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const float size = static_cast<float>(pageSize);
        sprite.uv = UvRect{static_cast<float>(x) / size, static_cast<float>(y) / size, static_cast<float>(x + w) / size,
                           static_cast<float>(y + h) / size};
    } else {
        // white, premultiplied: every channel is the coverage
        std::vector<uint8_t> rgba(coverage.size() * 4);
        for (size_t i = 0; i < coverage.size(); ++i) {
            std::memset(&rgba[i * 4], coverage[i], 4);
        }
        sprite.texture = uploadPixels(rgba.data(), w, h);
    }
    entries_[key] = Entry{sprite, frame_};
    return sprite;
}

void TextCache::clearPage(const Texture& page)
{
    // a band of transparent rows at a time, so clearing a page never holds a page's worth of zeros
    constexpr int rows = 32;
    static const std::vector<uint8_t> band(static_cast<size_t>(pageSize) * rows, 0);
    glBindTexture(GL_TEXTURE_2D, page.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The page size must stay a multiple of the band height, or the last band would reach past the
    // texture: 1024 / 32 gives 32 uploads.
    for (int y = 0; y < pageSize; y += rows) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, pageSize, rows, GL_RED, GL_UNSIGNED_BYTE, band.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Packs texts left to right on shelves, trying the pages in order. On an empty page a 100 x 20
// text takes 102 x 22 and lands at (1, 1); the next one starts at x = 103. A text too large for
// any page returns early without marking the pages full, so it never causes a reset.
bool TextCache::place(int w, int h, size_t& page, int& x, int& y)
{
    // one transparent pixel around each text keeps filtering from bleeding in its neighbours
    const int pw = w + 2;
    const int ph = h + 2;
    if (pw > pageSize || ph > pageSize) {
        return false;
    }
    // The index may go one past the last page, which adds a fresh page while fewer than maxPages
    // exist.
    for (size_t i = 0; i <= pages_.size() && i < maxPages; ++i) {
        if (i == pages_.size()) {
            pages_.push_back(Page{uploadCoverage(pageSize, pageSize), 0, 0, 0});
            clearPage(*pages_.back().texture);
        }
        Page& p = pages_[i];
        if (p.cursorX + pw > pageSize) {
            p.shelfY += p.shelfHeight;
            p.shelfHeight = 0;
            p.cursorX = 0;
        }
        // The page is passed over for this text only; a lower one may still fit on it later.
        if (p.shelfY + ph > pageSize) {
            continue;
        }
        // a tall text on a low shelf opens a new shelf
        if (ph > p.shelfHeight && p.cursorX > 0) {
            if (p.shelfY + p.shelfHeight + ph > pageSize) {
                continue;
            }
            p.shelfY += p.shelfHeight;
            p.shelfHeight = 0;
            p.cursorX = 0;
        }
        page = i;
        x = p.cursorX + 1;
        y = p.shelfY + 1;
        p.cursorX += pw;
        p.shelfHeight = std::max(p.shelfHeight, ph);
        return true;
    }
    pagesFull_ = true;
    return false;
}

// Forgets all entries, as their places are about to be reused, but keeps the page textures. The
// pages must be wiped because an upload covers only the text itself, and old pixels would
// otherwise show in the border around it.
void TextCache::resetPages()
{
    entries_.clear();
    for (Page& p : pages_) {
        clearPage(*p.texture);
        p.shelfY = p.shelfHeight = p.cursorX = 0;
    }
    pagesFull_ = false;
}

void TextCache::endFrame()
{
    ++frame_;
    // Space in the pages is given back all at once, between frames, so no drawn text loses its place.
    if (pagesFull_) {
        resetPages();
        return;
    }
    // The sweep runs every 30 frames, so an idle text goes 121 to 150 frames after its last use.
    // Its place in a page stays taken until the pages are reset.
    if (frame_ % 30 != 0) {
        return;
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastFrame > keepFrames) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine::sdl
