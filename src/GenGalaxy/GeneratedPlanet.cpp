/*
 * Keeps a generated planet's data in one record, _customParams, which the constructor fills and
 * the accessors read back. toOrbitEventData picks what meets the player in orbit, and
 * generateArmyParams draws the battle set-up from the tables in the shared context. Both also
 * write to the record: the visit count, the chosen alert and the finished set-up stay there, so
 * later calls build on earlier ones. Random pieces get their cells from lists that shrink with
 * each pick.
 */
#include "GenGalaxy/GeneratedPlanet.hpp"

#include "GenGalaxy/GenPicks.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The chosen element leaves the list, so repeated picks from one list never give the same element
// twice. An empty list gives nothing and uses up no random number.
std::optional<std::string> pickWithRemoval(std::vector<std::string>& list)
{
    if (list.empty()) {
        return std::nullopt;
    }
    const auto at = static_cast<size_t>(engine::random(1, static_cast<int64_t>(list.size())) - 1);
    std::string taken = std::move(list[at]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    return taken;
}

// `count`, or random(counts[1], counts[2]) when `counts` is given.
int64_t countOf(const Record& entry)
{
    const Record& counts = engine::field(entry, "counts");
    // The bounds sit at indexes 0 and 1, so [2, 4] gives 2, 3 or 4. A list with fewer than two
    // numbers falls back to "count".
    if (counts.is_array() && counts.size() >= 2) {
        return engine::random(engine::asInt(counts[0]), engine::asInt(counts[1]));
    }
    return engine::getInt(entry, "count");
}

// Produces the shape takenPositions reads, with the cell under "params". Only the id and
// "drawAsEnemy" are carried over from the unit, and the latter only when present.
Record unitEntry(const Record& unit, const std::string& position)
{
    Record params = Record{{"position", position}};
    if (const Record* drawAsEnemy = engine::findField(unit, "drawAsEnemy")) {
        params["drawAsEnemy"] = *drawAsEnemy;
    }
    return Record{{"id", engine::field(unit, "id")}, {"params", std::move(params)}};
}

// A group indexed for the first time is not an array yet, so it is turned into one here and
// callers need not prepare their groups.
void appendTo(Record& group, Record entry)
{
    if (!group.is_array()) {
        group = Record::array();
    }
    group.push_back(std::move(entry));
}

// As many times as the entry's count: a position picked (and removed) from `positions`, then a unit of the
// entry's `units` placed there into `into`; a position taken here leaves `alsoFree` too. Ends early when the
// positions run out.
void placeUnits(const Record& entry, std::vector<std::string>& positions, Record& into,
                std::vector<std::string>* alsoFree = nullptr)
{
    // The count is drawn once, before the loop; inside the condition it would be drawn anew each
    // round.
    const int64_t count = countOf(entry);
    for (int64_t k = 0; k < count; ++k) {
        // The cell is used up even when the entry has no units to place on it.
        const auto position = pickWithRemoval(positions);
        if (!position) {
            break;
        }
        if (alsoFree) {
            // `positions` and `alsoFree` are separate lists, so without this a later pick from the
            // free cells could land on the same one.
            alsoFree->erase(std::remove(alsoFree->begin(), alsoFree->end(), *position), alsoFree->end());
        }
        if (const Record* unit = genPick(engine::field(entry, "units"))) {
            appendTo(into, unitEntry(*unit, *position));
        }
    }
}

// Positions held by the entries of a list, or of every list of a record of groups.
void takenPositions(const Record& holder, std::vector<std::string>& taken)
{
    auto scan = [&taken](const Record& list) {
        if (!list.is_array()) {
            return;
        }
        for (const Record& entry : list) {
            const std::string position = engine::getString(engine::field(entry, "params"), "position");
            // An entry without a position blocks no cell.
            if (!position.empty()) {
                taken.push_back(position);
            }
        }
    };
    if (holder.is_array()) {
        scan(holder);
    } else if (holder.is_object()) {
        for (const auto& [group, list] : holder.items()) {
            scan(list);
        }
    }
}

// Lists 3 columns by 5 rows, 15 cells as "column,row": side(4) runs "4,1", "5,1", "6,1", "4,2" and
// so on to "6,5". Cells are compared as text, so positions in the tables must be written in
// exactly this form.
std::vector<std::string> side(int firstColumn)
{
    std::vector<std::string> positions;
    for (int row = 1; row <= 5; ++row) {
        for (int column = firstColumn; column < firstColumn + 3; ++column) {
            positions.push_back(std::to_string(column) + "," + std::to_string(row));
        }
    }
    return positions;
}

// The values toOrbitEventData hands to a dialogue to show who holds the planet.
struct EnemyLook {
    const char* avatar;
    const char* title;
};

// Enemy kinds that talk before fighting. A kind missing here, such as the "hodun" that
// GenGalaxy::generate sets, leads straight to the battle confirmation. The table is built on the
// first call and then shared by all planets.
const std::map<std::string, EnemyLook>& dialogueEnemies()
{
    static const std::map<std::string, EnemyLook> table = {{"gray", {"gray1", "10_gray"}},
                                                           {"soldiers", {"soldiers1", "10_soldiers"}},
                                                           {"spacesuits", {"spacesuits1", "10_spacesuits"}},
                                                           {"pandalorec", {"pandalor1", "10_pandalorec"}},
                                                           {"zavr", {"zavr1", "10_zavr"}}};
    return table;
}

} // namespace

