// The battle's set-up from its event, the save into it, the pause and the resume.

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/BattleViewModel.hpp"

#include <engine/log.hpp>

#include <algorithm>

namespace {

using battle::UnitOwners;

// Builds the units of a battle from its event's params, places the squad, starts the fight and
// writes the state back into the same params. A saved battle carries "army" there, which decides
// whether the squad comes from the stock or from the saved entries. Entries pass through
// unitFromEntry() or straight into unitFromLive(), and unitEntryForSave() writes the form that
// these read. beginGame() needs the units in place, since it sorts them, picks the first to act
// and saves. Dialogs pause the battle, and their result either finishes or resumes it.
constexpr double kStatusRestoreDelay = 500;

ManagerObjects* factory()
{
    GameModel* model = GameModel::existing();
    return model ? model->objects.get() : nullptr;
}

// Null without a model, and also when the model's ship is not a GameShipBase.
GameShipBase* currentShip()
{
    GameModel* model = GameModel::existing();
    return model ? dynamic_cast<GameShipBase*>(model->getShip().get()) : nullptr;
}

// Returns the ship's own list, not a copy, so sorting it reorders the stock itself. Null when the
// model, ship or stock is absent, so callers must test it.
ObjectList* stockList(const std::string& name)
{
    GameShipBase* ship = currentShip();
    GameModuleStock* stock = ship ? ship->stock() : nullptr;
    return stock ? stock->listNamed(name) : nullptr;
}

// Catalogue ids ascending: numbers first, as numbers, then other ids as text.
bool idBefore(const GameObjectPtr& a, const GameObjectPtr& b)
{
    const auto na = engine::textToNumber(a->id());
    const auto nb = engine::textToNumber(b->id());
    // Compared as numbers, 9 comes before 10; as text, "10" would come first.
    if (na && nb) {
        return *na < *nb;
    }
    // Just one of the two is a number here, and that one goes first. Without this step a mixed
    // list would have no consistent order for the sort.
    if (na || nb) {
        return static_cast<bool>(na);
    }
    return a->id() < b->id();
}

std::string entryText(const engine::Record& entry)
{
    return engine::dumpRecord(entry);
}

} // namespace

std::shared_ptr<TileUnit> BattleViewModel::createTileUnit(int owner, GameObjectPtr unit)
{
    return std::make_shared<TileUnit>(*this, owner, std::move(unit));
}

std::shared_ptr<TileUnitShip> BattleViewModel::createTileShip(int owner, GameObjectPtr ship)
{
    return std::make_shared<TileUnitShip>(*this, owner, std::move(ship));
}

// saveBattleData() writes "army" into the params, so its presence tells a saved battle from a
// fresh one.
bool BattleViewModel::isResumed() const
{
    return engine::hasField(engine::field(gameEvent->data(), "params"), "army");
}

