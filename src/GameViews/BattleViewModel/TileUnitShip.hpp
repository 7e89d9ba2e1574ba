#pragma once
// The player's ship as the battle sees it: off the grid at (0, 0), never hit, never on the turn list, with one
// weapon slot per ship weapon (gun, repair, heal, control).

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "GameViews/BattleViewModel/TileObject.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "GameViews/BattleViewModel/TileWeapon.hpp"

#include <memory>
#include <optional>
#include <vector>

class TileUnitShip : public TileActor {
public:
    TileUnitShip(BattleViewModel& model, int owner, GameObjectPtr ship);

    void setCurrentWeapon(TileWeapon* slot) override { tileWeapon = slot; }
    GameWeapon* getCurrentWeapon() override;
    double accuracy() const override { return 1000; }
    double criticalPercent(const TileObject&) const override { return 0; }
    bool canShootCriticalForEnemy(const TileObject&) const override { return false; }
    double hitEnemyPercent(const TileObject&) const override { return 1000; }
    HpValues maxHp() const override;
    HpValues getHp() const override { return maxHp(); }
    void setHp(const HpValues&) override {}
    // The ship is never hit.
    void dealDamage(const DealDamageParams&, SurvivedCallback) override {}
    void dealNeighbourDamage(const DealDamageParams&, SurvivedCallback) override {}
    // Above the target at the top edge of the visible screen; (0, 0) without one.
    ScreenPoint coordinatesView(const TileObject* to) const;
    ScreenPoint coordinatesView() const override { return coordinatesView(nullptr); }
    // Above the target; the salvo ("21") and the rocket ("30") come in from the left end of the top edge.
    ScreenPoint coordinatesViewFor(const TileObject* to) const override;
    bool firesFromTheEdge() const;
    void setPosition(int, int) override {}
    void selectUnit(const SelectUnitParams& params = {}) override;
    void unselectUnit() override;
    void startTurn() override;

    // The targets of the weapon in use within its reach (or the range given) from the ship's corner: the units
    // found; the cells are marked unless `draw` is off, in which case they are still returned.
    std::vector<TileUnit*> markPossibleAction(std::optional<double> range = std::nullopt, bool draw = true,
                                              std::vector<TileData*>* cells = nullptr);
    void doPrepareForAttack(TileObject& attackedObject, TileData& targetTileData) override;
    void doMarkedAttack(TileData& targetTileData) override;
    // The weapon in use is the salvo gun or the control shot.
    bool isSalvo();
    bool isControl();
    // The bombs of a gun shot: the gun's bombs option, else 20.
    double gunPrice() const;

    GameObjectPtr unit;
    std::vector<std::unique_ptr<TileWeapon>> tileWeaponStandarts;
    TileWeapon* tileWeapon = nullptr;
};
