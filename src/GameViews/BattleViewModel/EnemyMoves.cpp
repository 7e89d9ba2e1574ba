// The turns of units the player does not steer: the decision step with its fixed order of rules, the target
// choice, the search and the approach (through an obstacle when the target is walled in), and the watchdog.

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <algorithm>

namespace {

using battle::UnitOwners;

constexpr double kWatchdogMs = 8000;
// The test against this is strict, so a unit at exactly 25 percent does not count as low and needs
// isSelfBombUnit to consider its bomb.
constexpr int kLowHealthPercent = 25;

const SpecialBaseWeaponOptions& options()
{
    return BaseWeapon::specialBaseWeaponOptions;
}

bool neutral(const TileUnit& unit)
{
    return unit.owner == UnitOwners::unittiles;
}

// The lookup reports a missing special as a null kHpSpecial, so callers can ask about an option
// the unit does not have.
bool hasSpecial(TileUnit& unit, const std::string& option)
{
    return unit.specialWeaponForOption(option).kHpSpecial != nullptr;
}

// Tesla, cloud and radiation tiles fire their special at their own cell every turn they act.
bool firesOwnSpecial(TileUnit& unit)
{
    return neutral(unit) && (hasSpecial(unit, options().selftesla) || hasSpecial(unit, options().cloud) ||
                             hasSpecial(unit, options().radiation));
}

bool isStingingIglun(TileUnit& unit)
{
    return unit.raceName() == "iglun" &&
           (hasSpecial(unit, options().selfsting) || hasSpecial(unit, options().selfflame));
}

// The evaluation marks of an earlier pass must not hide targets from the next one.
void forgetTargets(BattleViewModel& battle)
{
    for (TileData* cell : battle.cellsInOrder()) {
        cell->selectedForAttack = false;
        cell->selectedForHill = false;
    }
}

// Without a range the search covers what the unit can hit from where it stands now;
// enemySearchTargets passes wider ranges to find targets worth walking to. The pass is made after
// the old marks are cleared, so its result depends on this call alone.
MarkResult markTargets(TileUnit& unit, std::optional<double> range = std::nullopt)
{
    forgetTargets(unit.model());
    MarkParams params = MarkParams::attack(false);
    params.calculateWithCustomRange = range;
    return unit.markPossibleAction(params);
}

// A walk keeps the unit's reach and stops before the first cell it cannot walk over.
std::vector<TileData*> cutToReach(const TileUnit& unit, std::vector<TileData*> path)
{
    // A negative range is raised to zero before the cast, because converting a negative double to
    // an unsigned type is undefined. Fractions are dropped: a range of 3.7 keeps at most the first
    // three cells of a five-cell path.
    const auto reach = static_cast<size_t>(std::max(0.0, unit.movementRange()));
    if (path.size() > reach) {
        path.resize(reach);
        const auto blocked = std::find_if(path.begin(), path.end(),
                                          [&unit](const TileData* cell) { return !unit.canWalkOverTile(*cell); });
        path.erase(blocked, path.end());
    }
    return path;
}

} // namespace

// Runs a step of the unit's turn after the delay, but only if the turn is still the same one. The
// selection count taken now is the stamp of the turn, and the unit is held weakly, so a unit
// destroyed during the delay simply drops the step. The step receives the unit as an argument and
// should not capture a reference to it.
void BattleViewModel::laterInTurn(TileUnit& unit, double delay, std::function<void(TileUnit&)> step)
{
    const uint64_t selection = selectionCount();
    std::weak_ptr<TileUnit> self = unit.weak_from_this();
    turnTimers_.performWithDelay(delay, [self, selection, step](const engine::TimerEvent&) {
        const auto acting = self.lock();
        if (!acting) {
            return;
        }
        BattleViewModel& battle = acting->model();
        // A later selection (a resume, the next turn) owns the turn now; while paused the step waits for the
        // resume, which starts the turn again.
        if (battle._gameFinished || battle._gameIsPaused || battle.selectionCount() != selection ||
            battle.selectedActor() != acting.get()) {
            return;
        }
        step(*acting);
    });
}

