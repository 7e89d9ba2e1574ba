// GameModel: the managers at application start, loading or creating a game, telling a new game from a saved
// one, wiping a game, a new game that keeps the immortal partners, replacing the ship by another model, and the
// Android back key.

#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAds.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerMails.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerPromocodes.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "Utils/Constants.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>
#include <engine/native.hpp>
#include <engine/prefs.hpp>
#include <engine/runtime.hpp>

#include <initializer_list>
#include <set>

namespace {

// Carries a game from application start through loading, play, wiping and restart.
// applicationStart makes the managers without a ship, and startGame then fills them with the ship,
// the main resources and the galaxy cursor. removeGameData deletes the saves and replaces the
// managers that hold game state, which lets startGame run again, since it refuses while a ship is
// loaded. restoreUnitsForNewgame chains these steps and adds changeShip, which swaps the ship by
// rewriting its saved record and building it anew. Ships read from a save but not kept have their
// production timers stopped.
GameShip* liveShip(const GameObjectPtr& ship)
{
    return dynamic_cast<GameShip*>(ship.get());
}

// Accepts a null pointer, an object that is no GameShip and a ship without buildings, so callers
// can pass whatever a lookup gave them.
void stopProduction(const GameObjectPtr& ship)
{
    if (GameShip* live = liveShip(ship); live && live->buildings()) {
        live->buildings()->stopTimer();
    }
}

// The planet systems whose saves a wipe deletes: the generated one, the start system and every system the
// shipped galaxy lists (a new game must not find the planets of the old one).
std::set<std::string> planetSystemSaves(ManagerObjects& objects)
{
    // These two are deleted even if the galaxy file is missing or has another shape.
    std::set<std::string> ids = {"0", "1"};
    const DataFileRef galaxyFile{"Galaxy/Galaxy"};
    if (std::shared_ptr<Record> galaxy = objects.getJsonData(galaxyFile)) {
        const Record& entries = engine::field(*galaxy, "objects");
        if (!entries.is_object()) {
            return ids;
        }
        for (const auto& [galaxyId, entry] : entries.items()) {
            const Record& systems = engine::field(engine::field(entry, "capacity"), "planetSystems");
            if (systems.is_object()) {
                // The key is the system's id, the same one that goes into its save file name. The
                // set merges systems listed by more than one galaxy.
                for (const auto& [systemId, system] : systems.items()) {
                    ids.insert(systemId);
                }
            }
        }
    }
    return ids;
}

// A level record {index 1, value} for an option of a saved record (a bare value reads the same way).
void setLevelOne(Record& features, const std::string& name, const Resource* value)
{
    // Without a value the saved level stays as it is. Otherwise the whole entry is replaced,
    // including a higher index reached before.
    if (value && features.is_object()) {
        features[name] = Record{{"index", 1}, {"value", value->getValue()}};
    }
}

// The record at the path below `root`, made where missing; nullptr when a step holds something other than a
// record.
Record* recordAt(Record& root, std::initializer_list<const char*> path)
{
    // For the path "params", "features" an empty root becomes {"params": {"features": {}}} and the
    // innermost record is returned. A number or list on the way is never overwritten: the walk
    // stops there, though records made earlier on the path remain.
    Record* at = &root;
    for (const char* key : path) {
        if (at->is_null()) {
            *at = Record::object();
        }
        if (!at->is_object()) {
            return nullptr;
        }
        at = &(*at)[key];
    }
    if (at->is_null()) {
        *at = Record::object();
    }
    return at->is_object() ? at : nullptr;
}

} // namespace

