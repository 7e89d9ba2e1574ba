// Attack resolution: the preview of an attack and its area, the firing with the line of fire, one shot's chain
// (the scene's animation, the damage, the splash, the answer), the pre-emptive shot of an aiming unit, and the
// obstacle cell's side of a shot.

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "GameViews/BattleViewModel/TileUnitShip.hpp"

#include <engine/random.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using battle::UnitOwners;

// Carries an attack from the first press on a target to the end of the turn.
// TileActor::doMarkedAttack previews on the first press, filling barriers and neighbours, and on
// the second picks the object really struck and calls its attackedByUnitFirstAttack. That starts
// the scene's animation with one callback for the hit and one for the end, which meet in a shared
// ShotState. The splash over neighbours follows, then a possible answering shot, and the end
// callback comes last. The preview has to come first, because the shot uses the lists it leaves
// behind.
const SpecialBaseWeaponOptions& options()
{
    return BaseWeapon::specialBaseWeaponOptions;
}

// The weapons that fire in a straight line (beams and stings) and so meet the obstacles on the way.
bool hasLineOfFire(const GameWeapon* weapon)
{
    static const std::set<std::string> ids = {"1", "19", "20", "23", "9"};
    // A null weapon has no line of fire, so calculateBarriers finds nothing for it.
    return weapon && ids.count(weapon->id());
}

// Both ends count as being on the line, so callers have to leave out the target themselves.
bool onTheLine(GridPosition from, GridPosition to, GridPosition cell)
{
    const int left = std::min(from.x, to.x);
    const int right = std::max(from.x, to.x);
    const int top = std::min(from.y, to.y);
    const int bottom = std::max(from.y, to.y);
    if (cell.x < left || cell.x > right || cell.y < top || cell.y > bottom) {
        return false;
    }
    // In a vertical line the box test has already decided, and returning here avoids a division by
    // zero below.
    if (from.x == to.x) {
        return true;
    }
    // From (0,0) to (4,2), column 2 gives row 0 + 2 * 2 / 4 = 1, so (2,1) is on the line and (2,0)
    // is not. Each column has one matching row.
    const double row = from.y + static_cast<double>(to.y - from.y) * (cell.x - from.x) / (to.x - from.x);
    return battleRound(row) == cell.y;
}

// A percentage on the same scale as a cell's own chance; doMarkedAttack compares both with a roll
// of 1 to 100.
double neutralBarrierChance(const TileUnit& unit)
{
    return unit.catalogueId() == "3" ? 50 : 40;
}

// Only the movement flag is set; the menu's other fields keep their defaults, and no unit is
// named.
void showMovementControls(BattleViewModel& battle)
{
    ActionMenuParams menu;
    menu.hideMovement = false;
    battle.contract().showActionMenuForUnit(menu);
}

// The bookkeeping of one shot: the finishing step runs once, whatever order the callbacks come in.
struct ShotState {
    // This flag and animationOver may be set in either order. Where both are needed, whichever
    // comes second triggers the finish.
    bool dealt = false;
    bool animationOver = false;
    bool finished = false;
    // Set only when the damage step reports the unit alive, so a killed unit never answers.
    bool answerDue = false;
    // Empty until the damage step reports; attackOnce passes a value that is still empty on as
    // false.
    std::optional<bool> survived;
};

} // namespace

