// Damage: the outcome of one hit (criticals, statuses, the split between armour and life, heals, rounding), and its
// application to a unit (pop-up, leech, mission counters, death) and to an obstacle (breaking, containers).

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using battle::UnitOwners;
using Range = std::pair<double, double>;

const SpecialBaseWeaponOptions& options()
{
    return BaseWeapon::specialBaseWeaponOptions;
}

// Whole numbers, halves up, but a fraction of a point keeps 1 (or -1).
double roundPool(double value)
{
    // Death is tested as a pool of exactly 0, so a remainder such as 0.3 must become 1 and not
    // round away: the unit lives on with one point.
    if (value > 0 && value < 1) {
        return 1;
    }
    if (value < 0 && value > -1) {
        return -1;
    }
    return battleRound(value);
}

std::optional<Range> roundRange(const std::optional<Range>& range)
{
    if (!range) {
        return std::nullopt;
    }
    const Range rounded{roundPool(range->first), roundPool(range->second)};
    if (rounded.second == 0) {
        return std::nullopt;
    }
    return rounded;
}

Range sum(const Range& a, const Range& b)
{
    return {a.first + b.first, a.second + b.second};
}

// A status's damage percent applied to a value and to the bounds of a range.
void applyStatus(const TileDamageData& status, std::optional<double>& dA, std::optional<double>& dL, Range& rA,
                 Range& rL)
{
    // calculateHpValue changes its two arguments in place. The loop below reuses that pair of
    // parameters for the low and high bound of one range, so the shown range shifts with the
    // rolled value. The dereference relies on filled optionals staying filled.
    status.calculateHpValue(dA, dL);
    for (Range* range : {&rA, &rL}) {
        std::optional<double> low = range->first;
        std::optional<double> high = range->second;
        status.calculateHpValue(low, high);
        *range = {*low, *high};
    }
}

const ResourceType* mission(const char* name)
{
    return ResourceTypes::type("missions", name);
}

// Adds to a mission counter, but only for a TileUnit of race "spacesuits" that has a game unit
// behind it. A null actor fails the cast and a zero amount is skipped, so callers pass whatever
// attacker they have without checking.
void raise(TileActor* actor, const char* counter, double amount)
{
    auto* unit = dynamic_cast<TileUnit*>(actor);
    if (unit && unit->unit && unit->raceName() == "spacesuits" && amount != 0) {
        unit->unit->incCurrentValueForOption(amount, mission(counter));
    }
}

// The kill counters a crew member's kill of that unit raises besides killedEnemies.
const char* killCounter(const TileUnit& victim)
{
    // Grays with these catalogue ids count as robots, so the robot test must stay ahead of the
    // plain "gray" test in the chain below. A race that matches nothing gives nullptr, and then
    // only killedEnemies is raised.
    static const std::set<std::string> robotGrays = {"19", "20", "21", "28", "29", "30",
                                                     "31", "32", "39", "40", "41", "42"};
    static const std::set<std::string> monsters = {"flora", "beast", "iglun", "polzun", "slug", "hodun"};
    const std::string race = victim.raceName();
    if (race == "zavr") {
        return "killedZavrs";
    }
    if (race == "soldiers" || race == "workers" || (race == "gray" && robotGrays.count(victim.catalogueId()))) {
        return "killedRobots";
    }
    if (race == "gray") {
        return "killedGrays";
    }
    return monsters.count(race) ? "killedMonsters" : nullptr;
}

bool shipTutorialStep()
{
    GameModel* game = GameModel::existing();
    return game && game->tutorial && game->tutorial->isActive() && game->tutorial->currentId == "c_14";
}

} // namespace

