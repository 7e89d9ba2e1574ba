#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/text.hpp>

#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <utility>

namespace engine::text {

namespace {

struct FontCache {
    bool initTried = false;
    bool ready = false;
    bool warned = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;

    ~FontCache() { close(); }
    void close()
    {
        // after the font library has been shut down the fonts are gone with it
        const bool alive = TTF_WasInit() != 0;
        for (auto& [key, f] : fonts) {
            if (f != nullptr && alive) {
                TTF_CloseFont(f);
            }
        }
        fonts.clear();
        // give back our start of the font library, so the next font opened starts it again
        if (ready && alive) {
            TTF_Quit();
        }
        ready = false;
        initTried = false;
    }
};

FontCache& cache()
{
    static FontCache c;
    return c;
}

TTF_Font* openFont(const std::string& font, int size)
{
    FontCache& c = cache();
    if (!c.initTried) {
        c.initTried = true;
        // always counted, so a renderer that starts and stops the library too cannot pull it from under our fonts
        c.ready = TTF_Init() == 0;
        if (!c.ready) {
            logLine(std::string("text: the font library did not start: ") + TTF_GetError());
        }
    }
    if (!c.ready) {
        return nullptr;
    }
    // keyed by the name asked for in this resource folder, so a cached font costs no file look-up
    const auto key = std::make_pair((resourceDir() / "fonts" / font).string(), size);
    auto it = c.fonts.find(key);
    if (it != c.fonts.end()) {
        return it->second;
    }
    const std::string path = fontPath(font).string();
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (f == nullptr && !c.warned) {
        c.warned = true;
        logLine("text: cannot open font " + path + ": " + TTF_GetError());
    }
    c.fonts.emplace(key, f);
    return f;
}

int pointSize(float size)
{
    return std::max(1, static_cast<int>(std::lround(size)));
}

float measure(TTF_Font* f, const std::string& s, float size)
{
    if (s.empty()) {
        return 0;
    }
    if (f == nullptr) {
        // rough metrics when no font could be opened
        return 0.55f * size * static_cast<float>(s.size());
    }
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) {
        return 0;
    }
    return static_cast<float>(w);
}

size_t utf8Next(const std::string& s, size_t i)
{
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        ++i;
    }
    return i;
}

// Greedy breaking of one paragraph into lines no wider than wrap.
void wrapParagraph(TTF_Font* f, float size, const std::string& para, float wrap, Layout& out)
{
    if (wrap <= 0 || measure(f, para, size) <= wrap) {
        out.lines.push_back(para);
        return;
    }
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
        // the next word with its leading spaces
        size_t j = i;
        while (j < para.size() && para[j] == ' ') {
            ++j;
        }
        while (j < para.size() && para[j] != ' ') {
            ++j;
        }
        const std::string word = para.substr(i, j - i);
        const std::string candidate = line + word;
        if (line.empty() || measure(f, candidate, size) <= wrap) {
            line = candidate;
        } else {
            out.lines.push_back(line);
            const size_t start = word.find_first_not_of(' ');
            line = start == std::string::npos ? std::string() : word.substr(start);
        }
        // a word longer than the line breaks between characters
        while (measure(f, line, size) > wrap) {
            size_t cut = 0;
            size_t k = 0;
            while (k < line.size()) {
                const size_t n = utf8Next(line, k);
                if (measure(f, line.substr(0, n), size) > wrap) {
                    break;
                }
                cut = n;
                k = n;
            }
            if (cut == 0) {
                cut = utf8Next(line, 0);
            }
            if (cut >= line.size()) {
                break;
            }
            out.lines.push_back(line.substr(0, cut));
            line = line.substr(cut);
        }
        i = j;
    }
    out.lines.push_back(line);
}

} // namespace

std::filesystem::path fontPath(const std::string& font)
{
    const auto dir = resourceDir() / "fonts";
    if (!font.empty()) {
        auto p = dir / font;
        if (std::filesystem::is_regular_file(p)) {
            return p;
        }
        auto withExt = dir / (font + ".ttf");
        if (std::filesystem::is_regular_file(withExt)) {
            return withExt;
        }
    }
    return dir / "DejaVuSans.ttf";
}

Layout layout(const std::string& text, const std::string& font, float size, float wrapWidth)
{
    Layout out;
    TTF_Font* f = openFont(font, pointSize(size));
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        wrapParagraph(f, size, text.substr(start, nl == std::string::npos ? std::string::npos : nl - start), wrapWidth,
                      out);
        if (nl == std::string::npos) {
            break;
        }
        start = nl + 1;
    }
    out.lineHeight = f != nullptr ? static_cast<float>(TTF_FontLineSkip(f)) : std::ceil(size * 1.2f);
    for (const auto& l : out.lines) {
        const float w = measure(f, l, size);
        out.lineWidths.push_back(w);
        out.width = std::max(out.width, w);
    }
    out.height = out.lineHeight * static_cast<float>(out.lines.size());
    return out;
}

float lineWidth(const std::string& text, const std::string& font, float size)
{
    return measure(openFont(font, pointSize(size)), text, size);
}

void closeFonts()
{
    cache().close();
}

} // namespace engine::text
