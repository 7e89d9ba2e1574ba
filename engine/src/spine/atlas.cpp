/*
 * Reads a texture atlas description, line by line, into pages and the named regions on them, and
 * turns region rectangles into texture coordinates. Blank lines separate pages; inside a page, a
 * line without a colon starts a region and a line with one sets a property of the region or page
 * last opened. After the text is read, the page loader runs, then coordinates and the name index
 * are filled in, since both need finished pages and regions. Lines that make no sense become
 * warnings and do not stop the parse.
 */
#include <engine/spine/atlas.hpp>

#include "Warnings.hpp"

#include <cmath>
#include <cstdlib>

namespace engine::spine {

namespace {

// Carriage returns count as blanks, so text with Windows line endings reads the same. Newlines are
// already cut off by parse().
std::string_view trim(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) {
        ++b;
    }
    size_t e = s.size();
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) {
        --e;
    }
    return s.substr(b, e - b);
}

// Keeps empty items so that positions stay meaningful: "1,,2" gives three values, the middle one
// empty. Empty input gives one empty string.
std::vector<std::string> splitValues(std::string_view s)
{
    std::vector<std::string> out;
    size_t start = 0;
    // Equality is allowed so that a trailing comma still yields its empty last item.
    while (start <= s.size()) {
        const size_t comma = s.find(',', start);
        const size_t end = comma == std::string_view::npos ? s.size() : comma;
        out.emplace_back(trim(s.substr(start, end - start)));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return out;
}

// Accepts the text only if all of it is one finite number, so "12px" fails. On failure out is left
// alone.
bool toFloat(const std::string& text, float& out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The limit of 1e9 also serves toInts(), whose rounded results must fit an int.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || std::fabs(value) > 1e9) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Reads the first count values, ignores further ones and rounds halves away from zero, so "2.5"
// becomes 3. A failure can leave earlier items of out written, so callers must check the result
// before using them.
bool toInts(const std::vector<std::string>& values, size_t count, int* out)
{
    if (values.size() < count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        float f = 0;
        if (!toFloat(values[i], f)) {
            return false;
        }
        out[i] = static_cast<int>(std::lround(f));
    }
    return true;
}

// Changes ASCII letters only, so keys compare the same under any locale.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

TextureFilter filterOf(std::string_view name)
{
    const std::string n = lower(name);
    if (n == "linear") {
        return TextureFilter::Linear;
    }
    if (n == "mipmap") {
        return TextureFilter::MipMap;
    }
    if (n == "mipmapnearestnearest") {
        return TextureFilter::MipMapNearestNearest;
    }
    if (n == "mipmaplinearnearest") {
        return TextureFilter::MipMapLinearNearest;
    }
    if (n == "mipmapnearestlinear") {
        return TextureFilter::MipMapNearestLinear;
    }
    if (n == "mipmaplinearlinear") {
        return TextureFilter::MipMapLinearLinear;
    }
    // Unknown names fall back to Nearest without a warning.
    return TextureFilter::Nearest;
}

} // namespace

// Maps a point of the upright image, with s and t from 0 to 1 across and down, to page
// coordinates, undoing the rotation it was packed with. Values outside that range extrapolate.
void AtlasRegion::imageToPage(float s, float t, float& outU, float& outV) const
{
    const float du = u2 - u;
    const float dv = v2 - v;
    switch (degrees) {
    case 90:
        // The image's right edge lies along the top of the page rectangle.
        outU = u + t * du;
        outV = v2 - s * dv;
        break;
    case 180:
        outU = u2 - s * du;
        outV = v2 - t * dv;
        break;
    case 270:
        // At 270 degrees s runs down the page and t to the left: (0, 0) lands on (u2, v) and (1,
        // 0) on (u2, v2).
        outU = u2 - t * du;
        outV = v + s * dv;
        break;
    default:
        outU = u + s * du;
        outV = v + t * dv;
        break;
    }
}

