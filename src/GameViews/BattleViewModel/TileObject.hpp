#pragma once
// What a cell, a battle unit and the ship answer alike, so that attacks, damage and previews treat any of them the
// same way. TileObject is what can be targeted; TileActor is what can hold a weapon and take a turn.

#include "GameModel/BattleTables.hpp"
#include "GameViews/BattleViewModel/BattleViewContract.hpp"

#include <engine/record.hpp>

#include <memory>
#include <optional>
#include <string>

class BattleViewModel;
class GameWeapon;
class TileDamageData;
struct TileWeapon;

using battle::GridPosition;

// {value, special}: whether the object carries a status of an option, and the first such.
struct TileDamageDataFound {
    bool value = false;
    TileDamageData* special = nullptr;
};

class TileObject {
public:
    explicit TileObject(BattleViewModel& model) : model_(&model) {}
    virtual ~TileObject() = default;
    TileObject(const TileObject&) = delete;
    TileObject& operator=(const TileObject&) = delete;

    virtual TileDamageDataFound hasTileDamageDataOption(const std::string& option) const
    {
        (void)option;
        return {};
    }
    // Initiative, and the defence against critical hits.
    virtual double response() const { return 0; }
    virtual HpValues maxHp() const = 0;
    virtual HpValues getHp() const = 0;
    virtual void setHp(const HpValues& hp) = 0;
    // The screen point of the object's display; (0, 0) without one.
    virtual ScreenPoint coordinatesView() const { return view ? view->position() : ScreenPoint{}; }
    virtual bool onReleaseTouch() { return false; }

    BattleViewModel& model() const { return *model_; }

    GridPosition position;
    bool died = false;
    bool preparedForAttack = false;
    // The display object, set by the scene; nothing on a headless board without a presenter.
    std::shared_ptr<BattleObjectView> view;

private:
    BattleViewModel* model_;
};

// Selection parameters: the standard slot to make current (1 when absent) and the wait before an automatic step.
struct SelectUnitParams {
    std::optional<int> weaponIndex;
    std::optional<double> delayTime;
};

class TileActor : public TileObject {
public:
    using TileObject::TileObject;

    virtual void setCurrentWeapon(TileWeapon* slot) = 0;
    virtual int currentWeaponIndex() const { return 1; }
    virtual GameWeapon* getCurrentWeapon() = 0;
    virtual void addToCurrentTilesDamageData(const engine::Record& deliveredData) { (void)deliveredData; }
    virtual void didTurnTileDamageDataForOption(const std::string& option, bool force)
    {
        (void)option;
        (void)force;
    }
    virtual double movementRange() const { return 0; }
    // The current weapon's reach and blast rows; 0 and 1 without a weapon.
    virtual double attackRange();
    virtual double attackArea();
    virtual double accuracy() const = 0;
    virtual double criticalPercent(const TileObject& target) const = 0;
    virtual bool canShootCriticalForEnemy(const TileObject& target) const = 0;
    virtual double hitEnemyPercent(const TileObject& target) const = 0;
    virtual bool canHitEnemy(const TileObject&) const { return true; }
    virtual bool canDoAnsweredAttackToAttacker(TileActor&) { return false; }
    virtual int numberOfShoots() const { return 1; }
    virtual bool canRepeatAttack() const { return false; }
    virtual double totalMaxHp() const;
    virtual double totalHp() const;
    virtual void setPosition(int x, int y) = 0;
    virtual bool canWalkOverTile(const TileData&) const { return false; }
    virtual void selectUnit(const SelectUnitParams& params = {}) = 0;
    virtual void unselectUnit() = 0;
    virtual void startTurn() = 0;
    virtual int countOfWeaponStandart() const { return 0; }
    virtual std::string avatarPath() const { return {}; }

    int owner = 0;
    bool bIsInAction = false;
    bool movedThisTurn = false;
    bool attackedThisTurn = false;
};
