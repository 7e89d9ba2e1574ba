// One second of the game's production on the shipped data: the buildings module's tick over 15 buildings (the
// ship's generator and the producers) and the game clock's tick over 50 running timed events.
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"

#include <engine/clock.hpp>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds only the three managers it ticks, by hand, on a fresh GameModel; everything up to the
// loop is untimed setup, and an error skips the loop.
void BM_ProductionTick(benchmark::State& state)
{
    GameModel::resetInstance();
    GameModel& model = GameModel::instance();
    model.objects = std::make_shared<ManagerObjects>(model.objectPorts());
    model.times = std::make_shared<ManagerTimes>();
    model.events = std::make_shared<ManagerEvents>();
    GameShipsData ships = model.objects->gameShips();
    // Takes the first ship in the map; an empty map or an entry that is no GameShip both give null
    // and end in the same error.
    auto ship = ships.ships.empty() ? nullptr : std::dynamic_pointer_cast<GameShip>(ships.ships.begin()->second);
    if (!ship) {
        state.SkipWithError("the start ship cannot be built from the shipped data");
        return;
    }
    const char* ids[] = {"farm_1",   "plant_1", "energy_1",  "farm_2",    "plant_2", "energy_2", "farm_3",  "plant_3",
                         "energy_3", "house_1", "citadel_1", "factory_1", "fort_1",  "pvo_1",    "energy_4"};
    Record records = Record::array();
    for (const char* id : ids) {
        records.push_back(Record{{"id", id}});
    }
    for (auto& building : model.objects->gameBuildings(GameUnitsParams{records, "human"})) {
        building->customParams()["planetId"] = "2";
        ship->buildings()->allBuildings().push_back(building);
    }
    // With 15 ids and a list that begins empty, one id that yields no building leaves 14 here, and
    // the tick would be timed on a smaller load.
    if (ship->buildings()->allBuildings().size() != 15) {
        state.SkipWithError("a building of the list is missing from the shipped catalogue");
        return;
    }
    const int64_t now = engine::wallClockSeconds();
    for (int i = 0; i < 50; ++i) {
        // A length of 1,000,000,000 from now, over 31 years if it counts seconds as the start
        // does, keeps the events from ending during the run.
        Record data{{"t", "mailPresent"}, {"times", {{"startTime", now}, {"progressTime", 1'000'000'000}}}};
        model.events->events().push_back(model.events->newEvent(std::move(data)));
        model.events->events().back()->start();
    }
    int64_t tick = 0;
    for (auto _ : state) {
        // The counter goes 1, 2, 3, one step per iteration, however little real time has passed.
        ship->buildings()->productionTick(++tick);
        model.times->tick();
    }
    state.counters["timers"] = static_cast<double>(model.times->eventTimersCount());
    // The local ship and map share ownership, so both let go before the model is reset; otherwise
    // the ship would outlive it.
    ship.reset();
    ships.ships.clear();
    GameModel::resetInstance();
}
BENCHMARK(BM_ProductionTick)->Unit(benchmark::kMicrosecond);

} // namespace
