#pragma once
// Fits the landscape content area into a window of any size, keeping its aspect, centred, with margins.

namespace engine::sdl {

// A rectangle of the content plane: the content area, or the area with its margins that a game laid itself out
// for.
struct LetterboxArea {
    float x = 0, y = 0, w = 1334, h = 750;
};

struct Letterbox {
    static constexpr float contentW = 1334.0f;
    static constexpr float contentH = 750.0f;

    using Area = LetterboxArea;

    // Window size in points and the drawable size in pixels (they differ on high-density screens). The area is
    // shown whole, as large as fits and centred; the window's rest shows more of the content plane around it.
    static Letterbox fit(int windowW, int windowH, int pixelW, int pixelH, const Area& area = Area{});

    // Drawable pixels per content unit.
    float scale = 1.0f;
    // Where the content area lies in the drawable, in pixels from the top-left corner.
    int viewportX = 0;
    int viewportY = 0;
    int viewportW = 0;
    int viewportH = 0;
    // Top-left corner of the visible window in content coordinates (negative where margins show).
    float originX = 0.0f;
    float originY = 0.0f;
    // Visible width and height of the window in content units.
    float visibleW = contentW;
    float visibleH = contentH;
    // Drawable pixels per window point.
    float pixelRatioX = 1.0f;
    float pixelRatioY = 1.0f;

    // Content coordinates of a window point (mouse and touch positions arrive in window points).
    void windowToContent(float wx, float wy, float& cx, float& cy) const;
};

} // namespace engine::sdl