// The random name is stored before the record is copied over it, so a record with its own "_pName"
// keeps that name. The id is read last, from the merged data.
GeneratedPlanet::GeneratedPlanet(const Record& record, std::shared_ptr<const GenGalaxyContext> context)
    : GameSpaceBody(GameObjectInit{std::nullopt, nullptr, nullptr}), _context(std::move(context))
{
    const int64_t a = engine::random(1, 139);
    const int64_t b = engine::random(10, 999);
    _customParams["_pName"] = "p" + std::to_string(a) + "-" + std::to_string(b);
    if (record.is_object()) {
        for (const auto& [key, value] : record.items()) {
            _customParams[key] = value;
        }
    }
    _planetId = engine::getString(_customParams, "_id");
}

void GeneratedPlanet::setHole(GameObjectPtr hole)
{
    // The whole list is replaced, so a second call does not add a second landing place.
    _holes = std::vector<GameObjectPtr>{std::move(hole)};
}

Record GeneratedPlanet::viewParams() const
{
    return Record{{"position", engine::field(_customParams, "planetPosition")},
                  {"view", engine::field(engine::field(_customParams, "planetView"), "defaultFile")}};
}

// Always gives a value: each missing or unreadable number gets its own fallback, so [12, 30]
// becomes 12, 30, 100.
std::optional<Coordinates> GeneratedPlanet::coordinates() const
{
    const Record& position = engine::field(_customParams, "planetPosition");
    auto at = [&](size_t i, double fallback) {
        return position.is_array() && i < position.size() ? engine::readNumber(position[i]).value_or(fallback)
                                                          : fallback;
    };
    return Coordinates(at(0, 0), at(1, 0), at(2, 100));
}

// Names the planet alone; both hole fields stay "-1" even when setHole has given it a landing
// place.
Record GeneratedPlanet::idData() const
{
    return Record{{"planetId", _planetId}, {"holeIds", "-1"}, {"holeId", "-1"}};
}

// A planet whose view file is "28" has a fixed localized name. For others only the first half of
// the seed is translated: "p17-345" becomes the text for "p17" followed by "-345". Without any
// seed the id serves as the name.
std::string GeneratedPlanet::name() const
{
    if (engine::asString(engine::field(engine::field(_customParams, "planetView"), "defaultFile")) == "28") {
        return LOC("p0_ps0");
    }
    const std::vector<std::string> seed = splitByChar(engine::getString(_customParams, "_pName"), '-');
    if (seed.empty()) {
        return _planetId;
    }
    return LOC(seed[0]) + "-" + (seed.size() > 1 ? seed[1] : std::string());
}

std::optional<std::string> GeneratedPlanet::enemy() const
{
    const Record& kind = engine::field(_customParams, "enemy");
    // Numbers are accepted as well as strings and returned as text; a missing or null field means
    // that nobody holds the planet.
    if (kind.is_string() || kind.is_number()) {
        return engine::asString(kind);
    }
    return std::nullopt;
}

