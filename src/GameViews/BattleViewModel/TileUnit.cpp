/*
 * Implements a battle unit: its weapon slots, its armour and life, its timed statuses, and its
 * turn from selection to release. Features such as speed and accuracy are read from the underlying
 * game object on demand, while armour and life are battle copies that setHp replaces. Statuses
 * arrive through setHp or a restore, can change the owner, and are counted down by startTurn.
 * selectUnit picks the weapon and then starts a player or an automatic turn; unselectUnit undoes a
 * temporary change of owner.
 */
#include "GameViews/BattleViewModel/TileUnit.hpp"

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"

#include <engine/random.hpp>

#include <algorithm>

namespace {

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

const SpecialBaseWeaponOptions& options()
{
    return BaseWeapon::specialBaseWeaponOptions;
}

} // namespace

TileUnit::TileUnit(BattleViewModel& battleModel, int unitOwner, GameObjectPtr liveUnit)
    : TileActor(battleModel), unit(std::move(liveUnit))
{
    owner = unitOwner;
    if (GameUnit* live = gameUnit()) {
        // Slots are held by unique_ptr so that tileWeapon can point at one without the vector's
        // growth moving it. A game object that is not a GameUnit gets no slots but can still have
        // armour and life below.
        for (const auto& weapon : live->weaponsSpecial()) {
            tileWeaponSpecials.push_back(std::make_unique<TileWeapon>(TileWeapon{this, weapon, 0}));
        }
        for (const auto& weapon : live->weaponsStandart()) {
            tileWeaponStandarts.push_back(std::make_unique<TileWeapon>(TileWeapon{this, weapon, 0}));
        }
    }
    if (unit) {
        // The resource is copied into the battle unit, and setHp later replaces this copy. A
        // feature the object lacks leaves the pool empty, which differs from a pool of 0.
        if (Resource* armor = unit->getCurrentObjectForOption(feature("armor"))) {
            kHpArmor = *armor;
        }
        if (Resource* life = unit->getCurrentObjectForOption(feature("life"))) {
            kHpLife = *life;
        }
    }
}

GameUnit* TileUnit::gameUnit() const
{
    return dynamic_cast<GameUnit*>(unit.get());
}

std::string TileUnit::raceName() const
{
    const ResourceType* type = unit ? unit->unitType() : nullptr;
    return type ? type->name : std::string();
}

const std::string& TileUnit::catalogueId() const
{
    // The function returns a reference, so the empty answer needs storage that outlives the call.
    static const std::string none;
    return unit ? unit->id() : none;
}

const std::string& TileUnit::uniqId() const
{
    static const std::string none;
    return unit ? unit->uniqId() : none;
}

void TileUnit::setCurrentWeapon(TileWeapon* slot)
{
    tileWeapon = slot;
}

int TileUnit::currentWeaponIndex() const
{
    // The index counts from 1, so the second standard slot gives 2. A special or one-off slot is
    // not in this list and reports 1.
    for (size_t i = 0; i < tileWeaponStandarts.size(); ++i) {
        if (tileWeaponStandarts[i].get() == tileWeapon) {
            return static_cast<int>(i) + 1;
        }
    }
    return 1;
}

GameWeapon* TileUnit::getCurrentWeapon()
{
    // This getter also changes state: with no usable slot selected, the first standard slot
    // becomes the current one and stays so.
    if ((!tileWeapon || !tileWeapon->weapon) && !tileWeaponStandarts.empty()) {
        tileWeapon = tileWeaponStandarts.front().get();
    }
    return tileWeapon ? tileWeapon->weapon.get() : nullptr;
}

SpecialWeaponFound TileUnit::specialWeaponForOption(const std::string& option)
{
    for (size_t i = 0; i < tileWeaponSpecials.size(); ++i) {
        const TileWeapon& slot = *tileWeaponSpecials[i];
        // The type test after the comparison demands a text option, so whatever getString yields
        // for a missing one cannot match.
        if (slot.weapon && engine::getString(slot.weapon->deliveredData(), "option") == option &&
            engine::field(slot.weapon->deliveredData(), "option").is_string()) {
            return {static_cast<int>(i) + 1, tileWeaponSpecials[i].get()};
        }
    }
    return {};
}

