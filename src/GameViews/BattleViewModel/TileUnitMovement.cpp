// A unit's half of movement and targeting: the movement search, the path and the walk, the attack and heal
// marking with the weapons' availability, the target test, and the player's taps on cells.

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "Utils/audio/GameAudio.hpp"

#include <algorithm>

namespace {

using battle::UnitOwners;

const SpecialBaseWeaponOptions& options()
{
    return BaseWeapon::specialBaseWeaponOptions;
}

// Cells are compared by position, so a neighbour can be tested before its cell is looked up.
bool contains(const std::vector<TileData*>& cells, GridPosition position)
{
    return std::any_of(cells.begin(), cells.end(),
                       [position](const TileData* cell) { return cell->position == position; });
}

} // namespace

bool TileUnit::steeredByPlayer() const
{
    return owner == UnitOwners::me || model()._gameType->name == "multy";
}

// Any action other than actionMove, the default 0 included, takes the attack branch.
MarkResult TileUnit::markPossibleAction(const MarkParams& params)
{
    return params.action == BattleViewModel::actionMove ? markMovement(params) : markAttack(params);
}

// Breadth-first search from the unit's own cell. spOpenSteps is a queue read by index and never
// popped, and spClosedSteps holds the cells already queued. The parent links written on the cells
// lead back to the start, and calculateMovementPath reads them later.
MarkResult TileUnit::markMovement(const MarkParams& params)
{
    BattleViewModel& battle = model();
    MarkResult result;
    TileData* start = battle.tileAtPosition(position);
    if (!start) {
        return result;
    }
    const std::optional<GridPosition> target = params.calculateWithPositionForAttack
                                                   ? params.calculateWithPositionForAttack
                                                   : params.calculateWithPositionForCustomAttack;
    const double reach = movementRange();
    // Both lists restart with the unit's cell. Its parent is cleared because the path walk stops
    // at the cell without one; a link left by an earlier search would carry the path on past the
    // unit.
    steps.spOpenSteps = {start};
    steps.spClosedSteps = {start};
    start->parentTile = nullptr;
    battle.paintMovementTile(*start, params.drawTiles);
    // A unit without reach gets its own cell painted but runs no search, even with a target, so
    // targetTile stays null.
    if (reach <= 0) {
        return result;
    }
    for (size_t i = 0; i < steps.spOpenSteps.size(); ++i) {
        TileData* current = steps.spOpenSteps[i];
        // This matches when the unit already stands on the target. A target met as a neighbour
        // ends the search below and is never queued.
        if (target && current->position == *target) {
            result.targetTile = current;
            return result;
        }
        for (const GridPosition& next : BattleViewModel::getTilesNextToTile(current->position)) {
            if (contains(steps.spClosedSteps, next)) {
                continue;
            }
            TileData* cell = battle.tileAtPosition(next);
            // The target is accepted before the occupancy and terrain tests, so a way can be found
            // to a cell where another unit stands.
            if (target && next == *target) {
                cell->parentTile = current;
                battle.paintMovementTile(*cell, params.drawTiles);
                result.selectedTiles.push_back(cell);
                result.targetTile = cell;
                return result;
            }
            if (battle.otherUnitInTile(*cell) || !canWalkOverTile(*cell)) {
                continue;
            }
            cell->parentTile = current;
            battle.paintMovementTile(*cell, params.drawTiles);
            result.selectedTiles.push_back(cell);
            // The score decides whether the search goes on from this cell; by now the cell is
            // already painted and returned. With a target the reach is ignored, so the search can
            // spread over the whole grid.
            if (cell->getGScore() <= reach || target) {
                steps.spOpenSteps.push_back(cell);
                steps.spClosedSteps.push_back(cell);
            }
        }
    }
    return result;
}

