#pragma once
// The model the scene tests and benchmarks play on: the shipped data read through the game's own managers, with
// the interface texts and skeleton loader the screens need. Each game helper adds its own place and screens.

#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerPromocodes.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/SpineLoader.hpp"

#include <engine/files.hpp>

#include <filesystem>
#include <memory>

namespace testsupport {

// Empties the documents folder, so a test starts from the shipped start data.
inline void clearDocuments()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

// Fills the fresh model with its managers, the current ship, the main resources and the galaxy as the saves of
// the documents folder hold them (the start data without saves); false when the ship or galaxy cannot be read.
inline bool fillShippedModel()
{
    loadLocales("en");
    gameui::installSkeletonObjectLoader();
    GameModel& model = GameModel::instance();
    model.analytics = std::make_shared<ManagerAnalytics>();
    model.objects = std::make_shared<ManagerObjects>(model.objectPorts());
    model.events = std::make_shared<ManagerEvents>();
    model.times = std::make_shared<ManagerTimes>();
    model.tutorial = std::make_shared<ManagerTutorial>();
    model.video = std::make_shared<ManagerVideo>();
    model.promocodes = std::make_shared<ManagerPromocodes>();
    GameShipsData ships = model.objects->gameShips();
    if (!ships.ships.count(ships.currentId)) {
        return false;
    }
    model.objects->ship = ships.ships.at(ships.currentId);
    model.mainResources.clear();
    const engine::Record resources = model.objects->gameMainResources();
    for (const auto& [name, value] : resources.items()) {
        model.mainResources[name] =
            Resource::newWithData(ResourceTypes::type("features", name), engine::Record{{"value", value}});
    }
    GameGalaxyData galaxy = model.objects->gameGalaxy();
    if (!galaxy.galaxy.count(galaxy.currentId)) {
        return false;
    }
    model.objects->galaxyObjects =
        GalaxyObjects::newWithGalaxy(std::dynamic_pointer_cast<GameGalaxy>(galaxy.galaxy.at(galaxy.currentId)));
    return true;
}

} // namespace testsupport
