#pragma once
// The model behind the planet scene: the current planet's 15 cells as a grid of 5 columns by 3 rows, the
// player's buildings and the ship as tile units standing on cells, what a tap on a cell means, which buildings
// a free cell may take, and placing, replacing and removing buildings in the ship's buildings module. It draws
// nothing: the scene installs its hooks on it and draws what it answers.

#include "BusinessLayer/EventClock.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "Utils/Constants.hpp"
#include "Utils/gameui/Confirmation.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <engine/display.hpp>
#include <engine/record.hpp>
#include <engine/timer.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class GameSpaceBodyPlanetCell;
class GameSpaceBody;
class GameEvent;
class GameShip;
class GameWeapon;
class Resource;
class PlanetViewModel;
class PlanetTileUnit;

using engine::Record;

// One entry of the tile-type table; records are compared by identity.
struct PlanetTileType {
    std::string name;
    int id = 0;
    std::string group;
    std::string imageName;
    std::optional<double> durability;
    int movementCost = 1;
    std::optional<int> maxCount;
};

// The tile types of the program by name (`_tileType`).
const std::map<std::string, PlanetTileType>& planetTileTypes();
// The entry of that name, or nullptr.
const PlanetTileType* planetTileType(const std::string& name);

// The owners of tile units (`_unitOwners`).
namespace planetOwners {
inline constexpr int me = 1;
inline constexpr int enemy = 2;
inline constexpr int ship = 3;
inline constexpr int unittiles = 4;
} // namespace planetOwners

// A column (1..5) and a row (1..3) of the planet grid.
struct GridPosition {
    int x = 0;
    int y = 0;
    bool operator==(const GridPosition&) const = default;
};

// Hit points as the tile records report them; a value the object lacks is left out.
struct PlanetHp {
    std::optional<double> kHpArmor;
    std::optional<double> kHpLife;
    bool operator==(const PlanetHp&) const = default;
};

// One cell record of the grid (`PlanetTileData`).
class PlanetTileData : public gameui::ConfirmationTileData {
public:
    // The tile type when the record was made; the current one is getTileType().
    const PlanetTileType* tileType = nullptr;
    GridPosition position;
    bool selectedForBuildingInfo = false;
    bool selectedForPlayerArrange = false;
    // The remaining armour: the type's durability, replaced by the walls' armour.
    std::optional<double> kHpArmor;
    std::shared_ptr<GameSpaceBodyPlanetCell> cell;
    // The cell's display group, set by the scene.
    engine::GroupPtr view;
    // Marked by clearing the cell.
    bool died = false;

    // The entry of the cell object's current tile type (grass for an unknown name).
    const PlanetTileType* getTileType() const;
    // The touch dispatch; always true.
    bool onReleaseTouch();
    PlanetHp maxHp() const;
    PlanetHp getHp() const;
    double totalMaxHp() const;
    double totalHp() const;
    // 0 when the cell has no maximum armour.
    double hpPercent() const;
    // A given value is stored rounded, never below 0, in the record and in the walls data.
    void setHp(const PlanetHp& hp);
    bool isDestroyable() const;
    engine::Point coordinatesView() const;
    // Fills the cell by the colour rule.
    void updateColorForAction();
    void clearTileData();
    // The cell's custom params (empty record without a cell).
    const Record& cellParams() const;

    std::string confirmationTileType() const override;
    std::string confirmationTileImage() const override;
    double confirmationArmor() const override { return totalHp(); }

    PlanetViewModel* model = nullptr;
};
using PlanetTileDataPtr = std::shared_ptr<PlanetTileData>;

// A weapon slot of a tile unit.
struct PlanetTileWeapon {
    PlanetTileUnit* owner = nullptr;
    std::shared_ptr<GameWeapon> weapon;
    int activatedCount = 0;
};