// Wraps an existing game object in a battle unit and lays the entry's state over it: position,
// turn flags, statuses and hit points. Gives null if the entry has no position on the grid, so
// callers must test the result before listing it.
std::shared_ptr<TileUnit> BattleViewModel::unitFromLive(int owner, GameObjectPtr live, const engine::Record& entry)
{
    const engine::Record& entryParams = engine::field(entry, "params");
    const auto at = battle::parseGridPosition(engine::getString(entryParams, "position"));
    if (!at || !at->onGrid()) {
        engine::logLine("battle: the unit entry " + entryText(entry) + " stands nowhere on the grid, left out");
        return nullptr;
    }
    std::shared_ptr<TileUnit> unit = createTileUnit(owner, live);
    unit->setPosition(at->x, at->y);
    unit->movedThisTurn = engine::getBool(entryParams, "movedThisTurn");
    unit->attackedThisTurn = engine::getBool(entryParams, "attackedThisTurn");
    unit->died = engine::getBool(entryParams, "died");
    unit->diedByRocket = engine::getBool(entryParams, "diedByRocket");
    // This flag is held by the game object and not by the battle unit, so an entry without it has
    // to erase a value left there earlier.
    if (engine::getBool(entryParams, "drawAsEnemy")) {
        live->customParams()["drawAsEnemy"] = true;
    } else {
        live->customParams().erase("drawAsEnemy");
    }
    const engine::Record& statuses = engine::field(entryParams, "currentTilesDamageData");
    for (const engine::Record& saved : statuses.is_array() ? statuses : engine::Record::array()) {
        if (!engine::field(saved, "damageData").is_object()) {
            engine::logLine("battle: a saved status of " + unit->uniqId() + " is no record, left out");
            continue;
        }
        // Statuses are only queued here and put on later by the timer. A negative count is raised
        // to 0, so -2 becomes 0 and 3 stays 3.
        unit->pendingTilesDamageData.push_back(
            {{"damageData", saved["damageData"]},
             {"turnsInActive", std::max<int64_t>(0, engine::getInt(saved, "turnsInActive"))}});
    }
    if (!unit->pendingTilesDamageData.empty()) {
        // The timer holds only a weak pointer: a unit dropped before the delay ends is not kept
        // alive, and its restore is skipped.
        std::weak_ptr<TileUnit> self = unit;
        timers.performWithDelay(kStatusRestoreDelay, [self](const engine::TimerEvent&) {
            if (const auto restored = self.lock()) {
                // The queue is emptied before the statuses are put on. unitEntryForSave() writes
                // both active and queued statuses, so one left in the queue would be saved twice.
                const engine::Record pending = std::exchange(restored->pendingTilesDamageData, engine::Record::array());
                for (const engine::Record& saved : pending) {
                    restored->restoreTileDamageData(saved["damageData"], engine::getInt(saved, "turnsInActive"));
                }
            }
        });
    }
    if (const engine::Record* hp = engine::findField(entryParams, "hp")) {
        HpValues values;
        for (const char* pool : {"kHpArmor", "kHpLife"}) {
            const engine::Record& value = engine::field(*hp, pool);
            // A pool absent from the entry stays unset in the values, which differs from a saved
            // 0.
            if (value.is_null()) {
                continue;
            }
            const auto number = engine::readNumber(value);
            if (!number) {
                engine::logLine("battle: the saved " + std::string(pool) + " of " + unit->uniqId() +
                                " is no number, left as it is");
                continue;
            }
            (std::string_view(pool) == "kHpArmor" ? values.kHpArmor : values.kHpLife) = *number;
        }
        unit->setHp(values);
    }
    return unit;
}

// Has the factory build one object from the entry, then hands it to unitFromLive(). Null when
// there is no factory, the entry is no record, nothing could be built or the position is off the
// grid.
std::shared_ptr<TileUnit> BattleViewModel::unitFromEntry(int owner, const engine::Record& entry,
                                                         const std::string& className,
                                                         const std::function<void(GameObject&)>& prepare)
{
    ManagerObjects* objects = factory();
    if (!objects || !entry.is_object()) {
        if (!entry.is_object()) {
            engine::logLine("battle: a unit entry of " + className + " is no record, left out");
        }
        return nullptr;
    }
    GameUnitsParams request;
    request.objectsData = engine::Record::array({entry});
    request.className = className;
    const std::vector<GameObjectPtr> built = objects->gameUnits(request);
    if (built.empty()) {
        return nullptr;
    }
    // Runs before the saved state is laid over the object, so hit points in the entry are applied
    // after any scaling done here.
    if (prepare) {
        prepare(*built.front());
    }
    return unitFromLive(owner, built.front(), entry);
}

