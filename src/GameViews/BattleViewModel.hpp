#pragma once
// The rules of one battle, headless: the 6 by 5 grid with its obstacles, the units of both squads, the neutral
// tile units and the ship, the set-up from the battle event, the save into it and the resume from it, the turn
// order, rounds and the pause. It draws nothing: it reaches the screen through the view contract the scene
// installs, and its waits are timers of its own scope.

#include "BusinessLayer/BaseObjects/PlanetType.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "GameModel/BattleTables.hpp"
#include "GameViews/BattleViewModel/BattleViewContract.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "GameViews/BattleViewModel/TileUnitShip.hpp"
#include "Utils/Constants.hpp"

#include <engine/record.hpp>
#include <engine/timer.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// To the nearest whole number, halves up.
double battleRound(double value);

struct MapSize {
    int width = battle::kMapWidth;
    int height = battle::kMapHeight;
};

// What the battle's end is asked with: a side has won, or the player left through the pause.
struct BattleFinishParams {
    std::optional<bool> endGame;
    std::optional<int> winner;
    std::optional<std::string> transition;
};

enum class BattleExit { win, retreat, defeat };

// What the ship's repair and heal would restore: per pool the total (the price) and each own unit's share.
struct ShipSupportPlan {
    struct Share {
        TileUnit* unit = nullptr;
        double value = 0;
    };
    double totalForArmor = 0;
    std::vector<Share> unitsArmor;
    double totalForMed = 0;
    std::vector<Share> unitsLife;
};

class BattleViewModel {
public:
    static constexpr const char* kPath = "GameViews.BattleViewModel";
    static constexpr int actionMove = 1;
    static constexpr int actionAttack = 2;
    // The wait before each automatic step: 500 ms times the battle speed.
    static double enemyActionDelay();

    explicit BattleViewModel(std::shared_ptr<GameEvent> event);
    ~BattleViewModel();
    BattleViewModel(const BattleViewModel&) = delete;
    BattleViewModel& operator=(const BattleViewModel&) = delete;

    // The scene's half; until one is installed every operation is shown by nothing and calls back at once.
    void installView(std::shared_ptr<BattleViewContract> contract) { view_ = std::move(contract); }
    BattleViewContract& contract();

    // The event's parameter record (made a record when it is none).
    engine::Record& params();
    const engine::Record& initParams() const;

    // Grid.
    static MapSize getMapSize() { return {}; }
    std::optional<int64_t> tileDurability(const battle::TileType& type) const;
    std::unique_ptr<TileData> createTileData(const battle::TileType& type, GridPosition position);
    void createTileMap();
    const std::map<std::string, std::unique_ptr<TileData>>& getTileDataArray() const { return _tileDataArray; }
    // Column by column, rows in order within a column.
    std::vector<TileData*> cellsInOrder() const;
    TileData* tileAtPosition(GridPosition position) const;
    // Without an owner: the tile units, then the squads' units; dead units included.
    std::vector<std::shared_ptr<TileUnit>> getUnits(std::optional<int> owner = std::nullopt) const;
    TileUnit* otherUnitInTile(const TileData& cell) const;
    TileUnit* otherFriendlyUnitInTileUnitOwner(const TileData& cell, int owner, bool wantArmour, bool wantLife) const;
    TileUnit* otherEnemyUnitInTileUnitOwner(const TileData& cell, int owner, bool wantArmour, bool wantLife) const;
    std::vector<TileData*> getTilesFromPositionToRange(GridPosition position, int range) const;
    static int getDistanceFromPointToPoint(GridPosition a, GridPosition b);
    static std::vector<GridPosition> getTilesNextToTile(GridPosition position);
    bool paintMovementTile(TileData& cell, bool draw = true);
    void unMarkPreparedForAttack();
    // Every cell loses its marks and preview, every unit its prepared mark and preview.
    void clearAllMarks();
    // Only the attack, healing, splash and barrier marks.
    void clearAttackMarks();

    static bool isTrubaTile(const TileUnit& unit);
    static bool isChangebleShoots(const TileUnit& unit);
    static bool isSelfBombUnit(const TileUnit& unit);
    static bool isMomGray(const TileUnit& unit);

