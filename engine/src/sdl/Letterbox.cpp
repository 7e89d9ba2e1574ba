#include "Letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

Letterbox Letterbox::fit(int windowW, int windowH, int pixelW, int pixelH)
{
    Letterbox box;
    windowW = std::max(windowW, 1);
    windowH = std::max(windowH, 1);
    pixelW = std::max(pixelW, 1);
    pixelH = std::max(pixelH, 1);
    box.pixelRatioX = static_cast<float>(pixelW) / static_cast<float>(windowW);
    box.pixelRatioY = static_cast<float>(pixelH) / static_cast<float>(windowH);
    box.scale = std::min(static_cast<float>(pixelW) / contentW, static_cast<float>(pixelH) / contentH);
    box.viewportW = static_cast<int>(std::lround(contentW * box.scale));
    box.viewportH = static_cast<int>(std::lround(contentH * box.scale));
    box.viewportX = (pixelW - box.viewportW) / 2;
    box.viewportY = (pixelH - box.viewportH) / 2;
    box.visibleW = static_cast<float>(pixelW) / box.scale;
    box.visibleH = static_cast<float>(pixelH) / box.scale;
    box.originX = (contentW - box.visibleW) / 2.0f;
    box.originY = (contentH - box.visibleH) / 2.0f;
    return box;
}

void Letterbox::windowToContent(float wx, float wy, float& cx, float& cy) const
{
    cx = originX + wx * pixelRatioX / scale;
    cy = originY + wy * pixelRatioY / scale;
}

} // namespace engine::sdl
