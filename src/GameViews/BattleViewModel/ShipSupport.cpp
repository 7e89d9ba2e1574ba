// The ship's support once a round: the phase with its prices, the gun and the control shot (marking, preview,
// payment, firing and the hand-over afterwards), and the repair and heal of the whole squad.

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "GameViews/BattleViewModel/TileUnitShip.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"

#include <engine/random.hpp>

#include <algorithm>

namespace {

using battle::UnitOwners;

// Turns the ship's buttons into an aimed shot or an immediate repair of the squad, and prices
// both. Aiming goes through toggleShipAim to TileUnitShip::selectUnit, which arms a slot and marks
// cells; doMarkedAttack then previews on one press and pays and fires on the next. Payment comes
// before any effect, and bIsInAction keeps the ship's buttons shut until the scene calls back. The
// last callback of a shot, or the first of a repair, frees the ship and deals with the unit that
// was waiting. Slot numbers count from one.
constexpr size_t kGunSlot = 1;
constexpr size_t kRepairSlot = 2;
constexpr size_t kHealSlot = 3;
constexpr size_t kControlSlot = 4;
const PaletteColor kDimmed{0, 0, 0, 0.1};

// The selected unit's action counts as well as the ship's, since both work on the same marks and
// the same selection. A missing ship or unit counts as idle.
bool busy(const BattleViewModel& battle)
{
    return (battle.tileUnitShip && battle.tileUnitShip->bIsInAction) ||
           (battle._selectedUnit && battle._selectedUnit->bIsInAction);
}

// Opening and closing the phase both go by this test, so in other game types the top panel is left
// untouched.
bool hasSupportPhase(const BattleViewModel& battle)
{
    return battle.tileUnitShip && battle._gameType && battle._gameType->name == "single";
}

// Slots are numbered from one and the vector from zero, so slot 4 reads index 3. Slot 0 or a slot
// past the end gives null, which callers have to handle.
TileWeapon* shipSlot(TileUnitShip& ship, size_t slot)
{
    return slot >= 1 && slot <= ship.tileWeaponStandarts.size() ? ship.tileWeaponStandarts[slot - 1].get() : nullptr;
}

// A second press of a ship's shot button takes the aim back; the first one aims with that slot.
void toggleShipAim(BattleViewModel& battle, size_t slot)
{
    if (battle.activeTileUnitShip) {
        battle.clearAllMarks();
        battle.activeTileUnitShip = false;
        return;
    }
    // The ship is dereferenced without a test, so callers check tileUnitShip first. selectUnit
    // raises activeTileUnitShip, and that sends the next press into the branch above.
    battle.tileUnitShip->selectUnit({static_cast<int>(slot), std::nullopt});
}

// The amount a unit gets of one pool: what it lacks, capped by five per generation or a draw of 5 to 15.
double supportShare(const TileUnit& unit, std::optional<double> current, std::optional<double> maximum)
{
    const GameUnit* live = unit.gameUnit();
    const std::optional<int64_t> generation = live ? live->generation() : std::nullopt;
    // Generation 2 gives a cap of 10: a unit at 30 of 37 gets the 7 it lacks, one at 20 of 37 gets
    // 10. Without a generation the cap is drawn again on each call.
    const double cap = generation ? 5.0 * static_cast<double>(*generation) : static_cast<double>(engine::random(5, 15));
    return std::min(maximum.value_or(0) - current.value_or(0), cap);
}

} // namespace

// Works out amounts without changing a unit, so it serves the panel's prices as well as the real
// repair. A wounded unit can stand in both lists, once for each pool. The shares hold plain
// pointers to the units, so a plan is for use at once, not for keeping.
ShipSupportPlan BattleViewModel::calculateShipRepairWeapon()
{
    ShipSupportPlan plan;
    for (const auto& unit : getUnits(UnitOwners::me)) {
        if (unit->died) {
            continue;
        }
        const HpValues hp = unit->getHp();
        const HpValues max = unit->maxHp();
        // A pool without a value is skipped, which differs from a pool at 0: a unit with no armour
        // value is left out, while one whose armour is shot down to 0 gets its share.
        if (hp.kHpArmor) {
            const double amount = supportShare(*unit, hp.kHpArmor, max.kHpArmor);
            plan.totalForArmor += amount;
            // A unit at its maximum has an amount of 0 and stays off the list, so no scene shot is
            // sent for it later.
            if (amount > 0) {
                plan.unitsArmor.push_back({unit.get(), amount});
            }
        }
        if (hp.kHpLife) {
            const double amount = supportShare(*unit, hp.kHpLife, max.kHpLife);
            plan.totalForMed += amount;
            if (amount > 0) {
                plan.unitsLife.push_back({unit.get(), amount});
            }
        }
    }
    return plan;
}