// Starts the fallback that ends a turn whose decision did not lead to an action. A branch disarms
// it by setting enemyUnitDoneAction rather than by cancelling the timer, so a new branch in
// enemyDecisionStep must set that flag when it takes the turn over.
void BattleViewModel::armWatchdog(TileUnit& unit)
{
    std::weak_ptr<TileUnit> self = unit.weak_from_this();
    const uint64_t selection = selectionCount();
    enemyUnitDoneActionTimer = timers.performWithDelay(kWatchdogMs, [self, selection](const engine::TimerEvent&) {
        const auto stuck = self.lock();
        if (!stuck) {
            return;
        }
        BattleViewModel& battle = stuck->model();
        // The handle is dropped first because enemyDecisionStep cancels any handle it still finds
        // here, and this timer has already fired.
        battle.enemyUnitDoneActionTimer = {};
        // The watchdog belongs to its decision: a later selection, even of the same unit in the next round, has its
        // own. Neutral units are covered too: their decision can break off like any other.
        if (battle.selectionCount() != selection || battle.enemyUnitDoneAction ||
            battle.selectedActor() != stuck.get() || battle._gameFinished ||
            (stuck->owner != UnitOwners::enemy && stuck->owner != UnitOwners::unittiles)) {
            return;
        }
        engine::logLine("battle: the turn of " + stuck->raceName() + " " + stuck->catalogueId() +
                        " broke off before an action; it ends");
        battle.enemyEndTurn(*stuck, true);
    });
}

