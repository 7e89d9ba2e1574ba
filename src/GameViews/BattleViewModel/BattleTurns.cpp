// Who acts next, rounds, the skip and weapon buttons, the win and loss test, and radiation ground.

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/BattleViewModel.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <algorithm>

namespace {

using battle::UnitOwners;

// Passes the turn from unit to unit, starts new rounds, handles the skip and attack buttons, tests
// for a winner and applies radiation. A turn ends in unselectUnit(), which clears the unit's
// waits, asks checkForMoreUnits() whether both sides can go on and then calls selectNextUnit().
// When nobody is left to act, that search opens a round with beginTurn() and tries once more. The
// shared state is _selectedUnit, the round counter and the flags movedThisTurn and
// attackedThisTurn on the units.
const SpecialBaseWeaponOptions& options()
{
    return BaseWeapon::specialBaseWeaponOptions;
}

bool hasStatus(const TileUnit& unit, const std::string& option)
{
    return unit.hasTileDamageDataOption(option).value;
}

// The number of the current planet system's id: 1 without one, 0 in the generated system.
double radiationAmount()
{
    GameModel* model = GameModel::existing();
    const auto cursor = model && model->objects ? model->objects->galaxyObjects : nullptr;
    if (!cursor || !cursor->planetSystem) {
        return 1;
    }
    // An id that is not a number counts as 1; system "4" takes 4 points from each pool.
    return engine::textToNumber(cursor->planetSystem->id()).value_or(1);
}

} // namespace

// Searches in order of priority: the robber's unit, pipes that can finish themselves, units under
// telepat or control, other unit tiles, then the turn order. An optional start position applies to
// the turn order of the first pass only.
void BattleViewModel::selectNextUnit(std::optional<size_t> startIndex)
{
    // Each pass either selects a unit or starts a new round; a second empty pass in a row ends the search.
    for (int pass = 0; pass < 2; ++pass) {
        if (_gameType->name == "robberMode") {
            const auto own = getUnits(UnitOwners::me);
            if (!own.empty()) {
                own.front()->selectUnit();
                return;
            }
        }
        // A broken pipe that can finish itself with its radiation special; other pipes take turns in order.
        for (const auto& tile : _unittiles) {
            if (!tile->died && !tile->attackedThisTurn && isTrubaTile(*tile) && tile->getHp().kHpArmor == 1.0 &&
                tile->specialWeaponForOption(options().radiation).kHpSpecial) {
                tile->selectUnit();
                return;
            }
        }
        // Radiation strikes at each search that gets this far, not once a round.
        manipulateWithTileDataDamages();
        for (const auto& unit : _units) {
            if (!unit->died && (hasStatus(*unit, options().telepat) || hasStatus(*unit, options().control))) {
                unit->selectUnit();
                return;
            }
        }
        for (const auto& tile : _unittiles) {
            if (!tile->died && !isTrubaTile(*tile) && !tile->attackedThisTurn) {
                tile->selectUnit();
                return;
            }
        }
        const std::vector<std::shared_ptr<TileUnit>> order = getUnits();
        size_t start = 0;
        if (startIndex) {
            // Positions count from 1.
            start = *startIndex >= 1 ? *startIndex - 1 : 0;
        } else {
            const auto at = std::find(order.begin(), order.end(), _selectedUnit);
            const size_t i = at == order.end() ? order.size() : static_cast<size_t>(at - order.begin());
            // In a list of five, after index 2 the search starts at 3; after the last unit, or one
            // no longer listed, it starts at 0.
            start = i + 1 >= order.size() ? 0 : i + 1;
        }
        // Does not wrap around: reaching the end without a unit leads to a new round.
        for (size_t i = start; i < order.size(); ++i) {
            const std::shared_ptr<TileUnit>& unit = order[i];
            if (unit->died || unit->movedThisTurn || hasStatus(*unit, options().paralyzed)) {
                continue;
            }
            const HpValues hp = unit->getHp();
            if (unit->raceName() == "bears" && hp.kHpLife) {
                const double missing = unit->maxHp().kHpLife.value_or(0) - *hp.kHpLife;
                // The heal cannot pass the maximum: with 8 points missing, a draw of 12 gives 8.
                const double amount = std::min(missing, static_cast<double>(engine::random(5, 15)));
                if (amount > 0) {
                    // The heal may run after the shot has played, when the unit could already be
                    // gone; a weak pointer lets it notice.
                    std::weak_ptr<TileUnit> self = unit;
                    const auto heal = [self, amount] {
                        const auto bear = self.lock();
                        if (!bear) {
                            return;
                        }
                        HpValues healed;
                        healed.kHpLife = bear->getHp().kHpLife.value_or(0) + amount;
                        bear->setHp(healed);
                        if (bear->view) {
                            bear->view->updateHp(bear->getHp());
                        }
                        bear->selectUnit();
                    };
                    if (unit->tileWeaponSpecials.empty()) {
                        heal();
                        return;
                    }
                    // The healer has the turn while its heal plays: the unit before it can do nothing more.
                    _selectedUnit = unit;
                    ShotParams shot;
                    shot.weapon = unit->tileWeaponSpecials.front()->weapon.get();
                    shot.unitAttacker = unit.get();
                    shot.attackedObject = unit.get();
                    shot.coordinatesFrom = unit->coordinatesView();
                    shot.coordinatesTo = unit->coordinatesView();
                    shot.forHill = true;
                    shot.willDamage = false;
                    // The unit is selected in the callback, so its turn opens only after the heal
                    // has been shown.
                    contract().shootFromObjectToObject(shot, {}, [heal](const ShotParams&) { heal(); });
                    return;
                }
            }
            unit->selectUnit();
            return;
        }
        if (pass == 1 || order.empty()) {
            break;
        }
        beginTurn();
        // With the last unit as the current one, the second pass starts at index 0, so the new
        // round begins at the front.
        _selectedUnit = order.back();
        startIndex.reset();
    }
    // Nobody can act in a fresh round either (every living unit is paralysed or has moved).
    engine::logLine("battle: no unit can act in this round");
    _selectedUnit.reset();
    checkForMoreUnits();
}

