#include "Damage.hpp"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

void Digest::add(const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = h_;
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
    h_ = h;
}

std::vector<Bounds> DamageTracker::compare(const std::vector<DrawnItem>& before, const std::vector<DrawnItem>& after)
{
    std::vector<Bounds> out;
    index_.clear();
    index_.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        index_.emplace(before[i].key, i);
    }
    matched_.assign(before.size(), 0);
    // An item that was drawn before one already met now lies under it: where the two overlap changed, and
    // its own box covers that.
    size_t latest = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        const DrawnItem& now = after[i];
        // Most frames keep the order: the item at the same place is tried before the lookup.
        size_t j = before.size();
        if (i < before.size() && before[i].key == now.key) {
            j = i;
        } else if (auto it = index_.find(now.key); it != index_.end()) {
            j = it->second;
        }
        if (j == before.size() || matched_[j] != 0) {
            out.push_back(now.box);
            continue;
        }
        matched_[j] = 1;
        const DrawnItem& was = before[j];
        const bool reordered = j < latest;
        latest = std::max(latest, j);
        if (was.digest != now.digest || reordered) {
            out.push_back(was.box);
            out.push_back(now.box);
        }
    }
    for (size_t j = 0; j < before.size(); ++j) {
        if (matched_[j] == 0) {
            out.push_back(before[j].box);
        }
    }
    return out;
}

namespace {

PixelRect joined(const PixelRect& a, const PixelRect& b)
{
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool overlap(const PixelRect& a, const PixelRect& b)
{
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

} // namespace

std::vector<PixelRect> damageRects(const std::vector<Bounds>& boxes, const PixelView& view, size_t maxRects)
{
    std::vector<PixelRect> rects;
    const float sx = static_cast<float>(view.pixelW) / view.w;
    const float sy = static_cast<float>(view.pixelH) / view.h;
    for (const Bounds& b : boxes) {
        if (!(b.xMin <= b.xMax && b.yMin <= b.yMax)) {
            continue;
        }
        // A pixel of margin takes in the smoothed edges and filtering around the box.
        const auto pixel = [](float v, int limit) { return static_cast<int>(std::clamp(v, -2.0f, limit + 2.0f)); };
        const int x0 = std::max(0, pixel(std::floor((b.xMin - view.left) * sx), view.pixelW) - 1);
        const int x1 = std::min(view.pixelW, pixel(std::ceil((b.xMax - view.left) * sx), view.pixelW) + 1);
        const int top = std::max(0, pixel(std::floor((b.yMin - view.top) * sy), view.pixelH) - 1);
        const int bottom = std::min(view.pixelH, pixel(std::ceil((b.yMax - view.top) * sy), view.pixelH) + 1);
        if (x1 <= x0 || bottom <= top) {
            continue;
        }
        rects.push_back({x0, view.pixelH - bottom, x1 - x0, bottom - top});
    }
    // Very many changes (particles, a list scrolling) are drawn as one rectangle.
    if (rects.size() > 256) {
        PixelRect all = rects[0];
        for (const PixelRect& r : rects) {
            all = joined(all, r);
        }
        return {all};
    }
    // Overlapping rectangles join, pass after pass, until none overlap.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size();) {
                if (overlap(rects[i], rects[j])) {
                    rects[i] = joined(rects[i], rects[j]);
                    rects[j] = rects.back();
                    rects.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
    while (rects.size() > std::max<size_t>(maxRects, 1)) {
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const long long extra = joined(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
                if (best < 0 || extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        }
        rects[bi] = joined(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        // a join can reach a third rectangle
        for (size_t j = 0; j < rects.size(); ++j) {
            if (j != bi && overlap(rects[bi], rects[j])) {
                rects[bi] = joined(rects[bi], rects[j]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                if (j < bi) {
                    --bi;
                }
                j = static_cast<size_t>(-1);
            }
        }
    }
    return rects;
}

} // namespace engine::sdl