// Works out a hit without touching the target. kHpArmor and kHpLife of the outcome are the pools
// left after the hit, not the damage; toDamageArmor and toDamageLife hold the range of damage to
// show. A pool the hit does not work out stays empty. The dealing methods below hand the result to
// dealWithDamageData, which applies it.
AttackOutcome TileActor::calculateDamage(TileObject& target, int area, bool theoretical, std::optional<int> distance)
{
    AttackOutcome outcome;
    GameWeapon* weapon = getCurrentWeapon();
    if (!weapon) {
        return outcome;
    }
    const int measured = distance ? *distance : BattleViewModel::getDistanceFromPointToPoint(position, target.position);
    // A critical needs a real shot (not theoretical) with area 1; the flag also goes into the
    // request, so the weapon's roll takes it into account.
    outcome.isCritical = !theoretical && area == 1 && canShootCriticalForEnemy(target);
    DamageRequest request;
    request.distance = measured;
    request.area = area;
    request.theoretical = theoretical;
    request.numberOfShoots = numberOfShoots();
    request.isCritical = outcome.isCritical;
    DamageResult roll = weapon->calculateDamage(request);
    // Copied before the early returns, so a shot that carries only a special and no damage still
    // delivers it.
    outcome.kHpSpecial = roll.kHpSpecial;
    // The ship's shots: no life-first form, and the armour's excess always comes off life; in the tutorial's
    // ship step every shot breaks the armour.
    const bool ship = this == model().tileUnitShip.get();
    if (ship && shipTutorialStep()) {
        // Replaces the rolled armour damage, or supplies it where the roll had none. The shown
        // ranges still come from the roll.
        roll.kHpArmor = 1000;
    }
    if (!roll.kHpArmor && !roll.kHpLife) {
        return outcome;
    }
    const HpValues hp = target.getHp();
    const std::optional<double> A = hp.kHpArmor;
    const std::optional<double> L = hp.kHpLife;
    std::optional<double> dA = roll.kHpArmor;
    std::optional<double> dL = roll.kHpLife;
    Range rA = roll.theoreticalAttackInfo.kHpArmor.value_or(Range{0, 0});
    Range rL = roll.theoreticalAttackInfo.kHpLife.value_or(Range{0, 0});
    const WeaponOptions weaponOptions = weapon->weaponOptions();
    std::optional<double> newA;
    std::optional<double> newL;
    std::optional<Range> showA;
    std::optional<Range> showL;
    // The damage and healing blocks are separate tests, not alternatives: for a weapon with both
    // abilities the healing block runs second and its values replace those set here.
    if (weaponOptions.canDestroyArmor || weaponOptions.canDestroyLife) {
        // The target's defence goes first, then the attacker's aiming, each changing the result of
        // the one before. Both act on the rolled numbers before any pool is reduced, so the split
        // between armour and life already sees the final damage.
        if (const auto defense = target.hasTileDamageDataOption(options().defense); defense.value) {
            applyStatus(*defense.special, dA, dL, rA, rL);
        }
        if (const auto aiming = hasTileDamageDataOption(options().aiming); aiming.value) {
            applyStatus(*aiming.special, dA, dL, rA, rL);
        }
        // A protected target gets its current pools back as the result. The outcome is a fresh
        // one, so the critical flag and the special of the shot are dropped with the damage.
        if (target.hasTileDamageDataOption(options().protected_).value) {
            AttackOutcome unchanged;
            unchanged.kHpArmor = A;
            unchanged.kHpLife = L;
            return unchanged;
        }
        const bool oneNumber = weapon->damageDistributionIndepended();
        const double a = dA.value_or(0);
        const double l = dL.value_or(0);
        // Only armour can take the hit. With armour 10 and a roll of 3 and 2, a weapon with one
        // number leaves 7, while one with two separate numbers puts both on the armour and leaves
        // 5. The shown range is summed the same way.
        if (A && (!L || *L == 0)) {
            newA = oneNumber ? *A - a : *A - a - l;
            showA = oneNumber ? rA : sum(rA, rL);
        } else if (L && (!A || *A == 0)) {
            newL = oneNumber ? *L - l : *L - l - a;
            showL = oneNumber ? rL : sum(rA, rL);
        } else if (A && L && *A > 0 && *L > 0) {
            if (weapon->damageLifeFirst() && !ship) {
                if (!oneNumber) {
                    engine::logLine("battle: the weapon " + weapon->id() +
                                    " hurts life first but splits its damage in two; the hit changes nothing");
                    return outcome;
                }
                // Life takes the whole number and armour stays, unless life goes below 0, when
                // both pools are zeroed. Life 10, armour 5 and damage 12 give -2, so 0 and 0.
                const double d = dL ? *dL : a;
                newL = *L - d;
                newA = *A;
                showL = rL;
                if (*newL < 0) {
                    newA = 0;
                    newL = 0;
                }
                // The highest roll exceeds the life, so the excess is shown against armour: an
                // upper bound of 14 on life 10 shows 1 to 4.
                if (rL.second > *L) {
                    showA = Range{1, std::min(rL.second - *L, rL.second)};
                }
            } else if (oneNumber) {
                // Armour absorbs first and the rest goes through to life. Armour 5, life 10 and
                // damage 8 give armour -3, which becomes life 7 and armour 0.
                const double d = dA ? *dA : l;
                newA = *A - d;
                newL = *L;
                showA = rA;
                if (*newA < 0) {
                    newL = *L - std::abs(*newA);
                    newA = 0;
                }
                // As above with the pools swapped: an upper bound of 9 on armour 5 shows 1 to 4
                // against life.
                if (rA.second > *A) {
                    showL = Range{1, std::min(rA.second - *A, rA.second)};
                }
                if (*newL < 0) {
                    newA = 0;
                    showL = rL;
                }
            } else {
                newA = *A - a;
                newL = *L - l;
                showA = rA;
                showL = rL;
                // Each number hits its own pool, and armour damage beyond the armour passes to
                // life only if the weapon's life range reaches above 0 or the shooter is the ship.
                // Armour 5, life 10 with a roll of 8 and 2 give -3 and 8, then 0 and 5.
                if (*newA < 0 && (rL.second > 0 || ship)) {
                    newL = *newL - std::abs(*newA);
                    newA = 0;
                }
                // A unit whose life is used up keeps no armour either.
                if (*newL < 0) {
                    newA = 0;
                }
            }
        }
    }
    // Healing is negative damage, hence the subtraction: armour 8 of 10 with a roll of -5 gives
    // 13, capped at 10. A pool the target has no current value for counts from 0, but it must have
    // a maximum.
    if (weaponOptions.canHillArmor || weaponOptions.canHillLife) {
        const HpValues max = target.maxHp();
        if (weaponOptions.canHillArmor && max.kHpArmor && dA) {
            newA = std::min(*max.kHpArmor, A.value_or(0) - *dA);
            showA = rA;
        }
        if (weaponOptions.canHillLife && max.kHpLife && dL) {
            newL = std::min(*max.kHpLife, L.value_or(0) - *dL);
            showL = rL;
        }
    }
    // Rounding waits until here, so fractions from the statuses and the spill between pools are
    // rounded once, on the final value.
    if (newA) {
        outcome.kHpArmor = roundPool(*newA);
    }
    if (newL) {
        outcome.kHpLife = roundPool(*newL);
    }
    outcome.toDamageArmor = roundRange(showA);
    outcome.toDamageLife = roundRange(showL);
    return outcome;
}

