// The threats to the player's planets while the planet scene is open: the home-attack counter and the attack it
// starts on the next tap, the battle set-ups of home attacks and squatters drawn from their templates, the
// squatter roll, and the badges of houses whose crew member lies dead.
#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameViews/PlanetView/PlanetViewModel.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/random.hpp>

#include <algorithm>
#include <array>
#include <set>

namespace {

// Counted in calls of HomeAttackCounter::performTime, not read from a clock.
constexpr int64_t kAttackEvery = 300;
constexpr double kSquatterRedrawMs = 600;

// The battle grid's positions "x,y" of the columns first to last, row by row over its 5 rows.
std::vector<std::string> battlePositions(int first, int last)
{
    std::vector<std::string> list;
    for (int row = 1; row <= 5; ++row) {
        for (int column = first; column <= last; ++column) {
            list.push_back(std::to_string(column) + "," + std::to_string(row));
        }
    }
    return list;
}

// Null when the ship, its stock or the named list is missing. Callers must test for that;
// stockCount turns it into zero.
ObjectList* stockList(const char* name)
{
    const std::shared_ptr<GameShip> ship = currentShip();
    GameModuleStock* stock = ship ? ship->stock() : nullptr;
    return stock ? stock->listNamed(name) : nullptr;
}

size_t stockCount(const char* name)
{
    const ObjectList* list = stockList(name);
    return list ? list->size() : 0;
}

// Every position the set-up's tiles, enemies and unit tiles already hold.
std::set<std::string> heldPositions(const Record& setUp)
{
    std::set<std::string> held;
    // Anything that is not an array counts as empty, so a malformed part of a template holds no
    // positions instead of failing.
    const auto collect = [&held](const Record& entries) {
        for (const Record& entry : entries.is_array() ? entries : Record::array()) {
            const std::string position = engine::getString(engine::getRecord(entry, "params"), "position");
            if (!position.empty()) {
                held.insert(position);
            }
        }
    };
    collect(engine::getRecord(setUp, "tiles"));
    // Unlike the flat array of tiles, these two are maps from a unit class to an array of entries,
    // hence the extra loop.
    for (const char* map : {"enemies", "unittiles"}) {
        const Record classes = engine::getRecord(setUp, map);
        for (const auto& [unitClass, entries] : classes.items()) {
            collect(entries);
        }
    }
    return held;
}

// A free position drawn at random and taken out; nothing when none is left.
std::optional<std::string> drawPosition(std::vector<std::string>& free)
{
    if (free.empty()) {
        return std::nullopt;
    }
    // The draw runs from 1 to the size, so one is taken off for the index: with 5 positions left
    // it draws 1 to 5 and picks index 0 to 4.
    const auto index = static_cast<size_t>(engine::random(1, static_cast<int64_t>(free.size())) - 1);
    std::string position = free[index];
    free.erase(free.begin() + static_cast<std::ptrdiff_t>(index));
    return position;
}

// Carries over just the id and the drawAsEnemy flag; other fields of the template's unit are
// dropped. The position sits under params, where heldPositions looks for it.
Record placedEntry(const Record& unit, const std::string& position)
{
    return Record{{"id", engine::field(unit, "id")},
                  {"params", Record{{"drawAsEnemy", engine::getBool(unit, "drawAsEnemy")}, {"position", position}}}};
}

// The count of a template entry: `count`, or a draw between the two values of `counts`; nothing (with a console
// line) when the entry has neither.
std::optional<int64_t> entryCount(const Record& entry, const std::string& templateName)
{
    // A valid pair in `counts` takes precedence over `count`, and its order does not matter: [5,
    // 2] draws from 2 to 5. An array of another length falls through to `count`.
    if (const Record* counts = engine::findField(entry, "counts");
        counts && counts->is_array() && counts->size() == 2) {
        const int64_t low = engine::asInt((*counts)[0]);
        const int64_t high = engine::asInt((*counts)[1]);
        return engine::random(std::min(low, high), std::max(low, high));
    }
    if (const Record* count = engine::findField(entry, "count"); count && count->is_number()) {
        return engine::asInt(*count);
    }
    engine::logLine("PlanetViewModel: an entry of the battle template " + templateName + " has no count");
    return std::nullopt;
}

// The entry's count of units, each drawn from its units onto a free position taken out, appended to `placed`;
// fewer when the free positions run out.
void placeEntryUnits(const Record& entry, const std::string& templateName, std::vector<std::string>& free,
                     Record& placed)
{
    const std::optional<int64_t> count = entryCount(entry, templateName);
    const Record units = engine::getArray(entry, "units");
    // An entry without a count or without units places nothing. Units are drawn with repetition,
    // so the same one may come up twice, whereas a drawn position leaves the free list. A count of
    // 4 with 2 positions left places 2.
    for (int64_t i = 0; count && i < *count && !units.empty(); ++i) {
        const std::optional<std::string> position = drawPosition(free);
        if (!position) {
            break;
        }
        const auto pick = static_cast<size_t>(engine::random(1, static_cast<int64_t>(units.size())) - 1);
        placed.push_back(placedEntry(units[pick], *position));
    }
}

} // namespace