// Returns false before touching the panel when there is no support phase, and true once the panel
// is up and activeMolly is set.
bool BattleViewModel::startMollyTurn()
{
    if (!hasSupportPhase(*this)) {
        return false;
    }
    const ShipSupportPlan plan = calculateShipRepairWeapon();
    const auto enemies = getUnits(UnitOwners::enemy);
    const auto alive = std::count_if(enemies.begin(), enemies.end(), [](const auto& unit) { return !unit->died; });
    TopPanelParams panel;
    panel.show = true;
    // Prices reach the panel as negative numbers: a total of 12 becomes -12, and 0 means there is
    // nothing to restore.
    panel.repair = plan.totalForArmor > 0 ? -plan.totalForArmor : 0;
    panel.hill = plan.totalForMed > 0 ? -plan.totalForMed : 0;
    // No control shot at the last enemy.
    panel.control = alive == 1 ? 0 : -1;
    contract().showTopPanelView(panel);
    activeMolly = true;
    clearAllMarks();
    if (_selectedUnit) {
        contract().setColorForObject(kDimmed, *_selectedUnit);
    }
    return true;
}

// The result is true in every game type, whether or not there was a panel to hide.
bool BattleViewModel::stopMollyTurn()
{
    if (hasSupportPhase(*this)) {
        TopPanelParams panel;
        panel.show = false;
        contract().showTopPanelView(panel);
        activeMolly = false;
    }
    return true;
}

// True means the amount has been taken, so callers must stop on false. An unknown resource or a
// missing game fails silently; a refused payment also posts a result that names the resource.
bool BattleViewModel::payMainResource(const std::string& resource, double amount)
{
    GameModel* game = GameModel::existing();
    const ResourceType* type = ResourceTypes::type("features", resource);
    if (!game || !type) {
        return false;
    }
    // The model only knows increments here, so the price is negated: 12 metals go in as -12.
    const ResourceChangeResult paid = game->incMainResources(
        IncMainResourcesParams{{Resource::newWithData(type, engine::Record{{"value", -amount}})}, {}});
    if (paid.value) {
        return true;
    }
    ResultInfo info;
    info.title = LOC("main.notEnoughtResource");
    // The model may say which resource ran short; if it does not, the requested one is shown.
    info.resources.push_back(
        Resource::newWithData(paid.resourceType ? paid.resourceType : type, engine::Record::object()));
    postResultEvent("showBattleViewResult", info);
    return false;
}

// True means the press was accepted, also when it took the aim back.
bool BattleViewModel::selectShipGun()
{
    if (!tileUnitShip || busy(*this)) {
        return false;
    }
    toggleShipAim(*this, kGunSlot);
    return true;
}

// The control shot is only aimed here and gets paid for in doMarkedAttack. Repair and healing need
// no target, so they are paid for and started at once. An unknown name returns false.
bool BattleViewModel::selectShipWeapon(const std::string& name)
{
    if (!tileUnitShip || busy(*this)) {
        return false;
    }
    if (name == "control") {
        toggleShipAim(*this, kControlSlot);
        return true;
    }
    if (name != "repair" && name != "hill") {
        return false;
    }
    const bool repair = name == "repair";
    // The plan is made afresh at the press, so the price paid and the amounts handed out come from
    // the same calculation.
    const ShipSupportPlan plan = calculateShipRepairWeapon();
    const std::vector<ShipSupportPlan::Share>& shares = repair ? plan.unitsArmor : plan.unitsLife;
    const double total = repair ? plan.totalForArmor : plan.totalForMed;
    // The panel never offers an empty plan; paying nothing would leave the ship busy for ever.
    if (shares.empty() || total <= 0) {
        return false;
    }
    // Armour costs metals and life costs food. Paying comes before the ship is set busy, so a
    // refusal has nothing to undo.
    if (!payMainResource(repair ? "metals" : "food", total)) {
        return false;
    }
    TileUnitShip& ship = *tileUnitShip;
    ship.bIsInAction = true;
    TileWeapon* slot = shipSlot(ship, repair ? kRepairSlot : kHealSlot);
    // A missing slot or weapon only costs the sound; the shots below still go out, with a null
    // weapon.
    GameWeapon* weapon = slot && slot->weapon ? slot->weapon.get() : nullptr;
    if (weapon) {
        if (const std::string hit = engine::getString(weapon->soundParams(), "attackHit"); !hit.empty()) {
            audio::playSound("battle", hit);
        }
    }
    // All callbacks share this flag. With three shares, three units are restored, but only the
    // first callback to arrive frees the ship and selects the waiting unit again.
    auto first = std::make_shared<bool>(true);
    for (const ShipSupportPlan::Share& share : shares) {
        // The animation may outlast the unit, so the callback holds it weakly. If the unit is
        // gone, the restoring is skipped and the ship is still freed.
        std::weak_ptr<TileUnit> target = share.unit->weak_from_this();
        const double amount = share.value;
        ShotParams shot;
        shot.weapon = weapon;
        shot.unitAttacker = &ship;
        shot.attackedObject = share.unit;
        shot.coordinatesFrom = share.unit->coordinatesView();
        shot.coordinatesTo = share.unit->coordinatesView();
        shot.neighbours = false;
        shot.willDamage = false;
        shot.forHill = true;
        // The amount is added to the pool as it stands when this callback runs: 20 armour and a
        // share of 10 give 30. The other callback stays empty because the shot does no damage.
        contract().shootFromObjectToObject(shot, {}, [this, target, amount, repair, first](const ShotParams&) {
            if (const auto unit = target.lock()) {
                HpValues restored;
                if (repair) {
                    restored.kHpArmor = unit->getHp().kHpArmor.value_or(0) + amount;
                } else {
                    restored.kHpLife = unit->getHp().kHpLife.value_or(0) + amount;
                }
                unit->setHp(restored);
                if (unit->view) {
                    unit->view->updateHp(unit->getHp());
                }
            }
            if (!*first || !tileUnitShip) {
                return;
            }
            *first = false;
            tileUnitShip->bIsInAction = false;
            tileUnitShip->unselectUnit();
            if (_selectedUnit) {
                _selectedUnit->selectUnit();
            }
        });
    }
    return true;
}