// Sets up the managers only. No ship is read here; that waits for startGame with its parameters.
void GameModel::applicationStart()
{
    analytics = std::make_shared<ManagerAnalytics>();
    objects = std::make_shared<ManagerObjects>(objectPorts());
    // The account is read through the objects manager, so that one comes first.
    server = std::make_shared<ManagerServer>(objects.get());
    promocodes = std::make_shared<ManagerPromocodes>();
    events = std::make_shared<ManagerEvents>();
    mails = std::make_shared<ManagerMails>();
    times = std::make_shared<ManagerTimes>();
    ads = std::make_shared<ManagerAds>();
    tutorial = std::make_shared<ManagerTutorial>();
    video = std::make_shared<ManagerVideo>();
    mainResources.clear();
    times->startGame();
    // The first screen is drawn whole (its first frame and the one bringing what that frame left out) before
    // the first ship's skeleton is read; whoever shows it sooner reads it then.
    if (skeletonPreload_ == 0) {
        skeletonPreload_ = engine::runtime::addEnterFrame([this, frames = 0](const engine::FrameEvent&) mutable {
            if (++frames < kFramesBeforeSkeletonPreload) {
                return;
            }
            // The listener takes itself off first, so the preload runs once. The objects manager
            // is checked again because frames have passed since the listener was added.
            engine::runtime::removeListener(skeletonPreload_);
            skeletonPreload_ = 0;
            if (objects) {
                objects->backgroundLoadSpineAnimations();
            }
        });
    }
    currentActiveViewData = CurrentActiveViewData{};
    // Registered once for the life of the application, however often this method runs. Only the
    // release of the key counts, so one press asks once. The model is looked up at that moment
    // instead of being captured.
    if (platform_android && backKeyListener_ == 0) {
        backKeyListener_ = engine::runtime::addKeyListener([](const engine::KeyEvent& event) {
            GameModel* model = GameModel::existing();
            if (!model || event.keyName != "back" || event.phase != engine::KeyPhase::up) {
                return false;
            }
            model->onBackKey();
            return true;
        });
    }
}

// An open window is asked before the scene, and the scene is not asked while a window is open.
// Whatever is not handled by them ends in the question whether to leave the application.
void GameModel::onBackKey()
{
    bool handled = false;
    // The scene is held weakly. If it is already gone, the exit question comes at once.
    if (std::shared_ptr<PanelsScene> scene = currentActiveViewData.scene.lock()) {
        if (scene->hasOpenWindow()) {
            const PanelViewRow* row = PanelsConfig::defaults().rowForView(currentActiveViewData.view);
            // The window's handler is called only if the row of the current view asks for it. A
            // missing row or an unset flag means no, and so does a handler that returns nothing.
            if (row && row->manualOnPressClose.value_or(false)) {
                handled = scene->windowManualOnPressClose().value_or(false);
            }
        } else {
            handled = scene->sceneManualOnPressClose().value_or(false);
        }
    }
    if (handled) {
        return;
    }
    engine::native().showAlert("", LOC("main.alert.exitTitle"), {LOC("main.alert.exitYes"), LOC("main.alert.exitNo")},
                               [](int button) {
                                   // Only button 1 leaves; any other result of the alert keeps the
                                   // game running.
                                   if (button == 1) {
                                       engine::native().exitApp();
                                   }
                               });
}

