// GameModel: saving the ship, the galaxy and the current planet system, the galaxy cursor that follows the
// player's location, and the army level.

#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameModule.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerPromocodes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GenGalaxy/GenGalaxy.hpp"
#include "Utils/Locales.hpp"

namespace {

// A level of the location: its id, or nothing when absent or "-1".
std::optional<std::string> locationId(const Record& location, std::string_view key)
{
    const Record* value = engine::findField(location, key);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    // A flag can stand in for an id: true counts as present and false as absent. That is enough
    // for "holeIds", which updateGalaxy only tests for presence.
    if (value->is_boolean()) {
        return value->get<bool>() ? std::optional<std::string>("true") : std::nullopt;
    }
    const std::string id = engine::asString(*value);
    // "0" is not filtered out, because it is the id of the generated planet system.
    if (id.empty() || id == "-1") {
        return std::nullopt;
    }
    return id;
}

// The type is derived from the planet, so the two are dropped together and no type outlives its
// planet.
void clearPlanet(GalaxyObjects& cursor)
{
    cursor.planet.reset();
    cursor.planetType.reset();
}

// The chosen hole or pump comes out of these lists, so the lists and the choice are cleared as
// one.
void clearLandingPlaces(GalaxyObjects& cursor)
{
    cursor.holes.reset();
    cursor.pomps.reset();
    cursor.hole.reset();
    cursor.pomp.reset();
}

GameObjectPtr entryOf(const std::optional<CapacityContents>& list, const std::string& key)
{
    if (!list) {
        return nullptr;
    }
    // The contents are either a map by id or a list, and only the map can be searched by id.
    const auto* keyed = std::get_if<std::map<std::string, GameObjectPtr>>(&*list);
    if (!keyed) {
        // The generated planets keep their hole in a list, which no id finds.
        return nullptr;
    }
    auto found = keyed->find(key);
    return found == keyed->end() ? nullptr : found->second;
}

} // namespace

// Without events the location is an empty record, which updateGalaxy reads as being in no planet
// system.
Record GameModel::spaceLocation() const
{
    return events ? events->dataForView("SpaceScene").viewInfo.value_or(Record::object()) : Record::object();
}

// This replaces the whole location, and anything but a record empties it. The cursor does not move
// until updateGalaxy runs.
void GameModel::setSpaceLocation(Record location)
{
    if (events) {
        events->space() = location.is_object() ? std::move(location) : Record::object();
    }
}

// Writes the ship whether or not the tutorial runs; that check belongs to saveShip. False means no
// ship, no objects manager, a ship that gives no record, or a failed save.
bool GameModel::writeShipRecord()
{
    GameObjectPtr ship = getShip();
    if (!ship || !objects) {
        return false;
    }
    Record record = ship->dataForSave();
    if (record.is_null()) {
        return false;
    }
    // The one ship is filed under "1" whatever its model id, and changeShip relies on finding it
    // there.
    Record file{{"currentId", "1"}, {"ships", {{"1", std::move(record)}}}};
    // A claim goes into the same file as the gift it grants, so one write swaps the one for the other.
    if (promocodes && promocodes->hasClaims()) {
        file[ManagerPromocodes::kSaveField] = promocodes->claimsForSave();
    }
    return objects->saveObject(SaveObjectParams{"GameShips", std::move(file)});
}

// While the tutorial is active neither the ship nor the main resources are written. The return
// value speaks for the ship file alone: the resources are saved even if that write fails.
bool GameModel::saveShip()
{
    if (tutorial && tutorial->isActive()) {
        return false;
    }
    if (!getShip() || !objects) {
        return false;
    }
    const bool written = writeShipRecord();
    saveMainResources();
    return written;
}

// Only the galaxy's own data goes into this file. The planets of the current system have their
// own, written by savePlanetSystem.
void GameModel::saveGalaxy()
{
    std::shared_ptr<GalaxyObjects> cursor = getGalaxy();
    if (!cursor || !cursor->galaxy || !objects) {
        return;
    }
    objects->saveObject(
        SaveObjectParams{"GameGalaxy", Record{{"currentId", "1"}, {"galaxy", {{"1", cursor->galaxy->saveData()}}}}});
}