    // Units.
    std::shared_ptr<TileUnit> createTileUnit(int owner, GameObjectPtr unit);
    std::shared_ptr<TileUnitShip> createTileShip(int owner, GameObjectPtr ship);
    void createUnitsPlayer(int owner, const std::function<void()>& done = {});
    void removeUnitFromArray(const TileUnit& unit);
    std::vector<TileData*> selectArrangeTilesForUnit(TileUnit& unit);
    // A drop of the placement panel: true when the cell was offered; the offer marks are cleared.
    bool placeUnit(TileUnit& unit, TileData& cell);
    // Every own unit stands on the grid (true for an empty squad).
    bool squadPlaced() const;
    // The start button: own units still off the grid leave the battle (they stay in the stock).
    void removeUnplacedUnits();
    // The fight begins: the enemy is built when it is not yet, then beginGame.
    void beginFight(const std::function<void()>& drawEnemies = {});
    // A fresh battle goes through placement; a resumed one begins at once.
    bool isResumed() const;

    void beginGame();
    void saveBattleData();
    bool backButtonTapped();
    void resumeGame();
    // What the scene does with the result of a screen it opened for the battle (the pause's dialogue).
    void handleViewResult(const gameui::ViewResult& result);
    // The end is decided: it is settled 500 ms later.
    void showEndGameMessageWithWinner(int winner);
    // Settles the end once: casualties, trophies, rewards or losses, the event finished, the ship saved, the
    // result window.
    void finishGameWithParams(const BattleFinishParams& params);
    // The way out after the result window: the planet, the shuttle's take-off or space.
    void leaveBattle(BattleExit exit);
    // The planet type of the battle's map, else of the current planet.
    std::optional<PlanetType> planetType() const;
    // The player stands at a planet with pumps.
    bool isPompPlanet() const;
    // The player's tap on a cell (a tap on a unit reaches the cell it stands on).
    bool onCellReleaseTouch(TileData& cell);
    // One splash shot of the attacker's prepared attack from the struck object at the victim.
    void doNeighbourAttack(TileObject& victim, TileActor& attacker, TileObject& struck, int area,
                           std::function<void()> completion);
    // A container of the destroyed cell type's catalogue id, filled with one generated component, joins the
    // collected containers (the scene and any presenter store through it).
    void collectContainerOf(const TileData& cell);

    // Turns and rounds.
    void selectNextUnit(std::optional<size_t> startIndex = std::nullopt);
    void unselectUnit();
    void beginTurn();
    bool checkForMoreUnits();
    bool onActionSkipTurn();
    bool onActionAttack(int index);
    // The ship's phase at a round's start: its support plan, prices and buttons.
    bool startMollyTurn();
    bool stopMollyTurn();
    ShipSupportPlan calculateShipRepairWeapon();
    // The ship's buttons: the gun, and "repair", "hill" and "control"; false when refused or nothing changed.
    bool selectShipGun();
    bool selectShipWeapon(const std::string& name);
    // A price paid from the main resources; unpaid, the missing resource is announced and nothing changes.
    bool payMainResource(const std::string& resource, double amount);
    // Radiation ground hurts the unit, or every unit standing on it.
    void manipulateWithTileDataDamages(TileUnit* unit = nullptr);
    // The automatic turn's decision, after its delay; `delay` is the selection's wait for what it starts.
    void enemyDecisionStep(TileUnit& unit, double delay);
    // Runs `step` after `delay` ms while the unit still has the same turn; a turn's end or a resume drops it.
    void laterInTurn(TileUnit& unit, double delay, std::function<void(TileUnit&)> step);

    // Special actions: the selected unit's special slot (from 1); false while busy, for a missing slot and when
    // the call only put the special aside.
    bool onActionSpec(int index);
    // Every grass cell within `area` cells of the position becomes the tile type (the ground after a radiation
    // blast); the scene calls it when the blast has played.
    void changeTileDataToDamageGroup(GridPosition position, int area, const std::string& newTileType);

    // Robber mode: one attempt of the selected unit at the container (else the first marked one in its reach);
    // false when nothing started.
    bool onActionRobber(TileData* attackedObject = nullptr);
    // Shows each robber container's chance; true while one is left.
    bool updateKontainerResponse();
    double robberyChance(const TileData& cell) const;
    std::vector<TileData*> robberContainers() const;
    // For the scene: a robbery's loot goes into the stock and the main resources, with its message; a container
    // that is robbed or blown up leaves grass.
    void storeRobberLoot(const RobberLoot& loot);
    void destroyRobberContainer(TileData& cell);
    // The remaining containers blow up and the alarm's dialogue asks how the battle ends.
    void soundRobberAlarm();