// The order carries weight: the events start before updateGalaxy, which takes the location from
// them, and the first buildings need the planets that updateGalaxy puts into the cursor. It can
// follow applicationStart or removeGameData, since both leave an objects manager without a ship.
void GameModel::startGame(const StartGameParams& params)
{
    tutorial = std::make_shared<ManagerTutorial>();
    video = std::make_shared<ManagerVideo>();
    // A loaded ship means that a game is running, and loading again would replace its live
    // objects.
    if (!objects || objects->ship) {
        return;
    }
    // The tutorial starts only in a new game and only if no video is active. An active video is
    // started in either case.
    if (params.isNewGame && !video->isActive()) {
        tutorial->startGame();
    } else if (video->isActive()) {
        video->startGame();
    }

    mainResources.clear();
    const Record saved = objects->gameMainResources();
    // Saved names that are no longer a known feature type are left out of the main resources.
    for (const auto& [name, value] : saved.items()) {
        if (const ResourceType* type = ResourceTypes::type("features", name)) {
            mainResources[name] = Resource::newWithData(type, Record{{"value", value}});
        }
    }

    GameShipsData ships = objects->gameShips();
    auto ship = ships.ships.find(ships.currentId);
    // A save without its current ship gives null, and the start goes on. The code below therefore
    // checks for a ship before it uses one.
    objects->ship = ship == ships.ships.end() ? nullptr : ship->second;
    // Read before the first save of the ship, which writes them back.
    if (promocodes) {
        promocodes->loadClaims(ships.file);
    }
    // The others of the list are dropped: only the current ship may run a production timer.
    for (const auto& [id, other] : ships.ships) {
        if (other != objects->ship) {
            stopProduction(other);
        }
    }
    if (!objects->ship) {
        engine::logLine("startGame: neither the save nor the start data give a ship");
    }

    GameGalaxyData galaxies = objects->gameGalaxy();
    auto galaxy = galaxies.galaxy.find(galaxies.currentId);
    // The cursor is made even without a galaxy, because updateGalaxy and the save methods work on
    // an existing cursor only.
    objects->galaxyObjects = GalaxyObjects::newWithGalaxy(
        galaxy == galaxies.galaxy.end() ? nullptr : std::dynamic_pointer_cast<GameGalaxy>(galaxy->second));

    if (events) {
        events->startGame();
    }
    if (times) {
        TimesStartArgs args;
        // The block is handed to the times manager to run once the time is synced, so it looks up
        // the managers and the ship anew. The idle production is worked out from the seconds since
        // the last session.
        args.timeSyncedBlock = [this] {
            if (mails) {
                mails->startGame();
            }
            GameShip* live = liveShip(getShip());
            if (live && live->buildings() && times) {
                live->buildings()->addIdledResources(times->secondsFromLastSession());
            }
        };
        times->startGame(&args);
    }
    if (analytics) {
        analytics->startGame();
    }
    updateGamePanelValues(true);
    updateGalaxy();
    if (params.isNewGame) {
        GameShip* live = liveShip(getShip());
        const auto cursor = objects->galaxyObjects;
        if (live && live->buildings() && cursor && cursor->planets) {
            // The first home planet found gets the starting buildings, and the loop ends there so
            // that no second one does.
            for (const auto& [planetId, planet] : *cursor->planets) {
                const auto* body = dynamic_cast<const GameSpaceBodyPlanet*>(planet.get());
                if (body && body->homeplanet()) {
                    live->buildings()->generateFirstBuildings({planetId});
                    break;
                }
            }
        }
    }
    // Comes after the first buildings are generated, so they are part of the first save. While the
    // tutorial is active this writes nothing.
    saveShip();
    updateGameIfNeeded();
    if (server) {
        server->startGame();
    }
    if (promocodes) {
        promocodes->startGame();
    }
    savePlanetSystem();
}

// A missing save, one that is not a record and an empty record all count as a new game. It can be
// asked before the objects manager exists, since the model then loads the file itself.
bool GameModel::isNewGame()
{
    const std::optional<Record> saved =
        objects ? objects->loadObject(LoadObjectParams{"GameShips"}) : loadObject(LoadObjectParams{"GameShips"});
    // Only a save that exists but holds no game is logged, and the flag limits that to one line
    // however often the question is asked.
    if (saved && (!saved->is_object() || saved->empty()) && !reportedNoGame_) {
        reportedNoGame_ = true;
        engine::logLine("GameShips holds no game; the menu offers a new one");
    }
    return !saved || !saved->is_object() || saved->empty();
}

// Nothing happens without fullRemove. Otherwise the running work is stopped first, then the files
// are deleted, and last the managers are replaced, so that nothing of the old game stays in
// memory.
void GameModel::removeGameData(const RemoveGameDataParams& params)
{
    if (!params.fullRemove) {
        return;
    }
    if (timedCleaner) {
        timedCleaner();
    }
    // Has to come before the objects manager is dropped, as the ship is reached through it.
    stopProduction(getShip());
    engine::prefs::setString("app", "ship", "");
    for (const char* flag : {"anal_level_firstFlyAway", "anal_level_firstRaid", "anal_store_firstVisit"}) {
        engine::prefs::setBool("app", flag, false);
    }
    std::set<std::string> systems = {"0", "1"};
    // The list of systems is read through the old manager, so it is collected before that one
    // goes. Without a manager only the two fixed systems are covered.
    if (objects) {
        systems = planetSystemSaves(*objects);
    }
    for (const char* name : {"Events", "UserCircsEvents", "GameShips", "GameGalaxy", "MainResources"}) {
        removeFile(name);
    }
    for (const std::string& id : systems) {
        if (const auto name = idFileName("GamePlanetSystem_", id)) {
            removeFile(*name);
        }
    }

    objects.reset();
    events.reset();
    mails.reset();
    tutorial.reset();
    // The times manager is told to clean up before its pointer is let go.
    if (times) {
        times->cleanManager();
    }
    times.reset();
    mainResources.clear();

    // The new objects manager has no ship, which is the condition for the next startGame to load
    // one.
    objects = std::make_shared<ManagerObjects>(objectPorts());
    events = std::make_shared<ManagerEvents>();
    mails = std::make_shared<ManagerMails>();
    times = std::make_shared<ManagerTimes>();
    tutorial = std::make_shared<ManagerTutorial>();
    times->startGame();
}

