#include "TextCache.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <set>

namespace engine::sdl {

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
    for (TTF_Font* font : open) {
        TTF_CloseFont(font);
    }
    if (ttfStarted_) {
        TTF_Quit();
    }
}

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
        if (file != fallback) {
            font = this->font(fallback, pixelSize);
        }
    }
    fonts_[key] = font;
    return font;
}

TexturePtr TextCache::get(const TextKey& key)
{
    if (key.text.empty() || key.pixelSize <= 0 || !ttfStarted_) {
        return nullptr;
    }
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastFrame = frame_;
        return it->second.texture;
    }
    TTF_Font* f = font(key.fontFile, key.pixelSize);
    if (f == nullptr) {
        return nullptr;
    }
    const SDL_Color white{255, 255, 255, 255};
    int align = TTF_WRAPPED_ALIGN_LEFT;
    if (key.align == TextAlign::center) {
        align = TTF_WRAPPED_ALIGN_CENTER;
    } else if (key.align == TextAlign::right) {
        align = TTF_WRAPPED_ALIGN_RIGHT;
    }
    TTF_SetFontWrappedAlign(f, align);
    SDL_Surface* surface =
        key.wrapPixels > 0
            ? TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), white, static_cast<Uint32>(key.wrapPixels))
            : TTF_RenderUTF8_Blended(f, key.text.c_str(), white);
    if (surface == nullptr) {
        return nullptr;
    }
    TexturePtr texture = uploadSurface(surface);
    SDL_FreeSurface(surface);
    ++renders_;
    entries_[key] = Entry{texture, frame_};
    return texture;
}

void TextCache::endFrame()
{
    ++frame_;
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
