#pragma once
// The window shapes a layout is checked at, and an overlap test of laid-out bounds.

#include "Utils/Constants.hpp"

#include <engine/display.hpp>

namespace screentest {

struct ScreenShape {
    const char* what;
    ScreenMetrics metrics;
};

// 16:9, 4:3 (letterbox margins above and below) and wider than 16:9 (margins left and right).
inline const ScreenShape kScreenShapes[] = {
    {"16:9", {}},
    {"4:3", {.originY = -125}},
    {"wider than 16:9", {.originX = -120}},
};

// Two boxes share some area.
inline bool boxesMeet(const engine::Bounds& a, const engine::Bounds& b)
{
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

} // namespace screentest