// The wipe destroys the old objects, so the partners are noted as plain records first and built
// again in the new game's stock. Only the immortal ones are noted, each with its id, uniqId and
// class.
void GameModel::restoreUnitsForNewgame()
{
    GameObjectPtr ship = getShip();
    // With no game loaded the old ship is read from the save. The other ships in that save are not
    // needed, so their production stops at once.
    if (!ship && objects) {
        // Only read: its production timer stops once the partners are known.
        GameShipsData ships = objects->gameShips();
        for (const auto& [id, entry] : ships.ships) {
            if (id == ships.currentId) {
                ship = entry;
            } else {
                stopProduction(entry);
            }
        }
        stopProduction(ship);
    }
    std::string oldShipId;
    std::vector<Record> partners;
    if (GameShip* live = liveShip(ship)) {
        oldShipId = live->id();
        const ObjectList* list = live->stock() ? live->stock()->listNamed("partners") : nullptr;
        for (const GameObjectPtr& unit : list ? *list : ObjectList{}) {
            if (unit && isUnitImmortal(*unit) && unit->unitType()) {
                partners.push_back(
                    Record{{"id", unit->id()}, {"uniqId", unit->uniqId()}, {"class", unit->unitType()->name}});
            }
        }
    }
    // Lets go of the old ship before the wipe, so that this method does not keep it alive into the
    // new game.
    ship.reset();

    // The order is fixed: startGame does nothing while the old ship is still loaded.
    removeGameData({true});
    startGame({true});

    // The new game already begins with the start ship, so only a model number above 1 needs a
    // change. An old id of "3" calls changeShip, while "1" or an id that is not a number does not.
    const auto oldModel = engine::textToNumber(oldShipId);
    if (oldModel && *oldModel > 1 && objects) {
        std::vector<GameObjectPtr> model =
            objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", oldShipId}}}), "shopships"});
        if (!model.empty()) {
            changeShip({oldShipId, model.front()});
        }
    }
    // Read again here because startGame and changeShip have both put a new ship in place.
    GameShip* live = liveShip(getShip());
    GameModuleStock* stock = live ? live->stock() : nullptr;
    for (const Record& partner : partners) {
        if (!stock) {
            break;
        }
        // The partner is built from its id and class alone. Then its old uniqId replaces the new
        // one, so that it keeps its identity.
        std::vector<GameObjectPtr> built = objects->gameUnits(GameUnitsParams{
            Record::array({Record{{"id", engine::field(partner, "id")}}}), engine::getString(partner, "class")});
        if (built.empty()) {
            engine::logLine("restoreUnitsForNewgame: partner " + engine::getString(partner, "class") + " " +
                            engine::getString(partner, "id") + " cannot be built; it is left out");
            continue;
        }
        built.front()->baseObject().setUniqId(engine::getString(partner, "uniqId"));
        stock->addObjectForOption(built.front(), ResourceTypes::type("stock", "partners"));
    }
    if (!partners.empty()) {
        saveShip();
        // The old game's files are gone and the tutorial's saves write nothing: the kept partners go to disk now.
        if (tutorial && tutorial->isActive()) {
            writeShipRecord();
        }
    }
}