// The order matters: old marks go first, because markPossibleAction passes over cells that are
// already selected, and the weapon is set before marking, because the marking reads it.
void TileUnitShip::selectUnit(const SelectUnitParams& params)
{
    BattleViewModel& battle = model();
    battle.activeTileUnitShip = true;
    battle.clearAllMarks();
    if (battle._selectedUnit) {
        battle.contract().setColorForObject(kDimmed, *battle._selectedUnit);
    }
    // A missing, zero or negative index means slot 1. An index beyond the ship's weapons passes on
    // null.
    setCurrentWeapon(shipSlot(*this, static_cast<size_t>(std::max(1, params.weaponIndex.value_or(1)))));
    ActionMenuParams menu;
    menu.show = true;
    menu.unit = this;
    battle.contract().showActionMenuForUnit(menu);
    markPossibleAction();
}

bool TileUnitShip::isSalvo()
{
    GameWeapon* weapon = getCurrentWeapon();
    return weapon && weapon->id() == "21";
}

bool TileUnitShip::isControl()
{
    GameWeapon* weapon = getCurrentWeapon();
    return weapon && weapon->id() == "27";
}

// The price comes from the first slot, whichever weapon is armed. The 20 applies when the slot,
// its weapon, the bombs option or a readable number is missing.
double TileUnitShip::gunPrice() const
{
    const TileWeapon* gun = tileWeaponStandarts.empty() ? nullptr : tileWeaponStandarts.front().get();
    if (gun && gun->weapon) {
        if (const Resource* bombs = gun->weapon->getCurrentObjectForOption(ResourceTypes::type("features", "bombs"))) {
            if (const auto value = engine::readNumber(bombs->getValue())) {
                return *value;
            }
        }
    }
    return 20;
}

// The result lists units only; cells, when given, also receives obstacle cells. With draw false
// the board stays unchanged. A given range replaces the ship's own, and its fraction is dropped,
// so 3.7 searches 3.
std::vector<TileUnit*> TileUnitShip::markPossibleAction(std::optional<double> range, bool draw,
                                                        std::vector<TileData*>* cells)
{
    BattleViewModel& battle = model();
    std::vector<TileUnit*> found;
    GameWeapon* weapon = getCurrentWeapon();
    if (!weapon) {
        return found;
    }
    const WeaponOptions options = weapon->weaponOptions();
    const bool salvo = isSalvo();
    const bool control = isControl();
    const double reach = range ? *range : attackRange();
    for (TileData* cell : battle.getTilesFromPositionToRange(position, static_cast<int>(reach))) {
        // Cells marked earlier are missing from both results, so a complete list needs a board
        // without marks.
        if (cell->selectedForAttack) {
            continue;
        }
        TileUnit* target = nullptr;
        for (const auto& unit : battle.getUnits()) {
            if (unit->died || !(unit->position == cell->position) || unit->owner == UnitOwners::me) {
                continue;
            }
            const HpValues hp = unit->getHp();
            const bool armour = hp.kHpArmor.value_or(0) > 0;
            const bool life = hp.kHpLife.value_or(0) > 0;
            // A weapon that destroys only armour passes over a unit with armour 0 and life 12. A
            // weapon with neither ability accepts a unit with something left in either pool.
            const bool hurts = (options.canDestroyArmor && armour) || (options.canDestroyLife && life) ||
                               (!options.canDestroyArmor && !options.canDestroyLife && (armour || life));
            // A unit that already carries the weapon's special option is no target for it again.
            if (!hurts || unit->hasTileDamageDataOption(BaseWeapon::specialBaseWeaponOptions.invisible).value ||
                (options.specialOption && unit->hasTileDamageDataOption(*options.specialOption).value)) {
                continue;
            }
            target = unit.get();
            break;
        }
        bool marked = false;
        // A control shot takes the enemy side alone, the other weapons take units of any side but
        // the player's. Obstacle cells are open only to a weapon that is neither salvo nor control
        // and can destroy armour.
        if (target) {
            marked = !control || target->owner == UnitOwners::enemy;
        } else if (!salvo && !control && cell->isDestroyable() && options.canDestroyArmor &&
                   !battle.otherFriendlyUnitInTileUnitOwner(*cell, UnitOwners::me, true, true)) {
            marked = true;
        }
        if (!marked) {
            continue;
        }
        if (draw) {
            cell->selectedForAttack = true;
            cell->updateColorForAction();
        }
        if (cells) {
            cells->push_back(cell);
        }
        if (target) {
            found.push_back(target);
        }
    }
    return found;
}

