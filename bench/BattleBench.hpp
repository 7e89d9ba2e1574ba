#pragma once
// What the battle benchmarks share: a grid filled to twelve units.

#include "support/BattleScene.hpp"

#include <memory>
#include <vector>

namespace battlebench {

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

} // namespace battlebench