bool TileUnit::canSelectSpecialWeapon(const TileWeapon* slot) const
{
    // Any status at all blocks the special weapons, whatever its option.
    return currentTilesDamageData.empty() && slot && slot->canSelect();
}

void TileUnit::addToCurrentTilesDamageData(const engine::Record& deliveredData)
{
    // The list is changed before the display is told, so the display sees the new status when it
    // asks.
    currentTilesDamageData.push_back(std::make_unique<TileDamageData>(deliveredData));
    model().contract().selectUnitForTilesDamageData(*this);
}

void TileUnit::restoreTileDamageData(const engine::Record& deliveredData, int64_t turnsInActive)
{
    currentTilesDamageData.push_back(std::make_unique<TileDamageData>(deliveredData, turnsInActive));
    model().contract().selectUnitForTilesDamageData(*this);
}

void TileUnit::didTurnTileDamageDataForOption(const std::string& option, bool force)
{
    // Advances at most one status per call, the oldest that matches. With "all" that is simply the
    // first in the list, and later ones wait until it is gone.
    for (auto it = currentTilesDamageData.begin(); it != currentTilesDamageData.end(); ++it) {
        TileDamageData& status = **it;
        if (option != options().all && status.option() != option) {
            continue;
        }
        status.didTurn();
        // Force drops the status even when it has turns left; without it a status that still runs
        // is only counted.
        if (status.isActive() && !force) {
            return;
        }
        // Erasing invalidates the iterator, so the loop must be left straight after. Pointers
        // handed out by hasTileDamageDataOption for this status die here as well.
        currentTilesDamageData.erase(it);
        model().contract().selectUnitForTilesDamageData(*this);
        return;
    }
}

TileDamageDataFound TileUnit::hasTileDamageDataOption(const std::string& option) const
{
    for (const auto& status : currentTilesDamageData) {
        if (status->isOption(option)) {
            return {true, status.get()};
        }
    }
    return {};
}

std::optional<double> TileUnit::featureValue(GameObject& object, const char* name, bool maximum)
{
    Resource* value =
        maximum ? object.getMaxObjectForOption(feature(name)) : object.getCurrentObjectForOption(feature(name));
    // A missing feature and an unreadable number both give nothing; the callers choose the
    // default, 0 for speed, response and accuracy.
    return value ? engine::readNumber(value->getValue()) : std::nullopt;
}

double TileUnit::movementRange() const
{
    return unit ? featureValue(*unit, "speed", false).value_or(0) : 0;
}

double TileActor::attackRange()
{
    GameWeapon* weapon = getCurrentWeapon();
    return weapon ? static_cast<double>(weapon->attackDistance()) : 0;
}

double TileActor::attackArea()
{
    GameWeapon* weapon = getCurrentWeapon();
    return weapon ? static_cast<double>(weapon->attackArea()) : 1;
}

double TileUnit::response() const
{
    return unit ? featureValue(*unit, "response", false).value_or(0) : 0;
}

double TileUnit::accuracy() const
{
    return unit ? featureValue(*unit, "accuracy", false).value_or(0) : 0;
}

double TileUnit::criticalPercent(const TileObject& target) const
{
    // Accuracy 30 against response 10 leaves 20; against response 45 it is held at 0 instead of
    // going negative.
    return std::max(0.0, accuracy() - target.response());
}

bool TileUnit::canShootCriticalForEnemy(const TileObject& target) const
{
    const double chance = criticalPercent(target);
    // The roll starts at 1, so a chance of 0 never passes and one of 100 or more always does.
    return chance >= static_cast<double>(engine::random(1, 100));
}

