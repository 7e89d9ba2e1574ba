#include "GameViews/BattleViewModel.hpp"

#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"
#include "GameModel/GameModel.hpp"
#include "Utils/Globals.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <cmath>

namespace {

// Shows nothing and calls every completion at once, in the contract's order; what a scene hands back to the model
// (a broken container, a robbery's loot) it hands back too.
class NoBattleView : public BattleViewContract {
public:
    explicit NoBattleView(BattleViewModel& model) : model_(model) {}
    void gameModelShowView(const gameui::ShowViewParams&) override {}
    void showActionMenuForUnit(const ActionMenuParams&) override {}
    void showAttackInfo(const AttackInfoParams&) override {}
    void moveTileUnitToTileData(const MoveStepParams& params, ArrivedCallback onArrived) override
    {
        // Both pointers are dereferenced for the callback, so a step lacking its unit or its cell
        // reports no arrival.
        if (onArrived && params.tileUnit && params.tileData) {
            onArrived(*params.tileUnit, *params.tileData);
        }
    }
    void doDamageToObject(const DamageShowParams&, std::function<void()> onDone) override
    {
        if (onDone) {
            onDone();
        }
    }
    void shootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone) override
    {
        // The hit comes before the completion, so whatever the hit changes is in place when the
        // shot is reported done.
        if (onHit) {
            onHit(shot);
        }
        if (onDone) {
            onDone(shot);
        }
    }
    void neighbourShootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone) override
    {
        shootFromObjectToObject(shot, std::move(onHit), std::move(onDone));
    }
    void setColorForObject(const PaletteColor&, TileObject&) override {}
    void selectUnitForTilesDamageData(TileUnit&) override {}
    void showBattleResultAlert(const AlertParams&) override {}
    // Without this hand-back a container broken in a battle without a scene would add nothing to
    // the collected ones.
    void collectContainer(TileData& tileData) override { model_.collectContainerOf(tileData); }
    void showTopPanelView(const TopPanelParams&) override {}
    void battleDidFinishGameWithParams(const BattleResultParams&) override {}
    void gameStarted() override {}
    void shootRobber(TileActor&, TileObject&, std::function<void()> done) override
    {
        if (done) {
            done();
        }
    }
    void collectRobberContainer(const RobberLoot& loot) override { model_.storeRobberLoot(loot); }
    void bombRobberContainers(const std::vector<TileData*>&, std::function<void()> onComplete) override
    {
        if (onComplete) {
            onComplete();
        }
    }

private:
    BattleViewModel& model_;
};

// True when the galaxy cursor stands in a generated planet system. Each link is tested before the
// next is used, so a missing model, object store, cursor or system gives false.
bool isGeneratedSystem()
{
    GameModel* model = GameModel::existing();
    const auto cursor = model && model->objects ? model->getGalaxy() : nullptr;
    return cursor && cursor->planetSystem && cursor->planetSystem->isGenerated();
}

} // namespace

// Halves go up even below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
double battleRound(double value)
{
    return std::floor(value + 0.5);
}

double BattleViewModel::enemyActionDelay()
{
    // The speed factor is read at each call, so a change of speed takes effect with the next wait:
    // a factor of 0.5 gives 250 ms.
    return 500 * GLOBALS.battlespeedk;
}

BattleViewModel::BattleViewModel(std::shared_ptr<GameEvent> event) : gameEvent(std::move(event))
{
    // The rest of the class uses gameEvent without a null test, so a missing event is replaced
    // before anything reads it.
    if (!gameEvent) {
        engine::logLine("battle: opened without an event");
        gameEvent = GameEvent::newWithData();
    }
    // A reference into the event's own data: the erase below changes the event itself, not a copy.
    engine::Record& p = params();
    // Single is set first and stays when the record names no type, an unknown one or something
    // that is no string.
    _gameType = battle::gameType("single");
    if (const engine::Record* named = engine::findField(p, "gameType")) {
        const battle::GameType* found = named->is_string() ? battle::gameType(named->get<std::string>()) : nullptr;
        if (found) {
            _gameType = found;
        } else {
            engine::logLine("battle: the game type " + engine::dumpRecord(*named) + " is unknown, played as single");
        }
    }
    // An army whose lists are all empty counts as no army. {"gray": []} is erased, while one race
    // with one entry keeps the whole record, empty lists included.
    if (const engine::Record* army = engine::findField(p, "army")) {
        bool anyEntry = false;
        if (army->is_object()) {
            for (const auto& [race, list] : army->items()) {
                anyEntry = anyEntry || (list.is_array() && !list.empty());
            }
        }
        if (!anyEntry) {
            p.erase("army");
        }
    }
    if (const engine::Record* robbed = engine::findField(p, "robberContainers")) {
        _robberContainers = engine::asInt(*robbed);
    }
    pcolornormal = engine::getString(p, "map") == "empty" ? pColor.gray : pColor.bnormal;
    if (isGeneratedSystem()) {
        mountainOneDurability_ = battle::kMountainOneDurabilityGenerated;
    }
}

