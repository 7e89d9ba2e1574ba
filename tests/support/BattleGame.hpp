#pragma once
// A game on the shipped data for the battle's tests: the start ship, galaxy, events and main resources from the
// factories (no save yet), the player put at a location, and battle events made as the planet scene makes them.

#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "Utils/Globals.hpp"

#include <engine/files.hpp>

#include <filesystem>
#include <memory>

namespace battletest {

inline void clearDocuments()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

// A fresh model with the shipped start ship, galaxy, an empty event list and the start resources.
inline GameModel& loadGame()
{
    GameModel::resetInstance();
    resetGlobals();
    GameModel& model = GameModel::instance();
    model.objects = std::make_shared<ManagerObjects>(model.objectPorts());
    model.tutorial = std::make_shared<ManagerTutorial>();
    model.video = std::make_shared<ManagerVideo>();
    model.events = std::make_shared<ManagerEvents>();
    GameShipsData ships = model.objects->gameShips();
    if (ships.ships.count(ships.currentId)) {
        model.objects->ship = ships.ships.at(ships.currentId);
    }
    GameGalaxyData galaxy = model.objects->gameGalaxy();
    if (galaxy.galaxy.count(galaxy.currentId)) {
        model.objects->galaxyObjects =
            GalaxyObjects::newWithGalaxy(std::dynamic_pointer_cast<GameGalaxy>(galaxy.galaxy.at(galaxy.currentId)));
    }
    const engine::Record resources = model.objects->gameMainResources();
    model.mainResources.clear();
    for (const auto& [name, value] : resources.items()) {
        model.mainResources[name] =
            Resource::newWithData(ResourceTypes::type("features", name), engine::Record{{"value", value}});
    }
    return model;
}

inline void moveTo(const engine::Record& location)
{
    GameModel::instance().setSpaceLocation(location);
    GameModel::instance().updateGalaxy();
}

inline void moveHome()
{
    moveTo({{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}});
}

// A battle event with the set-up as its parameters, listed and saved with the events.
inline std::shared_ptr<GameEvent> battleEvent(engine::Record setUp,
                                              engine::Record initParams = engine::Record::object())
{
    ManagerEvents& events = *GameModel::instance().events;
    auto event =
        events.newEvent({{"t", "battle"}, {"params", std::move(setUp)}, {"initParams", std::move(initParams)}});
    events.addEvent(event);
    return event;
}

// A live unit of a catalogue family, or nullptr.
inline GameObjectPtr liveUnit(const std::string& family, const std::string& id)
{
    const auto built = GameModel::instance().objects->gameUnits(
        GameUnitsParams{engine::Record::array({engine::Record{{"id", id}}}), family});
    return built.empty() ? nullptr : built.front();
}

inline void setFeature(GameObject& unit, const char* feature, double value)
{
    unit.setCurrentValueForOption(engine::Record(value), ResourceTypes::type("features", feature));
}

} // namespace battletest
