/*
 * Works out how a rectangle of the content plane is shown in a window, where fit() sets the scale,
 * origin and pixel ratios that windowToContent() later uses to map a window point back to that
 * plane.
 */
#include "Letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

Letterbox Letterbox::fit(int windowW, int windowH, int pixelW, int pixelH, const Area& area)
{
    Letterbox box;
    // Sizes below 1 become 1, so none of the divisions below has a zero divisor.
    windowW = std::max(windowW, 1);
    windowH = std::max(windowH, 1);
    pixelW = std::max(pixelW, 1);
    pixelH = std::max(pixelH, 1);
    const float areaW = std::max(area.w, 1.0f);
    const float areaH = std::max(area.h, 1.0f);
    box.pixelRatioX = static_cast<float>(pixelW) / static_cast<float>(windowW);
    box.pixelRatioY = static_cast<float>(pixelH) / static_cast<float>(windowH);
    // The tighter axis decides: 1000 x 1000 pixels for a 1334 x 750 area give min(0.75, 1.33) =
    // 0.75, so about 1334 x 1334 units are visible and originY is about 375 - 667 = -292.
    box.scale = std::min(static_cast<float>(pixelW) / areaW, static_cast<float>(pixelH) / areaH);
    box.visibleW = static_cast<float>(pixelW) / box.scale;
    box.visibleH = static_cast<float>(pixelH) / box.scale;
    // the area's centre is the window's
    const float centreX = area.x + areaW / 2.0f;
    const float centreY = area.y + areaH / 2.0f;
    box.originX = centreX - box.visibleW / 2.0f;
    box.originY = centreY - box.visibleH / 2.0f;
    box.viewportW = static_cast<int>(std::lround(contentW * box.scale));
    box.viewportH = static_cast<int>(std::lround(contentH * box.scale));
    box.viewportX =
        (pixelW - box.viewportW) / 2 + static_cast<int>(std::lround((contentW / 2.0f - centreX) * box.scale));
    box.viewportY =
        (pixelH - box.viewportH) / 2 + static_cast<int>(std::lround((contentH / 2.0f - centreY) * box.scale));
    return box;
}

void Letterbox::windowToContent(float wx, float wy, float& cx, float& cy) const
{
    cx = originX + wx * pixelRatioX / scale;
    cy = originY + wy * pixelRatioY / scale;
}

} // namespace engine::sdl