// Cells are stored first and units after them, and doMarkedAttack rolls in that same order. With
// show false the barriers are still collected and their cells marked, but the scene is told to
// hide the previews.
void TileActor::calculateBarriers(TileObject& attackedObject, bool show)
{
    BattleViewModel& battle = model();
    // Cleared before the weapon test, so that barriers from an earlier aim do not linger with a
    // weapon that has no line of fire.
    barriers.clear();
    GameWeapon* weapon = getCurrentWeapon();
    if (!hasLineOfFire(weapon)) {
        return;
    }
    const GridPosition from = position;
    const GridPosition to = attackedObject.position;
    const auto preview = [&](TileObject& barrier, double chance) {
        AttackInfoParams info;
        info.show = show;
        info.toDefender = &barrier;
        if (show) {
            info.damageData = calculateDamage(attackedObject, 1, true,
                                              BattleViewModel::getDistanceFromPointToPoint(from, barrier.position));
            info.accuracy = chance;
            info.barriers = true;
        }
        battle.contract().showAttackInfo(info);
    };
    for (TileData* cell : battle.cellsInOrder()) {
        // A cell with a unit on it is no barrier by itself, and the target's own cell must go
        // because the line includes its ends.
        if (cell == &attackedObject || cell->position == to || !cell->isDestroyable() ||
            !onTheLine(from, to, cell->position) || battle.otherUnitInTile(*cell)) {
            continue;
        }
        // A tile type without a chance of its own stops the shot in 20 of 100 cases.
        const double chance = static_cast<double>(cell->tileType->chance.value_or(20));
        barriers.push_back({cell, chance});
        cell->selectedForBarrier = true;
        cell->updateColorForAction();
        preview(*cell, chance);
    }
    for (const auto& unit : battle._unittiles) {
        if (unit->died || unit.get() == &attackedObject || !onTheLine(from, to, unit->position)) {
            continue;
        }
        const double chance = neutralBarrierChance(*unit);
        barriers.push_back({unit.get(), chance});
        if (TileData* cell = battle.tileAtPosition(unit->position)) {
            cell->selectedForBarrier = true;
            cell->updateColorForAction();
        }
        preview(*unit, chance);
    }
}

// Previews each victim of the blast and fills neighbours for the later splash. side is the side
// whose enemies are hit when the weapon has no friendly fire, and spareCells leaves obstacle cells
// out. The show callback gets the info without an accuracy and has to send it to the scene itself.
void TileActor::prepareBlast(TileData& targetTileData, int side, bool spareCells,
                             const std::function<void(AttackInfoParams&, TileObject& victim)>& show)
{
    BattleViewModel& battle = model();
    GameWeapon* weapon = getCurrentWeapon();
    // An area of 3 searches 2 cells around the centre. An area of 1 searches the centre alone,
    // which leaves neighbours empty and the shot without a splash.
    const int radius = static_cast<int>(attackArea()) - 1;
    const int firing = BattleViewModel::getDistanceFromPointToPoint(position, targetTileData.position);
    const bool friendlyFire = weapon && weapon->friendlyFire();
    std::vector<NeighbourTarget> area;
    for (TileData* cell : battle.getTilesFromPositionToRange(targetTileData.position, radius)) {
        TileObject* victim = nullptr;
        if (friendlyFire) {
            victim = battle.otherUnitInTile(*cell);
        } else {
            victim = battle.otherEnemyUnitInTileUnitOwner(*cell, side, true, true);
        }
        // The cell itself is hit only when no unit was found on it. Without friendly fire it is
        // also passed over if a unit of the firing side stands there.
        if (!victim && cell->isDestroyable() && !spareCells &&
            (friendlyFire || !battle.otherFriendlyUnitInTileUnitOwner(*cell, side, true, true))) {
            victim = cell;
        }
        if (!victim) {
            continue;
        }
        cell->updateColorForAction();
        // The centre is number 1, an adjacent cell 2, a cell two away 3. The number goes into
        // neighbours and returns as the area of the splash damage.
        const int number = BattleViewModel::getDistanceFromPointToPoint(cell->position, targetTileData.position) + 1;
        AttackInfoParams info;
        info.show = true;
        info.damageData = calculateDamage(*victim, number, true, firing);
        info.toDefender = victim;
        show(info, *victim);
        // The centre is previewed but kept out of the list, since the main hit already strikes it
        // and the splash would hit it a second time.
        if (cell != &targetTileData) {
            cell->selectedForNeighbourAttack = true;
            cell->updateColorForAction();
            area.push_back({victim, number});
        }
    }
    neighbours = std::move(area);
}

