#pragma once
// A planet's picture on the planet-system map: a square drawn by the planet shader from its type's texture,
// the turning black hole, or the cycling frames of the small bodies.

#include "BusinessLayer/BaseObjects/PlanetType.hpp"
#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"

#include <engine/display.hpp>
#include <engine/timer.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace PlanetSystemPlanetView {

inline constexpr const char* kPath = "GameViews.PlanetSystemPlanetView";
inline constexpr const char* kBlackHoleImage = "GameResources/planets/blackhole@2x.png";
inline constexpr int kSmallBodyFrames = 5;

class PlanetImage : public engine::Group {
public:
    ~PlanetImage() override;
    // The shaded square, or the group of images of the black hole and the small bodies.
    engine::DisplayObjectPtr rectObj{};
    // Animates the black hole and the small bodies; stopped when re-textured or removed.
    engine::Timer rectObjTimer{};
    std::vector<std::shared_ptr<engine::ImageRect>> rectImages{};
    int rectObjTimerIndex = 0;
    void stopTimer();
};
using PlanetImagePtr = std::shared_ptr<PlanetImage>;

struct TextureParams {
    bool toMini = true;
    SpaceBodyPtr planet{};
    std::optional<PlanetType> planetType{};
    // Re-textures this image instead of making one.
    PlanetImagePtr obj{};
};

// The kind of picture a planet type's id asks for.
bool isBlackHole(const std::string& viewId);
bool isSmallBody(const std::string& viewId);

PlanetImagePtr changeTextureToMini(const TextureParams& params);
// `new`: the same, always making a new image.
PlanetImagePtr create(TextureParams params);

} // namespace PlanetSystemPlanetView
