/*
 * Builds a planet's child bodies from its catalogue entry: pumps or holes, and a grid of cells. A
 * new planet gets a random layout of quests, battles and walls, with grass in the remaining cells,
 * while a restored one gets fixed positions and has its saved battles matched with the
 * catalogue's. The layout is first made as plain tile and params pairs and only then turned into
 * cell objects, numbered from "1". The children wait in _capacity until a live body takes them.
 */
#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanet.hpp"

#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetHole.hpp"
#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetPomp.hpp"
#include "BusinessLayer/Ports.hpp"
#include "BusinessLayer/TutorialPort.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <utility>

namespace {

// Children share the planet's uniqId set and ports, but not its file-wide updates, saved params or
// uniqId, so each gets a uniqId of its own.
BaseData childData(const BaseData& planet, const std::string& id, std::shared_ptr<Record> params)
{
    BaseData child;
    child.id = id;
    child.params = std::move(params);
    child.uniqIds = planet.uniqIds;
    child.ports = planet.ports;
    return child;
}

// Positions of the 5 by 3 grid by cell number: the middle "3,2" is where the ship lands.
const char* const kBasePositions[BaseSpaceBodyPlanet::kCellCount] = {
    "1,1", "2,1", "3,1", "4,1", "5,1", "1,2", "2,2", "4,2", "5,2", "1,3", "3,3", "4,3", "5,3", "2,3", "3,2"};

} // namespace

BaseSpaceBodyPlanet::BaseSpaceBodyPlanet(const BaseData& data) : BaseSpaceBody(data)
{
    // buildChildren dereferences params and indexes it as a record, so it must not run without
    // one.
    if (data.params && data.params->is_object()) {
        buildChildren(data);
    }
}

std::unique_ptr<BaseObject> BaseSpaceBodyPlanet::newWithData(const BaseData& data)
{
    return std::make_unique<BaseSpaceBodyPlanet>(data);
}

void BaseSpaceBodyPlanet::buildChildren(const BaseData& data)
{
    Record& entry = *data.params;
    // A planet keeps either its holes or its pumps: pumps win when both are listed.
    if (Record* pomps = entry.contains("pomps") ? &entry["pomps"] : nullptr; pomps && pomps->is_object()) {
        // The list is created even if the record is empty, so capacityForType then returns an
        // empty list and not nullptr.
        Children& list = _capacity["pomps"];
        for (auto& [id, params] : pomps->items()) {
            // This pointer shares ownership of the whole entry while pointing at one pump's part
            // of it, so nothing is copied and the part cannot outlive its parent.
            list[id] = BaseSpaceBodyPlanetPomp::newWithData(
                childData(data, id, std::shared_ptr<Record>(data.params, &params)));
        }
    } else if (const Record& holes = engine::field(entry, "holes"); holes.is_object()) {
        const Record& stock = engine::field(entry, "holeResourcesParams");
        Children& list = _capacity["holes"];
        for (const auto& [id, params] : holes.items()) {
            // A hole gets a copy because the planet's resource params are added to it; writing
            // them into the shared entry would change the cached catalogue.
            auto own = std::make_shared<Record>(params.is_object() ? params : Record::object());
            if (!stock.is_null()) {
                (*own)["holeResourcesParams"] = stock;
            }
            list[id] = BaseSpaceBodyPlanetHole::newWithData(childData(data, id, std::move(own)));
        }
    }
    if (const Record& cells = engine::field(entry, "cells"); cells.is_object()) {
        // Must be read before buildCells, which passes the flag on to the layout.
        _homeplanet = engine::getBool(cells, "homeplanet");
        buildCells(data, cells);
    }
}

