/*
 * Turns a catalogue planet into a live one, matching its children with their saved params. The
 * constructor takes the children from the catalogue, wraps them by list, then fills in the look
 * and name seed if the save has none. Each cell keeps a raw pointer back to the planet, which the
 * destructor clears. dataForSave() writes the cells in the order that savedChildParams() relies on
 * when it reads them back.
 */
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"

#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetHole.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetPomp.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <engine/random.hpp>

#include <algorithm>

namespace {

Record savedCapacityOf(const GameObjectInit& init)
{
    return init.currentParams ? engine::getRecord(*init.currentParams, "capacity") : Record::object();
}

// The saved child's params: by key in a keyed list, by position (key 1 is the first) in a list.
std::optional<Record> savedChildParams(const Record& savedList, const std::string& key)
{
    const Record* child = nullptr;
    if (savedList.is_object()) {
        child = engine::findField(savedList, key);
    } else if (savedList.is_array()) {
        // Key "3" reads entry [2]. Key "0", a key past the end or one that is not a number finds
        // nothing, and the child starts without saved params.
        const auto index = engine::textToNumber(key);
        if (index && *index >= 1 && *index <= static_cast<double>(savedList.size())) {
            child = &savedList[static_cast<size_t>(*index) - 1];
        }
    }
    const Record* params = child ? engine::findField(*child, "params") : nullptr;
    if (!params || !params->is_object()) {
        return std::nullopt;
    }
    return *params;
}

std::string randomNameSeed()
{
    const int64_t a = engine::random(1, 139);
    const int64_t b = engine::random(10, 999);
    // The dash is where name() splits the seed again, and the first part, such as "p57", is a text
    // key.
    return "p" + std::to_string(a) + "-" + std::to_string(b);
}

} // namespace

// The saved capacity is copied out before the base constructor consumes init. The private
// constructor takes init by reference, so std::move here empties nothing yet and the order in
// which the arguments are evaluated does not matter.
GameSpaceBodyPlanet::GameSpaceBodyPlanet(GameObjectInit init)
    : GameSpaceBodyPlanet(savedCapacityOf(init), std::move(init))
{
}

GameSpaceBodyPlanet::GameSpaceBodyPlanet(Record savedCapacity, GameObjectInit&& init) : GameSpaceBody(std::move(init))
{
    auto* planet = dynamic_cast<BaseSpaceBodyPlanet*>(_baseObject.get());
    if (planet) {
        _capacity = CapacityMap{};
        for (const char* list : {"holes", "pomps", "cells"}) {
            // A list the catalogue lacks gets no entry at all, which is why holes(), pomps() and
            // cells() can return nullptr.
            if (!planet->_capacity.count(list)) {
                continue;
            }
            // The conditional yields a temporary copy, which the reference keeps alive until the
            // end of this pass.
            const Record& savedList = engine::hasField(savedCapacity, list) ? savedCapacity[list] : Record();
            std::map<std::string, GameObjectPtr> live;
            for (auto& [key, child] : planet->takeChildren(list)) {
                GameObjectInit childInit{savedChildParams(savedList, key), std::move(child), nullptr, ports()};
                const std::string name = list;
                if (name == "holes") {
                    live[key] = GameSpaceBodyPlanetHole::newWithData(std::move(childInit));
                } else if (name == "pomps") {
                    live[key] = GameSpaceBodyPlanetPomp::newWithData(std::move(childInit));
                } else {
                    auto cell = std::make_shared<GameSpaceBodyPlanetCell>(std::move(childInit));
                    cell->_owner = this;
                    // A refreshed battle replaces the saved one. This must follow the cell's
                    // construction, since its constructor may replace all custom params with the
                    // catalogue layout.
                    if (auto refreshed = planet->refreshedBattles().find(key);
                        refreshed != planet->refreshedBattles().end()) {
                        cell->customParams()["battleData"] = refreshed->second;
                    }
                    live[key] = std::move(cell);
                }
            }
            (*_capacity)[list] = std::move(live);
        }
    }
    if (!engine::hasField(_customParams, "_view")) {
        const Record views = engine::getArray(_baseObject->_viewParams, "view");
        if (!views.empty()) {
            // The draw starts at 1, so 1 is taken off: with three views it gives 1 to 3 and
            // positions 0 to 2. The result is stored, so later loads that carry it skip the draw.
            const Record& view = views[static_cast<size_t>(engine::random(1, static_cast<int64_t>(views.size())) - 1)];
            _customParams["_view"] = engine::asString(view);
        }
    }
    if (!engine::hasField(_customParams, "_pName")) {
        _customParams["_pName"] = randomNameSeed();
    }
    // Unlike the view and the seed, this flag is taken from the catalogue on every construction,
    // whatever the save says.
    _customParams["homeplanet"] = planet && planet->homeplanet();
}