void TileActor::doPrepareForAttack(TileObject& attackedObject, TileData& targetTileData)
{
    BattleViewModel& battle = model();
    GameWeapon* weapon = getCurrentWeapon();
    attackedObject.preparedForAttack = true;
    // The view that turns belongs to the selected actor, which may be another than the one
    // preparing, or none.
    TileActor* turn = battle.selectedActor();
    if (turn && turn->view) {
        turn->view->turnToX(attackedObject.position.x);
    }
    const bool spareCells = weapon && engine::getBool(weapon->info(), "excludeAttackTileData");
    prepareBlast(targetTileData, owner, spareCells, [&](AttackInfoParams& info, TileObject& victim) {
        info.accuracy = 100;
        const auto* victimActor = dynamic_cast<const TileActor*>(&victim);
        // The critical chance is shown for cells and for actors of another side; a victim of the
        // attacker's own side gets none.
        if (!victimActor || victimActor->owner != owner) {
            info.critical = criticalPercent(victim);
        }
        battle.contract().showAttackInfo(info);
        if (victim.hasTileDamageDataOption(options().aiming).value && victim.view && turn) {
            victim.view->turnToX(turn->position.x);
        }
    });
}

void TileActor::doMarkedAttack(TileData& targetTileData)
{
    BattleViewModel& battle = model();
    TileObject* object = battle.otherUnitInTile(targetTileData);
    if (!object) {
        object = &targetTileData;
    }
    // In this mode the press goes to onActionRobber and neither preview nor shot follows.
    if (battle._gameType->name == "robberMode") {
        battle.onActionRobber(&targetTileData);
        return;
    }
    // A press on an unprepared object only previews it. The former target is released first, so it
    // cannot be fired at by a single press later.
    if (!object->preparedForAttack) {
        battle.unMarkPreparedForAttack();
        calculateBarriers(*object, true);
        doPrepareForAttack(*object, targetTileData);
        return;
    }
    movedThisTurn = true;
    if (hasTileDamageDataOption(options().invisible).value) {
        didTurnTileDamageDataForOption(options().invisible, true);
    }
    if (owner == UnitOwners::enemy) {
        if (hasTileDamageDataOption(options().defense).value) {
            didTurnTileDamageDataForOption(options().defense, true);
        }
        // An enemy's barriers are collected again right before the shot, with the previews hidden.
        // The other sides fire with the list from their preview.
        calculateBarriers(*object, false);
    }
    bIsInAction = true;
    if (auto* unit = dynamic_cast<TileUnit*>(this); unit && unit->tileWeapon) {
        ++unit->tileWeapon->activatedCount;
    }
    TileObject* struck = object;
    // Each barrier rolls in turn and the first success takes the shot. With chances of 20 and 40,
    // a roll of 35 passes the first and a roll of 12 is stopped by the second; if all fail, the
    // chosen target is struck.
    for (const Barrier& barrier : barriers) {
        if (static_cast<double>(engine::random(1, 100)) <= barrier.chance) {
            struck = barrier.tileData;
            break;
        }
    }
    TileActor* self = this;
    struck->attackedByUnitFirstAttack(
        *this, true, 1, [self, struck](std::function<void(bool)> next) { self->doOnNeighbourAttack(next, *struck); },
        [self](std::optional<bool>) {
            BattleViewModel& model = self->model();
            self->bIsInAction = false;
            if (self->owner == UnitOwners::enemy && self->hasTileDamageDataOption(options().aiming).value) {
                self->didTurnTileDamageDataForOption(options().aiming, true);
            }
            TileActor* turn = model.selectedActor();
            // The flag lets the turn end once per selected actor. If nobody is selected any more,
            // there is no turn left to close here.
            if (turn && !turn->attackedThisTurn) {
                turn->attackedThisTurn = true;
                model.unselectUnit();
            }
        });
}

// Calls the continuation once: at once with false when there is no area, otherwise with true after
// the last victim's splash is over.
void TileActor::doOnNeighbourAttack(std::function<void(bool)> continuation, TileObject& struck)
{
    // A copy, because a callback inside the loop may lead to a new preview that replaces
    // neighbours.
    const std::vector<NeighbourTarget> targets = neighbours;
    if (targets.empty()) {
        continuation(false);
        return;
    }
    auto running = std::make_shared<size_t>(targets.size());
    for (const NeighbourTarget& target : targets) {
        struck.attackStatistic.to = {true, target.attackedObject, true};
        model().doNeighbourAttack(*target.attackedObject, *this, struck, target.area, [running, continuation] {
            if (--*running == 0) {
                continuation(true);
            }
        });
    }
}

