// The start of a saved mid-game on the headless backend and the shipped data: the managers of the application
// start and startGame reading the ship with its crew and buildings, the galaxy, the events and the resources.
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/Globals.hpp"

#include "support/ScopedEnv.hpp"

#include <engine/files.hpp>
#include <engine/testing.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A game played for a while: the tutorial over, six buildings, four partners, saved.
bool saveMidGame()
{
    GameModel::resetInstance();
    GameModel& model = GameModel::instance();
    model.applicationStart();
    model.startGame({true});
    model.tutorial->finishTutorial();
    auto* ship = dynamic_cast<GameShip*>(model.getShip().get());
    if (!ship) {
        return false;
    }
    Record buildings = Record::array();
    for (const char* id : {"farm_1", "plant_1", "energy_1", "farm_2", "citadel_1", "factory_1"}) {
        buildings.push_back(Record{{"id", id}});
    }
    for (auto& building : model.objects->gameBuildings(GameUnitsParams{buildings, "human"})) {
        building->customParams()["planetId"] = "2";
        ship->buildings()->addObjectForOption(building, ResourceTypes::type("buildings", "human"));
    }
    Record units =
        Record::array({Record{{"id", "1"}, {"class", "gray"}}, Record{{"id", "3"}, {"class", "soldiers"}},
                       Record{{"id", "34"}, {"class", "soldiers"}}, Record{{"id", "1"}, {"class", "workers"}}});
    for (auto& unit : model.objects->gameUnits(GameUnitsParams{units, ""})) {
        ship->stock()->addObjectForOption(unit, ResourceTypes::type("stock", "partners"));
    }
    model.saveShip();
    model.saveGalaxy();
    model.savePlanetSystem();
    GameModel::resetInstance();
    return true;
}

void BM_ApplicationStartAndSavedGame(benchmark::State& state)
{
    // A folder of its own: the player's saves are never touched.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlune-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ScopedEnv documents("VORLUNE_DATA_DIR", pattern.c_str());
    engine::testing::TestDriver driver;
    resetGlobals();
    if (!saveMidGame()) {
        state.SkipWithError("the start ship cannot be built from the shipped data");
        return;
    }
    // The model itself (and its texts) exists before the start event.
    GameModel::instance();
    for (auto _ : state) {
        GameModel::instance().applicationStart();
        GameModel::instance().startGame();
        state.PauseTiming();
        if (!GameModel::instance().getShip()) {
            state.SkipWithError("the saved game did not load");
            break;
        }
        GameModel::resetInstance();
        GameModel::instance();
        state.ResumeTiming();
    }
    GameModel::resetInstance();
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}
BENCHMARK(BM_ApplicationStartAndSavedGame)->Unit(benchmark::kMillisecond);

} // namespace