// Answers one of several questions, in this order: can the weapon heal this unit, can it act on a
// cell with a response, can it hit a unit on the cell, can it hit the cell itself. The first that
// applies decides, and a default answer means no.
CanSelectResult TileUnit::checkCanSelectForAttack(const CanSelectParams& params)
{
    BattleViewModel& battle = model();
    CanSelectResult answer;
    const WeaponOptions& weapon = params.weaponOptions;
    if (params.forHill) {
        const TileUnit* other = params.otherUnit;
        if (!other) {
            return answer;
        }
        const HpValues hp = other->getHp();
        const HpValues max = other->maxHp();
        // A pool counts as lacking when both its current and full values exist and differ: 70 of
        // 100 armour lacks 30, so a weapon with canHillArmor may heal it. A unit without that pool
        // never qualifies through it.
        const bool lacksArmor = hp.kHpArmor && max.kHpArmor && *max.kHpArmor - *hp.kHpArmor > 0;
        const bool lacksLife = hp.kHpLife && max.kHpLife && *max.kHpLife - *hp.kHpLife > 0;
        answer.boolValue = (lacksArmor && weapon.canHillArmor) || (lacksLife && weapon.canHillLife);
        return answer;
    }
    TileData* cell = params.tileData;
    if (!cell) {
        return answer;
    }
    // Such a weapon aims at the cell, not at a unit on it, so otherUnit stays null.
    if (weapon.canCheckResponse) {
        answer.boolValue = cell->tileType->response.has_value() && !cell->died;
        answer.tileData = answer.boolValue ? cell : nullptr;
        return answer;
    }
    // A cell with an invisible unit falls through to the cell test below, where the search for
    // live units refuses it. An invisible unit therefore does not make its cell a target either.
    if (TileUnit* target =
            battle.otherEnemyUnitInTileUnitOwner(*cell, owner, weapon.canDestroyArmor, weapon.canDestroyLife);
        target && !target->hasTileDamageDataOption(options().invisible).value) {
        if (weapon.specialOption == options().paralyzed && BattleViewModel::isMomGray(*target)) {
            return answer;
        }
        // A unit that already carries a status under the weapon's special option is not offered
        // again.
        if (weapon.specialOption && target->hasTileDamageDataOption(*weapon.specialOption).value) {
            return answer;
        }
        // The enemy side needs a further reason to hit a neutral unit, taken from its neighbours.
        // Other attackers skip this test.
        if (owner == UnitOwners::enemy && target->raceName() == "tiles") {
            answer.boolValue = neutralTargetAllowed(*target);
            if (answer.boolValue) {
                answer.otherUnit = target;
                answer.tileData = cell;
            }
            return answer;
        }
        answer.boolValue = true;
        answer.otherUnit = target;
        answer.tileData = cell;
        return answer;
    }
    if (cell->isDestroyable()) {
        // A live unit on a destroyable cell shields it: had the unit been a valid target, the
        // branch above would have returned already.
        for (const auto& unit : battle._units) {
            if (!unit->died && unit->position == cell->position) {
                return answer;
            }
        }
        // The cell itself is the target here, so the answer carries tileData and no otherUnit.
        if (weapon.canDestroyArmor && !battle.otherFriendlyUnitInTileUnitOwner(*cell, owner, true, true)) {
            answer.boolValue = true;
            answer.tileData = cell;
        }
    }
    return answer;
}

// Scans the cells around the target column by column; for a target at (4, 4) that is (3, 3) to (5,
// 5) without the centre. With no live neighbour the answer is no. For an isTrubaTile target one
// enemy neighbour forbids the shot and any other neighbour allows it. For other targets the first
// neighbour that is not itself neutral decides, so the scan order matters.
bool TileUnit::neutralTargetAllowed(const TileUnit& target) const
{
    const BattleViewModel& battle = model();
    bool anyOther = false;
    for (int x = target.position.x - 1; x <= target.position.x + 1; ++x) {
        for (int y = target.position.y - 1; y <= target.position.y + 1; ++y) {
            const GridPosition at{x, y};
            if (!at.onGrid() || at == target.position) {
                continue;
            }
            const auto all = battle.getUnits();
            const auto found = std::find_if(all.begin(), all.end(), [&](const auto& unit) {
                return !unit->died && unit.get() != &target && unit->position == at;
            });
            if (found == all.end()) {
                continue;
            }
            anyOther = true;
            const TileUnit& next = **found;
            if (BattleViewModel::isTrubaTile(target)) {
                if (next.owner == UnitOwners::enemy) {
                    return false;
                }
                continue;
            }
            // Neutral neighbours decide nothing, but they have set anyOther, so a target
            // surrounded by them alone is allowed.
            if (next.owner == UnitOwners::unittiles) {
                continue;
            }
            if (next.owner == UnitOwners::enemy) {
                // Beside an enemy unit the target is allowed once its own recorded attack is done
                // and was aimed at an enemy unit. The cast gives null for a missing defender or
                // one that is no actor, which counts as no.
                const TileObject* defender = target.attackStatistic.to.defender;
                const auto* defenderUnit = dynamic_cast<const TileActor*>(defender);
                return target.attackStatistic.to.done && defenderUnit && defenderUnit->owner == UnitOwners::enemy;
            }
            return false;
        }
    }
    return anyOther;
}

