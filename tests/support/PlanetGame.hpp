#pragma once
// A game on the shipped data for the planet scene's plays, pictures and benchmark: the start ship, resources,
// galaxy and events read from the saves of the documents folder (or the start data when there are none), the
// player on the home planet, buildings placed on its cells, and the road into the planet scene that the main
// menu's "continue" takes once a game exists.

#include "support/ShippedModel.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "GameViews/ConfirmationView.hpp"
#include "GameViews/DialogView.hpp"
#include "GameViews/PlanetView.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/ResultPopups.hpp"
#include "Utils/gameui/SpineLoader.hpp"

#include <engine/files.hpp>
#include <engine/random.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace planetgame {

using engine::Record;

using testsupport::clearDocuments;

inline const Record& homePlanet()
{
    static const Record location{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", "-1"}, {"holeId", "-1"}};
    return location;
}

// The planet scene and the screens it opens over itself, under their module paths.
inline void registerPlanetScreens()
{
    engine::modules::registerModule(PlanetView::kPath, [] { return std::make_shared<PlanetView>(); });
    engine::modules::registerModule(DialogView::kPath, [] { return std::make_shared<DialogView>(); });
    engine::modules::registerModule(ConfirmationView::kPath, [] { return std::make_shared<ConfirmationView>(); });
}

// A fresh model holding the saved game (or the start data), with the player at `location`; false when the
// shipped ships or galaxy cannot be read.
inline bool loadGame(const Record& location = homePlanet())
{
    GameModel::resetInstance();
    resetGlobals();
    if (!testsupport::fillShippedModel()) {
        return false;
    }
    GameModel& model = GameModel::instance();
    model.events->startGame();
    if (!location.empty()) {
        model.setSpaceLocation(location);
    }
    model.updateGalaxy();
    registerPlanetScreens();
    return true;
}

// A fresh model through the model's own start, as a new run of the application starts it: the saves of the
// documents folder read, no game started yet.
inline GameModel& startApplication()
{
    GameModel::resetInstance();
    resetGlobals();
    loadLocales("en");
    gameui::installSkeletonObjectLoader();
    GameModel& model = GameModel::instance();
    model.applicationStart();
    return model;
}

// The saved game resumed through the model's own start, as the main menu's "continue" resumes it.
inline bool continueGame()
{
    GameModel& model = startApplication();
    model.startGame();
    registerPlanetScreens();
    return model.getShip() != nullptr && !model.isNewGame();
}

inline std::shared_ptr<GameShip> ship()
{
    return std::dynamic_pointer_cast<GameShip>(GameModel::instance().getShip());
}

// A fresh game on the shipped start data (the documents folder emptied, the random generator seeded) whose home
// planet holds no buildings; false when the shipped ships or galaxy cannot be read.
inline bool loadBareHome(uint64_t seed)
{
    clearDocuments();
    engine::seedRandom(seed);
    if (!loadGame()) {
        return false;
    }
    ship()->buildings()->allBuildings().clear();
    return true;
}

// A building or the ship as a cell's tile unit hands it to the confirmation screen.
class TileUnitOf : public gameui::ConfirmationTileUnit {
public:
    explicit TileUnitOf(GameObjectPtr unit) : unit_(std::move(unit)) {}
    GameObjectPtr confirmationUnit() const override { return unit_; }

private:
    GameObjectPtr unit_;
};

// Taps a unit's button until its information panel opens (a first tap may collect what it made); false when it
// never opens.
inline bool openInfoPanel(engine::testing::TestDriver& driver, PlanetView& scene, const std::string& button)
{
    for (int i = 0; i < 3 && !scene.buildingInfoView; ++i) {
        if (!driver.tap(button)) {
            return false;
        }
        driver.advanceMs(400);
    }
    return scene.buildingInfoView != nullptr;
}

// The current planet's cell at "x,y", or nullptr.
inline std::shared_ptr<GameSpaceBodyPlanetCell> cellAt(const std::string& position)
{
    const std::shared_ptr<GalaxyObjects> cursor = GameModel::instance().getGalaxy();
    if (!cursor || !cursor->planet) {
        return nullptr;
    }
    for (const std::shared_ptr<GameSpaceBodyPlanetCell>& cell : planetCells(*cursor->planet)) {
        if (cell->position() == position) {
            return cell;
        }
    }
    return nullptr;
}

// Makes the cell a plain grass cell (a building stands only on one), or gives it another tile and record.
inline void setCell(const std::string& position, const std::string& tile = "grass", const Record& params = {})
{
    const std::shared_ptr<GameSpaceBodyPlanetCell> cell = cellAt(position);
    if (!cell) {
        return;
    }
    Record& custom = cell->customParams();
    for (const char* key : {"questData", "battleData", "wallsData"}) {
        custom.erase(key);
    }
    custom["_tileId"] = tile;
    if (params.is_object()) {
        for (const auto& [key, value] : params.items()) {
            custom[key] = value;
        }
    }
}

// A new building of the catalogue id standing on the current planet at "x,y".
inline std::shared_ptr<GameBuilding> addBuilding(const std::string& id, const std::string& position)
{
    GameModel& model = GameModel::instance();
    auto built = model.objects->gameBuildings(GameUnitsParams{Record::array({Record{{"id", id}}}), "human"});
    if (built.empty()) {
        return nullptr;
    }
    auto building = std::dynamic_pointer_cast<GameBuilding>(built.front());
    building->customParams()["planetId"] = engine::getString(model.spaceLocation(), "planetId");
    building->customParams()["position"] = position;
    setCell(position);
    ship()->buildings()->addObjectForOption(building, building->unitType());
    return building;
}

// The resource panel, the side menu and the result pop-ups over every scene, as the start of the game makes them.
inline void showPanels()
{
    engine::displayRoot().insert(GLOBALS.group);
    gameui::createPanels();
    gameui::listenForResultEvents();
    GameModel::instance().updateGamePanelValues(false);
}

// What suspending the game writes.
inline void saveGame()
{
    GameModel& model = GameModel::instance();
    model.saveShip();
    model.saveGalaxy();
    model.savePlanetSystem();
    model.events->saveEvents();
}

// The game saved and resumed by a new run, as the main menu's "continue" resumes it.
inline bool saveAndContinue()
{
    saveGame();
    return continueGame();
}

inline double balance(const std::string& name)
{
    const auto& resources = GameModel::instance().mainResources;
    const auto found = resources.find(name);
    return found == resources.end() ? 0 : engine::asNumber(found->second.getValue());
}

inline void setBalance(const std::string& name, double value)
{
    GameModel::instance().mainResources.at(name).setValue(value);
}

// Seeds the random generator so that its next draw between 1 and 100 is `limit` or less.
inline void seedFirstDrawAtMost(int64_t limit)
{
    uint64_t seed = 1;
    while (true) {
        engine::seedRandom(seed);
        if (engine::random(1, 100) <= limit) {
            break;
        }
        ++seed;
    }
    engine::seedRandom(seed);
}

// The first record in `record` (itself included, then depth first) that `wanted` accepts; null when none does.
inline Record findRecord(const Record& record, const std::function<bool(const Record&)>& wanted)
{
    if (record.is_object() && wanted(record)) {
        return record;
    }
    if (record.is_object() || record.is_array()) {
        for (const auto& [key, value] : record.items()) {
            if (Record found = findRecord(value, wanted); !found.is_null()) {
                return found;
            }
        }
    }
    return Record();
}

// The saved record of the home planet's cell at "x,y" (null when there is none).
inline Record savedHomeCell(const std::string& position)
{
    const std::optional<Record> saved = loadObject(LoadObjectParams("GamePlanetSystem_1"));
    if (!saved) {
        return Record();
    }
    return findRecord(engine::field(engine::field(*saved, "capacity"), "2"), [&](const Record& cell) {
        return engine::getString(cell, "position") == position && cell.contains("_tileId");
    });
}

// The road into the planet once a game exists, as the main menu's "continue" opens it: a scene change with a
// fade of 200 ms and the running quest or battle event, when there is one. The shown scene, or nullptr.
inline std::shared_ptr<PlanetView> enterPlanet(const gameui::SceneParams& params = {})
{
    engine::SceneOptions options;
    options.effect = "fade";
    options.time = 200;
    options.data = params;
    if (!engine::scenes::gotoScene(PlanetView::kPath, options)) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<PlanetView>(engine::scenes::getScene(PlanetView::kPath));
}

// The planet scene removed and the model and globals dropped, as a play leaves them.
inline void endGame()
{
    engine::scenes::removeScene(PlanetView::kPath);
    GameModel::resetInstance();
    resetGlobals();
}

} // namespace planetgame