// Creates the units of one owner. The callback runs before this returns, even when the owner is
// unknown or no unit was created.
void BattleViewModel::createUnitsPlayer(int owner, const std::function<void()>& done)
{
    switch (owner) {
    case UnitOwners::me:
        // A resumed battle takes its squad from the saved entries alone; adding the generated army
        // again would double the units already saved in "army".
        if (isResumed()) {
            createSavedSquad();
        } else {
            createSquad();
            createGeneratedArmy();
        }
        break;
    case UnitOwners::enemy:
        createEnemies();
        break;
    case UnitOwners::unittiles:
        createUnitTiles();
        break;
    case UnitOwners::ship:
        if (GameModel* model = GameModel::existing(); model && model->getShip()) {
            tileUnitShip = createTileShip(UnitOwners::ship, model->getShip());
        }
        break;
    default:
        engine::logLine("battle: no units of owner " + std::to_string(owner));
        break;
    }
    if (done) {
        done();
    }
}

// Fills the squad from the stock, spacesuits before partners, each list in the order of its ids. A
// missing list is passed over.
void BattleViewModel::createSquad()
{
    for (const char* list : {"spacesuits", "partners"}) {
        ObjectList* units = stockList(list);
        if (!units) {
            continue;
        }
        // Sorts the ship's list in place, so the new order remains in the stock after the battle
        // units are made.
        std::stable_sort(units->begin(), units->end(), idBefore);
    }
    for (const char* list : {"spacesuits", "partners"}) {
        ObjectList* units = stockList(list);
        for (const GameObjectPtr& live : units ? *units : ObjectList{}) {
            _units.push_back(createTileUnit(UnitOwners::me, live));
        }
    }
}

void BattleViewModel::createGeneratedArmy()
{
    createGroups(UnitOwners::me, engine::field(params(), "gen_army"), _units);
}

// Reads a record of class names, each with an array of entries, and appends the units to the given
// list. With two entries under one class and one under another, up to three are appended. Groups
// that are no array and entries that give no unit are skipped.
void BattleViewModel::createGroups(int owner, const engine::Record& groups,
                                   std::vector<std::shared_ptr<TileUnit>>& into)
{
    if (!groups.is_object()) {
        return;
    }
    for (const auto& [className, entries] : groups.items()) {
        for (const engine::Record& entry : entries.is_array() ? entries : engine::Record::array()) {
            if (auto unit = unitFromEntry(owner, entry, className)) {
                into.push_back(std::move(unit));
            }
        }
    }
}

// Pairs saved entries with the live objects in the stock by uniqId, so the battle works on the
// same objects the ship owns. A unit that has since left the stock is logged and dropped.
void BattleViewModel::createSavedSquad()
{
    const engine::Record& army = engine::field(params(), "army");
    const bool generatedArmy = engine::hasField(params(), "gen_army");
    for (const auto& [race, entries] : army.items()) {
        // Two race names share the stock list "partners"; other races are looked up under their
        // own name.
        const std::string listName = race == "soldiers" || race == "pandalorec" ? "partners" : race;
        // In a battle with a generated army the gray units are built anew from their entries
        // instead of being sought in the stock.
        const bool rebuilt = generatedArmy && listName == "gray";
        ObjectList* stock = rebuilt ? nullptr : stockList(listName);
        if (!rebuilt && !stock) {
            engine::logLine("battle: the saved squad names the race " + race + ", which has no stock list; left out");
            continue;
        }
        for (const engine::Record& entry : entries.is_array() ? entries : engine::Record::array()) {
            if (rebuilt) {
                if (auto unit = unitFromEntry(UnitOwners::me, entry, "gray")) {
                    _units.push_back(std::move(unit));
                }
                continue;
            }
            const std::string uniqId = engine::getId(entry, "uniqId");
            const auto match = std::find_if(stock->begin(), stock->end(), [&uniqId](const GameObjectPtr& live) {
                // An entry without an id must not match a live object that has none either.
                return !uniqId.empty() && live->uniqId() == uniqId;
            });
            if (match == stock->end()) {
                engine::logLine("battle: the saved squad's unit " + entryText(entry) + " is no longer in the stock");
                continue;
            }
            if (auto unit = unitFromLive(UnitOwners::me, *match, entry)) {
                _units.push_back(std::move(unit));
            }
        }
    }
}