// Without an attacker nothing is dealt and completion is not called. forHill plays no part in the
// calculation; it is set on the outcome afterwards to reach the view.
void TileObject::dealDamage(const DealDamageParams& params, SurvivedCallback completion)
{
    if (!params.attacker) {
        return;
    }
    AttackOutcome outcome = params.attacker->calculateDamage(*this, params.area, false);
    outcome.forHill = params.forHill;
    dealWithDamageData(outcome, params.attacker, std::move(completion));
}

// A splash hit is worked out at distance 1, whatever the firing distance was.
void TileObject::dealNeighbourDamage(const DealDamageParams& params, SurvivedCallback completion)
{
    if (!params.attacker) {
        return;
    }
    dealWithDamageData(params.attacker->calculateDamage(*this, params.area, false, 1), params.attacker,
                       std::move(completion));
}

// Applies the outcome, then measures what really changed, and from that feeds the pop-up, the
// leech, the mission counters and the death test. Completion gets true if the unit survived and
// false if it died, and it runs from the view's callback, after doDamageToObject.
void TileUnit::dealWithDamageData(const AttackOutcome& outcome, TileActor* attacker, SurvivedCallback completion)
{
    BattleViewModel& battle = model();
    const auto done = [completion](bool survived) {
        if (completion) {
            completion(survived);
        }
    };
    const HpValues before = getHp();
    setHp({outcome.kHpArmor, outcome.kHpLife, outcome.kHpSpecial});
    // Read back after setHp, so losses are counted from the pools the unit really holds and not
    // from the outcome's numbers.
    const HpValues after = getHp();
    ResultInfo popup;
    double totalLoss = 0;
    double lifeLoss = 0;
    for (const auto& [pool, name] : {std::pair{&HpValues::kHpArmor, "armor"}, std::pair{&HpValues::kHpLife, "life"}}) {
        if (!(before.*pool) || !(after.*pool)) {
            continue;
        }
        const double change = *(after.*pool) - *(before.*pool);
        // Only losses are collected: armour going from 10 to 7 adds a pop-up entry of -3, while a
        // healed pool adds nothing.
        if (change < 0) {
            totalLoss += -change;
            if (std::string_view(name) == "life") {
                lifeLoss += -change;
            }
            popup.resources.push_back(
                Resource::newWithData(ResourceTypes::type("features", name), engine::Record{{"value", change}}));
        }
    }
    popup.title = outcome.isCritical ? LOC("batlle.shootCritical") + " "
                                     : LOC("batlle.shootHit") + " " + LOC("features.damage") + ":";
    auto* leecher = dynamic_cast<TileUnit*>(attacker);
    if (totalLoss > 0 && leecher && leecher->raceName() == "polzun" && leecher->kHpLife) {
        const double missing = leecher->maxHp().kHpLife.value_or(0) - leecher->getHp().kHpLife.value_or(0);
        // The attacker regains half of the armour and life lost, up to its own missing life. A
        // loss of 5 gives 3, or 2 if only 2 points are missing. This stands before the death test,
        // so a killing hit feeds it as well.
        const double gain = std::min(battleRound(totalLoss / 2), missing);
        if (gain > 0) {
            ResultInfo got;
            got.title = LOC("converter.got") + ":";
            got.resources.push_back(
                Resource::newWithData(ResourceTypes::type("features", "life"), engine::Record{{"value", gain}}));
            battle.contract().showBattleResultAlert({got, leecher});
            HpValues healed;
            healed.kHpLife = leecher->getHp().kHpLife.value_or(0) + gain;
            leecher->setHp(healed);
            if (leecher->view) {
                leecher->view->updateHp(leecher->getHp());
            }
        }
    }
    // A critical hit's loss goes into sendCritDamage and, below, into sendDamage too. gotDamage
    // counts hits that cost life, not points.
    if (outcome.isCritical) {
        raise(attacker, "critAttack", 1);
        raise(attacker, "sendCritDamage", totalLoss);
    }
    raise(attacker, "sendDamage", totalLoss);
    if (lifeLoss > 0) {
        raise(this, "gotDamage", 1);
    }
    // Life decides if the unit has it; otherwise armour does. Life 4 with armour 0 is alive, and a
    // unit with neither pool cannot die because the missing armour counts as 1.
    const bool dead = after.kHpLife ? *after.kHpLife == 0 : after.kHpArmor.value_or(1) == 0;
    if (dead) {
        if (TileData* cell = battle.tileAtPosition(position)) {
            cell->clearTileData();
        }
        // The battle's settlement sorts casualties by this flag, so it is set at once and not in
        // the view's callback.
        died = true;
        raise(attacker, "killedEnemies", 1);
        if (const char* counter = killCounter(*this)) {
            raise(attacker, counter, 1);
        }
        DamageShowParams show;
        show.willDamage = true;
        show.willKilled = true;
        show.attackedObject = this;
        show.selfBombShoot =
            outcome.kHpSpecial && engine::getString(*outcome.kHpSpecial, "option") == options().selfbomb;
        show.attacker = attacker;
        battle.contract().doDamageToObject(show, [done] { done(false); });
        // A killing hit leaves here, so its loss pop-up is not shown.
        return;
    }
    if (!popup.resources.empty()) {
        battle.contract().showBattleResultAlert({popup, this});
    }
    GameWeapon* weapon = attacker ? attacker->getCurrentWeapon() : nullptr;
    DamageShowParams show;
    show.willDamage = !(attacker && attacker == battle.tileUnitShip.get() && weapon && weapon->id() == "27");
    show.willKilled = false;
    show.attackedObject = this;
    show.forHill = outcome.forHill;
    show.attacker = attacker;
    battle.contract().doDamageToObject(show, [done] { done(true); });
}

