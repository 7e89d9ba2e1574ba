/*
 * Lets the player's ship act in battle like a unit, though it stands on no cell. The constructor
 * turns the ship's standard weapons into slots, and the current slot decides where shots appear to
 * come from. Selection state is shared with the battle model, so unselecting also ends the ship's
 * turn there.
 */
#include "GameViews/BattleViewModel/TileUnitShip.hpp"

#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "Utils/Constants.hpp"

TileUnitShip::TileUnitShip(BattleViewModel& battleModel, int shipOwner, GameObjectPtr ship)
    : TileActor(battleModel), unit(std::move(ship))
{
    owner = shipOwner;
    // An object that is not a GameShipBase yields no slots.
    if (const auto* live = dynamic_cast<const GameShipBase*>(unit.get())) {
        for (const auto& weapon : live->weaponsStandart()) {
            tileWeaponStandarts.push_back(std::make_unique<TileWeapon>(TileWeapon{this, weapon, 0}));
        }
    }
}

GameWeapon* TileUnitShip::getCurrentWeapon()
{
    return tileWeapon && tileWeapon->weapon ? tileWeapon->weapon.get() : nullptr;
}

HpValues TileUnitShip::maxHp() const
{
    HpValues hp;
    hp.kHpArmor = 1000;
    return hp;
}

ScreenPoint TileUnitShip::coordinatesView(const TileObject* to) const
{
    if (!to) {
        return {};
    }
    return {to->coordinatesView().x, originY};
}

bool TileUnitShip::firesFromTheEdge() const
{
    const GameWeapon* weapon = tileWeapon && tileWeapon->weapon ? tileWeapon->weapon.get() : nullptr;
    return weapon && (weapon->id() == "21" || weapon->id() == "30");
}

ScreenPoint TileUnitShip::coordinatesViewFor(const TileObject* to) const
{
    // Passing the ship itself as target gives x 0, since its own coordinatesView() is the origin;
    // the shot then starts at (0, originY).
    return coordinatesView(firesFromTheEdge() ? this : to);
}

void TileUnitShip::unselectUnit()
{
    model().clearAllMarks();
    neighbours.clear();
    model().activeTileUnitShip = false;
    model().stopMollyTurn();
}

void TileUnitShip::startTurn()
{
    movedThisTurn = false;
    attackedThisTurn = false;
    preparedForAttack = false;
}