// Ends the current turn and hands on to the next unit, unless the battle has a winner.
void BattleViewModel::unselectUnit()
{
    // The turn is over: its waits go with it.
    turnTimers_.cancelAll();
    switchedWeapons_.clear();
    std::optional<size_t> startIndex;
    if (_selectedUnit) {
        TileUnit& unit = *_selectedUnit;
        contract().setColorForObject({0, 0, 0, 0.1}, unit);
        if (hasStatus(unit, options().control)) {
            // After a unit under control the order starts from its first position instead of
            // behind that unit.
            startIndex = 1;
        }
        unit.unselectUnit();
        ActionMenuParams menu;
        menu.show = false;
        menu.unit = &unit;
        contract().showActionMenuForUnit(menu);
    }
    if (checkForMoreUnits()) {
        selectNextUnit(startIndex);
    }
}

// Opens a round: the counter goes up and the living units start their turn, while dead ones are
// left alone.
void BattleViewModel::beginTurn()
{
    ++_turns;
    for (const auto& unit : getUnits()) {
        if (!unit->died) {
            unit->startTurn();
        }
    }
    startMollyTurn();
}

// A side without units has lost. Paralysed units do not count for the player but do for the enemy,
// so a fully paralysed squad loses.
bool BattleViewModel::sideLost(int owner) const
{
    const auto side = getUnits(owner);
    return std::none_of(side.begin(), side.end(), [owner](const auto& unit) {
        return !unit->died && (owner != UnitOwners::me || !hasStatus(*unit, options().paralyzed));
    });
}

// True means that the fight goes on. The enemy is tested first, so if both sides are down the
// player wins.
bool BattleViewModel::checkForMoreUnits()
{
    if (_gameFinished) {
        return false;
    }
    std::optional<int> winner;
    if (sideLost(UnitOwners::enemy)) {
        winner = UnitOwners::me;
    } else if (sideLost(UnitOwners::me)) {
        winner = UnitOwners::enemy;
    }
    if (!winner) {
        return true;
    }
    showEndGameMessageWithWinner(*winner);
    return false;
}

bool BattleViewModel::onActionSkipTurn()
{
    if ((tileUnitShip && tileUnitShip->bIsInAction) || (_selectedUnit && _selectedUnit->bIsInAction)) {
        return false;
    }
    // While this is active the button only ends the ship's action and gives the turn back to the
    // selected unit.
    if (activeMolly) {
        if (tileUnitShip) {
            tileUnitShip->unselectUnit();
        }
        activeMolly = false;
        if (_selectedUnit) {
            _selectedUnit->selectUnit();
        }
        return true;
    }
    if (!_selectedUnit) {
        return false;
    }
    // The first skip sets only waitedTurn, so the unit still counts as not having moved; a further
    // skip with that flag set marks it as moved.
    if (_selectedUnit->waitedTurn) {
        _selectedUnit->movedThisTurn = true;
    }
    _selectedUnit->waitedTurn = true;
    unselectUnit();
    return true;
}

bool BattleViewModel::onActionAttack(int index)
{
    if ((tileUnitShip && tileUnitShip->bIsInAction) || !_selectedUnit || _selectedUnit->bIsInAction) {
        return false;
    }
    TileUnit& unit = *_selectedUnit;
    const bool current = index >= 1 && static_cast<size_t>(index) <= unit.tileWeaponStandarts.size() &&
                         unit.tileWeapon == unit.tileWeaponStandarts[static_cast<size_t>(index) - 1].get();
    const auto cells = cellsInOrder();
    const bool marked = std::any_of(cells.begin(), cells.end(), [](const TileData* cell) {
        return cell->selectedForAttack || cell->selectedForHill;
    });
    // A second tap on the weapon in use takes its target marks away; without marks it selects the
    // unit anew with that weapon.
    if (current && marked) {
        unit.unMarkPossibleAttack();
        return false;
    }
    unit.unMarkPossibleMovementAndAttack();
    unit.selectUnit({index, std::nullopt});
    return true;
}

// With a unit given, only that one is struck, whatever ground it stands on; otherwise those
// standing on tiles of the "damage" group.
void BattleViewModel::manipulateWithTileDataDamages(TileUnit* only)
{
    const double amount = radiationAmount();
    const auto irradiate = [amount](TileUnit& unit) {
        const HpValues hp = unit.getHp();
        HpValues after;
        if (hp.kHpLife && *hp.kHpLife > 0) {
            // Radiation leaves at least 1 point: with an amount of 4, 10 becomes 6 and 3 becomes
            // 1. A pool that is missing or at 0 stays unset here.
            after.kHpLife = std::max(1.0, *hp.kHpLife - amount);
        }
        if (hp.kHpArmor && *hp.kHpArmor > 0) {
            after.kHpArmor = std::max(1.0, *hp.kHpArmor - amount);
        }
        unit.setHp(after);
        if (unit.view) {
            unit.view->updateHp(unit.getHp());
        }
    };
    if (only) {
        irradiate(*only);
        return;
    }
    for (TileData* cell : cellsInOrder()) {
        if (cell->tileType->group != "damage") {
            continue;
        }
        if (TileUnit* unit = otherUnitInTile(*cell)) {
            irradiate(*unit);
        }
    }
}
