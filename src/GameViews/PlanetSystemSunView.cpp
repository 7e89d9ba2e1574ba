/*
 * Makes a rectangle around the screen's centre, filled by the sun shader, whose two colours are
 * passed on as effect parameters.
 */
#include "GameViews/PlanetSystemSunView.hpp"

#include "Utils/Constants.hpp"
#include "Utils/graphics/sun_shader.hpp"

namespace PlanetSystemSunView {

void SunView::setMainColor(float r, float g, float b)
{
    setEffectParam("mainColor", std::vector<float>{r, g, b});
}

void SunView::setsecondaryColor(float r, float g, float b)
{
    setEffectParam("secondaryColor", std::vector<float>{r, g, b});
}

SunViewPtr create()
{
    // Registered before the fill below names the effect.
    graphics::sun_shader::registerEffect();
    auto sun = std::make_shared<SunView>();
    sun->x = static_cast<float>(centerX);
    sun->y = static_cast<float>(centerY);
    sun->width = static_cast<float>(1.4 * screenW);
    // A negative originY adds height: with screenH 750 and originY -50 the result is 1.4 * 800 =
    // 1120.
    sun->height = static_cast<float>(1.4 * (screenH - originY));
    sun->fill = engine::Paint::effectFill(graphics::sun_shader::kEffectName);
    sun->setMainColor(1, 1, 0);
    sun->setsecondaryColor(1, 0, 0);
    return sun;
}

} // namespace PlanetSystemSunView
