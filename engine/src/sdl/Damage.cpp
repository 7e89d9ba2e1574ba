#include "Damage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

namespace {

Bounds unite(const Bounds& a, const Bounds& b)
{
    return {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax), std::max(a.yMax, b.yMax)};
}

// Within a pixel or two of each other: drawing both as one costs no more than drawing them apart.
bool near(const Bounds& a, const Bounds& b)
{
    constexpr float gap = 2;
    return a.xMin <= b.xMax + gap && b.xMin <= a.xMax + gap && a.yMin <= b.yMax + gap && b.yMin <= a.yMax + gap;
}

// Joins the boxes that touch, pass after pass, until none do.
template <typename Box, typename Touch, typename Join>
void joinTouching(std::vector<Box>& boxes, Touch touch, Join join)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size(); ++i) {
            for (size_t j = i + 1; j < boxes.size();) {
                if (touch(boxes[i], boxes[j])) {
                    boxes[i] = join(boxes[i], boxes[j]);
                    boxes[j] = boxes.back();
                    boxes.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
}

// Gathers boxes into a few groups of touching ones.
class Clusters {
public:
    void add(const Bounds& box)
    {
        for (Bounds& c : boxes_) {
            if (near(c, box)) {
                c = unite(c, box);
                return;
            }
        }
        // Scattered specks (particles) are one box.
        if (boxes_.size() == kMost) {
            for (size_t i = 1; i < boxes_.size(); ++i) {
                boxes_[0] = unite(boxes_[0], boxes_[i]);
            }
            boxes_.resize(1);
            boxes_[0] = unite(boxes_[0], box);
            return;
        }
        boxes_.push_back(box);
    }
    // Groups that grew into each other become one.
    std::vector<Bounds>& joined()
    {
        joinTouching(boxes_, near, unite);
        return boxes_;
    }

private:
    static constexpr size_t kMost = 32;
    std::vector<Bounds> boxes_;
};

template <typename T> Bounds boxOf(const T* const* corners, size_t n)
{
    Bounds b{corners[0]->x, corners[0]->y, corners[0]->x, corners[0]->y};
    for (size_t i = 1; i < n; ++i) {
        b = unite(b, Bounds{corners[i]->x, corners[i]->y, corners[i]->x, corners[i]->y});
    }
    return b;
}

} // namespace

void changedParts(const FrameGeometry& was, const ItemSpan& wasSpan, const FrameGeometry& now, const ItemSpan& nowSpan,
                  const Bounds& clip, std::vector<Bounds>& out)
{
    Clusters clusters;
    if (wasSpan.quadCount > 0) {
        const Vertex* a = was.quads->data() + static_cast<size_t>(wasSpan.firstQuad) * 4;
        const Vertex* b = now.quads->data() + static_cast<size_t>(nowSpan.firstQuad) * 4;
        for (size_t q = 0; q < wasSpan.quadCount; ++q, a += 4, b += 4) {
            if (std::memcmp(a, b, 4 * sizeof(Vertex)) != 0) {
                const Vertex* ca[4] = {a, a + 1, a + 2, a + 3};
                const Vertex* cb[4] = {b, b + 1, b + 2, b + 3};
                clusters.add(boxOf(ca, 4));
                clusters.add(boxOf(cb, 4));
            }
        }
    }
    if (wasSpan.indexCount > 0) {
        const MeshVertex* va = was.meshVertices->data() + wasSpan.firstVertex;
        const MeshVertex* vb = now.meshVertices->data() + nowSpan.firstVertex;
        const uint32_t* ia = was.meshIndices->data() + wasSpan.firstIndex;
        thread_local std::vector<char> moved;
        moved.resize(wasSpan.vertexCount);
        for (size_t v = 0; v < wasSpan.vertexCount; ++v) {
            moved[v] = std::memcmp(va + v, vb + v, sizeof(MeshVertex)) != 0 ? 1 : 0;
        }
        for (size_t t = 0; t + 2 < wasSpan.indexCount; t += 3) {
            uint32_t k[3];
            bool any = false;
            for (size_t c = 0; c < 3; ++c) {
                k[c] = ia[t + c] - wasSpan.firstVertex;
                if (k[c] >= wasSpan.vertexCount) {
                    out.push_back(clip);
                    return;
                }
                any = any || moved[k[c]] != 0;
            }
            if (any) {
                const MeshVertex* ca[3] = {va + k[0], va + k[1], va + k[2]};
                const MeshVertex* cb[3] = {vb + k[0], vb + k[1], vb + k[2]};
                clusters.add(boxOf(ca, 3));
                clusters.add(boxOf(cb, 3));
            }
        }
    }
    for (const Bounds& b : clusters.joined()) {
        out.push_back(Bounds{std::max(b.xMin, clip.xMin), std::max(b.yMin, clip.yMin), std::min(b.xMax, clip.xMax),
                             std::min(b.yMax, clip.yMax)});
    }
}

std::vector<Bounds> DamageTracker::compare(const std::vector<DrawnItem>& before, const std::vector<DrawnItem>& after,
                                           const FrameGeometry* wasFrame, const FrameGeometry* nowFrame)
{
    std::vector<Bounds> out;
    const bool byParts = wasFrame != nullptr && nowFrame != nullptr;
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
        if (reordered || (was.digest != now.digest && !(byParts && was.byParts && now.byParts && was.look == now.look &&
                                                        was.span.sameCounts(now.span)))) {
            out.push_back(was.box);
            out.push_back(now.box);
        } else if (was.digest != now.digest) {
            // The same look holds the same clip: a part clipped to the two boxes is clipped at least as much.
            changedParts(*wasFrame, was.span, *nowFrame, now.span, unite(was.box, now.box), out);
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
    // Many rectangles: overlapping ones join first.
    if (rects.size() > 64) {
        joinTouching(rects, overlap, joined);
    }
    // The pair whose join draws the fewest pixels more than the two apart joins while there are too many, or
    // while a join costs less than drawing one more rectangle. Rectangles may overlap: each is cleared and drawn
    // whole, so a pixel drawn twice comes out the same.
    constexpr long long kCheapJoin = 32 * 32;
    while (rects.size() > 1) {
        size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                // below 0 where the two overlap more than their join adds
                const long long extra = joined(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
                if (extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        }
        if (rects.size() <= std::max<size_t>(maxRects, 1) && best >= kCheapJoin) {
            break;
        }
        rects[bi] = joined(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    return rects;
}

} // namespace engine::sdl