// The completion has to be called on each path, since doOnNeighbourAttack counts them. A victim
// that is already dead reports at once; otherwise the end of the animation does.
void BattleViewModel::doNeighbourAttack(TileObject& victim, TileActor& attacker, TileObject& struck, int area,
                                        std::function<void()> completion)
{
    if (victim.died) {
        completion();
        return;
    }
    ShotParams shot;
    shot.weapon = attacker.getCurrentWeapon();
    shot.unitAttacker = &attacker;
    shot.attackedObject = tileAtPosition(struck.position);
    // The ship's salvo and rocket splash from where they came in, every other blast from the struck object.
    const bool fromTheEdge = &attacker == tileUnitShip.get() && tileUnitShip->firesFromTheEdge();
    shot.coordinatesFrom = fromTheEdge ? tileUnitShip->coordinatesViewFor(nullptr) : struck.coordinatesView();
    shot.coordinatesTo = victim.coordinatesView();
    shot.neighbours = false;
    TileObject* hit = &victim;
    TileActor* from = &attacker;
    contract().neighbourShootFromObjectToObject(
        shot,
        [hit, from, area](const ShotParams&) {
            // Tested again at the moment of the hit, because the victim may have died since the
            // shot set out.
            if (!hit->died) {
                hit->dealNeighbourDamage({from, area, false, true, false}, {});
            }
        },
        [completion](const ShotParams&) { completion(); });
}

// firstAttack also serves as the permission for a pre-emptive shot. Answers and pre-emptive shots
// arrive with false, so they cannot set off another one.
void TileUnit::attackedByUnitFirstAttack(TileActor& attacker, bool firstAttack, int area, ShotOverCallback shotOver,
                                         SurvivedCallback end)
{
    attackOnce(attacker, firstAttack, area, std::move(shotOver), std::move(end), firstAttack);
}

// Settles the pre-emptive shot first, then runs hit, splash, answer and end in that order. Every
// path has to reach end, because the attacker stays busy until it is called.
void TileUnit::attackOnce(TileActor& attacker, bool firstAttack, int area, ShotOverCallback shotOver,
                          SurvivedCallback end, bool mayShootFirst)
{
    BattleViewModel& battle = model();
    TileActor* a = &attacker;
    // Held by the callbacks, so the unit outlives a scene that finishes after it has left the
    // battle.
    std::shared_ptr<TileUnit> self = shared_from_this();
    // Only one pre-emptive shot per attack, so two aiming units never shoot first at each other for ever.
    if (mayShootFirst && owner != UnitOwners::me && hasTileDamageDataOption(options().aiming).value &&
        attacker.owner != owner && a != battle.tileUnitShip.get() &&
        BattleViewModel::getDistanceFromPointToPoint(attacker.position, position) <= attackRange()) {
        // Passing false keeps the attacker from answering this shot; the aiming unit's own splash
        // still follows it.
        a->attackedByUnitFirstAttack(
            *this, false, 1, [self, a](std::function<void(bool)> next) { self->doOnNeighbourAttack(next, *a); },
            [self, a, firstAttack, area, shotOver, end](std::optional<bool> survived) {
                self->didTurnTileDamageDataForOption(options().aiming, true);
                // The attack goes on only if the attacker lives, was reported as surviving and is
                // still the selected actor. The last argument is false, so the aiming unit does
                // not shoot first again.
                if (!a->died && survived == true && self->model().selectedActor() == a) {
                    self->attackOnce(*a, firstAttack, area, shotOver, end, false);
                    return;
                }
                self->model().unMarkPreparedForAttack();
                // The attack is called off, but end still runs so the attacker can be released and
                // its turn closed.
                end(std::nullopt);
            });
        return;
    }
    GameWeapon* weapon = attacker.getCurrentWeapon();
    const WeaponOptions weaponOptions = weapon ? weapon->weaponOptions() : WeaponOptions{};
    const bool forHill = weaponOptions.canHillArmor || weaponOptions.canHillLife;
    ShotParams shot;
    shot.weapon = weapon;
    shot.unitAttacker = a;
    shot.attackedObject = this;
    shot.coordinatesFrom = attacker.coordinatesViewFor(this);
    shot.coordinatesTo = coordinatesView();
    shot.neighbours = !attacker.neighbours.empty();
    shot.willDamage = true;
    shot.forHill = forHill;
    // Healing stays out of the attack statistics, and a shot at oneself gets no entry for its
    // target.
    if (!forHill) {
        attackStatistic.from = {a};
        if (a != this) {
            attacker.attackStatistic.to = {true, this, true};
        }
    }
    // Fixed at the start, so both callbacks judge by the same value even if neighbours changes
    // meanwhile.
    const bool splash = *shot.neighbours;
    auto state = std::make_shared<ShotState>();
    // Several callbacks may call this and the first call wins. The splash goes out before the
    // answer is considered, so canDoAnsweredAttackToAttacker sees the state the splash has left.
    auto finish = [self, a, firstAttack, state, shotOver, end] {
        if (state->finished) {
            return;
        }
        state->finished = true;
        shotOver([self, a, firstAttack, state, end](bool) {
            if (firstAttack && state->answerDue && self->canDoAnsweredAttackToAttacker(*a)) {
                // The answer goes out as a non-first attack with an empty splash step, so it is
                // neither answered in turn nor spread to neighbours.
                a->attackedByUnitFirstAttack(
                    *self, false, 1, [](std::function<void(bool)> next) { next(false); },
                    [self, end](std::optional<bool>) {
                        self->model().unMarkPreparedForAttack();
                        end(std::nullopt);
                    });
                return;
            }
            self->model().unMarkPreparedForAttack();
            end(state->survived.value_or(false));
        });
    };
    battle.contract().shootFromObjectToObject(
        shot,
        [self, a, area, firstAttack, forHill, splash, state, finish](const ShotParams&) {
            // The main hit lands before the splash goes out: a presenter that calls back at once would otherwise
            // end the turn before the hit, and a killing hit would not end the battle.
            self->dealDamage({a, area, firstAttack, true, forHill},
                             [self, splash, state, finish](std::optional<bool> alive) {
                                 state->survived = alive;
                                 state->answerDue = alive == true;
                                 state->dealt = true;
                                 // Without a splash, both the damage and the animation must be
                                 // over. If the animation ended first, this line finishes the
                                 // shot; otherwise the animation's callback does.
                                 if (!splash && state->animationOver) {
                                     finish();
                                 }
                             });
            // With a splash the shot finishes right after the hit, without waiting for the main
            // animation.
            if (splash) {
                finish();
            }
        },
        [self, splash, state, finish](const ShotParams&) {
            state->animationOver = true;
            if (state->dealt) {
                showMovementControls(self->model());
                if (!splash) {
                    finish();
                }
            }
        });
}

