// The citadel window: one frame of the home planet with the citadel over it, twelve crew members playing their
// idle animations in the crew column and the chosen evolution's detail with its two figures, advanced and drawn
// through the GL renderer (the CPU column is the game thread, the time column the whole frame with the
// rasteriser). Run by hand with VORLUNE_RES_DIR pointing at the build's res/ folder.
#include "BenchPlanet.hpp"

#include "support/FactoryStock.hpp"

#include "GameViews/CitadelView.hpp"
#include "Utils/Constants.hpp"

#include <engine/frame_clock.hpp>

#include <benchmark/benchmark.h>

namespace {

bool openDetail()
{
    if (!benchplanet::bareHome(44)) {
        return false;
    }
    engine::modules::registerModule(CitadelView::kPath, [] { return std::make_shared<CitadelView>(); });
    const GameObjectPtr citadel = planetgame::addBuilding("citadel_3", "4,3");
    const std::shared_ptr<PlanetView> scene = benchplanet::enterSettled();
    if (!scene) {
        return false;
    }
    factorystock::clear();
    ObjectList& crew = factorystock::list("spacesuits");
    crew.clear();
    for (int k = 1; k <= 12; ++k) {
        GameObjectPtr member = factorystock::build("spacesuits", {{"id", std::to_string(k)}});
        member->customParams()["name"] = "spacesuit_name_" + std::to_string(k);
        crew.push_back(member);
    }
    factorystock::addComponents("2", "2", 1);
    gameui::SceneParams params;
    params.objects["unit"] = citadel;
    params.objects["bubbleUnit"] = crew[4];
    params.parentView = scene->screenSelf();
    const auto screen = std::dynamic_pointer_cast<CitadelView>(gameui::showOverlay(CitadelView::kPath, {true, params}));
    return screen && screen->crewTiles().size() == 12 && screen->actionButton();
}

void BM_PlanetFrameWithTheCitadelOfTwelveCrew(benchmark::State& bench)
{
    GlBenchWindow window("citadel_detail.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    if (!openDetail()) {
        bench.SkipWithError("the citadel's evolution detail could not be opened over the shipped home planet");
        return;
    }
    stepFrames(30);
    window.presentAndFinish();
    window.measureFrames(bench);
    planetgame::endGame();
}
BENCHMARK(BM_PlanetFrameWithTheCitadelOfTwelveCrew)->Apply(sceneBenchmarkArgs);

} // namespace