void BaseSpaceBodyPlanet::buildCells(const BaseData& data, const Record& cellsData)
{
    // Only saved params that contain customParams count as a restored planet; any others lead to a
    // newly generated layout.
    const bool saved = data.currentParams && engine::hasField(*data.currentParams, "customParams");
    std::vector<LayoutEntry> layout;
    if (saved) {
        layout = baseLayout();
        // A battle edited in the data reaches saved games: a saved set-up takes the catalogue's one of its name.
        const Record& battles = engine::field(cellsData, "battles");
        const Record& savedCells = engine::field(engine::field(*data.currentParams, "capacity"), "cells");
        if (battles.is_array() && savedCells.is_array()) {
            for (size_t i = 0; i < savedCells.size(); ++i) {
                const Record& setUp =
                    engine::field(engine::field(engine::field(savedCells[i], "params"), "customParams"), "battleData");
                if (!setUp.is_object()) {
                    continue;
                }
                for (const Record& battle : battles) {
                    // Requiring a text in the saved set-up keeps two missing texts from comparing
                    // as equal. The first battle with the same text wins.
                    if (battle.is_object() && engine::hasField(setUp, "text") &&
                        engine::field(battle, "text") == engine::field(setUp, "text")) {
                        // Saved cells are indexed from 0 and cell ids start at 1, so the battle of
                        // savedCells[0] is stored under "1".
                        _refreshedBattles[std::to_string(i + 1)] = battle;
                        break;
                    }
                }
            }
        }
    } else {
        LayoutSwitches switches;
        switches.homeplanet = _homeplanet;
        // A port that is already gone leaves its switch at the default.
        if (const auto tutorial = data.ports.tutorial.lock()) {
            switches.tutorial = tutorial->tutorialActive();
        }
        if (const auto video = data.ports.video.lock()) {
            switches.video = video->videoModeActive();
        }
        layout = generateLayout(cellsData, switches);
    }
    Children& cells = _capacity["cells"];
    for (size_t i = 0; i < layout.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        // The cell has no catalogue entry of its own, so params is null and the base constructor
        // skips reading one; tile and params travel separately and are moved out of the layout.
        cells[id] = std::make_unique<BaseSpaceBodyPlanetCell>(childData(data, id, nullptr), std::move(layout[i].tile),
                                                              std::move(layout[i].params));
    }
}

std::vector<BaseSpaceBodyPlanet::LayoutEntry> BaseSpaceBodyPlanet::baseLayout()
{
    std::vector<LayoutEntry> layout(kCellCount);
    for (int i = 0; i < kCellCount; ++i) {
        // Only the position is filled in: index 14, cell "15", gets the landing place "3,2".
        layout[static_cast<size_t>(i)].params["position"] = kBasePositions[i];
    }
    return layout;
}