// Chooses by cases, the first match winning: a held gas planet, an enemy with a dialogue, any
// other enemy, a planet whose enemy is gone, and one that was empty from the start. The call
// changes state, so asking twice counts as two visits.
Record GeneratedPlanet::toOrbitEventData()
{
    if (const auto kind = enemy()) {
        // This case returns before the counter below, so these visits are not counted.
        if (engine::getString(_customParams, "planetType") == "gasGigant") {
            return Record{{"dialogId", "1"}, {"conversationId", "17"}};
        }
        const Record* visits = engine::findField(_customParams, "planetVisits");
        // Holds the number of earlier visits: 0 after the first call, 1 after the second.
        _customParams["planetVisits"] = visits ? engine::asInt(*visits) + 1 : 0;
        const auto& looks = dialogueEnemies();
        if (auto look = looks.find(*kind); look != looks.end()) {
            if (engine::getBool(_customParams, "gotMoney")) {
                return Record{{"dialogId", "1"},
                              {"conversationId", "13"},
                              {"customQestions", {{"genPlanetEnemyAvatar", look->second.avatar}}}};
            }
            return Record{
                {"dialogId", "1"},
                {"conversationId", "10_gen"},
                {"customQestions",
                 {{"genPlanetEnemyAvatar", look->second.avatar}, {"genPlanetEnemyTitle_10_1", look->second.title}}}};
        }
        return Record{{"confirmationView", "generateBattleText"}};
    }
    // Alert 0 is kept for planets that once had an enemy; the draw below covers only 1 to 4.
    if (engine::getBool(_customParams, "enemyWas")) {
        return Record{{"alertEmptyEnemy", "alertEmptyEnemy_0"}};
    }
    // Drawn once and stored, so the planet shows the same alert on every return.
    if (!engine::hasField(_customParams, "alertEmptyEnemy")) {
        _customParams["alertEmptyEnemy"] = "alertEmptyEnemy_" + std::to_string(engine::random(1, 4));
    }
    return Record{{"alertEmptyEnemy", _customParams["alertEmptyEnemy"]}};
}

