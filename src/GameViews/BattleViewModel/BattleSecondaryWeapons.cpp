// Special weapons by their kind (a stance, a blast at the own cell, a jump, an aimed special) and the radiation
// ground a radiation blast leaves.

#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"

#include <engine/log.hpp>

#include <algorithm>

// Fires the special weapon picked for the selected unit and can turn grass into another ground.
// Flags in the weapon's info are tested in a fixed order, and the first that holds decides: a
// stance that ends the turn, a blast at the own cell, a jump, else an aimed special whose targets
// are marked. A false result means the tap was refused or took the special back. Paths that end
// the turn go through unselectUnit(), which looks for the next unit.
bool BattleViewModel::onActionSpec(int index)
{
    if ((tileUnitShip && tileUnitShip->bIsInAction) || !_selectedUnit || _selectedUnit->bIsInAction) {
        return false;
    }
    TileUnit& unit = *_selectedUnit;
    // Buttons count from 1: with two specials, 1 and 2 pass while 0 and 3 are refused before the
    // list is read.
    if (index < 1 || static_cast<size_t>(index) > unit.tileWeaponSpecials.size() ||
        !unit.tileWeaponSpecials[static_cast<size_t>(index) - 1]->weapon) {
        return false;
    }
    TileWeapon* slot = unit.tileWeaponSpecials[static_cast<size_t>(index) - 1].get();
    const GameWeapon& weapon = *slot->weapon;
    const engine::Record& info = weapon.info();
    TileWeapon* standard = unit.tileWeaponStandarts.empty() ? nullptr : unit.tileWeaponStandarts.front().get();
    if (engine::getBool(info, "onActionSkipTurn")) {
        ++slot->activatedCount;
        unit.addToCurrentTilesDamageData(weapon.deliveredData());
        // Must be set before unselectUnit(), because the search for the next unit passes over
        // those that have moved.
        unit.movedThisTurn = true;
        unselectUnit();
        return true;
    }
    if (engine::getBool(info, "prepareSelf")) {
        unit.unMarkPossibleMovementAndAttack();
        TileData* own = tileAtPosition(unit.position);
        if (!own) {
            return false;
        }
        // A second tap takes the blast back: the own cell loses its mark and the first standard
        // weapon returns, or none if the unit has none.
        if (unit.tileWeapon == slot) {
            own->selectedForAttack = false;
            own->updateColorForAction();
            if (!unit.movedThisTurn) {
                unit.markPossibleAction(MarkParams::move(unit.steeredByPlayer()));
            }
            unit.setCurrentWeapon(standard);
            return false;
        }
        own->selectedForAttack = true;
        own->updateColorForAction();
        unit.setCurrentWeapon(slot);
        unit.doMarkedAttack(*own);
        return true;
    }
    if (engine::getBool(info, "preparedForMovement")) {
        unit.unMarkPossibleMovementAndAttack();
        if (!unit.selectAllTilesForMovement()) {
            unit.movedThisTurn = true;
            unselectUnit();
            return true;
        }
        unit.addToCurrentTilesDamageData(weapon.deliveredData());
        return true;
    }
    const auto cells = cellsInOrder();
    const bool marked = std::any_of(cells.begin(), cells.end(), [](const TileData* cell) {
        return cell->selectedForAttack || cell->selectedForHill;
    });
    // Only a repeated tap with targets still marked cancels; without marks the same tap marks them
    // again.
    if (unit.tileWeapon == slot && marked) {
        unit.unMarkPossibleMovementAndAttack();
        unit.selectUnit();
        return false;
    }
    unit.unMarkPossibleMovementAndAttack();
    unit.setCurrentWeapon(slot);
    if (!unit.attackedThisTurn) {
        unit.markPossibleAction(MarkParams::attack(unit.steeredByPlayer()));
    }
    return true;
}

void BattleViewModel::changeTileDataToDamageGroup(GridPosition position, int area, const std::string& newTileType)
{
    const battle::TileType* type = battle::tileType(newTileType);
    if (!type) {
        engine::logLine("battle: the ground cannot turn into \"" + newTileType + "\", which is no tile type");
        return;
    }
    for (TileData* cell : getTilesFromPositionToRange(position, area)) {
        // Ground that has already turned is skipped, so a second blast does not refill its hit
        // points.
        if (cell->tileType->name != "grass") {
            continue;
        }
        cell->tileType = type;
        if (const auto durability = tileDurability(*type)) {
            cell->kHpArmor = static_cast<double>(*durability);
        } else {
            cell->kHpArmor.reset();
        }
        if (cell->view) {
            cell->view->updateTileTypeInfo(true);
        }
    }
}
