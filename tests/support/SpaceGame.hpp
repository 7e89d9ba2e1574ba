#pragma once
// A game on the shipped data for the space map's tests, pictures and benchmarks: the managers the map uses, the
// start ship and resources, the galaxy cursor at a location, the interface texts, and the space screens
// registered. No menu starts a game yet, so the map's tests set the model up themselves.

#include "support/ShippedModel.hpp"

#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "GameViews/DialogView.hpp"
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/ShuttleLandingView.hpp"
#include "GameViews/SpaceScene.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/ResultPopups.hpp"
#include "Utils/gameui/SpineLoader.hpp"

#include <engine/files.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace spacegame {

using testsupport::clearDocuments;

inline void registerSpaceScreens()
{
    engine::modules::registerModule(SpaceScene::kPath, [] { return std::make_shared<SpaceScene>(); });
    engine::modules::registerModule(ShuttleLandingView::kPath, [] { return std::make_shared<ShuttleLandingView>(); });
    engine::modules::registerModule(DialogView::kPath, [] { return std::make_shared<DialogView>(); });
    engine::modules::registerModule(ShopDetailView::kPath, [] { return std::make_shared<ShopDetailView>(); });
}

// A fresh model in an empty documents folder with the start ship (or a ship of another catalogue id), the start
// resources and galaxy, the player at the location; false when the shipped data cannot be read.
inline bool startGame(const engine::Record& location = engine::Record{{"planetSystemId", "1"}},
                      const std::string& shipId = "1")
{
    GameModel::resetInstance();
    resetGlobals();
    clearDocuments();
    if (shipId != "1") {
        saveObject(
            SaveObjectParams{"GameShips", engine::Record{{"currentId", "1"}, {"ships", {{"1", {{"id", shipId}}}}}}});
    }
    if (!testsupport::fillShippedModel()) {
        return false;
    }
    GameModel& model = GameModel::instance();
    model.setSpaceLocation(location);
    model.updateGalaxy();
    registerSpaceScreens();
    return true;
}

// The scene stage inside the root group and the root group on the display, as the start-up of the game places
// them, so the panels and pop-ups show above the scenes.
inline void attachRootGroup()
{
    GLOBALS.group->insert(0, engine::scenes::stagePtr());
    engine::displayRoot().insert(GLOBALS.group);
}

// The root group on the display, the kit, the panels and the result pop-ups over every scene, as the start of
// the game makes them.
inline void showPanels()
{
    attachRootGroup();
    gameui::installKit();
    gameui::createPanels();
    gameui::listenForResultEvents();
}

// The current generated system's first planet whose people talk before a fight (no gas giant), or "".
inline std::string talkingEnemyPlanet()
{
    static const std::set<std::string> talking = {"gray", "soldiers", "spacesuits", "pandalorec", "zavr"};
    const auto cursor = GameModel::instance().getGalaxy();
    for (const auto& [id, planet] : cursor && cursor->planets ? *cursor->planets : SpaceBodyMap{}) {
        auto* generated = dynamic_cast<GeneratedPlanet*>(planet.get());
        if (generated && generated->enemy() && talking.count(*generated->enemy()) &&
            engine::getString(generated->customParams(), "planetType") != "gasGigant") {
            return id;
        }
    }
    return "";
}

inline double resource(const char* name)
{
    return engine::asNumber(GameModel::instance().mainResources.at(name).getValue());
}

inline void setResource(const char* name, double value)
{
    GameModel::instance().mainResources.at(name).setValue(engine::Record(value));
}

} // namespace spacegame