void GameModel::savePlanetSystem()
{
    std::shared_ptr<GalaxyObjects> cursor = getGalaxy();
    if (!cursor || !cursor->planetSystem || !objects) {
        return;
    }
    const std::string id = cursor->planetSystem->id();
    // The id becomes part of the file name, and when idFileName gives no name for it nothing is
    // saved.
    const auto name = idFileName("GamePlanetSystem_", id);
    if (!name) {
        return;
    }
    Record capacity = Record::object();
    if (cursor->planets) {
        for (const auto& [planetId, planet] : *cursor->planets) {
            // The generated planets give no record.
            if (Record record = planet ? planet->dataForSave() : Record(); !record.is_null()) {
                capacity[planetId] = std::move(record);
            }
        }
    }
    objects->saveObject(SaveObjectParams{*name, Record{{"id", id}, {"capacity", std::move(capacity)}}});
}

// A missing cursor triggers one updateGalaxy, but that call only re-points an existing cursor and
// makes none. The result can therefore still be null, and callers have to check it.
std::shared_ptr<GalaxyObjects> GameModel::getGalaxy()
{
    if (!objects) {
        return nullptr;
    }
    if (!objects->galaxyObjects) {
        updateGalaxy();
    }
    return objects->galaxyObjects;
}

// Reads the cursor as it stands instead of going through getGalaxy, so asking for the id never
// moves the cursor or saves anything.
std::string GameModel::galaxyCursorPlanetSystemId() const
{
    const std::shared_ptr<GalaxyObjects> cursor = objects ? objects->galaxyObjects : nullptr;
    return cursor && cursor->planetSystem ? cursor->planetSystem->id() : std::string();
}

// Adds one to the system's "visits" feature in memory and does not save it here.
void GameModel::countPlanetSystemVisit()
{
    const std::shared_ptr<GalaxyObjects> cursor = objects ? objects->galaxyObjects : nullptr;
    if (cursor && cursor->planetSystem) {
        cursor->planetSystem->incCurrentValueForOption(1, ResourceTypes::type("features", "visits"));
    }
}

// Works down from system to planet to hole or pump. A level missing from the location clears
// itself and all below it. Calling it again with an unchanged location keeps the live system and
// planet objects, so changes made to them are not lost to a reload. The location is returned as it
// was read.
Record GameModel::updateGalaxy()
{
    Record location = spaceLocation();
    std::shared_ptr<GalaxyObjects> cursor = objects ? objects->galaxyObjects : nullptr;
    if (!cursor) {
        return location;
    }
    // Filled on first use and again after reloadGalaxyTexts has emptied it. The locales are
    // replaced as a whole here, so the planet system's texts go too.
    if (!cursor->planetSystems) {
        cursor->planetSystems.emplace();
        if (cursor->galaxy) {
            *cursor->planetSystems = cursor->galaxy->planetSystems();
        }
        cursor->locales = Record{{"galaxy", Record::object()}};
    }

    if (const auto systemId = locationId(location, "planetSystemId")) {
        const bool stays = cursor->planetSystem && cursor->planetSystem->id() == *systemId;
        if (!stays && *systemId == "0") {
            // The generator gets a function for the army level, not a fixed value. Without a ship
            // the level is "1".
            auto generator = GenGalaxy::newWithData(objects->genGalaxy(),
                                                    [this] { return getShip() ? calculateArmyLevel().level : "1"; });
            generator->generate();
            cursor->planetSystem = generator->planetSystem;
            cursor->planets = SpaceBodyMap(generator->planets.begin(), generator->planets.end());
            cursor->locales["planetSystem"] = Record::object();
            clearPlanet(*cursor);
            clearLandingPlaces(*cursor);
            // Comes after the cursor is filled, as the save reads the system and planets from it.
            // The cursor exists by now, so getGalaxy does not call back into updateGalaxy.
            savePlanetSystem();
        } else if (!stays) {
            // An unknown id leaves the system null. It then never counts as staying, so the next
            // call looks it up again.
            auto found = cursor->planetSystems->find(*systemId);
            cursor->planetSystem = found == cursor->planetSystems->end() ? nullptr : SpaceBodyPtr(found->second);
            cursor->locales["planetSystem"] = loadGalaxyLocales("PlanetSystem_" + *systemId).value_or(Record::object());
            SpaceBodyMap planets;
            for (auto& [planetId, planet] :
                 objects->planetSystemData(*systemId).value_or(std::map<std::string, GameObjectPtr>{})) {
                // Only space bodies are kept; any other object in the system's data is dropped.
                if (auto body = std::dynamic_pointer_cast<GameSpaceBody>(planet)) {
                    planets.emplace(planetId, std::move(body));
                }
            }
            cursor->planets = std::move(planets);
            // The planets of the system left behind are gone; nothing may point at them.
            clearPlanet(*cursor);
            clearLandingPlaces(*cursor);
        }

        if (const auto planetId = locationId(location, "planetId")) {
            const bool samePlanet = cursor->planet && cursor->planet->id() == *planetId;
            if (!samePlanet && cursor->planets) {
                if (auto found = cursor->planets->find(*planetId); found != cursor->planets->end()) {
                    cursor->planet = found->second;
                    // Reset before the lookup, so that the previous planet's type cannot remain
                    // when there is no galaxy to ask.
                    cursor->planetType.reset();
                    if (cursor->galaxy && found->second) {
                        const std::string view = engine::getString(found->second->viewParams(), "view");
                        cursor->planetType = cursor->galaxy->planetTypeForId(view);
                    }
                }
            }
            // "holeIds" only says that the landing places are wanted. The lists themselves come
            // from the planet and are copied into the cursor, though their entries point to the
            // same objects.
            if (locationId(location, "holeIds") && cursor->planet) {
                const CapacityContents* holes = cursor->planet->holes();
                const CapacityContents* pomps = cursor->planet->pomps();
                cursor->holes = holes ? std::optional<CapacityContents>(*holes) : std::nullopt;
                cursor->pomps = pomps ? std::optional<CapacityContents>(*pomps) : std::nullopt;
                cursor->hole.reset();
                cursor->pomp.reset();
                if (const auto holeId = locationId(location, "holeId")) {
                    // Holes take precedence: the pumps are searched only when the planet has no
                    // holes at all, not when the id is missing among the holes.
                    if (cursor->holes) {
                        cursor->hole = entryOf(cursor->holes, *holeId);
                    } else if (cursor->pomps) {
                        cursor->pomp = entryOf(cursor->pomps, *holeId);
                    }
                }
            } else {
                clearLandingPlaces(*cursor);
            }
        } else {
            clearPlanet(*cursor);
            clearLandingPlaces(*cursor);
        }
    } else {
        // The galaxy and its list of systems stay, so a later location can be resolved without
        // loading them again.
        cursor->planetSystem.reset();
        cursor->planets.reset();
        clearPlanet(*cursor);
        clearLandingPlaces(*cursor);
    }
    // The location lives in the events, so saving them also stores where the player is.
    if (events) {
        events->saveEvents();
    }
    return location;
}