    TileActor* selectedActor() const { return _selectedUnit.get(); }
    // Every selection counts, so a wait scheduled by an older one knows it is stale.
    void countSelection() { ++selections_; }
    uint64_t selectionCount() const { return selections_; }

    std::shared_ptr<GameEvent> gameEvent;
    std::map<std::string, std::unique_ptr<TileData>> _tileDataArray;
    std::vector<std::shared_ptr<TileUnit>> _units;
    std::vector<std::shared_ptr<TileUnit>> _unittiles;
    std::shared_ptr<TileUnitShip> tileUnitShip;
    std::shared_ptr<TileUnit> _selectedUnit;
    bool activeTileUnitShip = false;
    bool activeMolly = false;
    bool _gameIsPaused = false;
    bool _gameFinished = false;
    int64_t _turns = 0;
    int64_t _robberContainers = 0;
    std::vector<GameObjectPtr> _collectedContainers;
    const battle::GameType* _gameType = nullptr;
    PaletteColor pcolornormal{};
    // The battle's ends asked for so far (the settlement reads them).
    std::vector<BattleFinishParams> finishRequests;
    // The current automatic decision has committed to an action or to the end of the turn.
    bool enemyUnitDoneAction = false;
    engine::Timer enemyUnitDoneActionTimer;
    engine::TimerScope timers;

private:
    // One unit of a set-up entry: the catalogue builds it, `prepare` may change it before the battle unit is made,
    // then the entry's saved state is laid on it. Nothing when it cannot be built or stands nowhere on the grid.
    std::shared_ptr<TileUnit> unitFromEntry(int owner, const engine::Record& entry, const std::string& className,
                                            const std::function<void(GameObject&)>& prepare = {});
    std::shared_ptr<TileUnit> unitFromLive(int owner, GameObjectPtr live, const engine::Record& entry);
    void createSquad();
    void createSavedSquad();
    void createEnemies();
    void createUnitTiles();
    void createGeneratedArmy();
    void clearBattleCell(const std::string& cellPosition);
    // Pauses the battle and opens the quest's conversation as a modal dialogue over it.
    void showQuestDialog(const std::string& dialogId, const std::string& conversationId);
    void researchPomp(const std::string& pompId);
    // The lost home attack's costs: half of most main resources, a tenth of the science, and a production
    // building (replaced by its lower generation).
    std::vector<Resource> homeAttackLosses();
    std::vector<GameObjectPtr> homeAttackBuildingLoss();
    // The units of {class name: entries}, appended in order.
    void createGroups(int owner, const engine::Record& groups, std::vector<std::shared_ptr<TileUnit>>& into);
    engine::Record unitEntryForSave(const TileUnit& unit) const;
    // Every unit is dead; false while one of `owner` is alive (and, for the player, free of paralysis).
    bool sideLost(int owner) const;

    // The enemy's moves (EnemyMoves.cpp).
    TileUnit* enemyChooseTarget(TileUnit& unit, const std::vector<TileUnit*>& candidates) const;
    bool enemyUseSelfSpecial(TileUnit& unit, double delay);
    bool enemyUseInvisible(TileUnit& unit);
    void enemySearchTargets(TileUnit& unit, double delay);
    void enemyMoveToTarget(TileUnit& unit, const std::vector<TileUnit*>& candidates, double delay);
    // The decision's commitments: an attack prepared now and fired after the delay, a walk, a weapon switch, the
    // end of the turn.
    void enemyAttack(TileUnit& unit, TileObject& target, TileData& cell, double delay);
    void enemyFire(TileUnit& unit, TileData& cell);
    void enemyWalk(TileUnit& unit, std::vector<TileData*> path, double delay);
    void enemySwitchWeapon(TileUnit& unit, int weaponIndex);
    void enemyEndTurn(TileUnit& unit, bool attacked);
    void armWatchdog(TileUnit& unit);

    void robbed(TileUnit& robber, TileData& cell);

    std::shared_ptr<BattleViewContract> view_;
    // Without a scene: the stand-in that shows nothing and still hands the model what a scene would.
    std::unique_ptr<BattleViewContract> noView_;
    bool robberAlarm_ = false;
    // The waits of the turn in play; dropped when it ends or is restarted.
    engine::TimerScope turnTimers_;
    // The standard slots an automatic turn switched to, so that no switch comes twice.
    std::vector<int> switchedWeapons_;
    int64_t mountainOneDurability_ = 20;
    bool enemiesCreated_ = false;
    bool settled_ = false;
    uint64_t selections_ = 0;
};