// Takes one decision for the selected unit and leaves at the first rule that applies. A turn may
// pass through here several times: a finished walk or a weapon switch selects the unit again, and
// movedThisTurn, attackedThisTurn and tilePositionForCustomAttack carry what happened so far into
// the next pass.
void BattleViewModel::enemyDecisionStep(TileUnit& unit, double delay)
{
    // Such units alternate weapons by round: turn 4 takes the second standard weapon, turn 5 the
    // first.
    if (isChangebleShoots(unit) && unit.tileWeaponStandarts.size() > 1) {
        unit.setCurrentWeapon(unit.tileWeaponStandarts[_turns % 2 == 0 ? 1 : 0].get());
    }
    // Cleared before the watchdog is armed, otherwise the flag left by the previous decision would
    // make the new watchdog ignore a stuck turn.
    enemyUnitDoneAction = false;
    if (enemyUnitDoneActionTimer) {
        engine::timer::cancel(enemyUnitDoneActionTimer);
        enemyUnitDoneActionTimer = {};
    }
    // The old watchdog is already cancelled and no new one is armed, so a paused battle cannot
    // have its turn ended by a timeout.
    if (_gameIsPaused) {
        return;
    }
    armWatchdog(unit);
    TileData* own = tileAtPosition(unit.position);
    if (!own) {
        enemyEndTurn(unit, true);
        return;
    }

    if (firesOwnSpecial(unit)) {
        enemyUnitDoneAction = true;
        // The special has to be selected before it is fired at the unit's own cell. If it cannot
        // be, the turn ends as attacked, so the tile is not picked again this round.
        if (onActionSpec(1)) {
            enemyFire(unit, *own);
        } else {
            enemyEndTurn(unit, true);
        }
        return;
    }

    const SpecialWeaponFound bomb = unit.specialWeaponForOption(options().selfbomb);
    // The order of the conditions matters: onActionSpec changes the selected action, so it runs
    // only after the cheap checks have passed, and the loop below reads the neighbours once it has
    // succeeded.
    if ((unit.hpPercent() < kLowHealthPercent || isSelfBombUnit(unit)) && bomb.kHpSpecial &&
        unit.canSelectSpecialWeapon(bomb.kHpSpecial) && onActionSpec(bomb.index)) {
        size_t crew = 0;
        size_t others = 0;
        // A struck object that is no actor, such as a cell, counts among the others, just like a
        // unit that is not the player's.
        for (const NeighbourTarget& hit : unit.neighbours) {
            const auto* actor = dynamic_cast<const TileActor*>(hit.attackedObject);
            (actor && actor->owner == UnitOwners::me ? crew : others) += 1;
        }
        // The blast must reach at least one of the player's units and no more others than those.
        // Two crew and two others go ahead; one crew and two others do not.
        if (crew >= 1 && others <= crew) {
            enemyUnitDoneAction = true;
            enemyFire(unit, *own);
            return;
        }
        onActionSpec(bomb.index);
    }

    const SpecialWeaponFound telepat = unit.specialWeaponForOption(options().telepat);
    // The rule applies on turns 4, 8, 12 and so on; the second test keeps turn 0 out, which is
    // also divisible by four. The player must have more than one unit.
    if (_turns % 4 == 0 && _turns > 1 && telepat.kHpSpecial && unit.canSelectSpecialWeapon(telepat.kHpSpecial) &&
        getUnits(UnitOwners::me).size() > 1) {
        const auto squad = getUnits(UnitOwners::me);
        // Only the first living match is considered. If it already carries the telepat effect, no
        // other member is tried and the decision goes on to the ordinary rules.
        const auto victim = std::find_if(squad.begin(), squad.end(), [](const auto& member) {
            return !member->died && member->raceName() == "spacesuits";
        });
        if (victim != squad.end() && !(*victim)->hasTileDamageDataOption(options().telepat).value) {
            if (TileData* cell = tileAtPosition((*victim)->position)) {
                unit.setCurrentWeapon(telepat.kHpSpecial);
                enemyAttack(unit, **victim, *cell, delay);
                return;
            }
        }
    }

    // These marks describe targets for the current weapon from the current cell; both attack rules
    // below rely on them.
    const MarkResult inReach = markTargets(unit);
    if (!unit.attackedThisTurn && !inReach.unitsForAttack.empty()) {
        TileUnit* target = enemyChooseTarget(unit, inReach.unitsForAttack);
        // Even with a target in reach, a unit that can still move goes searching on a draw of 1 or
        // 2 out of 4. This varies its behaviour, and since movedThisTurn must be false, a unit
        // that has moved goes straight to the attack.
        if (!unit.movedThisTurn && unit.movementRange() > 0 && engine::random(1, 4) <= 2) {
            forgetTargets(*this);
            enemySearchTargets(unit, delay);
            return;
        }
        if (enemyUseSelfSpecial(unit, delay)) {
            return;
        }
        if (TileData* cell = tileAtPosition(target->position)) {
            enemyAttack(unit, *target, *cell, delay);
            return;
        }
    }
    // The position was stored by enemyMoveToTarget in an earlier pass, when the target was walled
    // in. It is cleared before use so that it serves one attempt, and the obstacle is shot only if
    // it is still among the marked cells.
    if (!unit.attackedThisTurn && !inReach.selectedTiles.empty() && unit.tilePositionForCustomAttack) {
        TileData* obstacle = tileAtPosition(*unit.tilePositionForCustomAttack);
        unit.tilePositionForCustomAttack.reset();
        if (obstacle && std::find(inReach.selectedTiles.begin(), inReach.selectedTiles.end(), obstacle) !=
                            inReach.selectedTiles.end()) {
            if (!enemyUseSelfSpecial(unit, delay)) {
                enemyAttack(unit, *obstacle, *obstacle, delay);
            }
            return;
        }
        // The obstacle is out of reach. Passing false leaves an enemy unit's attack unspent,
        // although a neutral unit's turn closes completely.
        enemyEndTurn(unit, false);
        return;
    }
    if (!unit.movedThisTurn && unit.movementRange() > 0) {
        // With its first weapon this race changes to the second before looking for a target; the
        // following pass, now with index 2, searches.
        if (unit.raceName() == "pandalorec" && unit.currentWeaponIndex() == 1 && unit.tileWeaponStandarts.size() > 1) {
            enemySwitchWeapon(unit, 2);
        } else {
            enemySearchTargets(unit, delay);
        }
        return;
    }
    if (!enemyUseInvisible(unit)) {
        enemyEndTurn(unit, false);
    }
}

