/*
 * Turns game objects, catalogue entries and battle records into the figures, icons and texts of a
 * confirmation. Apart from the constructor, which stores what the base's walls and lake rules read
 * later, the functions are static and keep nothing between calls. Where the catalogue or the
 * galaxy's texts are needed they go through the one existing GameModel, which may be absent.
 * Callers therefore have to test the optional results before drawing from them.
 */
#include "GameViews/ConfirmationView/ConfirmationViewModel.hpp"

#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"
#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/WeaponInfoIcon.hpp"

#include <engine/log.hpp>
#include <engine/utf8.hpp>

#include <array>
#include <cmath>

ConfirmationViewModel::ConfirmationViewModel(const gameui::ConfirmationParams& params)
    : _tileData(params.tileData), _wallsData(params.wallsData), category_(params.category)
{
}

// The two ids are compared as exact text before the shared table is asked, so these icons win over
// whatever that table holds for them.
std::optional<std::string> ConfirmationViewModel::weaponInfoIcon(std::string_view weaponId)
{
    // the battle's table, with the two weapons only the previews show
    if (weaponId == "28") {
        return std::string("info-damage-8");
    }
    if (weaponId == "29") {
        return std::string("info-damage-3");
    }
    return gameui::weaponInfoIcon(weaponId);
}

std::map<std::string, Resource> ConfirmationViewModel::destroyPrice(int64_t generation)
{
    // The signs make the map a change to the player's resources: generation 3 gives bombs -3 and
    // metals 60.
    const auto g = static_cast<double>(generation);
    std::map<std::string, Resource> price;
    price["bombs"] = Resource::newWithData(ResourceTypes::type("features", "bombs"), Record{{"value", -g}});
    price["metals"] = Resource::newWithData(ResourceTypes::type("features", "metals"), Record{{"value", 20 * g}});
    return price;
}

std::optional<ImproveLevels> ConfirmationViewModel::improveLevels(const GameObjectPtr& unit)
{
    GameModel* game = GameModel::existing();
    if (!unit || !game || !game->objects) {
        return std::nullopt;
    }
    ImproveLevels levels;
    levels.current = unit;
    // The ship is tried first and returns from inside this block; what comes after it may assume a
    // building.
    if (const auto* ship = dynamic_cast<const GameShipBase*>(unit.get())) {
        if (!ship->nextLevel()) {
            return std::nullopt;
        }
        // The catalogue takes an array of {id} records and answers with a list; only one id is
        // asked for, so the first object is the answer.
        const std::vector<GameObjectPtr> built =
            game->objects->gameUnits({Record::array({Record{{"id", *ship->nextLevel()}}}), "shopships"});
        if (built.empty() || !built.front()) {
            engine::logLine("ConfirmationView: no shop ship " + *ship->nextLevel() + " to improve the ship to");
            return std::nullopt;
        }
        levels.isShip = true;
        levels.next = built.front();
        levels.title = engine::utf8Upper(LOC("b_f_ship_name"));
        levels.currentName = ship->id() + " " + LOC("gen");
        levels.nextName = levels.next->id() + " " + LOC("gen");
        // A ship's price is read from the next ship, whereas a building carries the price of its
        // next level itself.
        levels.price = levels.next->price();
        return levels;
    }
    const auto* building = dynamic_cast<const GameBuilding*>(unit.get());
    if (!building || !building->nextLevel() || !building->unitType()) {
        return std::nullopt;
    }
    const std::vector<GameObjectPtr> built = game->objects->gameBuildings(
        {Record::array({Record{{"id", *building->nextLevel()}}}), building->unitType()->name});
    // An object of another class counts as no answer, because the title and the generation below
    // are read through GameBuilding.
    const auto* next = built.empty() ? nullptr : dynamic_cast<const GameBuilding*>(built.front().get());
    if (!next) {
        engine::logLine("ConfirmationView: the catalogue has no building " + *building->nextLevel());
        return std::nullopt;
    }
    levels.next = built.front();
    levels.isCitadel = building->buildingType() == "citadel";
    levels.title = engine::utf8Upper(next->name({.full = true}));
    levels.currentName = engine::numberToText(building->generation()) + " " + LOC("gen");
    levels.nextName = engine::numberToText(next->generation()) + " " + LOC("gen");
    levels.price = building->nextLevelPrice();
    return levels;
}

std::optional<std::string> ConfirmationViewModel::citadelGuardId(int64_t generation)
{
    static constexpr std::array<const char*, 7> kGuards{"28", "29", "30", "39", "31", "32", "32"};
    // The range is tested while the number is still signed: generation 0 less one, cast to size_t,
    // would become a huge index.
    if (generation < 1 || generation > static_cast<int64_t>(kGuards.size())) {
        return std::nullopt;
    }
    // Generation 1 reads index 0 and gives "28", generation 4 gives "39", and 6 and 7 share "32".
    return std::string(kGuards[static_cast<size_t>(generation - 1)]);
}

std::string ConfirmationViewModel::thousands(double value)
{
    // The absolute value is tested so that negative amounts are shortened too: -1500 becomes
    // round(-15) / 10 and reads -1.5k.
    if (std::fabs(value) < 1000) {
        return engine::numberToText(value);
    }
    // one decimal at most: 1500 reads 1.5k, 2000 reads 2k
    return engine::numberToText(std::round(value / 100) / 10) + "k";
}

std::vector<BattleStripEntry> ConfirmationViewModel::battleEntries(const Record& enemies)
{
    std::vector<BattleStripEntry> entries;
    if (!enemies.is_object()) {
        return entries;
    }
    for (const auto& [unitClass, list] : enemies.items()) {
        // A class whose value is not a list is passed over without ending the walk through the
        // others.
        if (!list.is_array()) {
            continue;
        }
        for (const Record& entry : list) {
            entries.push_back({unitClass, entry});
        }
    }
    return entries;
}

std::string ConfirmationViewModel::bannerText(const Record& battleData)
{
    const std::string key = engine::getString(battleData, "text");
    // The planet system's text needs the model, the galaxy, its section and a string under the
    // key; a gap at any of these falls through to the game's own texts.
    if (GameModel* game = GameModel::existing()) {
        if (const std::shared_ptr<GalaxyObjects> cursor = game->getGalaxy()) {
            if (const Record* texts = engine::findField(cursor->locales, "planetSystem")) {
                if (const Record* text = engine::findField(*texts, key); text && text->is_string()) {
                    return text->get<std::string>();
                }
            }
        }
    }
    return key.empty() ? std::string() : LOC(key);
}
