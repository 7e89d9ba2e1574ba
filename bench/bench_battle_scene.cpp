// The battle scene's busiest frame: twelve animated units on the home planet's grid with its obstacles, an area
// attack's beams and bangs running, and status markers on four units. Run by hand with VORLUNE_RES_DIR pointing
// at the build's res/ folder.
#include "GlBenchWindow.hpp"

#include "BattleBench.hpp"

namespace {

using battle::UnitOwners;

using battlebench::fillToTwelve;
using battlebench::markFour;
using battlebench::openPlacedHomeBattle;

void BM_BattleBusiestFrame(benchmark::State& state)
{
    GlBenchWindow window("battle_bench.png");
    if (!window.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    if (!battlebench::startAtHome()) {
        state.SkipWithError("no game");
        return;
    }
    auto scene = openPlacedHomeBattle();
    if (!scene) {
        state.SkipWithError("the battle did not open");
        return;
    }
    const std::vector<std::shared_ptr<TileUnit>> drawn = fillToTwelve(*scene);
    if (drawn.size() < 6) {
        state.SkipWithError("too few units");
        return;
    }
    markFour(*scene, drawn);
    // The area attack: a beam at each of four targets and a bang on each, started again when they are over.
    auto attack = [&] {
        const auto& shooter = drawn.front();
        for (size_t i = drawn.size() - 4; i < drawn.size(); ++i) {
            ShotParams shot = battlescene::shotAt(*shooter, *drawn[i]);
            scene->presenter()->shootFromObjectToObject(shot, {}, {});
            gameui::EffectParams bang;
            bang.group = scene->unitLayer.get();
            bang.x1 = bang.x2 = static_cast<float>(shot.coordinatesTo.x);
            bang.y1 = bang.y2 = static_cast<float>(shot.coordinatesTo.y);
            bang.area = 1;
            if (auto effect = gameui::createRocketNeighbourBang(bang)) {
                scene->view->insert(effect);
                effect->launch(true);
            }
        }
    };
    attack();
    stepFrames(20);
    window.measureFrames(state, [&](int64_t n) {
        if (n % 40 == 0) {
            attack();
        }
    });
    engine::scenes::removeScene(BattleView::kPath);
    GameModel::resetInstance();
}
BENCHMARK(BM_BattleBusiestFrame)->Apply(sceneBenchmarkArgs);

} // namespace
