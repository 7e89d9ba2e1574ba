// The home planet the window benchmarks open their screens over: bare from its seed at the default metrics, then
// entered with its panels and settled.
#pragma once

#include "GlBenchWindow.hpp"

#include "support/PlanetGame.hpp"

#include "Utils/Constants.hpp"

#include <cstdint>
#include <memory>

namespace benchplanet {

// The bare home planet of that seed; false when it cannot be loaded.
inline bool bareHome(uint64_t seed)
{
    setScreenMetrics({});
    return planetgame::loadBareHome(seed);
}

// The panels shown and the planet entered, 20 frames on; nullptr when it does not open.
inline std::shared_ptr<PlanetView> enterSettled()
{
    planetgame::showPanels();
    std::shared_ptr<PlanetView> scene = planetgame::enterPlanet();
    if (scene) {
        stepFrames(20);
    }
    return scene;
}

} // namespace benchplanet
