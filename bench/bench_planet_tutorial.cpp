// The planet scene under the tutorial's mask with a rocket volley flying: one frame of the home planet with the
// house and a factory, the factory step's mask (dark layer, hole, title, moving hand) over it, and five rockets in
// the air at a wall, started again whenever the last has landed. The CPU column is the game thread, the time
// column the whole frame with the rasteriser. Run by hand with VORLUNE_RES_DIR pointing at the build's res/.
#include "GlBenchWindow.hpp"

#include "support/PlanetGame.hpp"

#include "Utils/Constants.hpp"
#include "Utils/gameui/Effects.hpp"

#include <engine/frame_clock.hpp>

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<PlanetView> buildTutorialPlanet()
{
    setScreenMetrics({});
    if (!planetgame::loadBareHome(30)) {
        return nullptr;
    }
    if (!planetgame::addBuilding("house_3", "2,3") || !planetgame::addBuilding("farm_1", "1,2")) {
        return nullptr;
    }
    planetgame::setCell("4,3");
    planetgame::setCell("4,1", "mountain_2", engine::Record{{"wallsData", {{"armor", 4000}, {"maxarmor", 5000}}}});
    planetgame::showPanels();
    GameModel::instance().tutorial->startGame();
    GameModel::instance().tutorial->currentId = "c_16";
    return planetgame::enterPlanet();
}

void BM_PlanetUnderTutorialMaskWithRocketVolley(benchmark::State& bench)
{
    GlBenchWindow window("planet_tutorial.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    const std::shared_ptr<PlanetView> scene = buildTutorialPlanet();
    if (!scene || !scene->tutorialMask) {
        bench.SkipWithError("the home planet under the tutorial could not be built from the shipped data");
        return;
    }
    auto* wall = dynamic_cast<PlanetCellView*>(scene->view->findByName("cell_4,1"));
    if (!wall) {
        bench.SkipWithError("no wall at 4,1");
        return;
    }
    auto flying = std::make_shared<bool>(false);
    const auto fire = [&] {
        *flying = true;
        gameui::EffectParams volley;
        volley.group = scene->unitLayer().get();
        volley.x2 = wall->x;
        volley.y2 = wall->y;
        volley.bombs = 5;
        volley.oncomplete = [flying](engine::DisplayObject*) { *flying = false; };
        gameui::createRocketVolley(volley);
    };
    stepFrames(40);
    fire();
    stepFrames(10);
    window.presentAndFinish();
    window.measureFrames(bench, [&](int64_t) {
        if (!*flying) {
            fire();
        }
    });
    planetgame::endGame();
}
BENCHMARK(BM_PlanetUnderTutorialMaskWithRocketVolley)->Apply(sceneBenchmarkArgs);

} // namespace
