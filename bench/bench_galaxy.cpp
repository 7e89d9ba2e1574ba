// Generating planet system "0" behind the black hole from the shipped tables (read once and cached), and the
// battle set-ups of its planets.
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GenGalaxy/GenGalaxy.hpp"

#include <engine/random.hpp>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_GeneratePlanetSystem(benchmark::State& state)
{
    GameModel::resetInstance();
    GameModel& model = GameModel::instance();
    model.objects = std::make_shared<ManagerObjects>(model.objectPorts());
    // Fetched before the loop, so reading the tables is not part of the measured time.
    std::shared_ptr<Record> tables = model.objects->genGalaxy();
    if (!tables) {
        state.SkipWithError("GenGalaxy/gen_galaxy.json cannot be read");
        return;
    }
    // Seeded once per run, not per pass, so the passes draw on from one repeatable sequence
    // instead of restarting it.
    engine::seedRandom(42);
    const bool withSetUps = state.range(0) != 0;
    size_t planets = 0;
    for (auto _ : state) {
        auto generator = GenGalaxy::newWithData(tables, [] { return std::string("3"); });
        generator->generate();
        if (withSetUps) {
            for (auto& [id, planet] : generator->planets) {
                // Planets without an enemy are passed over, so the set-up cost depends on how many
                // enemies were generated.
                if (planet->enemy()) {
                    benchmark::DoNotOptimize(planet->generateArmyParams());
                }
            }
        }
        planets += generator->planets.size();
        benchmark::DoNotOptimize(generator);
    }
    // The sum is divided by the iterations: passes with 8, 9 and 10 planets would report 9.
    state.counters["planets"] = benchmark::Counter(static_cast<double>(planets), benchmark::Counter::kAvgIterations);
    GameModel::resetInstance();
}
// Argument 0 times generation alone and 1 adds the battle set-ups; the difference is their cost.
BENCHMARK(BM_GeneratePlanetSystem)->Arg(0)->Arg(1)->ArgNames({"setUps"})->Unit(benchmark::kMicrosecond);

} // namespace
