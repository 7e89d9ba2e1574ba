// Building the start ship from the shipped data once the catalogues are cached, and one tick of the game clock
// with 200 event timers.
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_BuildStartShip(benchmark::State& state)
{
    GameModel::resetInstance();
    GameModel& model = GameModel::instance();
    model.objects = std::make_shared<ManagerObjects>(model.objectPorts());
    // The first read decodes the catalogues; every later build works from the cache.
    if (model.objects->gameShips().ships.empty()) {
        state.SkipWithError("the start ship cannot be built from the shipped data");
        return;
    }
    const size_t readsBefore = model.objects->fileReads();
    for (auto _ : state) {
        GameShipsData ships = model.objects->gameShips();
        benchmark::DoNotOptimize(ships);
    }
    // Each build reads the start file itself and nothing else.
    const size_t extraReads = model.objects->fileReads() - readsBefore - static_cast<size_t>(state.iterations());
    state.counters["catalogueReads"] = static_cast<double>(extraReads);
    if (extraReads != 0) {
        state.SkipWithError("a catalogue was decoded twice");
    }
    GameModel::resetInstance();
}
BENCHMARK(BM_BuildStartShip)->Unit(benchmark::kMillisecond);

class CountingTimer : public EventTimer {
public:
    void performTime(const EventTimerArgs& args) override { seen += args.currentTime & 1; }
    int64_t seen = 0;
};

void BM_MasterClockTick(benchmark::State& state)
{
    ManagerTimes clock;
    std::vector<std::shared_ptr<CountingTimer>> timers;
    for (int i = 0; i < state.range(0); ++i) {
        timers.push_back(std::make_shared<CountingTimer>());
        clock.addToEventTimers(true, timers.back());
    }
    for (auto _ : state) {
        clock.tick();
    }
    benchmark::DoNotOptimize(timers.front()->seen);
}
BENCHMARK(BM_MasterClockTick)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