// ---- the set-ups

const std::vector<std::string>& PlanetViewModel::enemyPositions()
{
    // Columns 4 to 6 over 5 rows make 15 positions, from "4,1" to "6,5". The list is built once
    // and shared, so code that takes positions out must work on a copy, as seedSetUp does.
    static const std::vector<std::string> positions = battlePositions(4, 6);
    return positions;
}

const std::vector<std::string>& PlanetViewModel::tilePositions()
{
    static const std::vector<std::string> positions = battlePositions(1, 3);
    return positions;
}

// Returns a copy, so a set-up built from it can be changed without altering the loaded galaxy
// data. A missing template and one that is not an object are both logged and give nothing.
std::optional<Record> PlanetViewModel::battleTemplate(const std::string& name)
{
    GameModel* game = GameModel::existing();
    const std::shared_ptr<Record> data = game && game->objects ? game->objects->genGalaxy() : nullptr;
    const Record* battles = data ? engine::findField(*data, "battles") : nullptr;
    const Record* found = battles ? engine::findField(*battles, name) : nullptr;
    if (!found || !found->is_object()) {
        engine::logLine("PlanetViewModel: no battle template " + name);
        return std::nullopt;
    }
    return *found;
}

// Brings the template's "start" part into a fixed shape, with tiles as an array and enemies and
// unittiles as objects, so that callers can index and append without checking. The second value is
// the enemy positions that part leaves open: with one of the 15 taken, 14 remain.
std::pair<Record, std::vector<std::string>> PlanetViewModel::seedSetUp(const Record& battle)
{
    Record setUp = engine::getRecord(battle, "start");
    if (!setUp.is_object()) {
        setUp = Record::object();
    }
    setUp["tiles"] = engine::getArray(setUp, "tiles");
    for (const char* map : {"enemies", "unittiles"}) {
        const Record* held = engine::findField(setUp, map);
        if (!held || !held->is_object()) {
            setUp[map] = Record::object();
        }
    }
    const std::set<std::string> held = heldPositions(setUp);
    std::vector<std::string> free;
    for (const std::string& position : enemyPositions()) {
        if (!held.count(position)) {
            free.push_back(position);
        }
    }
    return {std::move(setUp), std::move(free)};
}