// Collects what the weapon can aim at within reach. Without a custom weapon it also sets the
// selection flags on the cells and reports to the action menu; with one it leaves both alone, so
// it can be used as a mere question.
MarkResult TileUnit::markAttack(const MarkParams& params)
{
    BattleViewModel& battle = model();
    MarkResult result;
    GameWeapon* weapon = params.customWeapon ? params.customWeapon : getCurrentWeapon();
    if (!weapon) {
        // The player still gets the menu for a unit without a weapon, with its current slot shown
        // as unavailable.
        if (!params.customWeapon && steeredByPlayer()) {
            showMenuWithAvailability(false);
        }
        return result;
    }
    const WeaponOptions weaponOptions = weapon->weaponOptions();
    const bool heals = weaponOptions.canHillArmor || weaponOptions.canHillLife;
    // A given range wins, then the custom weapon's own distance, then the unit's attackRange().
    // The cast below drops the fraction, so 3.7 searches 3 cells.
    const double reach = params.calculateWithCustomRange
                             ? *params.calculateWithCustomRange
                             : (params.customWeapon ? static_cast<double>(weapon->attackDistance()) : attackRange());
    for (TileData* cell : battle.getTilesFromPositionToRange(position, static_cast<int>(reach))) {
        if (heals) {
            // Cells already marked are left out of the result, here and in the attack branch.
            // Earlier marks must be cleared before a repeated call, or the lists come back short
            // and the menu may show the weapon as unavailable.
            if (!params.customWeapon && cell->selectedForHill) {
                continue;
            }
            TileUnit* friendly = battle.otherFriendlyUnitInTileUnitOwner(*cell, owner, weaponOptions.canHillArmor,
                                                                         weaponOptions.canHillLife);
            if (!friendly || !checkCanSelectForAttack({true, friendly, weaponOptions, cell}).boolValue) {
                continue;
            }
            if (!params.customWeapon) {
                // The flag is set even when drawTiles is off; that option leaves out the
                // recolouring alone. Silent marks therefore still need clearing.
                cell->selectedForHill = true;
                if (params.drawTiles) {
                    cell->updateColorForAction();
                }
            }
            result.selectedTiles.push_back(cell);
            result.unitsForAttack.push_back(friendly);
            continue;
        }
        if (!params.customWeapon && cell->selectedForAttack) {
            continue;
        }
        const CanSelectResult can = checkCanSelectForAttack({false, nullptr, weaponOptions, cell});
        if (!can.boolValue) {
            continue;
        }
        if (!params.customWeapon) {
            cell->selectedForAttack = true;
            if (params.drawTiles) {
                cell->updateColorForAction();
            }
        }
        result.selectedTiles.push_back(cell);
        // A destroyable cell or a cell with a response has no unit, so selectedTiles can be longer
        // than unitsForAttack.
        if (can.otherUnit) {
            result.unitsForAttack.push_back(can.otherUnit);
        }
    }
    if (!params.customWeapon && steeredByPlayer()) {
        showMenuWithAvailability(!result.selectedTiles.empty());
    }
    return result;
}