bool TileUnit::canDoAnsweredAttackToAttacker(TileActor& attacker)
{
    // Neither the unit's own side nor the ship is answered. Past the next check this call is more
    // than a question: it switches the weapon and can use up a status.
    if (attacker.owner == owner || &attacker == model().tileUnitShip.get()) {
        return false;
    }
    if (owner != battle::UnitOwners::enemy || !hasTileDamageDataOption(options().defense).value) {
        return false;
    }
    // The weapon is chosen before the distance is tested because attackRange reads the current
    // weapon. The switch remains even if the answer is then refused.
    setCurrentWeapon(tileWeaponStandarts.empty() ? nullptr : tileWeaponStandarts.front().get());
    GameWeapon* weapon = getCurrentWeapon();
    if (!weapon) {
        return false;
    }
    const WeaponOptions weaponOptions = weapon->weaponOptions();
    // A weapon that can restore armour or life never answers an attack.
    if (weaponOptions.canHillArmor || weaponOptions.canHillLife) {
        return false;
    }
    if (BattleViewModel::getDistanceFromPointToPoint(attacker.position, position) <= attackRange()) {
        // The forced turn removes the defense status however many turns it had left, so one status
        // pays for one answer.
        didTurnTileDamageDataForOption(options().defense, true);
        return true;
    }
    return false;
}

std::optional<double> TileUnit::poolValue(const std::optional<Resource>& pool)
{
    if (!pool) {
        return std::nullopt;
    }
    // A pool that exists but has no readable number counts as 0, while an absent pool stays empty.
    const auto value = engine::readNumber(pool->getValue());
    return battleRound(value.value_or(0));
}

HpValues TileUnit::getHp() const
{
    HpValues hp;
    hp.kHpArmor = poolValue(kHpArmor);
    hp.kHpLife = poolValue(kHpLife);
    return hp;
}

HpValues TileUnit::maxHp() const
{
    HpValues hp;
    if (!unit) {
        return hp;
    }
    // Maxima come from the game object, not from the battle copies that getHp reads, so damage in
    // battle does not lower them.
    if (const auto armor = featureValue(*unit, "armor", true)) {
        hp.kHpArmor = battleRound(*armor);
    }
    if (const auto life = featureValue(*unit, "life", true)) {
        hp.kHpLife = battleRound(*life);
    }
    return hp;
}

double TileActor::totalMaxHp() const
{
    const HpValues hp = maxHp();
    return hp.kHpArmor.value_or(0) + hp.kHpLife.value_or(0);
}

double TileActor::totalHp() const
{
    const HpValues hp = getHp();
    return hp.kHpArmor.value_or(0) + hp.kHpLife.value_or(0);
}

double TileUnit::hpPercent() const
{
    const double total = totalMaxHp();
    // Armour 50 of 100 and life 30 of 60 give 100 * 80 / 160 = 50. A unit without any maximum
    // reports 100, which also avoids dividing by zero.
    return total > 0 ? 100 * totalHp() / total : 100;
}

void TileUnit::setHp(const HpValues& hp)
{
    if (hp.kHpSpecial) {
        // The status must be stored first, because the branches below look it up in the list. They
        // search the whole list, so a status from an earlier hit can decide the branch too.
        addToCurrentTilesDamageData(*hp.kHpSpecial);
        const auto has = [this](const std::string& option) { return hasTileDamageDataOption(option).value; };
        // These options only leave their status; armour and life values sent along with them are
        // not applied.
        if (has(options().selftesla) || has(options().cloud) || has(options().selfsting) || has(options().selfflame)) {
            return;
        }
        // The unit changes sides, and its turn flags are cleared so that it can act for the new
        // owner. unselectUnit hands it back.
        if (has(options().telepat)) {
            owner = battle::UnitOwners::enemy;
            movedThisTurn = false;
            attackedThisTurn = false;
            return;
        }
        if (has(options().control)) {
            owner = battle::UnitOwners::me;
            movedThisTurn = false;
            attackedThisTurn = false;
            return;
        }
        // The amounts sent are ignored: a pool named in the hit drops straight to 0. A status with
        // none of the options above falls through to the ordinary values below.
        if (has(options().selfbomb) || has(options().radiation)) {
            if (hp.kHpArmor && kHpArmor) {
                kHpArmor = Resource::newWithData(feature("armor"), engine::Record{{"value", 0}});
            }
            if (hp.kHpLife && kHpLife) {
                kHpLife = Resource::newWithData(feature("life"), engine::Record{{"value", 0}});
            }
            return;
        }
    }
    // A pool changes only when the hit names it and the unit has it, so a hit cannot give armour
    // to a unit without any.
    if (hp.kHpArmor && kHpArmor) {
        double v = std::max(0.0, battleRound(*hp.kHpArmor));
        // The armour of such a tile stops at 1 instead of 0. startAutomaticTurn relies on exactly
        // this value to tell that the tile is broken.
        if (v == 0 && model().isTrubaTile(*this)) {
            v = 1;
        }
        kHpArmor = Resource::newWithData(feature("armor"), engine::Record{{"value", v}});
    }
    if (hp.kHpLife && kHpLife) {
        const double v = std::max(0.0, battleRound(*hp.kHpLife));
        kHpLife = Resource::newWithData(feature("life"), engine::Record{{"value", v}});
    }
}