// Builds the battle in layers: a template by enemy kind, the hangar if asked for, then enemies and
// tiles on random cells. The order decides which cells are still free for each step.
Record GeneratedPlanet::generateArmyParams(const Record& flags)
{
    // A finished set-up is returned as it is, so the battle does not change between calls. `flags`
    // therefore counts only in the call that builds it.
    if (const Record* built = engine::findField(_customParams, "eventParams"); built && built->is_object()) {
        if (GLOBALS.debugMode) {
            for (const auto& [key, value] : built->items()) {
                engine::logLine("generated set-up " + key + ": " + engine::dumpRecord(value));
            }
        }
        return *built;
    }
    static const Record none = Record::object();
    const Record& tables = _context && _context->tables ? *_context->tables : none;
    const Record& battles = engine::field(tables, "battles");
    const Record& kinds = engine::field(engine::field(tables, "randomTestParams"), "enemyTypes");
    const std::string kind = enemy().value_or("");
    const Record& names = engine::field(kinds, kind);

    std::string name;
    if (const Record* drawn = genPick(names)) {
        name = engine::asString(*drawn);
    }
    // For these two kinds the army level replaces the random draw: level 3 takes names[2]. An
    // unreadable level counts as 1, and a level beyond the list, such as 6 with four names, falls
    // back to a new random draw.
    if ((kind == "spacesuits" || kind == "gray") && names.is_array()) {
        const int64_t level =
            _context && _context->armyLevel ? engine::textToNumber(_context->armyLevel()).value_or(1) : 1;
        if (level >= 1 && level <= static_cast<int64_t>(names.size())) {
            name = engine::asString(names[static_cast<size_t>(level - 1)]);
        } else if (const Record* again = genPick(names)) {
            name = engine::asString(*again);
        }
    }
    const Record& templ = engine::field(battles, name);
    // A deep copy: nothing of the set-up is shared with the data or with another planet's set-up.
    Record setUp = engine::field(templ, "start").is_object() ? engine::field(templ, "start") : Record::object();
    // The steps below scan and fill these containers, so missing or mistyped ones are replaced by
    // empty ones first.
    if (!setUp["tiles"].is_array()) {
        setUp["tiles"] = Record::array();
    }
    for (const char* groups : {"enemies", "unittiles"}) {
        if (!setUp[groups].is_object()) {
            setUp[groups] = Record::object();
        }
    }
    // Boarding drops the template's tiles, then lays the "start" of "hangar_" plus the level over
    // the set-up key by key. Template enemies remain unless the hangar brings its own "enemies".
    // This has to come before the taken cells are collected, so that the hangar's pieces count.
    if (engine::getBool(flags, "abordaz")) {
        setUp["map"] = "hangar";
        setUp["tiles"] = Record::array();
        setUp["unittiles"] = Record::object();
        const std::string level = _context && _context->armyLevel ? _context->armyLevel() : "1";
        const Record& hangar = engine::field(engine::field(battles, "hangar_" + level), "start");
        if (hangar.is_object()) {
            for (const auto& [key, value] : hangar.items()) {
                setUp[key] = value;
            }
        }
    }

    std::vector<std::string> taken;
    takenPositions(setUp["tiles"], taken);
    takenPositions(setUp["enemies"], taken);
    takenPositions(setUp["unittiles"], taken);
    std::vector<std::string> free;
    // Only columns 4 to 6 are offered at first, less the cells held by fixed pieces, which keeps
    // enemies drawn from `free` on that side.
    for (std::string& position : side(4)) {
        if (std::find(taken.begin(), taken.end(), position) == taken.end()) {
            free.push_back(std::move(position));
        }
    }

    if (const Record& defaults = engine::field(templ, "defaultEnemiesToRandPositions"); defaults.is_object()) {
        for (const auto& [group, units] : defaults.items()) {
            if (!units.is_array()) {
                continue;
            }
            for (const Record& unit : units) {
                const auto position = pickWithRemoval(free);
                // With no cell left, the remaining default units are left out.
                if (!position) {
                    break;
                }
                appendTo(setUp["enemies"][group], unitEntry(unit, *position));
            }
        }
    }
    if (const Record& random = engine::field(templ, "randEnemiesToRandPositions"); random.is_array()) {
        for (const Record& entry : random) {
            placeUnits(entry, free, setUp["enemies"][engine::getString(entry, "key")]);
        }
    }
    if (const Record& own = engine::field(templ, "randEnemiesToAvaliablePositions"); own.is_array()) {
        for (const Record& entry : own) {
            // One list serves all unit groups of the entry, so they cannot draw the same cell from
            // it. Passing `free` along also withdraws those cells from the steps below.
            std::vector<std::string> available;
            if (const Record& list = engine::field(entry, "avaliablePositions"); list.is_array()) {
                for (const Record& position : list) {
                    available.push_back(engine::asString(position));
                }
            }
            const Record& groups = engine::field(entry, "units");
            for (const Record& unitGroup : groups.is_array() ? groups : Record::array()) {
                placeUnits(unitGroup, available, setUp["enemies"][engine::getString(unitGroup, "key")], &free);
            }
        }
    }
    // Columns 1 to 3 open only now that the enemies stand, so the tiles below can fall on either
    // side.
    for (std::string& position : side(1)) {
        free.push_back(std::move(position));
    }
    if (const Record& tiles = engine::field(templ, "randTilesToRandPositions"); tiles.is_array()) {
        for (const Record& entry : tiles) {
            placeUnits(entry, free, setUp["tiles"]);
        }
    }
    // Only the first entry is used, and the check for an empty list protects that index.
    if (const Record& unitTiles = engine::field(templ, "randUnitTilesToRandPositions");
        unitTiles.is_array() && !unitTiles.empty()) {
        placeUnits(unitTiles[0], free, setUp["unittiles"]["tiles"]);
    }
    // Stored for the early return at the top, which gives later calls this same set-up.
    _customParams["eventParams"] = setUp;
    return setUp;
}