// A building or the ship standing on a cell (`PlanetTileUnit`).
class PlanetTileUnit : public gameui::ConfirmationTileUnit {
public:
    GridPosition position;
    int owner = planetOwners::me;
    // The building or the ship.
    GameObjectPtr unit;
    bool isShip = false;
    bool died = false;
    bool movedThisTurn = false;
    bool attackedThisTurn = false;
    std::optional<bool> diedByRocket;
    Record currentTilesDamageData = Record::array();
    std::vector<PlanetTileWeapon> tileWeaponSpecials;
    std::vector<PlanetTileWeapon> tileWeaponStandarts;
    // The building's own armour and life values; nullptr when it has none.
    Resource* kHpArmor = nullptr;
    Resource* kHpLife = nullptr;
    // The display the scene builds for it.
    engine::GroupPtr view;

    void setPosition(int x, int y) { position = {x, y}; }
    // A building hands the tap to its cell; the ship goes to building information with its cell. Always true.
    bool onReleaseTouch();
    // Building: its values rounded; the ship: armour 1000.
    PlanetHp getHp() const;
    // Building: its view's x and y; the ship: its cell's.
    engine::Point coordinatesView() const;

    GameObjectPtr confirmationUnit() const override { return unit; }

    PlanetViewModel* model = nullptr;
};
using PlanetTileUnitPtr = std::shared_ptr<PlanetTileUnit>;

// What the cell dispatch hands the scene.
struct PlanetCellTouch {
    PlanetTileData* tileData = nullptr;
    PlanetTileUnitPtr tileUnit;
    Record questData;
    Record battleData;
    Record wallsData;
};
using PlanetCellHandler = std::function<void(const PlanetCellTouch&)>;

struct AddUnitPlayerParams {
    GameObjectPtr unit;
    int player = planetOwners::me;
    PlanetTileData* tileData = nullptr;
    GameObjectPtr oldUnit;
};

// One attacker of the home-attack table.
struct HomeAttacker {
    std::string enemy;
    std::string dialogId;
    std::string conversationId;
    // the dialogue's `genPlanetEnemyAvatar`
    std::string avatar;
};

struct CellQuest {
    std::string questId;
    std::string convId;
};

class PlanetViewModel {
public:
    // On the home planet it also starts the home-attack counter.
    PlanetViewModel();
    ~PlanetViewModel();
    PlanetViewModel(const PlanetViewModel&) = delete;
    PlanetViewModel& operator=(const PlanetViewModel&) = delete;

    std::map<std::string, PlanetTileDataPtr> _tileDataArray;
    std::vector<PlanetTileUnitPtr> _units;
    std::vector<PlanetTileUnitPtr> _unittiles;
    PlanetTileUnitPtr tileUnitShip;
    PaletteColor pcolornormal;
    bool _homeattack = false;

    // The scene's hooks.
    PlanetCellHandler touchCellForBuildingInfo;
    PlanetCellHandler touchCellForArrange;
    PlanetCellHandler touchCellForQuest;
    PlanetCellHandler touchCellForBattle;
    PlanetCellHandler touchCellForWalls;
    PlanetCellHandler touchCellForLake;
    std::function<void(const PaletteColor& colour, PlanetTileData& cell)> setColorForObject;
    std::function<void(gameui::ShowViewParams)> gameModelShowView;

    // The current planet of the galaxy cursor, or nullptr.
    std::shared_ptr<GameSpaceBody> planet() const;
    bool isHomePlanet() const;
    std::string planetId() const;

    void createTileMap();
    PlanetTileDataPtr createTileData(const PlanetTileType* tileType, GridPosition position,
                                     std::shared_ptr<GameSpaceBodyPlanetCell> cell);
    const std::map<std::string, PlanetTileDataPtr>& getTileDataArray() const { return _tileDataArray; }
    GridPosition getMapSize() const { return {5, 3}; }
    PlanetTileData* tileAtPosition(GridPosition position) const;
    PlanetTileUnitPtr otherUnitInTile(const PlanetTileData& cell) const;

