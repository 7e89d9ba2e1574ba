#pragma once
// A sun of the planet-system map: a rectangle over the whole screen filled with the sun's glow in two colours.

#include <engine/display.hpp>

#include <memory>

namespace PlanetSystemSunView {

inline constexpr const char* kPath = "GameViews.PlanetSystemSunView";

class SunView : public engine::Rect {
public:
    // Colour components from 0 to 1.
    void setMainColor(float r, float g, float b);
    void setsecondaryColor(float r, float g, float b);
};
using SunViewPtr = std::shared_ptr<SunView>;

// Yellow and red until the colours are set.
SunViewPtr create();

} // namespace PlanetSystemSunView