// Builds the enemies from the params, scaled by visits, level and the armour percent of the
// player's army.
void BattleViewModel::createEnemies()
{
    // Set even if there turn out to be no enemies, so that beginFight() does not create them a
    // second time.
    enemiesCreated_ = true;
    engine::Record& p = params();
    if (!p["enemies"].is_object()) {
        if (!p["enemies"].is_null()) {
            engine::logLine("battle: the enemies are no record");
        }
        // Reading the key with [] above has put a null there when it was missing; erasing it
        // leaves the params without the entry.
        p.erase("enemies");
        return;
    }
    engine::Record& enemies = p["enemies"];
    const engine::Record received = engine::getRecord(p, "receivedBattleData");
    if (engine::getBool(received, "enemy_turrel_-1") && enemies["gray"].is_array()) {
        static const char* const turrets[] = {"28", "29", "30", "31", "32", "39", "40", "41", "42"};
        engine::Record& grays = enemies["gray"];
        for (size_t i = 0; i < grays.size(); ++i) {
            const std::string id = engine::getId(grays[i], "id");
            if (std::any_of(std::begin(turrets), std::end(turrets), [&id](const char* t) { return id == t; })) {
                grays.erase(i);
                // One turret at most is removed. Stopping here also matters because the erase
                // shifts the later entries down by one.
                break;
            }
        }
    }
    EnemyScaleParams scale;
    // Without a readable number the visits keep their default from EnemyScaleParams.
    if (const auto visits = engine::readNumber(engine::field(initParams(), "pompVisits"))) {
        scale.visits = static_cast<int64_t>(*visits);
    }
    scale.levelKoef = levelKoefficient();
    scale.receivedBattleData = received;
    GameModel* model = GameModel::existing();
    scale.armorPercent = model && model->getShip() ? model->calculateArmyLevel().percent : 0;
    for (const auto& [className, entries] : enemies.items()) {
        for (const engine::Record& entry : entries.is_array() ? entries : engine::Record::array()) {
            // Scaling happens while the object is being prepared, before its saved state is
            // applied. Objects that are no GameUnit are left unscaled.
            auto unit = unitFromEntry(UnitOwners::enemy, entry, className, [&scale](GameObject& live) {
                if (auto* enemy = dynamic_cast<GameUnit*>(&live)) {
                    enemy->incUnitFeatures(scale);
                }
            });
            if (unit) {
                _units.push_back(std::move(unit));
            }
        }
    }
}

// These go into _unittiles, apart from _units, so beginGame() does not sort them by response.
void BattleViewModel::createUnitTiles()
{
    createGroups(UnitOwners::unittiles, engine::field(params(), "unittiles"), _unittiles);
}

// Finds the unit by address and does nothing if it is not listed. The list's shared pointer is
// dropped, so the reference may be dead afterwards unless someone else holds the unit.
void BattleViewModel::removeUnitFromArray(const TileUnit& unit)
{
    const auto found =
        std::find_if(_units.begin(), _units.end(), [&unit](const auto& listed) { return listed.get() == &unit; });
    if (found != _units.end()) {
        _units.erase(found);
    }
}

// Marks the free, walkable cells in the left half of the map; the marks are what placeUnit()
// checks. The halving drops a remainder: a map 9 wide would offer columns 1 to 4.
std::vector<TileData*> BattleViewModel::selectArrangeTilesForUnit(TileUnit& unit)
{
    std::vector<TileData*> offered;
    for (int x = 1; x <= battle::kMapWidth / 2; ++x) {
        for (int y = 1; y <= battle::kMapHeight; ++y) {
            TileData* cell = tileAtPosition({x, y});
            if (cell && unit.canWalkOverTile(*cell) && !otherUnitInTile(*cell)) {
                cell->selectedForPlayerArrange = true;
                cell->updateColorForAction();
                offered.push_back(cell);
            }
        }
    }
    return offered;
}

