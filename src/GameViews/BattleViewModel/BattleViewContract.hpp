#pragma once
// What the battle's rules ask of whatever shows them: the operations the scene installs on the view-model, the
// records that cross, and the display object behind each grid object's `view`. The rules never draw and never
// wait on time: every operation returns at once and calls its completion exactly once, later or (where said)
// before it returns.

#include "BusinessLayer/Resource.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "Utils/Constants.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <engine/record.hpp>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class GameObject;
class GameWeapon;
class TileObject;
class TileActor;
class TileData;
class TileUnit;

struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// Armour and life as whole numbers, each absent when the pool is absent, and optionally the delivered status of
// the weapon that hit.
struct HpValues {
    std::optional<double> kHpArmor;
    std::optional<double> kHpLife;
    std::optional<engine::Record> kHpSpecial;
};

// What one hit does to its target: the pools after it, the status it brings, the preview ranges.
struct AttackOutcome {
    std::optional<double> kHpArmor;
    std::optional<double> kHpLife;
    std::optional<engine::Record> kHpSpecial;
    std::optional<std::pair<double, double>> toDamageArmor;
    std::optional<std::pair<double, double>> toDamageLife;
    bool isCritical = false;
    bool forHill = false;
};

struct ShotParams {
    GameWeapon* weapon = nullptr;
    TileActor* unitAttacker = nullptr;
    TileObject* attackedObject = nullptr;
    ScreenPoint coordinatesFrom;
    ScreenPoint coordinatesTo;
    std::optional<bool> neighbours;
    // true a hit, false no hit (a repair or heal shot), absent a splash shot
    std::optional<bool> willDamage;
    std::optional<bool> forHill;
    std::optional<bool> shootOnNeighbours;
};
using ShotCallback = std::function<void(const ShotParams&)>;

struct MoveStepParams {
    TileUnit* tileUnit = nullptr;
    TileData* tileData = nullptr;
    bool animated = false;
    bool teleportAnimation = false;
    bool theLastMovement = false;
};
using ArrivedCallback = std::function<void(TileUnit&, TileData&)>;

struct DamageShowParams {
    std::optional<bool> willDamage;
    std::optional<bool> willKilled;
    TileObject* attackedObject = nullptr;
    bool selfBombShoot = false;
    TileActor* attacker = nullptr;
    bool forHill = false;
};

struct AttackInfoParams {
    bool show = false;
    std::optional<AttackOutcome> damageData;
    TileObject* toDefender = nullptr;
    std::optional<double> accuracy;
    std::optional<double> critical;
    bool barriers = false;
};

struct TileWeapon;

// Whether a standard weapon of the unit has a target now; the current slot comes first.
struct WeaponAvailability {
    TileWeapon* tileWeapon = nullptr;
    bool avaliableUnitsForAttack = false;
};
using WeaponsCanShoots = std::vector<WeaponAvailability>;

struct ActionMenuParams {
    // Alone: lock (true) or unlock (false) every control while a walk or shot plays.
    std::optional<bool> hideMovement;
    std::optional<bool> show;
    // The unit whose turn it is, or the ship during its phase.
    TileActor* unit = nullptr;
    std::optional<WeaponsCanShoots> weaponsCanShoots;
};

struct TopPanelParams {
    bool show = false;
    // The support prices (zero or less): repair, hill, control.
    double repair = 0;
    double hill = 0;
    double control = 0;
};

struct AlertParams {
    ResultInfo dispatchInfo;
    TileObject* tileObject = nullptr;
};

// The outcome shown in the result window; `onComplete` runs when the player closes it and leaves the battle.
struct BattleResultParams {
    bool show = true;
    std::string title;
    // Units and containers shown as pictures.
    std::vector<std::shared_ptr<GameObject>> resultItems;
    // Resources lost (negative values) and buildings lost, in a lost home attack.
    std::vector<Resource> resultResources;
    std::vector<std::shared_ptr<GameObject>> resultBuildings;
    bool enemyWin = false;
    std::function<void()> onComplete;
};

struct RobberLoot {
    std::shared_ptr<GameObject> container;
    std::vector<std::shared_ptr<GameObject>> reagents;
    std::vector<Resource> resources;
};

// The display object of a cell, a unit or the ship.
class BattleObjectView {
public:
    virtual ~BattleObjectView() = default;
    // The object's point on the screen.
    virtual ScreenPoint position() const = 0;
    virtual void updateHp(const HpValues& hp) { (void)hp; }
    virtual void turnToX(int column) { (void)column; }
    virtual void updateTileTypeInfo(bool animated) { (void)animated; }
    virtual void updateResponse(double response) { (void)response; }
};

// The scene's half of the battle.
class BattleViewContract {
public:
    virtual ~BattleViewContract() = default;

    virtual void gameModelShowView(const gameui::ShowViewParams& params) = 0;
    virtual void showActionMenuForUnit(const ActionMenuParams& params) = 0;
    virtual void showAttackInfo(const AttackInfoParams& params) = 0;
    virtual void moveTileUnitToTileData(const MoveStepParams& params, ArrivedCallback onArrived) = 0;
    // onDone at once when willDamage is not true; else after the damage pause.
    virtual void doDamageToObject(const DamageShowParams& params, std::function<void()> onDone) = 0;
    // onHit when the shot reaches its object, then onDone; never onDone first.
    virtual void shootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone) = 0;
    virtual void neighbourShootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone) = 0;
    virtual void setColorForObject(const PaletteColor& colour, TileObject& object) = 0;
    virtual void selectUnitForTilesDamageData(TileUnit& unit) = 0;
    virtual void showBattleResultAlert(const AlertParams& params) = 0;
    // Appends a container of the cell type's catalogue id to the view-model's collected containers before it
    // returns.
    virtual void collectContainer(TileData& tileData) = 0;
    virtual void showTopPanelView(const TopPanelParams& params) = 0;
    virtual void battleDidFinishGameWithParams(const BattleResultParams& params) = 0;
    virtual void gameStarted() = 0;
    virtual void shootRobber(TileActor& unitAttacker, TileObject& attackedObject, std::function<void()> done) = 0;
    virtual void collectRobberContainer(const RobberLoot& loot) = 0;
    virtual void bombRobberContainers(const std::vector<TileData*>& containers, std::function<void()> onComplete) = 0;
};