// Puts the current slot first with the result the caller already has, then tries the other
// standard slots from the same position.
void TileUnit::showMenuWithAvailability(bool currentAvailable)
{
    std::vector<WeaponAvailability> availability;
    availability.push_back({tileWeapon, currentAvailable});
    if (tileWeaponStandarts.size() > 1) {
        for (const auto& slot : tileWeaponStandarts) {
            // Empty slots and weapons whose accuracyAtDistance(1) tests false are left out of the
            // menu altogether, not listed as unavailable.
            if (slot.get() == tileWeapon || !slot->weapon || !slot->weapon->accuracyAtDistance(1)) {
                continue;
            }
            MarkParams silent;
            silent.action = BattleViewModel::actionAttack;
            silent.drawTiles = false;
            // The custom weapon keeps markAttack from marking cells and from calling this method
            // again, which would otherwise recurse without end.
            silent.customWeapon = slot->weapon.get();
            const MarkResult found = markAttack(silent);
            availability.push_back({slot.get(), !found.unitsForAttack.empty() || !found.selectedTiles.empty()});
        }
    }
    ActionMenuParams menu;
    menu.show = true;
    menu.unit = this;
    menu.weaponsCanShoots = std::move(availability);
    model().contract().showActionMenuForUnit(menu);
}

// Turns the parent links of the last movement search into steps.movementPath, in walking order,
// for popStepAndAnimate to use up. It also spends the move: the selected actor is flagged as moved
// before any step is taken, even if the path turns out empty.
std::vector<TileData*> TileUnit::calculateMovementPath(TileData& target)
{
    BattleViewModel& battle = model();
    battle.unMarkPreparedForAttack();
    if (TileActor* selected = battle.selectedActor()) {
        selected->movedThisTurn = true;
    }
    for (TileData* cell : battle.cellsInOrder()) {
        if (cell->selectedForMovement) {
            cell->selectedForMovement = false;
            cell->updateColorForAction();
        }
    }
    steps.movementPath.clear();
    // This race jumps: its path is the cell before the target and then the target. Next to the
    // target that first cell is the unit's own.
    if (raceName() == "polzun") {
        if (target.parentTile) {
            steps.movementPath.push_back(target.parentTile);
        }
        steps.movementPath.push_back(&target);
    } else {
        // A path without a loop cannot have more steps than the grid has cells, so the guard ends
        // the walk if the parent links form a ring.
        int guard = battle::kMapWidth * battle::kMapHeight;
        // Inserting at the front reverses the links: with start A, then B, then target C, the list
        // becomes C and then B, C. A has no parent and stays out.
        for (TileData* cell = &target; cell && cell->parentTile && guard > 0; cell = cell->parentTile, --guard) {
            steps.movementPath.insert(steps.movementPath.begin(), cell);
        }
    }
    for (TileData* cell : steps.movementPath) {
        battle.paintMovementTile(*cell, true);
    }
    return steps.movementPath;
}

// Takes one step per call and calls itself again when the view reports arrival. bIsInAction stays
// set between steps, which makes onCellReleaseTouch refuse taps. The call that finds the path
// empty ends the walk.
void TileUnit::popStepAndAnimate(std::function<void()> done)
{
    BattleViewModel& battle = model();
    if (steeredByPlayer()) {
        ActionMenuParams menu;
        menu.hideMovement = true;
        battle.contract().showActionMenuForUnit(menu);
    }
    bIsInAction = true;
    if (steps.movementPath.empty()) {
        // The old marks go and the busy flag drops before done runs, because done may mark new
        // targets from the cell reached.
        unMarkPossibleMovementAndAttack();
        bIsInAction = false;
        if (steeredByPlayer()) {
            ActionMenuParams menu;
            menu.hideMovement = false;
            battle.contract().showActionMenuForUnit(menu);
        }
        if (done) {
            done();
        }
        return;
    }
    TileData* cell = steps.movementPath.front();
    // The step is removed first, so an empty list now means that this is the last one: with B, C
    // the flag is false for B and true for C.
    steps.movementPath.erase(steps.movementPath.begin());
    MoveStepParams step;
    step.tileUnit = this;
    step.tileData = cell;
    step.theLastMovement = steps.movementPath.empty();
    if (raceName() == "polzun") {
        // The jump is not animated when the first cell of the path is the one the unit stands on.
        step.teleportAnimation = !(cell->position == position);
    } else {
        step.animated = true;
    }
    // The animation may outlast the unit, so the callback holds it weakly. If the unit is gone the
    // walk stops and done is not called.
    std::weak_ptr<TileUnit> self = weak_from_this();
    battle.contract().moveTileUnitToTileData(step, [self, done](TileUnit&, TileData& arrived) {
        const auto unit = self.lock();
        if (!unit) {
            return;
        }
        unit->setPosition(arrived.position.x, arrived.position.y);
        arrived.selectedForMovement = false;
        arrived.updateColorForAction();
        // Damage from the cell is handled after the position is updated and before the next step,
        // so cells along the way count as well as the last.
        if (arrived.tileType->group == "damage") {
            unit->model().manipulateWithTileDataDamages(unit.get());
        }
        unit->popStepAndAnimate(done);
    });
}