// Gives null for an unknown name. When several regions share a name, it finds the one that came
// first in the text.
const AtlasRegion* Atlas::findRegion(std::string_view name) const
{
    const auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

// Builds the atlas in two passes, text first and coordinates second, and returns one even if
// nothing could be read; the warnings tell what went wrong. Pages and regions are allocated one by
// one, so the pointers held in page, region and byName_ survive growth of the vectors.
std::shared_ptr<Atlas> Atlas::parse(std::string_view text, const PageLoader& loader, std::string_view source)
{
    auto atlas = std::shared_ptr<Atlas>(new Atlas());
    Warnings warnings;
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    // Regions whose trimmed size was given; the others take their packed size as the original.
    std::vector<bool> hasOrig;
    int lineNumber = 0;

    size_t pos = 0;
    // Equality lets the text after the last newline be read as a line, even when empty. Without a
    // further newline pos becomes size + 1, which ends the loop.
    while (pos <= text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? text.size() - pos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNumber;
        const std::string_view line = trim(raw);
        // A blank line closes the page, so the next line without a colon names a new page instead
        // of a region.
        if (line.empty()) {
            page = nullptr;
            region = nullptr;
            continue;
        }
        const size_t colon = line.find(':');
        if (page == nullptr) {
            if (colon != std::string_view::npos) {
                warnings.add("line " + std::to_string(lineNumber) + " belongs to no page");
                continue;
            }
            atlas->pages_.push_back(std::make_unique<AtlasPage>());
            page = atlas->pages_.back().get();
            page->name = std::string(line);
            continue;
        }
        if (colon == std::string_view::npos) {
            atlas->regions_.push_back(std::make_unique<AtlasRegion>());
            region = atlas->regions_.back().get();
            region->name = std::string(line);
            region->page = page;
            hasOrig.push_back(false);
            continue;
        }
        const std::string key = lower(trim(line.substr(0, colon)));
        const std::vector<std::string> values = splitValues(trim(line.substr(colon + 1)));
        int n[4] = {0, 0, 0, 0};
        bool ok = true;
        // The same key can mean different things: "size" is the page's until the first region
        // starts, then the region's.
        if (region == nullptr) {
            if (key == "size") {
                ok = toInts(values, 2, n) && n[0] >= 0 && n[1] >= 0;
                if (ok) {
                    page->width = n[0];
                    page->height = n[1];
                }
            } else if (key == "format") {
                page->format = values.empty() ? std::string() : values[0];
            } else if (key == "filter") {
                ok = values.size() >= 2;
                if (ok) {
                    page->minFilter = filterOf(values[0]);
                    page->magFilter = filterOf(values[1]);
                }
            } else if (key == "repeat") {
                const std::string r = values.empty() ? std::string() : lower(values[0]);
                // Looks for the letters, so "xy" repeats both ways, "x" only across, and "none"
                // contains neither and clamps both.
                page->uWrap = r.find('x') != std::string::npos ? TextureWrap::Repeat : TextureWrap::ClampToEdge;
                page->vWrap = r.find('y') != std::string::npos ? TextureWrap::Repeat : TextureWrap::ClampToEdge;
            } else if (key == "pma") {
                page->pma = !values.empty() && lower(values[0]) == "true";
            } else if (key == "scale") {
                float s = 1;
                ok = !values.empty() && toFloat(values[0], s) && s > 0;
                if (ok) {
                    page->scale = s;
                }
            }
            // Other page lines carry nothing a runtime needs.
        } else if (key == "xy") {
            ok = toInts(values, 2, n);
            if (ok) {
                region->x = n[0];
                region->y = n[1];
            }
        } else if (key == "size") {
            ok = toInts(values, 2, n) && n[0] >= 0 && n[1] >= 0;
            if (ok) {
                region->width = n[0];
                region->height = n[1];
            }
        } else if (key == "bounds") {
            // Combines "xy" and "size" in one line: position first, then extent, which must not be
            // negative.
            ok = toInts(values, 4, n) && n[2] >= 0 && n[3] >= 0;
            if (ok) {
                region->x = n[0];
                region->y = n[1];
                region->width = n[2];
                region->height = n[3];
            }
        } else if (key == "orig") {
            ok = toInts(values, 2, n) && n[0] >= 0 && n[1] >= 0;
            if (ok) {
                region->originalWidth = n[0];
                region->originalHeight = n[1];
                hasOrig.back() = true;
            }
        } else if (key == "offset") {
            ok = toInts(values, 2, n);
            if (ok) {
                region->offsetX = n[0];
                region->offsetY = n[1];
            }
        } else if (key == "offsets") {
            // Combines "offset" and "orig", so it marks the original size as given too.
            ok = toInts(values, 4, n) && n[2] >= 0 && n[3] >= 0;
            if (ok) {
                region->offsetX = n[0];
                region->offsetY = n[1];
                region->originalWidth = n[2];
                region->originalHeight = n[3];
                hasOrig.back() = true;
            }
        } else if (key == "rotate") {
            // "true" stands for 90 degrees. As numbers only the four quarter turns pass, since
            // imageToPage() knows no others.
            const std::string r = values.empty() ? std::string() : lower(values[0]);
            float degrees = 0;
            if (r == "true") {
                region->degrees = 90;
            } else if (r == "false") {
                region->degrees = 0;
            } else if (toFloat(r, degrees) && (degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270)) {
                region->degrees = static_cast<int>(degrees);
            } else {
                ok = false;
            }
        } else if (key == "index") {
            ok = toInts(values, 1, n);
            if (ok) {
                region->index = n[0];
            }
        } else if (key == "split" || key == "pad") {
            ok = toInts(values, 4, n);
            if (ok) {
                (key == "split" ? region->splits : region->pads).assign(n, n + 4);
            }
        } else {
            // Unknown keys are kept under their lower-case name with the values that are numbers.
            // Others are dropped and the rest close up, so "1,a,3" is stored as 1, 3.
            std::vector<float> numbers;
            for (const std::string& v : values) {
                float f = 0;
                if (toFloat(v, f)) {
                    numbers.push_back(f);
                }
            }
            region->values[key] = std::move(numbers);
        }
        // The branches store only values that passed their checks, so a rejected line leaves the
        // fields as they were.
        if (!ok) {
            warnings.add("line " + std::to_string(lineNumber) + " (" + key + ") is not understood");
        }
    }

    // Runs before the coordinates are worked out, so a size that the loader sets on a page is the
    // one divided by below.
    if (loader) {
        for (auto& p : atlas->pages_) {
            loader(*p);
        }
    }
    for (size_t i = 0; i < atlas->regions_.size(); ++i) {
        AtlasRegion& r = *atlas->regions_[i];
        // A region without "orig" or "offsets" counts as untrimmed, with its packed size as the
        // original.
        if (!hasOrig[i]) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        const AtlasPage& p = *r.page;
        if (p.width <= 0 || p.height <= 0) {
            warnings.add("page " + p.name + " has no size");
        } else {
            // Width and height describe the upright image, so a rotated() region covers the page
            // with its sides swapped. At (10, 20), 100 by 40, on a 200 by 200 page, u runs from
            // 0.05 to 0.25 and v from 0.1 to 0.6.
            const int w = r.rotated() ? r.height : r.width;
            const int h = r.rotated() ? r.width : r.height;
            const float pw = static_cast<float>(p.width);
            const float ph = static_cast<float>(p.height);
            r.u = static_cast<float>(r.x) / pw;
            r.v = static_cast<float>(r.y) / ph;
            r.u2 = (static_cast<float>(r.x) + static_cast<float>(w)) / pw;
            r.v2 = (static_cast<float>(r.y) + static_cast<float>(h)) / ph;
        }
        // emplace does not replace an existing key, so the first region of a name wins. Regions on
        // a page without a size are listed as well.
        atlas->byName_.emplace(r.name, &r);
    }
    if (atlas->pages_.empty()) {
        warnings.add("no pages");
    }
    warnings.print("atlas", source);
    atlas->warnings_ = warnings.lines();
    return atlas;
}

} // namespace engine::spine