// A cell neither shoots first nor answers, so this is the plain chain of hit, splash and end.
void TileData::attackedByUnitFirstAttack(TileActor& attacker, bool firstAttack, int area, ShotOverCallback shotOver,
                                         SurvivedCallback end)
{
    BattleViewModel& battle = model();
    ShotParams shot;
    shot.weapon = attacker.getCurrentWeapon();
    shot.unitAttacker = &attacker;
    shot.attackedObject = this;
    shot.coordinatesFrom = attacker.coordinatesViewFor(this);
    shot.coordinatesTo = coordinatesView();
    shot.neighbours = !attacker.neighbours.empty();
    shot.willDamage = true;
    attacker.attackStatistic.to = {true, this, true};
    auto state = std::make_shared<ShotState>();
    TileData* self = this;
    TileActor* a = &attacker;
    auto finish = [self, state, shotOver, end] {
        // Both callbacks call finish, and the one that comes second gets through. Unlike a unit's
        // shot, this holds with a splash too, so the splash waits for the main animation.
        if (state->finished || !state->dealt || !state->animationOver) {
            return;
        }
        state->finished = true;
        shotOver([self, end](bool) {
            self->model().unMarkPreparedForAttack();
            // A cell reports no survival, so the caller gets an empty value instead of true or
            // false.
            end(std::nullopt);
        });
    };
    battle.contract().shootFromObjectToObject(
        shot,
        [self, a, area, firstAttack, state, finish](const ShotParams&) {
            // The healing flag is false whatever the weapon, so a shot at an obstacle is dealt as
            // damage.
            self->dealDamage({a, area, firstAttack, true, false}, [state, finish](std::optional<bool>) {
                state->dealt = true;
                finish();
            });
        },
        [self, state, finish](const ShotParams&) {
            state->animationOver = true;
            if (state->dealt) {
                showMovementControls(self->model());
            }
            finish();
        });
}