// Moves the unit only onto a cell marked by selectArrangeTilesForUnit(). The marks are cleared
// even after a refusal, so another try needs the cells selected again.
bool BattleViewModel::placeUnit(TileUnit& unit, TileData& cell)
{
    // Must be read before the loop below, which clears this cell's mark too.
    const bool offered = cell.selectedForPlayerArrange;
    if (offered) {
        unit.setPosition(cell.position.x, cell.position.y);
    }
    for (TileData* each : cellsInOrder()) {
        if (each->selectedForPlayerArrange) {
            each->selectedForPlayerArrange = false;
            each->updateColorForAction();
        }
    }
    return offered;
}

// Positions count from 1, so a 0 in either coordinate means not placed yet. An empty squad counts
// as placed.
bool BattleViewModel::squadPlaced() const
{
    const auto squad = getUnits(UnitOwners::me);
    return std::all_of(squad.begin(), squad.end(),
                       [](const auto& unit) { return unit->position.x != 0 && unit->position.y != 0; });
}

// Drops squad members still standing at 0, by the same test as squadPlaced(), so units without a
// cell stay out of the fight.
void BattleViewModel::removeUnplacedUnits()
{
    for (const auto& unit : getUnits(UnitOwners::me)) {
        if (unit->position.x == 0 || unit->position.y == 0) {
            removeUnitFromArray(*unit);
        }
    }
}

// The callback is used only if the enemies are created here; when they already exist, it is not
// called.
void BattleViewModel::beginFight(const std::function<void()>& drawEnemies)
{
    if (!enemiesCreated_) {
        createUnitsPlayer(UnitOwners::enemy, drawEnemies);
    }
    beginGame();
}

// Puts the units in turn order, chooses who begins, opens the turn for all of them and saves. The
// units must have been created before, and the selected unit is set before the save so that its id
// is written.
void BattleViewModel::beginGame()
{
    // Each unit's response is read once: a value written as a pattern draws anew at every read.
    std::vector<std::pair<double, std::shared_ptr<TileUnit>>> keyed;
    for (const auto& unit : _units) {
        keyed.emplace_back(unit->response(), unit);
    }
    // Highest response first, ties in their earlier order: units A, B and C with 12, 7 and 12
    // become A, C, B.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) {
        _units[i] = keyed[i].second;
    }

    const std::vector<std::shared_ptr<TileUnit>> all = getUnits();
    // A unit saved dead never takes the first turn.
    const auto living = std::find_if(all.begin(), all.end(), [](const auto& unit) { return !unit->died; });
    std::shared_ptr<TileUnit> first = living == all.end() ? nullptr : *living;
    if (_gameType->name == "robberMode") {
        const auto own = getUnits(UnitOwners::me);
        // The robber mode begins with the player's first unit, and falls back to the first living
        // one if the player has none.
        first = own.empty() ? first : own.front();
    } else if (const engine::Record* current = engine::findField(params(), "currentUnitUniqId")) {
        const std::string uniqId = engine::asString(*current);
        const auto found = std::find_if(
            all.begin(), all.end(), [&uniqId](const auto& unit) { return !unit->died && unit->uniqId() == uniqId; });
        if (found != all.end()) {
            first = *found;
        } else {
            engine::logLine("battle: the saved current unit " + engine::dumpRecord(*current) +
                            " is none of the battle's units; the first unit begins");
        }
    }
    if (const engine::Record* turns = engine::findField(params(), "turns")) {
        const auto number = engine::readNumber(*turns);
        // A fraction is cut, so 3.7 gives 3. A negative or unreadable value leaves the round
        // counter as it was.
        if (number && *number >= 0) {
            _turns = static_cast<int64_t>(*number);
        } else {
            engine::logLine("battle: the saved rounds " + engine::dumpRecord(*turns) + " are no count, from round 1");
        }
    }
    _selectedUnit = first;
    for (const auto& unit : all) {
        unit->startTurn();
    }
    // Only a battle at round 0 gets this call here; later rounds get it from beginTurn().
    if (_turns == 0) {
        startMollyTurn();
    }
    if (first) {
        first->selectUnit();
    }
    saveBattleData();
    gameEvent->data()["finishedNotSuccess"] = true;
    contract().gameStarted();
    // With nobody selected no turn would ever end, so the win test has to run at once.
    if (!first) {
        checkForMoreUnits();
    }
}