std::vector<BaseSpaceBodyPlanet::LayoutEntry> BaseSpaceBodyPlanet::generateLayout(const Record& cellsData,
                                                                                  const LayoutSwitches& switches)
{
    const bool home = switches.homeplanet;
    std::vector<std::string> positions = {"1,1", "3,1", "5,1", "1,2", "2,2", "4,2", "5,2", "1,3", "3,3", "5,3"};
    // A Fisher-Yates shuffle with numbers counted from 1, hence the shift by one on indexing. Only
    // these ten positions are mixed; those appended later keep their order.
    for (int64_t i = static_cast<int64_t>(positions.size()); i >= 2; --i) {
        const int64_t j = engine::random(1, i);
        std::swap(positions[static_cast<size_t>(i - 1)], positions[static_cast<size_t>(j - 1)]);
    }

    const Record& quests = engine::field(cellsData, "quests");
    const int64_t total = engine::getInt(quests, "total");
    const Record qType = engine::field(quests, "qtype");
    // Quests start at a random number and then run in sequence: with a total of 3 and a start of
    // 2, the order is 2, 3, 1. Without a usable total every quest is number 1.
    int64_t q = quests.is_object() && total >= 1 ? engine::random(1, total) : 1;
    int64_t questCount = engine::getInt(quests, "count");
    int64_t wallCount = engine::getInt(engine::field(cellsData, "walls"), "count");

    static const std::vector<std::string> kTiles = {"mountain_0", "mountain_1", "mountain_2", "stones_0", "hole_0"};
    // On the home planet the last tile, "hole_0", is kept out of the random pool, since the lake
    // chosen at the end uses it.
    const size_t poolSize = home ? kTiles.size() - 1 : kTiles.size();
    auto randomTile = [&] {
        return kTiles[static_cast<size_t>(engine::random(1, static_cast<int64_t>(poolSize)) - 1)];
    };
    auto questData = [&](const std::string& questId) {
        Record data = Record{{"questId", questId}};
        if (!qType.is_null()) {
            data["qType"] = qType;
        }
        return data;
    };
    auto nextQuest = [&] {
        ++q;
        if (q > total) {
            q = 1;
        }
    };
    auto content = [](std::string tile, const std::string& position, const char* key, Record value) {
        LayoutEntry entry;
        entry.tile = std::move(tile);
        entry.params["position"] = position;
        entry.params[key] = std::move(value);
        return entry;
    };

    std::vector<LayoutEntry> cells(kCellCount);
    // The three scripted cells take the last indexes, 12 to 14, and their positions are not added
    // to the list. That leaves 10 free positions and 2 added later, which fill indexes 0 to 11, so
    // the two parts never overlap.
    if (home && (switches.tutorial || switches.video)) {
        cells[12] = content(randomTile(), "4,3", "battleData", engine::field(cellsData, "tutorialbattle"));
        cells[13] = content(randomTile(), "2,1", "questData", questData(engine::numberToText(q)));
        nextQuest();
        cells[14] = content(randomTile(), "4,1", "wallsData", Record{{"armor", 5000}, {"maxarmor", 5000}});
        // Video mode replaces the battle and the quest but keeps the wall.
        if (switches.video) {
            cells[12] = content(randomTile(), "4,3", "battleData", engine::field(cellsData, "videobattle"));
            cells[13] = content(randomTile(), "2,1", "questData", questData("6"));
        }
        // As many content cells as without the tutorial.
        questCount -= 1;
        // One scripted quest, battle and wall make three cells, balanced by one quest and two
        // walls fewer. A count that drops below zero just means its loop does not run.
        wallCount -= 2;
    } else {
        // Appended after the shuffled ten, so content reaches these positions only once the others
        // are used up.
        positions.insert(positions.end(), {"4,3", "2,1", "4,1"});
    }
    if (!home) {
        positions.push_back("2,3");
    }

    // Number of the next free cell, counted from 1. The content, the grass and the lake all rely
    // on it, so these steps must stay in this order.
    size_t n = 1;
    bool overflow = false;
    // Content beyond the free positions is left out: the data asks for more cells than the grid has.
    auto place = [&](LayoutEntry entry) {
        if (n > positions.size() || n > cells.size()) {
            overflow = true;
            return;
        }
        entry.params["position"] = positions[n - 1];
        cells[n - 1] = std::move(entry);
        ++n;
    };
    // Quests are placed first, then battles, then walls, so when space runs out the walls are the
    // first to be dropped.
    for (int64_t k = 0; k < questCount; ++k) {
        place(content(randomTile(), "", "questData", questData(engine::numberToText(q))));
        nextQuest();
    }
    if (const Record& battles = engine::field(cellsData, "battles"); battles.is_array()) {
        for (const Record& battle : battles) {
            place(content(randomTile(), "", "battleData", battle));
        }
    }
    for (int64_t k = 0; k < wallCount; ++k) {
        // Gives 3000 to 5000 in steps of 100, with the wall starting at full armor.
        const int64_t armor = engine::random(30, 50) * 100;
        place(content(randomTile(), "", "wallsData", Record{{"armor", armor}, {"maxarmor", armor}}));
    }
    if (overflow) {
        engine::logLine(
            "planet cells: the planet's data asks for more content cells than the grid has free; the rest is "
            "left out");
    }
    // Added only after the content is placed, so that no content can land on "2,3" of the home
    // planet or on the landing place.
    if (home) {
        positions.push_back("2,3");
    }
    positions.push_back("3,2");
    // Grass fills what content left over. Without scripted cells the list now has 15 positions;
    // with them it has 12, so the loop stops before index 12.
    for (size_t number = n; number <= positions.size() && number <= cells.size(); ++number) {
        LayoutEntry grass;
        grass.params["position"] = positions[number - 1];
        cells[number - 1] = std::move(grass);
    }
    if (home) {
        // The lake takes a grass cell of its own: never one under a quest, battle or wall, nor the first house's
        // "2,3" and the landing "3,2", the last two positions.
        const size_t lastFree = positions.size() - 2;
        // The last number open to the lake is 13 in the ordinary case and 10 with scripted cells.
        // If content fills all 10, n is 11 and there is no lake.
        if (n <= lastFree) {
            const int64_t lake = engine::random(static_cast<int64_t>(n), static_cast<int64_t>(lastFree));
            cells[static_cast<size_t>(lake - 1)].tile = "hole_0";
        } else {
            engine::logLine("planet cells: the home planet's content leaves no free cell for the lake");
        }
    }
    return cells;
}
