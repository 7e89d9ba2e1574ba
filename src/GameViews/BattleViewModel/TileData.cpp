/*
 * Keeps one grid cell's durability as its armour and turns its marks into a display colour. The
 * constructor and maxHp take the durability from the model by tile type, while damage changes only
 * the cell's own copy. A movement search links cells through parentTile, and getGScore walks that
 * chain back, so clearTileData has to run before old links or marks can mislead a new selection.
 */
#include "GameViews/BattleViewModel/TileData.hpp"

#include "GameViews/BattleViewModel.hpp"

#include <cmath>

TileData::TileData(BattleViewModel& model, const battle::TileType& type, GridPosition at)
    : TileObject(model), tileType(&type)
{
    position = at;
    // A type without durability leaves the armour empty rather than 0, and setHp then ignores
    // damage to the cell.
    if (const auto durability = model.tileDurability(type)) {
        kHpArmor = static_cast<double>(*durability);
    }
}

HpValues TileData::maxHp() const
{
    HpValues hp;
    if (const auto durability = model().tileDurability(*tileType)) {
        hp.kHpArmor = static_cast<double>(*durability);
    }
    return hp;
}

HpValues TileData::getHp() const
{
    HpValues hp;
    hp.kHpArmor = kHpArmor;
    return hp;
}

void TileData::setHp(const HpValues& hp)
{
    if (!hp.kHpArmor || !kHpArmor) {
        return;
    }
    kHpArmor = std::max(0.0, battleRound(*hp.kHpArmor));
}

bool TileData::onReleaseTouch()
{
    return model().onCellReleaseTouch(*this);
}

double TileData::getGScore() const
{
    // A cell of cost 2 reached over parents of cost 1 and 3 scores 6. The guard bounds the walk by
    // the number of cells on the map.
    double score = static_cast<double>(tileType->movementCost);
    // Parents form a chain back to the start cell; the search never links a cell twice.
    int guard = battle::kMapWidth * battle::kMapHeight;
    for (const TileData* parent = parentTile; parent && guard > 0; parent = parent->parentTile, --guard) {
        score += static_cast<double>(parent->tileType->movementCost);
    }
    return score;
}

PaletteColor TileData::colorForAction() const
{
    const BattleViewModel& battle = model();
    // While an enemy or a unittiles actor is selected, the marks keep the plain colour, unless
    // activeTileUnitShip is set.
    if (const TileActor* selected = battle.selectedActor();
        selected &&
        (selected->owner == battle::UnitOwners::enemy || selected->owner == battle::UnitOwners::unittiles) &&
        !battle.activeTileUnitShip) {
        return battle.pcolornormal;
    }
    // The order of these tests is the priority of the marks: a cell marked for both attack and
    // movement shows the attack colour.
    if (selectedForBarrier) {
        return {1, 140.0 / 255.0, 0, 1};
    }
    if (selectedForAttack) {
        return pColor.bred;
    }
    if (selectedForHill) {
        return pColor.blue;
    }
    if (selectedForMovement) {
        return pColor.darkyellow;
    }
    if (selectedForNeighbourAttack) {
        return pColor.bred;
    }
    if (selectedForPlayerArrange) {
        return pColor.darkyellow;
    }
    return battle.pcolornormal;
}

void TileData::updateColorForAction()
{
    model().contract().setColorForObject(colorForAction(), *this);
}

void TileData::clearTileData()
{
    parentTile = nullptr;
    selectedForAttack = false;
    selectedForHill = false;
    selectedForMovement = false;
    selectedForNeighbourAttack = false;
    selectedForPlayerArrange = false;
    selectedForBarrier = false;
    // The colour is derived from the marks, so it is refreshed after they are all down.
    updateColorForAction();
}