// Picks the template by the citadel's generation, held between 1 and 6: generation 0 uses
// homeattack_1 and generation 9 uses homeattack_6, and without a citadel it is 1. A missing
// template still yields a set-up, empty but marked as a home attack, whereas generateNelegalEvent
// returns nothing in that case.
Record PlanetViewModel::generateBattleAttackToHomeEvent(const std::string& enemy)
{
    int64_t generation = 1;
    if (const GameObjectPtr citadel = getCitadel()) {
        if (const auto* building = dynamic_cast<const GameBuilding*>(citadel.get())) {
            generation = std::clamp<int64_t>(building->generation(), 1, 6);
        }
    }
    const std::string name = "homeattack_" + std::to_string(generation);
    const std::optional<Record> battle = battleTemplate(name);
    auto [setUp, free] = seedSetUp(battle.value_or(Record::object()));
    if (battle) {
        const Record* defaults = engine::findField(*battle, "defaultRandEnemiesToRandPositions");
        const Record* kind = defaults ? engine::findField(*defaults, enemy) : nullptr;
        if (!kind || !kind->is_object()) {
            engine::logLine("PlanetViewModel: the battle template " + name + " has no attackers of the kind " + enemy);
        } else {
            for (const auto& [unitClass, units] : kind->items()) {
                // Indexing creates a null entry for a class the start part lacks, which is then
                // made an array. Units already listed there stay, and the new ones are appended.
                Record& list = setUp["enemies"][unitClass];
                if (!list.is_array()) {
                    list = Record::array();
                }
                for (const Record& unit : units.is_array() ? units : Record::array()) {
                    const std::optional<std::string> position = drawPosition(free);
                    if (!position) {
                        // Leaves the loop over this class alone. The remaining classes still get
                        // their arrays, but no units, since they share the same used-up free list.
                        break;
                    }
                    list.push_back(placedEntry(unit, *position));
                }
            }
        }
    }
    setUp["homeattack"] = true;
    return setUp;
}

std::optional<Record> PlanetViewModel::generateNelegalEvent(const std::string& kind)
{
    const std::string name = "nelegal_" + kind;
    const std::optional<Record> battle = battleTemplate(name);
    if (!battle) {
        return std::nullopt;
    }
    auto [setUp, free] = seedSetUp(*battle);
    for (const Record& entry : engine::getArray(*battle, "randEnemiesToRandPositions")) {
        const std::string unitClass = engine::getString(entry, "key");
        Record& list = setUp["enemies"][unitClass];
        if (!list.is_array()) {
            list = Record::array();
        }
        placeEntryUnits(entry, name, free, list);
    }
    if (const Record tiles = engine::getArray(*battle, "randTilesToRandPositions"); !tiles.empty()) {
        // The tile columns join the list after the enemies have been placed, so drawn enemies stay
        // in columns 4 to 6 while drawn tiles may land on either side. With 15 free positions and
        // 4 enemies placed, the tiles draw from 11 + 15 = 26.
        free.insert(free.end(), tilePositions().begin(), tilePositions().end());
        for (const Record& entry : tiles) {
            placeEntryUnits(entry, name, free, setUp["tiles"]);
        }
    }
    // The template's own text is used on the home planet; elsewhere one common text key replaces
    // it.
    setUp["text"] = isHomePlanet() ? engine::field(*battle, "text") : Record("battle.nelegal_other");
    return setUp;
}

// ---- the home attack

void PlanetViewModel::HomeAttackCounter::performTime(const EventTimerArgs&)
{
    ++seconds;
    // Fires at 300, 600 and so on. The count is not reset when an attack starts: if the flag is
    // used up at 450, it is set again at 600, not at 750. A flag still waiting is simply set
    // again, so attacks do not pile up.
    if (seconds % kAttackEvery == 0 && model) {
        model->_homeattack = true;
    }
}

void PlanetViewModel::startHomeAttackCounter()
{
    GameModel* game = GameModel::existing();
    if (!isHomePlanet() || !game || !game->times) {
        return;
    }
    _attackToHomeTimer = std::make_shared<HomeAttackCounter>();
    // A plain pointer back to this model, so stopHomeAttackCounter has to run before the model
    // goes away.
    _attackToHomeTimer->model = this;
    game->times->addToEventTimers(true, _attackToHomeTimer);
}

