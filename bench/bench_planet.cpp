// The planet scene: one frame of the home planet with 14 animated buildings on every free cell, the ship, a
// bubble over everything that produces and both panels, advanced and drawn through the GL renderer (the CPU
// column is the game thread, the time column the whole frame with the rasteriser). Run by hand with
// VORLUNE_RES_DIR pointing at the build's res/ folder.
#include "GlBenchWindow.hpp"

#include "support/PlanetGame.hpp"

#include "Utils/Constants.hpp"

#include <engine/frame_clock.hpp>

#include <benchmark/benchmark.h>

namespace {

// Every cell but the ship's takes a building; the farms, plants and stations show green, red and empty bubbles.
bool buildHomePlanet()
{
    setScreenMetrics({});
    if (!planetgame::loadBareHome(26)) {
        return false;
    }
    const char* kinds[] = {"citadel_1", "factory_1", "house_1", "house_1", "energy_1", "energy_1", "energy_1",
                           "farm_1",    "farm_1",    "farm_1",  "farm_1",  "plant_1",  "plant_1",  "plant_1"};
    size_t next = 0;
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 5; ++column) {
            const std::string position = std::to_string(column) + "," + std::to_string(row);
            if (position == "3,2") {
                planetgame::setCell(position);
                continue;
            }
            auto building = planetgame::addBuilding(kinds[next], position);
            if (!building) {
                return false;
            }
            if (const auto capacity = building->maxGenerateCapacity()) {
                const int64_t waiting = next % 3 == 0 ? static_cast<int64_t>(capacity->v) : 5;
                building->setCurrentGeneratedValue(waiting);
                if (next % 3 == 2) {
                    building->setCurrentStoreValue(0);
                }
            }
            ++next;
        }
    }
    planetgame::ship()->setCurrentGeneratedValue(1);
    planetgame::showPanels();
    return planetgame::enterPlanet() != nullptr;
}

void BM_PlanetFrameWithFourteenBuildings(benchmark::State& bench)
{
    GlBenchWindow window("planet.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    // the scene's clocks step by whole frames, whatever the drawing takes
    engine::runtime::setFrameClock(nullptr);
    if (!buildHomePlanet()) {
        bench.SkipWithError("the home planet could not be built from the shipped data");
        return;
    }
    stepFrames(30);
    window.presentAndFinish();
    window.measureFrames(bench);
    planetgame::endGame();
}
BENCHMARK(BM_PlanetFrameWithFourteenBuildings)->Apply(sceneBenchmarkArgs);

} // namespace
