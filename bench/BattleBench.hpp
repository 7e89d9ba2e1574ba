#pragma once
// What the battle benchmarks share: the home planet's battle opened and placed, a grid filled to twelve units and
// status markers on four of them.

#include "GlBenchWindow.hpp"

#include "support/BattleScene.hpp"

#include <memory>
#include <vector>

namespace battlebench {

// The game at home, drawn without a frame clock on the plain screen; false when the shipped data lacks it.
inline bool startAtHome()
{
    engine::runtime::setFrameClock(nullptr);
    setScreenMetrics({});
    return battlescene::startAtHome();
}

// The home planet's battle opened and its squad placed; nullptr when it did not open.
inline std::shared_ptr<BattleView> openPlacedHomeBattle()
{
    auto [setUp, position] = battlescene::homeBattleCell();
    auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
    if (!scene) {
        return nullptr;
    }
    stepFrames(2);
    battlescene::placeSquad(*scene);
    return scene;
}

// Fills free plain cells with more units of the shipped catalogue until twelve stand; the units drawn.
inline std::vector<std::shared_ptr<TileUnit>> fillToTwelve(BattleView& scene)
{
    BattleViewModel& battle = *scene.model();
    const char* ids[] = {"1", "2"};
    int n = 0;
    for (TileData* cell : battle.cellsInOrder()) {
        size_t standing = 0;
        for (const auto& unit : battle.getUnits()) {
            standing += unit->view ? 1 : 0;
        }
        if (standing >= 12) {
            break;
        }
        if (cell->tileType->name != "grass" || battle.otherUnitInTile(*cell)) {
            continue;
        }
        const auto built = GameModel::instance().objects->gameUnits(
            GameUnitsParams{engine::Record::array({engine::Record{{"id", ids[n++ % 2]}}}), "spacesuits"});
        if (built.empty()) {
            break;
        }
        auto unit = battle.createTileUnit(cell->position.x <= 3 ? battle::UnitOwners::me : battle::UnitOwners::enemy,
                                          built.front());
        unit->setPosition(cell->position.x, cell->position.y);
        battle._units.push_back(unit);
        scene.createTileUnitView(unit);
    }
    std::vector<std::shared_ptr<TileUnit>> drawn;
    for (const auto& unit : battle.getUnits()) {
        if (unit->view) {
            drawn.push_back(unit);
        }
    }
    return drawn;
}

// Aiming and defence markers on the first four units, in turn.
inline void markFour(BattleView& scene, const std::vector<std::shared_ptr<TileUnit>>& drawn)
{
    const char* options[] = {"aiming", "defense", "aiming", "defense"};
    for (size_t i = 0; i < 4; ++i) {
        drawn[i]->addToCurrentTilesDamageData({{"option", options[i]}, {"turns", 3}});
        scene.presenter()->selectUnitForTilesDamageData(*drawn[i]);
    }
}

} // namespace battlebench