GameSpaceBodyPlanet::~GameSpaceBodyPlanet()
{
    // Cells are held by shared pointers and may outlive the planet; clearCell() would then follow
    // a dangling owner.
    if (const CapacityContents* list = cells()) {
        for (const auto& [key, cell] : std::get<std::map<std::string, GameObjectPtr>>(*list)) {
            if (auto* own = dynamic_cast<GameSpaceBodyPlanetCell*>(cell.get())) {
                own->_owner = nullptr;
            }
        }
    }
}

GameObjectPtr GameSpaceBodyPlanet::newWithData(GameObjectInit init)
{
    return std::make_shared<GameSpaceBodyPlanet>(std::move(init));
}

Record GameSpaceBodyPlanet::viewParams() const
{
    // The record is built afresh with the one chosen view, so the catalogue's list of possible
    // views is not passed on.
    Record params = Record::object();
    if (const Record* position = engine::findField(_baseObject->_viewParams, "position")) {
        params["position"] = *position;
    }
    if (const Record* view = engine::findField(_customParams, "_view")) {
        params["view"] = *view;
    }
    return params;
}

Record GameSpaceBodyPlanet::idData() const
{
    return Record{{"planetId", id()}, {"holeIds", "-1"}, {"holeId", "-1"}};
}

std::string GameSpaceBodyPlanet::name() const
{
    // The view is tested before the home planet flag, so view "28" decides the name even if both
    // hold.
    if (view() == "28") {
        return LOC("p0");
    }
    if (homeplanet()) {
        return LOC("p0_0");
    }
    const std::vector<std::string> seed = splitByChar(engine::getString(_customParams, "_pName"), '-');
    if (seed.empty()) {
        return id();
    }
    // The first part is translated and the second kept as it is: "p57-312" becomes the text of
    // "p57" followed by "-312".
    return LOC(seed[0]) + "-" + (seed.size() > 1 ? seed[1] : std::string());
}

std::string GameSpaceBodyPlanet::description() const
{
    return titleKey("system").value_or("");
}

const CapacityContents* GameSpaceBodyPlanet::getCurrentListForOption(const ResourceType* type) const
{
    if (!type || type->parentType != "planet") {
        return nullptr;
    }
    return capacityList(type->name);
}

Record GameSpaceBodyPlanet::dataForSave() const
{
    Record record = gameObjectDataForSave();
    if (const CapacityContents* list = cells()) {
        std::vector<std::pair<int, Record>> ordered;
        for (const auto& [key, cell] : std::get<std::map<std::string, GameObjectPtr>>(*list)) {
            if (cell) {
                ordered.emplace_back(static_cast<int>(engine::textToNumber(key).value_or(0)), cell->dataForSave());
            }
        }
        // The map orders its keys as text, with "10" before "2". Sorting by number puts cell n at
        // position n-1, where savedChildParams() looks for it.
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Record records = Record::array();
        for (auto& [number, cell] : ordered) {
            records.push_back(std::move(cell));
        }
        record["params"]["capacity"]["cells"] = std::move(records);
    }
    return record;
}
