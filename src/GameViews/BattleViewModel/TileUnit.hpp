#pragma once
// A unit on the battle grid: the live unit it wraps, its own armour and life for this fight, one slot per weapon,
// its timed statuses and the flags of the current round.

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/Resource.hpp"
#include "GameViews/BattleViewModel/TileDamageData.hpp"
#include "GameViews/BattleViewModel/TileObject.hpp"
#include "GameViews/BattleViewModel/TileWeapon.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameUnit;

struct SpecialWeaponFound {
    int index = 0;
    TileWeapon* kHpSpecial = nullptr;
};

struct MarkParams {
    // The movement search (actionMove, 1) or the target search (actionAttack, 2).
    static MarkParams move(bool draw = true) { return with(1, draw); }
    static MarkParams attack(bool draw = true) { return with(2, draw); }
    static MarkParams with(int action, bool draw)
    {
        MarkParams params;
        params.action = action;
        params.drawTiles = draw;
        return params;
    }

    int action = 0;
    // Recolour the marked cells; the enemy's evaluations mark silently.
    bool drawTiles = true;
    // Search the whole grid for a way to the position and stop there.
    std::optional<GridPosition> calculateWithPositionForAttack;
    std::optional<GridPosition> calculateWithPositionForCustomAttack;
    std::optional<double> calculateWithCustomRange;
    // Evaluate this weapon without marking anything.
    GameWeapon* customWeapon = nullptr;
};

struct MarkResult {
    std::vector<TileData*> selectedTiles;
    std::vector<TileUnit*> unitsForAttack;
    // The target forms: the cell at the position, its parents leading back to the start.
    TileData* targetTile = nullptr;
};

struct CanSelectParams {
    bool forHill = false;
    TileUnit* otherUnit = nullptr;
    WeaponOptions weaponOptions;
    TileData* tileData = nullptr;
};

struct CanSelectResult {
    bool boolValue = false;
    TileUnit* otherUnit = nullptr;
    TileData* tileData = nullptr;
};

// The work lists of the movement search and the walk.
struct MovementSteps {
    std::vector<TileData*> spOpenSteps;
    std::vector<TileData*> spClosedSteps;
    std::vector<TileData*> movementPath;
};

class TileUnit : public TileActor, public std::enable_shared_from_this<TileUnit> {
public:
    TileUnit(BattleViewModel& model, int owner, GameObjectPtr unit);

    // The live unit as a unit (a building standing on a planet is none).
    GameUnit* gameUnit() const;
    // The race or stock name of the live unit's kind ("spacesuits", "gray", "tiles", ...).
    std::string raceName() const;
    const std::string& catalogueId() const;
    const std::string& uniqId() const;

    void setCurrentWeapon(TileWeapon* slot) override;
    int currentWeaponIndex() const override;
    // Standard slot 1 when none is current; nothing for a unit without standard weapons.
    GameWeapon* getCurrentWeapon() override;
    SpecialWeaponFound specialWeaponForOption(const std::string& option);
    bool canSelectSpecialWeapon(const TileWeapon* slot) const;
    int countOfWeaponStandart() const override { return static_cast<int>(tileWeaponStandarts.size()); }

    void addToCurrentTilesDamageData(const engine::Record& deliveredData) override;
    // Restores a saved status with the round starts it had counted.
    void restoreTileDamageData(const engine::Record& deliveredData, int64_t turnsInActive);
    void didTurnTileDamageDataForOption(const std::string& option, bool force) override;
    TileDamageDataFound hasTileDamageDataOption(const std::string& option) const override;

    double movementRange() const override;
    double response() const override;
    double accuracy() const override;
    double criticalPercent(const TileObject& target) const override;
    bool canShootCriticalForEnemy(const TileObject& target) const override;
    double hitEnemyPercent(const TileObject&) const override { return 100; }
    bool canDoAnsweredAttackToAttacker(TileActor& attacker) override;

    HpValues maxHp() const override;
    HpValues getHp() const override;
    double hpPercent() const;
    void setHp(const HpValues& hp) override;

    void setPosition(int x, int y) override { position = {x, y}; }
    std::string avatarPath() const override;
    bool canWalkOverTile(const TileData& cell) const override;
    bool onReleaseTouch() override;
    void startTurn() override;

    void selectUnit(const SelectUnitParams& params = {}) override;
    void unselectUnit() override;
    void unMarkPossibleAttack();
    void unMarkPossibleMovementAndAttack();

    // Movement and targeting.
    MarkResult markPossibleAction(const MarkParams& params);
    CanSelectResult checkCanSelectForAttack(const CanSelectParams& params);
    std::vector<TileData*> calculateMovementPath(TileData& target);
    void popStepAndAnimate(std::function<void()> done);
    bool selectAllTilesForMovement();
    // The player's own unit, or any unit in the game type where the player steers everyone.
    bool steeredByPlayer() const;

    // Attacks and damage.
    void attackedByUnitFirstAttack(TileActor& attacker, bool firstAttack, int area, ShotOverCallback shotOver,
                                   SurvivedCallback end) override;
    void dealWithDamageData(const AttackOutcome& outcome, TileActor* attacker, SurvivedCallback completion) override;

    bool isAlive() const { return !died; }

    GameObjectPtr unit;
    std::vector<std::unique_ptr<TileDamageData>> currentTilesDamageData;
    std::vector<std::unique_ptr<TileWeapon>> tileWeaponSpecials;
    std::vector<std::unique_ptr<TileWeapon>> tileWeaponStandarts;
    std::optional<Resource> kHpArmor;
    std::optional<Resource> kHpLife;
    MovementSteps steps;
    TileWeapon* tileWeapon = nullptr;
    // A one-off slot that is current (robber mode); owned here.
    std::unique_ptr<TileWeapon> oneOffWeapon;
    bool waitedTurn = false;
    bool diedByRocket = false;
    std::optional<GridPosition> tilePositionForCustomAttack;
    // Saved statuses still waiting for their restore, as they were saved.
    engine::Record pendingTilesDamageData = engine::Record::array();

private:
    static std::optional<double> poolValue(const std::optional<Resource>& pool);
    static std::optional<double> featureValue(GameObject& object, const char* feature, bool maximum);
    // What the player's own turn marks and shows.
    void startPlayerTurn();
    // The automatic turn of an enemy or neutral unit.
    void startAutomaticTurn(double delay);
    MarkResult markMovement(const MarkParams& params);
    MarkResult markAttack(const MarkParams& params);
    // Whether an enemy may aim at this neutral unit, by who stands around it.
    bool neutralTargetAllowed(const TileUnit& target) const;
    void showMenuWithAvailability(bool currentAvailable);
    void attackOnce(TileActor& attacker, bool firstAttack, int area, ShotOverCallback shotOver, SurvivedCallback end,
                    bool mayShootFirst);
};