BattleViewModel::~BattleViewModel()
{
    // A wait still pending must not run its step on a model that is gone.
    timers.cancelAll();
}

BattleViewContract& BattleViewModel::contract()
{
    if (view_) {
        return *view_;
    }
    if (!noView_) {
        noView_ = std::make_unique<NoBattleView>(*this);
    }
    return *noView_;
}

engine::Record& BattleViewModel::params()
{
    engine::Record& data = gameEvent->data();
    // Anything that is not an object, a list for instance, is replaced by an empty record and its
    // content is lost.
    if (!data["params"].is_object()) {
        data["params"] = engine::Record::object();
    }
    return data["params"];
}

const engine::Record& BattleViewModel::initParams() const
{
    return engine::field(gameEvent->data(), "initParams");
}

// mountain_1 takes its durability from this battle, because the constructor may change it for a
// generated system; the other types use their table value.
std::optional<int64_t> BattleViewModel::tileDurability(const battle::TileType& type) const
{
    if (type.name == "mountain_1") {
        return mountainOneDurability_;
    }
    return type.durability;
}

std::unique_ptr<TileData> BattleViewModel::createTileData(const battle::TileType& type, GridPosition position)
{
    const battle::TileType* chosen = &type;
    // The random container is settled here, once per cell, so the cell holds a concrete type from
    // then on. The table must contain the numbered kontainer_ types, as the result is dereferenced
    // untested.
    if (type.group == "kontainer_rand") {
        chosen = battle::tileType("kontainer_" + std::to_string(engine::random(1, 3)));
    }
    return std::make_unique<TileData>(*this, *chosen, position);
}

// Lays grass on every position, then lets the event's tile entries replace single cells, so that
// no position is left without a cell. The old cells are destroyed at the start: TileData pointers
// taken before this call must not be used after it.
void BattleViewModel::createTileMap()
{
    _tileDataArray.clear();
    const battle::TileType& grass = *battle::tileType("grass");
    for (int x = 1; x <= battle::kMapWidth; ++x) {
        for (int y = 1; y <= battle::kMapHeight; ++y) {
            _tileDataArray[battle::gridPositionText({x, y})] = createTileData(grass, {x, y});
        }
    }
    const engine::Record& tiles = engine::field(params(), "tiles");
    if (!tiles.is_array()) {
        return;
    }
    for (const engine::Record& entry : tiles) {
        const engine::Record& entryParams = engine::field(entry, "params");
        const std::string name = engine::getId(entry, "id");
        const battle::TileType* type = battle::tileType(name);
        const auto at = battle::parseGridPosition(engine::getString(entryParams, "position"));
        // A bad entry costs just itself: it is logged, its position keeps what it had, and the
        // loop goes on. When type and position are both wrong, the log names the type.
        if (!type || !at || !at->onGrid()) {
            engine::logLine("battle: the tile entry " + engine::dumpRecord(entry) +
                            (type ? " stands nowhere on the grid" : " names no tile type") + ", left out");
            continue;
        }
        std::unique_ptr<TileData> cell = createTileData(*type, *at);
        if (const engine::Record* image = engine::findField(entryParams, "customImage"); image && image->is_string()) {
            cell->customImage = image->get<std::string>();
        }
        // Saved hit points of a cell consist of armour alone. A number is applied, a value that is
        // no number is logged, and an absent one passes silently; in the last two cases the cell
        // keeps the points it was created with.
        if (const engine::Record* hp = engine::findField(entryParams, "hp")) {
            if (const auto armor = engine::readNumber(engine::field(*hp, "kHpArmor"))) {
                HpValues values;
                values.kHpArmor = *armor;
                cell->setHp(values);
            } else if (engine::hasField(*hp, "kHpArmor")) {
                engine::logLine("battle: the tile at " + battle::gridPositionText(*at) +
                                " has hit points that are no number, kept at full");
            }
        }
        // The assignment destroys the cell that stood there, so of two entries for one position
        // the later wins.
        _tileDataArray[battle::gridPositionText(*at)] = std::move(cell);
    }
}