// Writes the entry that unitFromLive() reads back. What is absent has a meaning: a missing pool
// stays unset, a missing flag is read as false.
engine::Record BattleViewModel::unitEntryForSave(const TileUnit& unit) const
{
    engine::Record entryParams = engine::Record::object();
    entryParams["position"] = battle::gridPositionText(unit.position);
    engine::Record hp = engine::Record::object();
    const HpValues values = unit.getHp();
    if (values.kHpArmor) {
        hp["kHpArmor"] = *values.kHpArmor;
    }
    if (values.kHpLife) {
        hp["kHpLife"] = *values.kHpLife;
    }
    entryParams["hp"] = hp;
    const bool drawAsEnemy = unit.unit && engine::getBool(unit.unit->customParams(), "drawAsEnemy");
    // Only flags that are true are written.
    for (const auto& [name, flag] :
         {std::pair{"movedThisTurn", unit.movedThisTurn}, std::pair{"attackedThisTurn", unit.attackedThisTurn},
          std::pair{"died", unit.died}, std::pair{"diedByRocket", unit.diedByRocket},
          std::pair{"drawAsEnemy", drawAsEnemy}}) {
        if (flag) {
            entryParams[name] = true;
        }
    }
    engine::Record statuses = engine::Record::array();
    for (const auto& status : unit.currentTilesDamageData) {
        statuses.push_back({{"damageData", status->damageData}, {"turnsInActive", status->turnsInActive}});
    }
    // A status still waiting for its restore is kept as it was saved.
    for (const engine::Record& pending : unit.pendingTilesDamageData) {
        statuses.push_back(pending);
    }
    if (!statuses.empty()) {
        entryParams["currentTilesDamageData"] = std::move(statuses);
    }
    return {{"id", unit.catalogueId()}, {"uniqId", unit.uniqId()}, {"params", std::move(entryParams)}};
}

// Builds the whole state as a new record and then replaces the event's params with it. Keys that
// are neither rebuilt nor copied here are lost at the first save.
void BattleViewModel::saveBattleData()
{
    const engine::Record& old = params();
    engine::Record saved = {{"enemies", engine::Record::object()},
                            {"unittiles", engine::Record::object()},
                            {"army", engine::Record::object()},
                            {"tiles", engine::Record::array()},
                            {"gameType", _gameType->name},
                            {"robberContainers", _robberContainers},
                            {"turns", _turns}};
    if (_selectedUnit) {
        saved["currentUnitUniqId"] = _selectedUnit->uniqId();
    }
    // Copied from the old params because the units do not hold them. createSavedSquad() needs
    // "gen_army" to tell how to restore the gray units.
    for (const char* kept : {"map", "gen_army", "homeattack"}) {
        if (const engine::Record* value = engine::findField(old, kept)) {
            saved[kept] = *value;
        }
    }
    for (const auto& unit : getUnits()) {
        const char* list = unit->owner == battle::UnitOwners::me      ? "army"
                           : unit->owner == battle::UnitOwners::enemy ? "enemies"
                                                                      : "unittiles";
        engine::Record& race = saved[list][unit->raceName()];
        // A race met for the first time has no array yet, so it is made before the entry is added.
        if (!race.is_array()) {
            race = engine::Record::array();
        }
        race.push_back(unitEntryForSave(*unit));
    }
    for (TileData* cell : cellsInOrder()) {
        // Grass is left out, so the list holds only the cells with other ground.
        if (cell->tileType->name == "grass") {
            continue;
        }
        engine::Record entryParams = {{"position", battle::gridPositionText(cell->position)}};
        if (cell->customImage) {
            entryParams["customImage"] = *cell->customImage;
        }
        if (cell->kHpArmor) {
            entryParams["hp"] = {{"kHpArmor", *cell->kHpArmor}};
        }
        saved["tiles"].push_back({{"id", cell->tileType->name}, {"params", std::move(entryParams)}});
    }
    // Comes last because the old params are read by reference up to here, and this replaces them.
    gameEvent->data()["params"] = std::move(saved);
    if (GameModel* model = GameModel::existing(); model && model->events) {
        model->events->saveEvents();
    }
}