// Picks the nearest candidate and, at equal distance, the one with the least total health. Of
// units at distance 2 with 50 and 30 health the second wins, but one at distance 1 with 90 beats
// both. Full ties keep the order of the candidates, and an empty list gives null.
TileUnit* BattleViewModel::enemyChooseTarget(TileUnit& unit, const std::vector<TileUnit*>& candidates) const
{
    std::vector<std::pair<std::pair<int, double>, TileUnit*>> keyed;
    for (TileUnit* candidate : candidates) {
        keyed.push_back(
            {{getDistanceFromPointToPoint(unit.position, candidate->position), candidate->totalHp()}, candidate});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return keyed.empty() ? nullptr : keyed.front().second;
}

// Returns true when the special has taken over the turn, and the caller must then do nothing more.
// It replaces the ordinary attack for the units isStingingIglun accepts.
bool BattleViewModel::enemyUseSelfSpecial(TileUnit& unit, double delay)
{
    if (!isStingingIglun(unit)) {
        return false;
    }
    TileData* own = tileAtPosition(unit.position);
    if (!own || !onActionSpec(1)) {
        return false;
    }
    enemyUnitDoneAction = true;
    laterInTurn(unit, delay, [](TileUnit& acting) {
        // The cell is looked up when the delay ends, so the shot goes to where the unit stands
        // then.
        if (TileData* cell = acting.model().tileAtPosition(acting.position)) {
            acting.model().enemyFire(acting, *cell);
        }
    });
    return true;
}

// Tries to cloak the unit, given a recorded attacker and at least two living units on the enemy
// side. Once those conditions hold it returns true even if the action fails, because it then ends
// the turn itself; a caller that also ended it would do so twice.
bool BattleViewModel::enemyUseInvisible(TileUnit& unit)
{
    const SpecialWeaponFound cloak = unit.specialWeaponForOption(options().invisible);
    if (!cloak.kHpSpecial || !unit.canSelectSpecialWeapon(cloak.kHpSpecial) || !unit.attackStatistic.from.attacker) {
        return false;
    }
    const auto enemies = getUnits(UnitOwners::enemy);
    if (std::count_if(enemies.begin(), enemies.end(), [](const auto& other) { return !other->died; }) < 2) {
        return false;
    }
    enemyUnitDoneAction = true;
    if (!onActionSpec(cloak.index)) {
        enemyEndTurn(unit, false);
    }
    return true;
}

void BattleViewModel::enemySearchTargets(TileUnit& unit, double delay)
{
    // The first pass covers what one walk plus one shot can reach, the second a range as large as
    // the map's height. With attack 3, movement 4 and a height of 12 the ranges are 7 and 12, so
    // near targets are preferred to distant ones.
    for (const double range : {unit.attackRange() + unit.movementRange(), static_cast<double>(getMapSize().height)}) {
        const MarkResult found = markTargets(unit, range);
        if (!found.unitsForAttack.empty()) {
            enemyMoveToTarget(unit, found.unitsForAttack, delay);
            return;
        }
    }
    if (enemyUseInvisible(unit)) {
        return;
    }
    // Weapon numbers here start at 1. With two standard weapons, weapon 1 hands over to weapon 2,
    // while weapon 2 gives 3, which is past the count, and the turn ends.
    const int next = unit.currentWeaponIndex() + 1;
    if (unit.countOfWeaponStandart() > 1 && next <= unit.countOfWeaponStandart()) {
        enemySwitchWeapon(unit, next);
        return;
    }
    enemyEndTurn(unit, true);
}

// Leads the unit towards the best candidate. A direct route is tried first; without one, a
// destroyable cell beside the target becomes the goal, and a later decision shoots it open. Each
// way out either starts an action or ends the turn.
void BattleViewModel::enemyMoveToTarget(TileUnit& unit, const std::vector<TileUnit*>& candidates, double delay)
{
    TileUnit* target = enemyChooseTarget(unit, candidates);
    if (!target) {
        enemyEndTurn(unit, true);
        return;
    }
    MarkParams way = MarkParams::move(false);
    way.calculateWithPositionForAttack = target->position;
    if (TileData* reached = unit.markPossibleAction(way).targetTile) {
        std::vector<TileData*> path = unit.calculateMovementPath(*reached);
        if (path.empty()) {
            enemyEndTurn(unit, false);
            return;
        }
        // The path ends on the cell to be attacked, which the unit must not enter. A path of A, B
        // and the target becomes a walk over A and B; a path of the target alone leaves nothing,
        // so the unit is already adjacent and attacks at once.
        path.pop_back();
        if (path.empty()) {
            if (!enemyUseSelfSpecial(unit, delay)) {
                enemyAttack(unit, *target, *reached, delay);
            }
            return;
        }
        enemyWalk(unit, cutToReach(unit, std::move(path)), delay);
        return;
    }
    // Breaking through an obstacle needs a shot, so a unit that has already attacked gives up
    // here.
    if (unit.attackedThisTurn) {
        enemyEndTurn(unit, true);
        return;
    }
    for (const GridPosition& next : getTilesNextToTile(target->position)) {
        TileData* obstacle = tileAtPosition(next);
        if (!obstacle || !obstacle->isDestroyable()) {
            continue;
        }
        MarkParams around = MarkParams::move(false);
        around.calculateWithPositionForCustomAttack = next;
        TileData* reached = unit.markPossibleAction(around).targetTile;
        if (!reached) {
            continue;
        }
        std::vector<TileData*> path = unit.calculateMovementPath(*reached);
        if (!path.empty()) {
            path.pop_back();
        }
        path = cutToReach(unit, std::move(path));
        // Stored before the walk or the reselect, since the decision that follows reads it to know
        // which obstacle to shoot.
        unit.tilePositionForCustomAttack = next;
        if (path.empty()) {
            enemyUnitDoneAction = true;
            // No walk is needed, so the unit is selected again directly, just as it would be on
            // arrival, and the next decision can fire at the obstacle.
            unit.selectUnit({unit.currentWeaponIndex(), 0});
        } else {
            enemyWalk(unit, std::move(path), delay);
        }
        return;
    }
    enemyEndTurn(unit, true);
}

void BattleViewModel::enemyAttack(TileUnit& unit, TileObject& target, TileData& cell, double delay)
{
    unit.doPrepareForAttack(target, cell);
    enemyUnitDoneAction = true;
    TileData* at = &cell;
    // Only the cell travels into the delayed step, not the target, which may be gone by the time
    // the shot is due.
    laterInTurn(unit, delay, [at](TileUnit& acting) { acting.model().enemyFire(acting, *at); });
}

void BattleViewModel::enemyFire(TileUnit& unit, TileData& cell)
{
    // Both are taken before the attack, because the shot can destroy the unit or move the turn on.
    // After it, the unit may be reached only through the locked pointer.
    const uint64_t selection = selectionCount();
    std::weak_ptr<TileUnit> self = unit.weak_from_this();
    unit.doMarkedAttack(cell);
    // A shot that did not go off (the target was gone, or it was only previewed) must not leave the turn open.
    const auto acting = self.lock();
    // A shot still playing shows as bIsInAction and a completed one as attackedThisTurn. With
    // neither set in an unchanged turn, nothing else would end it.
    if (acting && !_gameFinished && selectionCount() == selection && selectedActor() == acting.get() &&
        !acting->bIsInAction && !acting->attackedThisTurn) {
        enemyEndTurn(*acting, true);
    }
}

void BattleViewModel::enemyWalk(TileUnit& unit, std::vector<TileData*> path, double delay)
{
    enemyUnitDoneAction = true;
    unit.steps.movementPath = std::move(path);
    laterInTurn(unit, delay, [](TileUnit& walker) {
        // The stamp is taken afresh when the walk starts, and the arrival is ignored if the turn
        // has changed hands or the game is paused. Otherwise a late arrival would select this unit
        // in the middle of another's turn.
        const uint64_t selection = walker.model().selectionCount();
        std::weak_ptr<TileUnit> self = walker.weak_from_this();
        walker.popStepAndAnimate([self, selection] {
            const auto arrived = self.lock();
            if (!arrived) {
                return;
            }
            BattleViewModel& battle = arrived->model();
            if (battle._gameIsPaused || battle._gameFinished || battle.selectionCount() != selection ||
                battle.selectedActor() != arrived.get()) {
                return;
            }
            // Selecting the unit again with the same weapon leads to a new decision from the cell
            // it has reached.
            arrived->selectUnit({arrived->currentWeaponIndex(), 0});
        });
    });
}

void BattleViewModel::enemySwitchWeapon(TileUnit& unit, int weaponIndex)
{
    enemyUnitDoneAction = true;
    // A switch back to a slot already tried this turn would go round for ever.
    if (std::find(switchedWeapons_.begin(), switchedWeapons_.end(), weaponIndex) != switchedWeapons_.end()) {
        enemyEndTurn(unit, true);
        return;
    }
    // Recorded before the selection, so that a decision started by it already finds this slot in
    // the list.
    switchedWeapons_.push_back(weaponIndex);
    unit.selectUnit({weaponIndex, 0});
}

// Closes the unit's turn. With false an enemy unit that has not attacked keeps its attack unspent;
// with true it is finished for the round.
void BattleViewModel::enemyEndTurn(TileUnit& unit, bool attacked)
{
    enemyUnitDoneAction = true;
    unit.movedThisTurn = true;
    // A neutral unit is picked again until it has attacked: its turn must end for good.
    if (attacked || neutral(unit)) {
        unit.attackedThisTurn = true;
    }
    // Comes last, so that whatever picks the next unit already sees the flags set above.
    unselectUnit();
}