// An obstacle has only armour in play: the outcome's life is ignored. Completion gets nullopt,
// neither survived nor died.
void TileData::dealWithDamageData(const AttackOutcome& outcome, TileActor* attacker, SurvivedCallback completion)
{
    BattleViewModel& battle = model();
    const auto done = [completion] {
        if (completion) {
            completion(std::nullopt);
        }
    };
    // Attackers owned by unittiles leave obstacles whole, but completion still runs so that the
    // turn can go on.
    if (!attacker || attacker->owner == UnitOwners::unittiles) {
        done();
        return;
    }
    HpValues hit;
    hit.kHpArmor = outcome.kHpArmor;
    setHp(hit);
    DamageShowParams show;
    show.willDamage = true;
    show.attackedObject = this;
    show.attacker = attacker;
    if (kHpArmor && *kHpArmor == 0) {
        show.willKilled = true;
        TileData* self = this;
        const bool byPlayer = attacker->owner == UnitOwners::me || attacker->owner == UnitOwners::ship;
        clearTileData();
        died = true;
        // The tile is emptied and marked dead now, but its type changes only in this callback,
        // since the group is still needed to tell a container from a mountain. The tile and the
        // attacker are held by plain pointer and must outlive the callback.
        battle.contract().doDamageToObject(show, [self, attacker, byPlayer, done] {
            if (byPlayer) {
                if (self->tileType->group == "kontainer") {
                    self->model().contract().collectContainer(*self);
                    raise(attacker, "collectContainers", 1);
                } else {
                    raise(attacker, "killedMountains", 1);
                }
            }
            // The broken obstacle becomes grass without armour, and the colour is refreshed after
            // that so it reflects the new type.
            self->tileType = battle::tileType("grass");
            self->kHpArmor.reset();
            self->updateColorForAction();
            done();
        });
        return;
    }
    show.willKilled = false;
    battle.contract().doDamageToObject(show, done);
}