// Paints free, walkable cells anywhere on the grid without regard to reach. It writes no parent
// links, unlike markMovement.
bool TileUnit::selectAllTilesForMovement()
{
    BattleViewModel& battle = model();
    bool any = false;
    for (TileData* cell : battle.cellsInOrder()) {
        if (!battle.otherUnitInTile(*cell) && canWalkOverTile(*cell)) {
            battle.paintMovementTile(*cell, true);
            any = true;
        }
    }
    return any;
}

void TileUnit::startPlayerTurn()
{
    audio::playSound("battle", "tapUnit");
    if (!movedThisTurn) {
        markPossibleAction(MarkParams::move());
    }
    GameWeapon* weapon = getCurrentWeapon();
    const bool stinging = raceName() == "iglun" && (specialWeaponForOption(options().selfsting).kHpSpecial ||
                                                    specialWeaponForOption(options().selfflame).kHpSpecial);
    // These units go through onActionSpec(1) in place of the usual attack marking. As markAttack
    // is then not called from here, the menu it would have shown is sent by hand.
    if ((weapon && weapon->id() == "15") || stinging) {
        BattleViewModel& battle = model();
        battle.onActionSpec(1);
        if (!movedThisTurn) {
            markPossibleAction(MarkParams::move());
        }
        ActionMenuParams menu;
        menu.show = true;
        menu.unit = battle.selectedActor();
        battle.contract().showActionMenuForUnit(menu);
        return;
    }
    markPossibleAction(MarkParams::attack());
}

// Routes a tap to the acting unit or ship: a marked target is attacked, a marked free cell is
// walked to. False means the tap was refused; true is returned even when the cell had nothing to
// do.
bool BattleViewModel::onCellReleaseTouch(TileData& cell)
{
    TileActor* selected = selectedActor();
    // Once the battle is decided its end is on the way: no tap acts any more.
    if (!selected || _gameFinished ||
        (selected->owner != battle::UnitOwners::me && selected->owner != battle::UnitOwners::ship &&
         !activeTileUnitShip)) {
        return false;
    }
    // While the ship is active it acts in place of the selected unit.
    TileActor* actor = activeTileUnitShip && tileUnitShip ? static_cast<TileActor*>(tileUnitShip.get()) : selected;
    // During activeMolly the ship alone may act, and an actor still walking or acting takes no new
    // order.
    if ((activeMolly && actor != tileUnitShip.get()) || actor->bIsInAction) {
        return false;
    }
    // Target marks come before movement marks when a cell has both.
    if (cell.selectedForAttack || cell.selectedForHill) {
        actor->doMarkedAttack(cell);
        return true;
    }
    auto* unit = dynamic_cast<TileUnit*>(actor);
    // A tap on the unit's own cell starts a walk too. For a unit that does not jump the path is
    // empty, so the code below runs at once and the unit attacks from where it stands.
    if (unit && ((cell.selectedForMovement && !otherUnitInTile(cell)) || cell.position == unit->position)) {
        unit->calculateMovementPath(cell);
        std::weak_ptr<TileUnit> self = unit->weak_from_this();
        unit->popStepAndAnimate([self] {
            const auto walker = self.lock();
            if (!walker) {
                return;
            }
            BattleViewModel& battle = walker->model();
            if (battle._gameType->name == "robberMode") {
                walker->startTurn();
                battle.unselectUnit();
                return;
            }
            GameWeapon* weapon = walker->getCurrentWeapon();
            // These weapons are put away after a move: the first standard slot becomes current, or
            // none if the unit has no standard weapons.
            if (weapon && (weapon->id() == "15" || weapon->id() == "22")) {
                walker->setCurrentWeapon(
                    walker->tileWeaponStandarts.empty() ? nullptr : walker->tileWeaponStandarts.front().get());
                battle.onActionSpec(1);
                return;
            }
            walker->markPossibleAction(MarkParams::attack());
        });
    }
    return true;
}
