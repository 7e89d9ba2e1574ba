#pragma once
// What changed on screen between two frames: every drawn object leaves an item with a digest of what it put into
// the draw list and the box it covers; comparing two frames' items gives the boxes that must be drawn again.
// Items are matched by their object, so that one coming or going costs only its own box.

#include <engine/display.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine::sdl {

struct DrawnItem {
    // the object that drew it
    const void* key = nullptr;
    uint64_t digest = 0;
    // content coordinates, clipped by the clips open around it
    Bounds box;
};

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
    std::vector<Bounds> compare(const std::vector<DrawnItem>& before, const std::vector<DrawnItem>& after);

private:
    std::unordered_map<const void*, size_t> index_;
    std::vector<char> matched_;
};

// The boxes as at most maxRects window rectangles (a pixel of margin around each, overlapping ones joined, the
// closest pairs joined until few enough are left), clipped to the window.
std::vector<PixelRect> damageRects(const std::vector<Bounds>& boxes, const PixelView& view, size_t maxRects = 8);

} // namespace engine::sdl
