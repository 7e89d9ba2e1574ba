// The factory window: one frame of the home planet with the dismantling column over it, ten trophy skeletons in
// the second column and the selected trophy's in the third, advanced and drawn through the GL renderer (the CPU
// column is the game thread, the time column the whole frame with the rasteriser). Run by hand with
// VORLUNE_RES_DIR pointing at the build's res/ folder.
#include "BenchPlanet.hpp"

#include "support/FactoryStock.hpp"

#include "GameViews/FactoryView.hpp"
#include "Utils/Constants.hpp"

#include <engine/frame_clock.hpp>

#include <benchmark/benchmark.h>

namespace {

bool openDismantling()
{
    if (!benchplanet::bareHome(43)) {
        return false;
    }
    engine::modules::registerModule(FactoryView::kPath, [] { return std::make_shared<FactoryView>(); });
    const GameObjectPtr factory = planetgame::addBuilding("factory_1", "4,3");
    const std::shared_ptr<PlanetView> scene = benchplanet::enterSettled();
    if (!scene) {
        return false;
    }
    factorystock::clear();
    // ten kinds, so each stands in a group and a tile of its own
    const std::vector<std::pair<std::string, std::string>> kinds{
        {"gray", "1"}, {"gray", "2"}, {"zavr", "1"},  {"zavr", "2"},   {"zavr", "3"},
        {"slug", "1"}, {"slug", "2"}, {"iglun", "1"}, {"polzun", "1"}, {"soldiers", "1"}};
    for (const auto& [family, id] : kinds) {
        factorystock::addTrophy(family, id);
    }
    gameui::SceneParams params;
    params.objects["unit"] = factory;
    params.record["bubblecategoryId"] = 1;
    params.parentView = scene->screenSelf();
    const auto screen = std::dynamic_pointer_cast<FactoryView>(gameui::showOverlay(FactoryView::kPath, {true, params}));
    return screen && screen->column(1).skeletons.size() == 10 && screen->column(2).skeletons.size() == 1;
}

void BM_PlanetFrameWithTheDismantlingOfTenTrophies(benchmark::State& bench)
{
    GlBenchWindow window("factory_dismantling.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    if (!openDismantling()) {
        bench.SkipWithError("the factory's dismantling column could not be opened over the shipped home planet");
        return;
    }
    stepFrames(30);
    window.presentAndFinish();
    window.measureFrames(bench);
    planetgame::endGame();
}
BENCHMARK(BM_PlanetFrameWithTheDismantlingOfTenTrophies)->Apply(sceneBenchmarkArgs);

} // namespace