    void createUnitsPlayer(int owner, const std::function<void()>& done = {});
    std::vector<PlanetTileUnitPtr> getUnits(std::optional<int> owner = std::nullopt) const;
    std::vector<GameObjectPtr> avaliableBuildings() const;
    PlanetTileUnitPtr addUnitPlayer(const AddUnitPlayerParams& params);
    // Takes the building off the planet and the ship; `save` false leaves the ship's save to the caller.
    void removeUnitFromArray(const PlanetTileUnitPtr& tileUnit, bool save = true);
    std::optional<CellQuest> getQuestForCell(const Record& questData) const;
    void finishView();

    PlanetTileUnitPtr createTileUnit(int owner, const GameObjectPtr& building);
    PlanetTileUnitPtr createTileShip(int owner, const GameObjectPtr& ship);
    PlanetTileWeapon createTileWeapon(PlanetTileUnit* owner, const std::shared_ptr<GameWeapon>& weapon) const;

    // ---- home attacks and squatters (PlanetHomeAttack.cpp)
    // Counts the clock's ticks while the scene stays open on the home planet; every 300th sets _homeattack.
    class HomeAttackCounter : public EventTimer {
    public:
        int64_t seconds = 0;
        PlanetViewModel* model = nullptr;
        void performTime(const EventTimerArgs& args) override;
    };
    std::shared_ptr<HomeAttackCounter> _attackToHomeTimer;
    // The dialogue event of the last home attack opened, whose `enemy` the battle reads.
    std::shared_ptr<GameEvent> homeAttackEvent;
    // The scene's hooks: redraw a cell's tile, show or remove a unit's special badge.
    std::function<void(PlanetTileData& cell)> updateTileTypeInfo;
    std::function<void(PlanetTileUnit& unit, bool show, const std::string& image)> setSpecialAlert;

    // True when it has just opened the home-attack dialogue (the tap does nothing more), else false.
    bool isStartHomeAttack();
    // One row of the attacker table, drawn at random.
    static HomeAttacker startAttackToHomeEvent();
    // The first citadel among all the ship's buildings, or nothing.
    GameObjectPtr getCitadel() const;
    // The battle set-up of a home attack by the attacker kind, from the template of the citadel's generation.
    Record generateBattleAttackToHomeEvent(const std::string& enemy);
    // The first cell whose current type is that entry, or nullptr.
    PlanetTileData* findTileWithType(const PlanetTileType* type) const;
    // The squatter roll: at most one free grass cell becomes a squatter cell with a ready battle set-up.
    void prepareNelegalsEvents();
    // The set-up of a squatter battle of the kind ("zavr", "divers_2", ...); nothing without its template.
    std::optional<Record> generateNelegalEvent(const std::string& kind);
    // The badge of every house whose own crew member lies dead in the stock (home planet only).
    void doAlertHouseWithDead();

    // The battle grid's enemy positions (columns 4 to 6) and tile positions (columns 1 to 3), row by row.
    static const std::vector<std::string>& enemyPositions();
    static const std::vector<std::string>& tilePositions();

    // Reads "x,y"; nothing (with a console line) for anything else or a position off the grid.
    static std::optional<GridPosition> readPosition(const std::string& text, const std::string& what);

private:
    static std::optional<Record> battleTemplate(const std::string& name);
    // A copy of the template's seed with its own lists, and the enemy positions it leaves free.
    static std::pair<Record, std::vector<std::string>> seedSetUp(const Record& battle);
    void startHomeAttackCounter();
    void stopHomeAttackCounter();

    engine::TimerScope timers_;
};

// The ship of the loaded game, or nullptr.
std::shared_ptr<GameShip> currentShip();

// The cells of a planet in its own order (none for a body without cells).
std::vector<std::shared_ptr<GameSpaceBodyPlanetCell>> planetCells(const GameSpaceBody& planet);

// "ship" for the ship, else the building's type ("farm", "citadel", ...; "" without one).
std::string buildingTypeOf(const PlanetTileUnit& unit);

// The key of a position in the cell map: "x,y".
std::string positionKey(GridPosition position);