void PlanetViewModel::stopHomeAttackCounter()
{
    if (!_attackToHomeTimer) {
        return;
    }
    // Cut before the counter is handed back to the timers, so that a call still reaching it finds
    // no model and changes nothing.
    _attackToHomeTimer->model = nullptr;
    if (GameModel* game = GameModel::existing(); game && game->times) {
        game->times->addToEventTimers(false, _attackToHomeTimer);
    }
    _attackToHomeTimer.reset();
}

GameObjectPtr PlanetViewModel::getCitadel() const
{
    const std::shared_ptr<GameShip> ship = currentShip();
    return ship && ship->buildings() ? ship->buildings()->getBuilding("citadel") : nullptr;
}

// Draws one of three attackers and, in spite of the name, starts nothing. isStartHomeAttack builds
// the event from the result.
HomeAttacker PlanetViewModel::startAttackToHomeEvent()
{
    static const std::array<HomeAttacker, 3> kAttackers{{{"gray", "1", "21_gen", "gray1"},
                                                         {"soldiers", "1", "21_gen", "soldiers1"},
                                                         {"anubis", "1", "21_gen", "anubis"}}};
    return kAttackers[static_cast<size_t>(engine::random(1, 3) - 1)];
}

// More than a question: when an attack is due and possible, this creates the event and opens its
// dialog. If a condition fails, for instance no crew in the stock or no citadel, _homeattack stays
// set and a later tap tries again.
bool PlanetViewModel::isStartHomeAttack()
{
    if (!_homeattack) {
        return false;
    }
    GameModel* game = GameModel::existing();
    if (!game || !game->events || !file_exists(engine::documentsDir() / "GamePlanetSystem_0") ||
        stockCount("spacesuits") < 1 || !getCitadel()) {
        return false;
    }
    const HomeAttacker attacker = startAttackToHomeEvent();
    const std::shared_ptr<GameEvent> event =
        game->events->newEvent(Record{{"t", "dialog"},
                                      {"enemy", attacker.enemy},
                                      {"dialogId", attacker.dialogId},
                                      {"conversationId", attacker.conversationId},
                                      {"customQestions", Record{{"genPlanetEnemyAvatar", attacker.avatar}}}});
    // Cleared before the dialog is requested, so the next tap does not start a second attack. The
    // event is kept in homeAttackEvent for use after the dialog.
    _homeattack = false;
    homeAttackEvent = event;
    if (gameModelShowView) {
        gameui::ShowViewParams show;
        show.view = "GameViews.DialogView";
        show.isModal = true;
        show.data.objects["gameEvent"] = event;
        gameModelShowView(std::move(show));
    }
    // True even when no callback for showing screens is set: the event exists by now, so the tap
    // counts as used.
    return true;
}

// ---- squatters

PlanetTileData* PlanetViewModel::findTileWithType(const PlanetTileType* type) const
{
    for (const auto& [key, cell] : _tileDataArray) {
        // Types are compared by address, which relies on planetTileType giving the same object for
        // the same name.
        if (cell->getTileType() == type) {
            return cell.get();
        }
    }
    return nullptr;
}