std::string TileUnit::avatarPath() const
{
    GameUnit* live = gameUnit();
    return live ? live->avatarPath() : std::string();
}

bool TileUnit::canWalkOverTile(const TileData& cell) const
{
    // The tile table has to contain both names, as the results are used directly. Grass is matched
    // by its id, radiation by its whole group.
    const battle::TileType* grass = battle::tileType("grass");
    const battle::TileType* radiation = battle::tileType("radiation");
    if (cell.tileType->id == grass->id || cell.tileType->group == radiation->group) {
        return true;
    }
    GameUnit* live = gameUnit();
    if (!live) {
        return false;
    }
    const engine::Record& tiles = live->tiles();
    if (!tiles.is_array()) {
        return false;
    }
    // Other cells need their type id in the unit's own list; entries that are not numbers are
    // passed over.
    return std::any_of(tiles.begin(), tiles.end(), [&cell](const engine::Record& id) {
        const auto number = engine::readNumber(id);
        return number && *number == static_cast<double>(cell.tileType->id);
    });
}

bool TileUnit::onReleaseTouch()
{
    BattleViewModel& battle = model();
    const TileActor* selected = battle.selectedActor();
    if (!selected || battle._gameFinished) {
        return false;
    }
    // Taps count only while the player's side or the ship is selected, or while activeTileUnitShip
    // is set.
    if (selected->owner != battle::UnitOwners::me && selected->owner != battle::UnitOwners::ship &&
        !battle.activeTileUnitShip) {
        return false;
    }
    if (bIsInAction) {
        return false;
    }
    // A tap on a unit is handed to the cell beneath it, so both follow the same selection and
    // attack path. The tap counts as taken even when no cell is found.
    if (TileData* cell = battle.tileAtPosition(position)) {
        cell->onReleaseTouch();
    }
    return true;
}

void TileUnit::startTurn()
{
    tilePositionForCustomAttack.reset();
    movedThisTurn = false;
    attackedThisTurn = false;
    waitedTurn = false;
    preparedForAttack = false;
    // A status with `turns` 1 survives the first start at a counter of 1 and is removed at the
    // second, when 2 exceeds 1.
    didTurnTileDamageDataForOption(options().all, false);
}

