#pragma once
// What changed on screen between two frames: every drawn object leaves an item with a digest of what it put into
// the draw list and the box it covers; comparing two frames' items gives the boxes that must be drawn again.
// Items are matched by their object, so that one coming or going costs only its own box.

#include "GlBatch.hpp"

#include <engine/display.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine::sdl {

// Where an item's quads, mesh vertices and mesh indices lie in its frame's draw list.
struct ItemSpan {
    uint32_t firstQuad = 0, quadCount = 0;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    bool sameCounts(const ItemSpan& o) const
    {
        return quadCount == o.quadCount && vertexCount == o.vertexCount && indexCount == o.indexCount;
    }
};

struct DrawnItem {
    // the object that drew it
    const void* key = nullptr;
    uint64_t digest = 0;
    // content coordinates, clipped by the clips open around it
    Bounds box;
    // The digest of all but the corners and vertices: where two frames' items agree on it, only the quads and
    // triangles whose corners changed need drawing again (when `byParts`).
    uint64_t look = 0;
    bool byParts = false;
    ItemSpan span;
};

// The geometry of one frame's draw list, which the items' spans point into.
struct FrameGeometry {
    const std::vector<Vertex>* quads = nullptr;
    const std::vector<MeshVertex>* meshVertices = nullptr;
    const std::vector<uint32_t>* meshIndices = nullptr;
};

// The boxes of an item's quads and triangles that differ between two frames (old and new places both), joined
// where they touch, and cut to `clip`; appended to `out`. The two spans hold as many quads, vertices and
// indices, and the indices (counted from the span's first vertex) are the same.
void changedParts(const FrameGeometry& was, const ItemSpan& wasSpan, const FrameGeometry& now, const ItemSpan& nowSpan,
                  const Bounds& clip, std::vector<Bounds>& out);

// A 64-bit digest built from bytes and numbers.
class Digest {
public:
    void add(const void* data, size_t size);
    template <typename T> void add(const T& value) { add(&value, sizeof(T)); }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

// A window rectangle in pixels, rows counted from the bottom as GL does.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    long long area() const { return static_cast<long long>(w) * h; }
    bool operator==(const PixelRect&) const = default;
};

// How content coordinates map to window pixels: the content rectangle (left, top, w, h) fills pixelW x pixelH.
struct PixelView {
    float left = 0, top = 0, w = 1334, h = 750;
    int pixelW = 1334, pixelH = 750;
};

class DamageTracker {
public:
    // The content boxes that differ between the last frame drawn and this one: the old and new boxes of items
    // that changed, and of items now drawn before one they were drawn after; the boxes of items that came and
    // of items that went.
    // Given both frames' geometry, an item whose look stayed gives only the boxes of its parts that changed.
    std::vector<Bounds> compare(const std::vector<DrawnItem>& before, const std::vector<DrawnItem>& after,
                                const FrameGeometry* was = nullptr, const FrameGeometry* now = nullptr);

private:
    std::unordered_map<const void*, size_t> index_;
    std::vector<char> matched_;
};

// The boxes as at most maxRects window rectangles (a pixel of margin around each; the pairs whose join adds the
// least area joined until few enough are left and no join is cheap), clipped to the window. They may overlap.
std::vector<PixelRect> damageRects(const std::vector<Bounds>& boxes, const PixelView& view, size_t maxRects = 16);

} // namespace engine::sdl