// The new model is never installed itself. Its stock levels and first weapon are copied into the
// saved record of the current ship, and the ship is then built from that record. Whatever the
// record holds besides carries over.
void GameModel::changeShip(const ChangeShipParams& params)
{
    GameShip* current = liveShip(getShip());
    auto* model = dynamic_cast<GameShipBase*>(params.newShip.get());
    if (!current || !model || !objects) {
        return;
    }
    // The record edited below is read back from the file, so the live state is written there
    // first.
    saveShip();
    // A running upgrade was meant for the ship that is about to go, so its event is deleted.
    if (const std::optional<ActiveEvents> active = current->checkActiveEvents();
        active && active->upgradeEvent && events) {
        events->deleteEventAndSave(*active->upgradeEvent);
    }
    std::optional<Record> saved = objects->loadObject(LoadObjectParams{"GameShips"});
    if (!saved || !saved->is_object()) {
        return;
    }
    Record* record = nullptr;
    // "1" is the key under which writeShipRecord files the ship.
    if (auto ships = saved->find("ships"); ships != saved->end() && ships->is_object()) {
        if (auto first = ships->find("1"); first != ships->end() && first->is_object()) {
            record = &*first;
        }
    }
    // Up to here only the loaded copy is touched, so giving up on an unknown shape leaves the file
    // unchanged.
    Record* stockFeatures =
        record ? recordAt(*record, {"params", "capacity", "modules", "stock", "params", "features"}) : nullptr;
    if (!stockFeatures) {
        engine::logLine("changeShip: the saved ship is not of the known shape; the ship stays as it is");
        return;
    }
    (*record)["id"] = params.newShipId;
    // A model without a stock module gives no values, and setLevelOne then keeps the saved levels.
    GameModule* stock = model->moduleWithType(ResourceTypes::type("ship", "stock"));
    for (const char* name : {"energy", "metals", "food", "bombs", "armor"}) {
        setLevelOne(*stockFeatures, name,
                    stock ? stock->getCurrentObjectForOption(ResourceTypes::type("features", name)) : nullptr);
    }
    // Weapon 1 of the model corresponds to entry 0 of the saved list. If either is missing, the
    // saved weapons stay as they are.
    const Record& weapons = (*record)["params"]["weaponsStandart"];
    GameWeapon* weapon = model->weaponStandart(1);
    if (weapons.is_array() && !weapons.empty() && weapons[0].is_object() && weapon) {
        Record& first = (*record)["params"]["weaponsStandart"][0];
        if (Record* weaponFeatures = recordAt(first, {"params", "features"})) {
            for (const char* name : {"damage", "consumption", "bombs"}) {
                setLevelOne(*weaponFeatures, name,
                            weapon->getCurrentObjectForOption(ResourceTypes::type("features", name)));
            }
        }
        if (const auto typeId = weapon->typeId()) {
            first["typeId"] = *typeId;
        }
    }

    // Taken from the live ship now, because it is replaced below. The list is a copy of pointers,
    // so the new ship later receives the same building objects, not rebuilt ones.
    const int64_t generated = current->currentGeneratedValue();
    ObjectList buildings = current->buildings() ? current->buildings()->allBuildings() : ObjectList{};
    // Written even while the tutorial runs.
    objects->saveObject(SaveObjectParams{"GameShips", *saved});
    // The old timer is stopped before the new ship is read, so the two do not produce side by
    // side.
    stopProduction(getShip());

    GameShipsData ships = objects->gameShips();
    auto next = ships.ships.find(ships.currentId);
    for (const auto& [id, other] : ships.ships) {
        if (next == ships.ships.end() || other != next->second) {
            stopProduction(other);
        }
    }
    if (next == ships.ships.end() || !liveShip(next->second)) {
        engine::logLine("changeShip: the rewritten ship cannot be built; the old one stays");
        // The old ship was stopped above. As it stays in use after all, its production has to
        // start again.
        if (GameShip* old = liveShip(getShip()); old && old->buildings()) {
            old->buildings()->startTimer();
        }
        return;
    }
    // This may release the last hold on the old ship, so "current" must not be used from here on.
    objects->ship = next->second;
    GameShip* ship = liveShip(objects->ship);
    ship->setCurrentGeneratedValue(generated);
    if (ship->buildings()) {
        // The live buildings replace those read from the save, so the ones the player had go on
        // working on the new ship.
        ship->buildings()->allBuildings() = std::move(buildings);
    }
    updateGamePanelValues(true);
}
