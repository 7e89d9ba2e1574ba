// The confirmation screen: one frame of the home planet with the battle page over it, six animated enemies in its
// strip, advanced and drawn through the GL renderer (the CPU column is the game thread, the time column the whole
// frame with the rasteriser). Run by hand with VORLUNE_RES_DIR pointing at the build's res/ folder.
#include "BenchPlanet.hpp"

#include "support/PlanetGame.hpp"

#include "Utils/Constants.hpp"
#include "Utils/gameui/Confirmation.hpp"

#include <engine/frame_clock.hpp>

#include <benchmark/benchmark.h>

namespace {

bool openBattlePage()
{
    if (!benchplanet::bareHome(28)) {
        return false;
    }
    planetgame::addBuilding("citadel_1", "1,1");
    planetgame::addBuilding("farm_1", "2,1");
    planetgame::addBuilding("plant_1", "4,1");
    planetgame::setCell("3,2");
    const std::shared_ptr<PlanetView> scene = benchplanet::enterSettled();
    if (!scene) {
        return false;
    }
    const Record three = Record::array({Record{{"id", "1"}}, Record{{"id", "2"}}, Record{{"id", "1"}}});
    gameui::ConfirmationParams params;
    params.category = "battle";
    params.battleData = Record{{"text", "battle.none"}, {"enemies", Record{{"gray", three}, {"soldiers", three}}}};
    gameui::ShowViewParams show = gameui::confirmationView(std::move(params));
    show.data.parentView = scene->screenSelf();
    const auto screen = std::dynamic_pointer_cast<ConfirmationView>(gameui::showOverlay(show.view, {true, show.data}));
    return screen && screen->spineObjects.size() == 6;
}

void BM_PlanetFrameWithTheBattlePageOfSixEnemies(benchmark::State& bench)
{
    GlBenchWindow window("confirmation_battle.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    if (!openBattlePage()) {
        bench.SkipWithError("the battle page could not be opened over the shipped home planet");
        return;
    }
    stepFrames(30);
    window.presentAndFinish();
    window.measureFrames(bench);
    planetgame::endGame();
}
BENCHMARK(BM_PlanetFrameWithTheBattlePageOfSixEnemies)->Apply(sceneBenchmarkArgs);

} // namespace
