// The battle's panels at their busiest: the ship phase with the top panel shown, twelve animated units with their
// hit-point badges, damage previews over a splash area and status markers; and the result window with twelve
// dead units in their death animation. Run by hand with VORLUNE_RES_DIR pointing at the build's res/ folder.
#include "GlBenchWindow.hpp"

#include "BattleBench.hpp"

namespace {

using battle::UnitOwners;

using battlebench::fillToTwelve;
using battlebench::markFour;
using battlebench::openPlacedHomeBattle;

void BM_BattleShipPhaseWithPanels(benchmark::State& state)
{
    GlBenchWindow window("battle_panels_bench.png");
    auto scene = window.ok && battlebench::startAtHome() ? openPlacedHomeBattle() : nullptr;
    if (!scene) {
        state.SkipWithError(window.ok ? "the battle did not open" : "no GL window");
        return;
    }
    const auto drawn = fillToTwelve(*scene);
    if (drawn.size() < 8) {
        state.SkipWithError("too few units");
        return;
    }
    scene->showTopPanel({true, -20, -10, -1});
    ActionMenuParams menu;
    menu.show = true;
    menu.unit = scene->model()->tileUnitShip.get();
    scene->showActionMenu(menu);
    markFour(*scene, drawn);
    // Previews over a splash area: the target's damage with its critical chance and its neighbours' damage.
    const auto preview = [&] {
        for (size_t i = drawn.size() - 5; i < drawn.size(); ++i) {
            AttackOutcome hit;
            hit.kHpArmor = 10;
            hit.kHpLife = 30;
            hit.toDamageLife = std::pair{4.0, 9.0};
            hit.toDamageArmor = std::pair{2.0, 3.0};
            AttackInfoParams params;
            params.show = true;
            params.damageData = hit;
            params.critical = i + 1 == drawn.size() ? std::optional<double>(15) : std::nullopt;
            params.toDefender = drawn[i].get();
            scene->presenter()->showAttackInfo(params);
        }
    };
    preview();
    stepFrames(20);
    window.measureFrames(state, [&](int64_t n) {
        if (n % 30 == 0) {
            preview();
            for (const auto& unit : drawn) {
                unit->view->updateHp(unit->getHp());
            }
        }
    });
    scene.reset();
    engine::scenes::removeScene(BattleView::kPath);
    GameModel::resetInstance();
}
BENCHMARK(BM_BattleShipPhaseWithPanels)->Apply(sceneBenchmarkArgs);

void BM_BattleResultWindowTwelveDead(benchmark::State& state)
{
    GlBenchWindow window("battle_result_bench.png");
    auto scene = window.ok && battlebench::startAtHome() ? openPlacedHomeBattle() : nullptr;
    if (!scene) {
        state.SkipWithError(window.ok ? "the battle did not open" : "no GL window");
        return;
    }
    BattleResultParams params;
    params.title = LOC("battle.win");
    for (int i = 0; i < 12; ++i) {
        if (auto unit = battletest::liveUnit("spacesuits", i % 2 ? "1" : "2")) {
            params.resultItems.push_back(unit);
        }
    }
    scene->model()->contract().battleDidFinishGameWithParams(params);
    stepFrames(30);
    window.measureFrames(state);
    scene.reset();
    engine::scenes::removeScene(BattleView::kPath);
    GameModel::resetInstance();
}
BENCHMARK(BM_BattleResultWindowTwelveDead)->Apply(sceneBenchmarkArgs);

} // namespace