// Refuses while the ship or the selected unit is in action and once the game has finished;
// otherwise asks through a dialog, which pauses the battle.
bool BattleViewModel::backButtonTapped()
{
    if ((tileUnitShip && tileUnitShip->bIsInAction) || (_selectedUnit && _selectedUnit->bIsInAction) || _gameFinished) {
        return false;
    }
    showQuestDialog("1", "18");
    return true;
}

void BattleViewModel::showQuestDialog(const std::string& dialogId, const std::string& conversationId)
{
    // The pause lasts until the dialog's result reaches handleViewResult(), which resumes or
    // finishes.
    _gameIsPaused = true;
    engine::Record quest = {{"dialogId", dialogId}, {"conversationId", conversationId}};
    if (const EventType* type = ManagerEvents::eventType("quest")) {
        quest["t"] = type->id;
    }
    GameModel* model = GameModel::existing();
    std::shared_ptr<GameEvent> dialogEvent =
        model && model->events ? model->events->newEvent(std::move(quest)) : GameEvent::newWithData(std::move(quest));
    gameui::ShowViewParams show;
    show.view = "GameViews.DialogView";
    show.isModal = true;
    show.data.objects["gameEvent"] = dialogEvent;
    contract().gameModelShowView(show);
}

// Lifts the pause and, if a unit not played by hand had the turn, starts that turn again from its
// selection.
void BattleViewModel::resumeGame()
{
    _gameIsPaused = false;
    if (!_selectedUnit || _gameFinished) {
        return;
    }
    // Here the turn goes on by input, so there is nothing to start again and the marks on the map
    // stay.
    if (_selectedUnit->owner == battle::UnitOwners::me || _gameType->name == "multy") {
        return;
    }
    // A unit still walking or shooting ends its turn by itself: started again it would act twice.
    if (_selectedUnit->bIsInAction || (tileUnitShip && tileUnitShip->bIsInAction)) {
        return;
    }
    // Waits left from the interrupted turn must go first, or they would fire into the restarted
    // one.
    turnTimers_.cancelAll();
    switchedWeapons_.clear();
    _selectedUnit->unMarkPossibleMovementAndAttack();
    _selectedUnit->selectUnit();
}

// Panic is tested before deviation, so it wins if both flags are set. A result without data counts
// as having no flags.
void BattleViewModel::handleViewResult(const gameui::ViewResult& result)
{
    const engine::Record* flags = result.transitionData ? result.transitionData->_data.get() : nullptr;
    const auto flagged = [flags](const char* name) { return flags && engine::getBool(*flags, name); };
    if (flagged("battleFinishPanic")) {
        finishGameWithParams({std::nullopt, std::nullopt, "battleFinishPanic"});
    } else if (flagged("battleFinishDeviation") || robberAlarm_) {
        // After the robbery's alarm there is no going back to robbing.
        finishGameWithParams({std::nullopt, std::nullopt, "battleFinishDeviation"});
    } else {
        // "finish", or a close without a flag: the battle must not stay paused.
        resumeGame();
    }
}

// Adds the container of a cell's tile type to the collected ones; a type without a container id
// gives nothing.
void BattleViewModel::collectContainerOf(const TileData& cell)
{
    GameModel* model = GameModel::existing();
    if (!model || !cell.tileType->containerId) {
        return;
    }
    if (GameObjectPtr container = model->generateContainerWithComponent(engine::Record(*cell.tileType->containerId))) {
        _collectedContainers.push_back(std::move(container));
    } else {
        engine::logLine("battle: the container " + std::to_string(*cell.tileType->containerId) +
                        " is not in the catalogue, nothing collected");
    }
}