// Saves the planets first, because an ordinary system is dropped and read again from its data.
// Emptying the list of systems is what makes updateGalaxy load the galaxy texts anew.
void GameModel::reloadGalaxyTexts()
{
    const std::shared_ptr<GalaxyObjects> cursor = objects ? objects->galaxyObjects : nullptr;
    if (!cursor) {
        return;
    }
    savePlanetSystem();
    const bool generated = cursor->planetSystem && cursor->planetSystem->id() == "0";
    cursor->planetSystems.reset();
    // The generated system has no text file: its names are keys read when drawn, and a new one would be another.
    if (!generated) {
        cursor->planetSystem.reset();
    }
    updateGalaxy();
    // updateGalaxy has just replaced the locales but kept the generated system, so its branch that
    // sets this entry did not run.
    if (generated) {
        cursor->locales["planetSystem"] = Record::object();
    }
}

// Each bound belongs to the higher level: 11.9 is still level "2", while 12 gives "3" with 25.
// Anything below 10, zero included, is level "1", and from 18 on it stays at "6" with 100.
ArmyLevel GameModel::armyLevelForGenerations(double generations)
{
    if (generations < 10) {
        return {"1", 0};
    }
    if (generations < 12) {
        return {"2", 0};
    }
    if (generations < 14) {
        return {"3", 25};
    }
    if (generations < 16) {
        return {"4", 50};
    }
    if (generations < 18) {
        return {"5", 75};
    }
    return {"6", 100};
}

// Adds up the generations of the spacesuits and partners in stock. Units of generation 4, 4 and 5
// make 13, which is level "3". A unit without a generation adds 0, and so does a missing list or
// ship.
ArmyLevel GameModel::calculateArmyLevel() const
{
    double sum = 0;
    const auto* ship = dynamic_cast<const GameShip*>(getShip().get());
    if (GameModuleStock* stock = ship ? ship->stock() : nullptr) {
        for (const char* category : {"spacesuits", "partners"}) {
            const ObjectList* units = stock->listNamed(category);
            for (const GameObjectPtr& unit : units ? *units : ObjectList{}) {
                if (const auto* live = dynamic_cast<const GameUnit*>(unit.get())) {
                    sum += static_cast<double>(live->generation().value_or(0));
                }
            }
        }
    }
    return armyLevelForGenerations(sum);
}
