#pragma once
// The space map's planet bar along the bottom edge (name, description, the trip button with its price) and the
// turning double ring that marks the tapped planet.

#include "BusinessLayer/Resource.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Windows.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace gameui {

struct PlanetInfoParams {
    engine::Group* group = nullptr;
    std::string name{};
    std::string descriptionText{};
    std::string buttontext{};
    // "icon-land", "icon-orbit" or "icon-giper"
    std::string buttonIcon{};
    // keyed by resource name; "seconds" is never shown
    std::optional<std::map<std::string, Resource>> tripPrice{};
    // shown in place of the trip button
    std::optional<std::string> alertEmptyEnemy{};
    // true from the trip button, nothing from the close cross
    std::function<void(std::optional<bool> start)> onstartfly{};
};

struct FlyProgress {
    // percent done
    double p = 0;
    // seconds left
    double t = 0;
    bool forcePrices = false;
};

class PlanetInfoWindow : public Window {
public:
    ui::TextObjectPtr nameText{};
    ui::TextObjectPtr descriptionText{};
    // nullptr when the bar shows alertText instead
    std::shared_ptr<PriceButton> tripButton{};
    ui::TextObjectPtr alertText{};

    // Hides the bar for good: a flight toward its planet has started.
    void startProgress();
    // The bar shows no flight progress.
    void updateProgress(const FlyProgress& progress);
    bool progressStarted() const { return progressStarted_; }

private:
    bool progressStarted_ = false;
};
using PlanetInfoWindowPtr = std::shared_ptr<PlanetInfoWindow>;

// Built into params.group and sliding up from below; the caller removes it with closeWindow.
PlanetInfoWindowPtr showPlanetInfoWindow(const PlanetInfoParams& params);

struct CircleSelectParams {
    // default: the centre of the content area
    std::optional<float> x{}, y{};
    // width and height of both ring images; 96 at least
    float r = 128;
    float alpha = 1;
    // "normal", "add", "screen"
    std::string blend = "normal";
    engine::Group* group = nullptr;
};

struct RingMaskScales {
    float first = 0, second = 0;
};

// The size a ring asked for with r is drawn at.
float ringSize(float r);
// How far each ring's mask is scaled for a ring of (drawn) size r.
RingMaskScales ringMaskScales(float r);

class CircleSelect : public engine::Group {
public:
    std::shared_ptr<engine::ImageRect> ring1{}, ring2{};
};
using CircleSelectPtr = std::shared_ptr<CircleSelect>;

// The two rings, already turning (one way in 6 s, the other back twice in 14 s) until the group is removed.
CircleSelectPtr circleSelect(const CircleSelectParams& params);

} // namespace gameui