void TileUnit::selectUnit(const SelectUnitParams& params)
{
    BattleViewModel& battle = model();
    battle.enemyUnitDoneAction = false;
    const int index = params.weaponIndex.value_or(1);
    // The index counts from 1. One out of range clears the slot, and getCurrentWeapon then falls
    // back to the first standard weapon.
    setCurrentWeapon(index >= 1 && static_cast<size_t>(index) <= tileWeaponStandarts.size()
                         ? tileWeaponStandarts[static_cast<size_t>(index) - 1].get()
                         : nullptr);
    if (battle._gameType->name == "robberMode") {
        // The slot is cleared before the one-off weapon is destroyed, since the current slot may
        // still point at the one from the previous selection.
        setCurrentWeapon(nullptr);
        oneOffWeapon.reset();
        if (GameModel* game = GameModel::existing(); game && game->objects) {
            const auto built = game->objects->gameUnits(
                GameUnitsParams{engine::Record::array({engine::Record{{"id", "14"}, {"typeId", "1"}}}), "weapons"});
            // If nothing is built, or the result is no weapon, the slot stays empty and the first
            // standard weapon serves instead.
            if (auto tool = built.empty() ? nullptr : std::dynamic_pointer_cast<GameWeapon>(built.front())) {
                oneOffWeapon = std::make_unique<TileWeapon>(TileWeapon{this, tool, 0});
                setCurrentWeapon(oneOffWeapon.get());
            }
        }
    }
    if (battle.selectedActor() != this) {
        // shared_from_this requires that the unit is already owned by a shared_ptr.
        battle._selectedUnit = shared_from_this();
    }
    battle.countSelection();
    // With activeMolly set the menu is shown for the ship, and this unit's turn does not start.
    if (battle.activeMolly) {
        ActionMenuParams menu;
        menu.show = true;
        menu.unit = battle.tileUnitShip.get();
        battle.contract().showActionMenuForUnit(menu);
        return;
    }
    battle.contract().setColorForObject(pColor.bselect, *this);
    // In "multy" the owner does not matter: every unit is played by hand.
    if (owner == battle::UnitOwners::me || battle._gameType->name == "multy") {
        startPlayerTurn();
    } else {
        startAutomaticTurn(params.delayTime.value_or(BattleViewModel::enemyActionDelay()));
    }
}

void TileUnit::startAutomaticTurn(double delay)
{
    BattleViewModel& battle = model();
    if (owner == battle::UnitOwners::unittiles && battle._turns % 2 != 0 &&
        specialWeaponForOption(options().selftesla).kHpSpecial) {
        // A tesla tile charges in odd rounds.
        attackedThisTurn = true;
        movedThisTurn = true;
        // selectUnit cleared this flag; it is set again here because no decision step will run for
        // this unit.
        battle.enemyUnitDoneAction = true;
        battle.unselectUnit();
        return;
    }
    // Comparing the optional with 1.0 also makes a tile without armour wait. Once setHp has left
    // the armour at 1, the tile goes on to the decision step.
    if (owner == battle::UnitOwners::unittiles && BattleViewModel::isTrubaTile(*this) &&
        specialWeaponForOption(options().radiation).kHpSpecial && getHp().kHpArmor != 1.0) {
        // A whole pipe waits until it is broken.
        attackedThisTurn = false;
        movedThisTurn = true;
        battle.enemyUnitDoneAction = true;
        battle.unselectUnit();
        return;
    }
    ActionMenuParams menu;
    menu.show = false;
    menu.unit = this;
    battle.contract().showActionMenuForUnit(menu);
    // The step receives the unit as an argument and captures only the delay, so the callback holds
    // no pointer of its own to this unit.
    battle.laterInTurn(*this, delay, [delay](TileUnit& unit) { unit.model().enemyDecisionStep(unit, delay); });
}

void TileUnit::unMarkPossibleMovementAndAttack()
{
    model().clearAllMarks();
}

void TileUnit::unMarkPossibleAttack()
{
    model().clearAttackMarks();
}

void TileUnit::unselectUnit()
{
    unMarkPossibleMovementAndAttack();
    neighbours.clear();
    // Reverses the change of owner made in setHp. Force ends the status regardless of its
    // remaining turns, so control lasts for one selection.
    if (hasTileDamageDataOption(options().telepat).value) {
        owner = battle::UnitOwners::me;
        didTurnTileDamageDataForOption(options().telepat, true);
    }
    // Unlike the telepat case, the turn flags are cleared as well, so the unit returned to the
    // enemy can still act for it.
    if (hasTileDamageDataOption(options().control).value) {
        owner = battle::UnitOwners::enemy;
        didTurnTileDamageDataForOption(options().control, true);
        movedThisTurn = false;
        attackedThisTurn = false;
    }
}
