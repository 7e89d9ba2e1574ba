/*
 * Builds an information bar along the bottom of the screen and, separately, a pair of endlessly
 * turning rings. The bar's left half holds a name and description, its right half either an alert
 * or a trip button with its price. The outcome goes back through onstartfly: true for a press, no
 * value for a close. The rings are masked pictures whose size is raised to a minimum before their
 * mask scales are worked out from it.
 */
#include "Utils/gameui/PlanetInfo.hpp"

#include "Utils/uiHelpers.hpp"

#include <engine/transition.hpp>

#include <algorithm>
#include <cmath>

namespace gameui {

namespace {

constexpr float kBarHeight = 190;
constexpr float kBarAboveBottom = 78;
constexpr float kColumnWidth = 400;
constexpr float kTripButtonW = 480, kTripButtonH = 120;
constexpr float kAlertWidth = 600;
constexpr float kCloseSize = 76.8f;
constexpr float kMinRing = 96;

// Half the width of the device screen: the bar's halves are laid out on what shows.
float visibleHalfWidth()
{
    return static_cast<float>(screenW / 2 + std::fabs(originX));
}

} // namespace

// Hides the bar at once without closing it, so this step reports no close through onstartfly.
void PlanetInfoWindow::startProgress()
{
    progressStarted_ = true;
    isVisible = false;
}

void PlanetInfoWindow::updateProgress(const FlyProgress&) {}

PlanetInfoWindowPtr showPlanetInfoWindow(const PlanetInfoParams& params)
{
    auto bar = std::make_shared<PlanetInfoWindow>();
    // A copy for the two handlers, which may outlive params. Neither records that it has run, so
    // the callback has to cope with more than one call.
    const auto onstartfly = params.onstartfly;
    buildWindow(bar,
                {.height = kBarHeight,
                 .y = static_cast<float>(screenH - originY) - kBarAboveBottom,
                 .group = params.group,
                 .hide = true,
                 .onclose =
                     [onstartfly] {
                         if (onstartfly) {
                             onstartfly(std::nullopt);
                         }
                     }},
                true);
    // With screenW 1920 and originX -100 this is 1060, which puts the close button at 1015.6, the
    // text column at -530 and the trip button at 530.
    const float half = visibleHalfWidth();
    bar->closeBtn->x = half - kCloseSize / 2 - 6;
    bar->closeBtn->y = -kBarHeight / 2 + kCloseSize / 2 - 4;
    bar->closeBtn->name = "close";
    bar->closeBtn->toFront();

    const float columnX = -half / 2;
    // The name ends at -6 and the description begins at 4, so longer texts grow apart instead of
    // into each other.
    bar->nameText = ui::createText({.text = ui::upper(params.name),
                                    .x = columnX,
                                    .y = -6,
                                    .size = 45,
                                    .font = pFont.titleFont,
                                    .align = {0.5f, 1},
                                    .text_align = "center",
                                    .width = kColumnWidth,
                                    .group = bar->content.get()});
    bar->descriptionText = ui::createText({.text = params.descriptionText,
                                           .x = columnX,
                                           .y = 4,
                                           .size = 24,
                                           .font = pFont.textFont,
                                           .align = {0.5f, 0},
                                           .text_align = "center",
                                           .width = kColumnWidth,
                                           .group = bar->content.get()});

    const float buttonX = half / 2;
    // The alert takes the button's place: tripButton is not set in this branch, so check it before
    // use.
    if (params.alertEmptyEnemy) {
        bar->alertText = ui::createText({.text = *params.alertEmptyEnemy,
                                         .x = buttonX,
                                         .y = 0,
                                         .size = 24,
                                         .font = pFont.textFont,
                                         .text_align = "center",
                                         .width = kAlertWidth,
                                         .group = bar->content.get()});
    } else {
        std::vector<Resource> shown;
        if (params.tripPrice) {
            for (const auto& [key, resource] : *params.tripPrice) {
                // The seconds entry is left out of the price on the button. Without a tripPrice
                // the list stays empty and the button is made all the same.
                if (key != "seconds") {
                    shown.push_back(resource);
                }
            }
        }
        bar->tripButton =
            createPriceButton({.button = {.x = buttonX,
                                          .y = 0,
                                          .group = bar->content.get(),
                                          .caption = {.text = params.buttontext, .align = ui::Align{0, 0.5f}},
                                          .iconParams = IconParams{.icon = params.buttonIcon, .tint = pColor.black}},
                               .w = kTripButtonW,
                               .h = kTripButtonH,
                               .onPress =
                                   [onstartfly](ui::Button*) {
                                       if (onstartfly) {
                                           onstartfly(true);
                                       }
                                   },
                               .priceData = std::move(shown)});
        bar->tripButton->name = "tripButton";
    }
    bar->show({.animate = "fromDown"});
    return bar;
}

// The minimum of 96 also keeps ringMaskScales in its range, as its first square root needs r to be
// at least 84.
float ringSize(float r)
{
    return std::max(r, kMinRing);
}

// Both scales are r / 256 less a small correction. For r = 100, k1 is 0.05 * 4 / 25 = 0.008 and k2
// about 0.0238, so the scales are about 0.3826 and 0.3668.
RingMaskScales ringMaskScales(float r)
{
    const float k1 = r * 0.0005f * std::sqrt(r - 84) / 25;
    const float k2 = 0.15f * std::sqrt(r - 24) / 55;
    return {r / 256 - k1, r / 256 - k2};
}

CircleSelectPtr circleSelect(const CircleSelectParams& params)
{
    auto ring = std::make_shared<CircleSelect>();
    // Used as the width and height of both pictures, not as a radius; a given 50 becomes 96.
    const float r = ringSize(params.r);
    const float x = params.x.value_or(static_cast<float>(centerX));
    const float y = params.y.value_or(static_cast<float>(centerY));
    const RingMaskScales scales = ringMaskScales(r);
    const auto make = [&](const char* image, const char* mask, float alpha, float maskScale) {
        auto picture = ui::createImageRect({.image = interfaceImage(image),
                                            .width = r,
                                            .height = r,
                                            .group = ring.get(),
                                            .x = x,
                                            .y = y,
                                            .alpha = alpha,
                                            .blend = params.blend});
        // If the mask cannot be set, the picture is still returned and shown without it.
        if (picture->setMask(interfaceImage(mask)) && picture->mask) {
            picture->mask->xScale = maskScale;
            picture->mask->yScale = maskScale;
        }
        return picture;
    };
    ring->ring1 = make("timer-p1", "timer-p1m", params.alpha, scales.first);
    ring->ring2 = make("timer-p2", "timer-p2m", params.alpha * 0.5f, scales.second);
    if (params.group) {
        params.group->insert(ring);
    }
    const auto turn = [](const std::shared_ptr<engine::ImageRect>& picture, float degrees, double ms) {
        picture->rotation = 0;
        engine::TransitionParams t;
        t.rotation = degrees;
        t.time = ms;
        // Both angles are whole turns, so each repeat begins without a jump, and linear easing
        // keeps the speed even: 60 degrees a second for ring1, about 51 the other way for ring2.
        t.iterations = -1;
        t.transition = engine::Easing::linear;
        transitionTo(picture, t);
    };
    turn(ring->ring1, 360, 6000);
    turn(ring->ring2, -720, 14000);
    return ring;
}

} // namespace gameui