void TileUnitShip::doPrepareForAttack(TileObject& attackedObject, TileData& targetTileData)
{
    BattleViewModel& battle = model();
    GameWeapon* weapon = getCurrentWeapon();
    attackedObject.preparedForAttack = true;
    // A salvo leaves the obstacle cells alone unless its weapon hits everyone.
    const bool spareCells = isSalvo() && !(weapon && weapon->friendlyFire());
    // The ship fires for the player, so this side's units are left out of a blast without friendly
    // fire.
    prepareBlast(targetTileData, UnitOwners::me, spareCells, [&](AttackInfoParams& info, TileObject&) {
        info.accuracy = 1000;
        battle.contract().showAttackInfo(info);
    });
}

void TileUnitShip::doMarkedAttack(TileData& targetTileData)
{
    BattleViewModel& battle = model();
    TileObject* target = battle.otherUnitInTile(targetTileData);
    if (!target) {
        target = &targetTileData;
    }
    // Kept in locals because the finishing step arms the gun slot again, after which isControl
    // would answer for the gun.
    const bool salvo = isSalvo();
    const bool control = isControl();
    if (!target->preparedForAttack) {
        battle.unMarkPreparedForAttack();
        if (!salvo) {
            doPrepareForAttack(*target, targetTileData);
            return;
        }
        // Each marked unit is prepared, so the second press may fall on any of them and still
        // fires at all.
        for (TileData* cell : battle.cellsInOrder()) {
            if (TileUnit* unit = cell->selectedForAttack ? battle.otherUnitInTile(*cell) : nullptr) {
                doPrepareForAttack(*unit, *cell);
            }
        }
        return;
    }
    // A refused payment returns before the ship is set busy or a target is struck.
    if (!(control ? battle.payMainResource("science", 1) : battle.payMainResource("bombs", gunPrice()))) {
        return;
    }
    bIsInAction = true;
    std::vector<TileObject*> targets;
    if (salvo) {
        // The targets are collected before the first shot, since each finished attack clears the
        // preparation marks.
        for (TileData* cell : battle.cellsInOrder()) {
            if (TileUnit* unit = cell->selectedForAttack ? battle.otherUnitInTile(*cell) : nullptr) {
                targets.push_back(unit);
            }
        }
    } else {
        targets.push_back(target);
    }
    // Starts at the full number, so three targets count 3, 2, 1, 0 and the last one hands over,
    // even if the scene calls back inside the loop.
    auto running = std::make_shared<size_t>(targets.size());
    TileUnitShip* self = this;
    const auto finished = [self, running, control, target] {
        if (--*running != 0) {
            return;
        }
        BattleViewModel& model = self->model();
        self->bIsInAction = false;
        self->setCurrentWeapon(shipSlot(*self, kGunSlot));
        self->unselectUnit();
        if (!model.checkForMoreUnits()) {
            return;
        }
        const std::shared_ptr<TileUnit> waiting = model._selectedUnit;
        if (!waiting) {
            return;
        }
        // The target is only compared by address here, so it does not matter whether it still
        // lives. After a gun shot a living waiting unit is selected again; after a control shot
        // this happens only if it was the target itself.
        const bool isTarget = waiting.get() == target;
        // After a control shot the controlled enemy acts first.
        const bool passOn = waiting->died || (control && !isTarget);
        if (passOn) {
            model.unselectUnit();
        } else {
            waiting->selectUnit();
        }
    };
    for (TileObject* struck : targets) {
        struck->attackedByUnitFirstAttack(
            *this, true, 1,
            [self, struck](std::function<void(bool)> next) { self->doOnNeighbourAttack(next, *struck); },
            [finished](std::optional<bool>) { finished(); });
    }
}