void PlanetViewModel::prepareNelegalsEvents()
{
    const int64_t roll = engine::random(1, 100);
    const bool home = isHomePlanet();
    // Squatters come with a chance of 20 in 100 at home and 10 in 100 elsewhere: a roll of 15 goes
    // on at home and stops on another planet.
    if (roll > (home ? 20 : 10)) {
        return;
    }
    GameModel* game = GameModel::existing();
    // Squatters also need at least 4 crew in the stock, no running tutorial and no squatter cell
    // already on this planet, so this method does not add a second one.
    if (!game || game->tutorialActive() || stockCount("spacesuits") < 4 ||
        findTileWithType(planetTileType("nelegal"))) {
        return;
    }
    // the cells in no fixed order
    std::vector<PlanetTileData*> cells;
    for (const auto& [key, cell] : _tileDataArray) {
        cells.push_back(cell.get());
    }
    // Shuffles from the back, swapping each place with one at or before it. The first suitable
    // cell found afterwards is therefore a random choice among the suitable ones.
    for (size_t i = cells.size(); i > 1; --i) {
        std::swap(cells[i - 1], cells[static_cast<size_t>(engine::random(1, static_cast<int64_t>(i)) - 1)]);
    }
    PlanetTileData* chosen = nullptr;
    for (PlanetTileData* cell : cells) {
        // Suitable means grass with an object behind it and no other unit on it. The cell at {3,
        // 2} is left out even when it is free grass.
        if (cell->cell && cell->getTileType() == planetTileType("grass") && !otherUnitInTile(*cell) &&
            cell->position != GridPosition{3, 2}) {
            chosen = cell;
            break;
        }
    }
    if (!chosen) {
        return;
    }
    static const std::array<const char*, 3> kKinds{"zavr", "beast", "divers"};
    std::string kind = kKinds[static_cast<size_t>(engine::random(1, 3) - 1)];
    // Away from home the first draw is overridden and divers always come. They have four numbered
    // variants, so a draw of 3 gives "divers_3" and the template "nelegal_divers_3".
    if (kind == "divers" || !home) {
        kind = "divers_" + std::to_string(engine::random(1, 4));
    }
    // Built before the cell is altered, so a missing template leaves the cell as it was.
    const std::optional<Record> setUp = generateNelegalEvent(kind);
    if (!setUp) {
        return;
    }
    // The cell's type and its battle are kept in the custom parameters of its object, which have
    // to be filled in before the save below.
    chosen->cell->customParams()["_tileId"] = "nelegal";
    chosen->cell->customParams()["battleData"] = *setUp;
    const GridPosition position = chosen->position;
    // The redraw comes later and looks the cell up by position instead of holding its pointer,
    // which might be stale after the delay. The save does not wait for it.
    timers_.performWithDelay(kSquatterRedrawMs, [this, position](const engine::TimerEvent&) {
        if (PlanetTileData* cell = tileAtPosition(position); cell && updateTileTypeInfo) {
            updateTileTypeInfo(*cell);
        }
    });
    game->savePlanetSystem();
}

// ---- dead crew

void PlanetViewModel::doAlertHouseWithDead()
{
    if (!isHomePlanet() || !setSpecialAlert) {
        return;
    }
    // Works in two passes: the first gathers the houses of the dead from the trophies, the second
    // goes over the player's houses here. Two dead from the same house leave one id in the set and
    // so one badge.
    std::set<std::string> houses;
    const std::string here = planetId();
    if (const ObjectList* trophies = stockList("trophies")) {
        for (const GameObjectPtr& unit : *trophies) {
            // A dead crew member is a trophy whose unit type is "spacesuits". Those drawn as
            // enemies, and those tied to another planet, are passed over below.
            if (!unit || !unit->unitType() || unit->unitType()->name != "spacesuits") {
                continue;
            }
            const Record& params = unit->customParams();
            if (engine::getBool(params, "drawAsEnemy") || engine::getString(params, "planetId") != here) {
                continue;
            }
            if (const std::string house = engine::getString(params, "houseUniqId"); !house.empty()) {
                houses.insert(house);
            }
        }
    }
    for (const PlanetTileUnitPtr& unit : getUnits(planetOwners::me)) {
        if (buildingTypeOf(*unit) != "house" || !unit->unit) {
            continue;
        }
        const bool dead = houses.count(unit->unit->uniqId()) > 0;
        // Called for living houses as well, with false and no badge name, so a badge goes away
        // once its dead crew member is no longer among the trophies.
        setSpecialAlert(*unit, dead, dead ? "bubble_dead_house" : "");
    }
}