// Walks the coordinates instead of the map, whose own order is that of its text keys.
std::vector<TileData*> BattleViewModel::cellsInOrder() const
{
    std::vector<TileData*> cells;
    for (int x = 1; x <= battle::kMapWidth; ++x) {
        for (int y = 1; y <= battle::kMapHeight; ++y) {
            if (TileData* cell = tileAtPosition({x, y})) {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

// Gives null off the grid, so callers may pass computed positions unchecked. The map keeps
// ownership, and the pointer lasts until the cell is replaced.
TileData* BattleViewModel::tileAtPosition(GridPosition position) const
{
    if (!position.onGrid()) {
        return nullptr;
    }
    const auto found = _tileDataArray.find(battle::gridPositionText(position));
    return found == _tileDataArray.end() ? nullptr : found->second.get();
}

// Returns a new list of shared pointers, so a caller can go on looping while units leave the
// model's own arrays. The tile units are told apart by their array, the squads by each unit's
// owner.
std::vector<std::shared_ptr<TileUnit>> BattleViewModel::getUnits(std::optional<int> owner) const
{
    if (!owner) {
        std::vector<std::shared_ptr<TileUnit>> all = _unittiles;
        all.insert(all.end(), _units.begin(), _units.end());
        return all;
    }
    if (*owner == battle::UnitOwners::unittiles) {
        return _unittiles;
    }
    std::vector<std::shared_ptr<TileUnit>> list;
    for (const auto& unit : _units) {
        if (unit->owner == *owner) {
            list.push_back(unit);
        }
    }
    return list;
}

// Tile units are searched first, so one of them is found before a squad unit on the same cell. The
// cell is all that is compared: a unit asking about its own cell can get itself back.
TileUnit* BattleViewModel::otherUnitInTile(const TileData& cell) const
{
    for (const auto& unit : getUnits()) {
        if (!unit->died && unit->position == cell.position) {
            return unit.get();
        }
    }
    return nullptr;
}

TileUnit* BattleViewModel::otherFriendlyUnitInTileUnitOwner(const TileData& cell, int owner, bool wantArmour,
                                                            bool wantLife) const
{
    for (const auto& unit : getUnits(owner)) {
        // Either wanted pool is enough, and with both flags false nothing is found.
        if (!unit->died && unit->position == cell.position &&
            ((wantArmour && unit->kHpArmor) || (wantLife && unit->kHpLife))) {
            return unit.get();
        }
    }
    return nullptr;
}

TileUnit* BattleViewModel::otherEnemyUnitInTileUnitOwner(const TileData& cell, int owner, bool wantArmour,
                                                         bool wantLife) const
{
    std::vector<std::shared_ptr<TileUnit>> opponents;
    // The tile units oppose both squads, and both squads oppose the tile units, but tile units do
    // not oppose each other. An owner outside these three has no opponents and gets null.
    if (owner == battle::UnitOwners::me || owner == battle::UnitOwners::enemy) {
        opponents = getUnits(owner == battle::UnitOwners::me ? battle::UnitOwners::enemy : battle::UnitOwners::me);
        opponents.insert(opponents.end(), _unittiles.begin(), _unittiles.end());
    } else if (owner == battle::UnitOwners::unittiles) {
        opponents = _units;
    }
    for (const auto& unit : opponents) {
        if (unit->died || !(unit->position == cell.position)) {
            continue;
        }
        const HpValues hp = unit->getHp();
        // A missing pool counts as 0. A unit with armour 0 and life 12 is found when life is
        // wanted, but not when armour alone is.
        if ((wantArmour && hp.kHpArmor.value_or(0) > 0) || (wantLife && hp.kHpLife.value_or(0) > 0)) {
            return unit.get();
        }
    }
    return nullptr;
}

// The cells of a square around the position, its own cell included, cut off at the grid's edge.
// Range 1 around (1,3) covers columns 1 to 2 and rows 2 to 4, six cells; range 0 is the cell
// itself and a negative range gives none.
std::vector<TileData*> BattleViewModel::getTilesFromPositionToRange(GridPosition position, int range) const
{
    std::vector<TileData*> cells;
    if (range < 0) {
        return cells;
    }
    for (int x = std::max(position.x - range, 1); x <= std::min(battle::kMapWidth, position.x + range); ++x) {
        for (int y = std::max(position.y - range, 1); y <= std::min(battle::kMapHeight, position.y + range); ++y) {
            if (TileData* cell = tileAtPosition({x, y})) {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

// Straight-line distance in whole cells. A diagonal neighbour is 1.41 away and counts as 1, but
// two diagonal steps are 2.83 and count as 3, although getTilesFromPositionToRange reaches that
// cell with range 2.
int BattleViewModel::getDistanceFromPointToPoint(GridPosition a, GridPosition b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return static_cast<int>(battleRound(std::sqrt(dx * dx + dy * dy)));
}

// The diagonal neighbours come before the straight ones, which matters to a caller that takes the
// first match. From the corner (1,1) the result is (2,2), (1,2), (2,1).
std::vector<GridPosition> BattleViewModel::getTilesNextToTile(GridPosition p)
{
    std::vector<GridPosition> next;
    for (const GridPosition& n :
         {GridPosition{p.x + 1, p.y + 1}, GridPosition{p.x - 1, p.y - 1}, GridPosition{p.x + 1, p.y - 1},
          GridPosition{p.x - 1, p.y + 1}, GridPosition{p.x, p.y + 1}, GridPosition{p.x + 1, p.y},
          GridPosition{p.x, p.y - 1}, GridPosition{p.x - 1, p.y}}) {
        if (n.onGrid()) {
            next.push_back(n);
        }
    }
    return next;
}

// With draw false the mark is set without touching the colour, for callers that need just the
// reachable cells.
bool BattleViewModel::paintMovementTile(TileData& cell, bool draw)
{
    cell.selectedForMovement = true;
    if (draw) {
        cell.updateColorForAction();
    }
    return true;
}

namespace {

void hidePreview(BattleViewContract& view, TileObject& object)
{
    // The object goes in as the defender because that field tells the view whose preview to
    // remove.
    AttackInfoParams info;
    info.show = false;
    info.toDefender = &object;
    view.showAttackInfo(info);
}

} // namespace

// Takes back a prepared attack but leaves the movement, attack and hill marks, so the offered
// targets stay. Flags are cleared before the colour is updated, and every unit is reset wherever
// it stands.
void BattleViewModel::unMarkPreparedForAttack()
{
    for (TileData* cell : cellsInOrder()) {
        cell->preparedForAttack = false;
        cell->selectedForBarrier = false;
        cell->selectedForNeighbourAttack = false;
        hidePreview(contract(), *cell);
        cell->updateColorForAction();
    }
    for (const auto& unit : getUnits()) {
        unit->preparedForAttack = false;
        hidePreview(contract(), *unit);
    }
}

// Cells are reset through their own clearTileData, unlike the two narrower methods, which clear
// chosen flags and then update the colour themselves.
void BattleViewModel::clearAllMarks()
{
    for (TileData* cell : cellsInOrder()) {
        cell->clearTileData();
        // A cell prepared by a first tap would fire at the next unit's first tap, along the old line of fire.
        cell->preparedForAttack = false;
        hidePreview(contract(), *cell);
    }
    for (const auto& unit : getUnits()) {
        unit->preparedForAttack = false;
        hidePreview(contract(), *unit);
    }
}

void BattleViewModel::clearAttackMarks()
{
    for (TileData* cell : cellsInOrder()) {
        // Cells without an attack mark are skipped, so movement marks and their colours survive
        // this call.
        if (!(cell->selectedForHill || cell->selectedForAttack || cell->selectedForNeighbourAttack ||
              cell->selectedForBarrier || cell->preparedForAttack)) {
            continue;
        }
        // Remembered before the flag is cleared below, because it decides whether the units on
        // this cell lose their preview too.
        const bool area = cell->selectedForNeighbourAttack;
        cell->preparedForAttack = false;
        cell->selectedForHill = false;
        cell->selectedForAttack = false;
        cell->selectedForNeighbourAttack = false;
        cell->selectedForBarrier = false;
        cell->updateColorForAction();
        hidePreview(contract(), *cell);
        if (area) {
            // A splash can show previews on units that were not prepared themselves, so everyone
            // on the cell has the preview hidden.
            for (const auto& unit : getUnits()) {
                if (unit->position == cell->position) {
                    unit->preparedForAttack = false;
                    hidePreview(contract(), *unit);
                }
            }
        }
    }
    // Catches prepared units standing outside the splash cells, which the loop above does not
    // reach.
    for (const auto& unit : getUnits()) {
        if (unit->preparedForAttack) {
            unit->preparedForAttack = false;
            hidePreview(contract(), *unit);
        }
    }
}

// These tests identify a unit by race and catalogue id together, with ids compared as text, since
// an id alone does not name one unit.
bool BattleViewModel::isTrubaTile(const TileUnit& unit)
{
    return unit.raceName() == "tiles" && unit.catalogueId() == "1";
}

// Ids count just within their race: gray 18 passes, soldiers 18 does not.
bool BattleViewModel::isChangebleShoots(const TileUnit& unit)
{
    const std::string race = unit.raceName();
    const std::string& id = unit.catalogueId();
    return (race == "gray" && (id == "18" || id == "27")) || (race == "soldiers" && (id == "30" || id == "32"));
}

bool BattleViewModel::isSelfBombUnit(const TileUnit& unit)
{
    return unit.raceName() == "soldiers" && unit.catalogueId() == "26";
}

// The same two gray ids also satisfy isChangebleShoots, so code that treats the two cases
// differently has to test this one first.
bool BattleViewModel::isMomGray(const TileUnit& unit)
{
    const std::string& id = unit.catalogueId();
    return unit.raceName() == "gray" && (id == "18" || id == "27");
}
