// The house window: one frame of the home planet with the house over it, eleven animated crew members in its crew
// column (the largest army a citadel leaves room for a birth in) and an embryo's birth panel with its newborn's
// figure, twelve skeletons in all, advanced and drawn through the GL renderer (the CPU column is the game thread, the
// time column the whole frame with the rasteriser). Run by hand with VORLUNE_RES_DIR pointing at the build's res/
// folder.
#include "BenchPlanet.hpp"

#include "support/PlanetGame.hpp"

#include "GameViews/ConverterView.hpp"
#include "GameViews/ConverterView/ConverterPanel.hpp"
#include "Utils/Constants.hpp"

#include <engine/frame_clock.hpp>

#include <benchmark/benchmark.h>

namespace {

bool openHouseWithTwelveCrew()
{
    if (!benchplanet::bareHome(42)) {
        return false;
    }
    engine::modules::registerModule(ConverterView::kPath, [] { return std::make_shared<ConverterView>(); });
    planetgame::addBuilding("citadel_3", "1,1");
    const std::shared_ptr<GameBuilding> house = planetgame::addBuilding("house_1", "2,3");
    GameModuleStock& stock = *planetgame::ship()->stock();
    for (int i = 0; i < 11; ++i) {
        auto built = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "1"}}}), "spacesuits"});
        if (built.empty()) {
            return false;
        }
        built.front()->customParams()["planetId"] = engine::getString(house->customParams(), "planetId");
        built.front()->customParams()["houseUniqId"] = house->uniqId();
        built.front()->customParams()["name"] = "e" + std::to_string(i + 1);
        stock.listNamed("spacesuits")->push_back(built.front());
    }
    const std::shared_ptr<PlanetView> scene = benchplanet::enterSettled();
    if (!scene) {
        return false;
    }
    gameui::SceneParams params;
    params.objects["unit"] = GameObjectPtr(house);
    params.parentView = scene->screenSelf();
    const auto window =
        std::dynamic_pointer_cast<ConverterView>(gameui::showOverlay(ConverterView::kPath, {true, params}));
    if (!window || window->crewEntries().size() < 12) {
        return false;
    }
    // the embryo first in the column: its birth panel with both figures
    window->tapEntry(0);
    return window->model()->_container != nullptr;
}

void BM_PlanetFrameWithTheHouseOfElevenCrewAndABirth(benchmark::State& bench)
{
    GlBenchWindow window("house_birth.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    if (!openHouseWithTwelveCrew()) {
        bench.SkipWithError("the house could not be opened over the shipped home planet");
        return;
    }
    stepFrames(30);
    window.presentAndFinish();
    window.measureFrames(bench);
    planetgame::endGame();
}
BENCHMARK(BM_PlanetFrameWithTheHouseOfElevenCrewAndABirth)->Apply(sceneBenchmarkArgs);

} // namespace
