#pragma once
// What a cell, a battle unit and the ship answer alike, so that attacks, damage and previews treat any of them the
// same way. TileObject is what can be targeted; TileActor is what can hold a weapon and take a turn.

#include "GameModel/BattleTables.hpp"
#include "GameViews/BattleViewModel/BattleViewContract.hpp"

#include <engine/record.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BattleViewModel;
class GameWeapon;
class TileActor;
class TileDamageData;
struct TileWeapon;

using battle::GridPosition;

// {value, special}: whether the object carries a status of an option, and the first such.
struct TileDamageDataFound {
    bool value = false;
    TileDamageData* special = nullptr;
};

struct AttackStatistic {
    struct To {
        bool done = false;
        TileObject* defender = nullptr;
        bool hit = false;
    } to;
    struct From {
        TileActor* attacker = nullptr;
    } from;
};

// One hit handed to a target: who fires, the area number (1 the struck object), whether it is the attacker's
// own attack, and whether the weapon heals.
struct DealDamageParams {
    TileActor* attacker = nullptr;
    int area = 1;
    bool firstAttack = true;
    bool willDamage = true;
    bool forHill = false;
};

// Called once at the end of a hit or an attack: true when the target survived, false when it died, nothing when
// there is nothing to report (a cell, an answered or cancelled attack).
using SurvivedCallback = std::function<void(std::optional<bool>)>;
// Called when the main shot is over, with the continuation the splash calls (true when splash was sent).
using ShotOverCallback = std::function<void(std::function<void(bool)>)>;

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

    // One attack of the attacker on this object (the ship takes none).
    virtual void attackedByUnitFirstAttack(TileActor& attacker, bool firstAttack, int area, ShotOverCallback shotOver,
                                           SurvivedCallback end)
    {
        (void)attacker;
        (void)firstAttack;
        (void)area;
        (void)shotOver;
        (void)end;
    }
    // The main hit and a splash hit of the attacker's current weapon: the outcome worked out and applied.
    virtual void dealDamage(const DealDamageParams& params, SurvivedCallback completion);
    virtual void dealNeighbourDamage(const DealDamageParams& params, SurvivedCallback completion);
    virtual void dealWithDamageData(const AttackOutcome& outcome, TileActor* attacker, SurvivedCallback completion)
    {
        (void)outcome;
        (void)attacker;
        (void)completion;
    }

    BattleViewModel& model() const { return *model_; }

    GridPosition position;
    bool died = false;
    bool preparedForAttack = false;
    AttackStatistic attackStatistic;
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

struct NeighbourTarget {
    TileObject* attackedObject = nullptr;
    int area = 0;
};

// An object on the line of fire and the percent chance that it takes the shot.
struct Barrier {
    TileObject* tileData = nullptr;
    double chance = 0;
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
    // The point a shot of this object at `to` leaves from.
    virtual ScreenPoint coordinatesViewFor(const TileObject* to) const
    {
        (void)to;
        return coordinatesView();
    }

    // The outcome of a hit of the current weapon on the target at the area number; a preview when theoretical
    // (mean damage, never critical); the distance is measured when not given.
    AttackOutcome calculateDamage(TileObject& target, int area, bool theoretical, std::optional<int> distance = {});

    // The attack chain (attacks): prepare on a first tap, fire on the second, splash on the prepared area.
    virtual void doPrepareForAttack(TileObject& attackedObject, TileData& targetTileData);
    virtual void doMarkedAttack(TileData& targetTileData);
    void doOnNeighbourAttack(std::function<void(bool)> continuation, TileObject& struck);
    // The preview of the current weapon's blast at the target, fired for `side`: every victim in reach gets its
    // attack info, which `show` finishes and shows, and the cells beside the target become the prepared area;
    // the obstacle cells are left alone when `spareCells` is set.
    void prepareBlast(TileData& targetTileData, int side, bool spareCells,
                      const std::function<void(AttackInfoParams&, TileObject& victim)>& show);
    // The obstacles and neutral units on the line of fire at the object.
    void calculateBarriers(TileObject& attackedObject, bool show);

    int owner = 0;
    bool bIsInAction = false;
    bool movedThisTurn = false;
    bool attackedThisTurn = false;
    std::vector<NeighbourTarget> neighbours;
    std::vector<Barrier> barriers;
};
