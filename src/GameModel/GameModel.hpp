#pragma once
// The one model of the game: its managers, the five main resources and the record of the scene on screen.

#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/Ports.hpp"
#include "BusinessLayer/Resource.hpp"
#include "BusinessLayer/TutorialPort.hpp"
#include "GameModel/PanelsTable.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameEvent;
class ManagerAnalytics;
class ManagerAds;
class ManagerEvents;
class ManagerMails;
class ManagerObjects;
class ManagerPromocodes;
class ManagerServer;
class ManagerTimes;
class ManagerTutorial;
class ManagerVideo;

struct ResourceChangeResult {
    // True when the batch was applied, false when it was refused.
    bool value = false;
    // Applied: per changed entry, in batch order, the amount actually applied.
    std::vector<Resource> resultAdded;
    // Refused: the type of the first entry that would have gone below 0.
    const ResourceType* resourceType = nullptr;
};

// A component drawn for a reward: its catalogue id and type id.
struct ComponentDraw {
    int64_t id = 0;
    int64_t typeId = 0;
};

struct IncMainResourcesParams {
    // Amounts to add; a cost is negative.
    std::vector<Resource> resources;
    // Called exactly once, before incMainResources returns.
    std::function<void(const ResourceChangeResult&)> onSuccess;
};

// The strength of the player's crew: level "1".."6" and the percent the battles read.
struct ArmyLevel {
    std::string level = "1";
    double percent = 0;
};

struct StartGameParams {
    bool isNewGame = false;
};

struct RemoveGameDataParams {
    bool fullRemove = false;
};

struct ChangeShipParams {
    std::string newShipId;
    // A ship of the "shopships" family: the model the current ship becomes.
    GameObjectPtr newShip;
};

class GameModel : public MainResourcesPort, public VideoModePort, public TutorialPort {
public:
    // The singleton; the first call loads the interface texts and creates nothing else.
    static GameModel& instance();
    // The singleton if it exists, else nullptr (nothing is created).
    static GameModel* existing();
    // Drops the singleton with its managers and objects (tests; a fresh run).
    static void resetInstance();

    ~GameModel() override;
    GameModel(const GameModel&) = delete;
    GameModel& operator=(const GameModel&) = delete;

    std::shared_ptr<ManagerAnalytics> analytics;
    std::shared_ptr<ManagerObjects> objects;
    std::shared_ptr<ManagerServer> server;
    std::shared_ptr<ManagerPromocodes> promocodes;
    std::shared_ptr<ManagerEvents> events;
    std::shared_ptr<ManagerMails> mails;
    std::shared_ptr<ManagerTimes> times;
    std::shared_ptr<ManagerAds> ads;
    std::shared_ptr<ManagerTutorial> tutorial;
    std::shared_ptr<ManagerVideo> video;

    // Resource name -> its value, typed by the features entry of that name; empty until a game is loaded.
    std::map<std::string, Resource> mainResources;

    // The start of a game (GameModelStart.cpp). applicationStart creates every manager (no game is loaded);
    // startGame loads the saved game or creates a new one, and on a loaded game only renews the tutorial and
    // video managers; isNewGame is true while no ship is saved; removeGameData({true}) deletes the game's saves
    // and renews the game's managers; restoreUnitsForNewgame starts a new game that keeps the immortal partners;
    // changeShip turns the current ship into another model, keeping its stock and buildings.
    void applicationStart();
    // The frame (counted from the start) in which applicationStart's preload of the first ship's skeleton runs.
    static constexpr int kFramesBeforeSkeletonPreload = 3;
    void startGame(const StartGameParams& params = {});
    // True when the ships save holds no game (missing, damaged, no record or empty; the last two with a line).
    bool isNewGame();
    void removeGameData(const RemoveGameDataParams& params = {});
    void restoreUnitsForNewgame();
    void changeShip(const ChangeShipParams& params);
    // The Android back key: the open window or the scene may close itself, else the exit question.
    void onBackKey();
    // Cancels the interface kit's tracked timers and transitions; the start-up installs it, a wipe calls it.
    std::function<void()> timedCleaner;

    // The current ship, or none when no game is loaded or the objects manager does not exist.
    GameObjectPtr getShip() const;

    bool isMainResourceOption(const ResourceType* type) const override;
    Resource* mainResourceWithType(const ResourceType* type);
    const Resource* mainResourceWithType(const ResourceType* type) const;
    // The stock's value for the resource, or 1000 when the stock holds none.
    double mainResourceCapacity(const ResourceType* type) const;
    // Applies a batch of gains and costs with the capacity limit; see ResourceChangeResult.
    ResourceChangeResult incMainResources(const IncMainResourcesParams& params);
    // The same for amounts keyed by resource name, applied in name order.
    ResourceChangeResult incMainResources(const std::map<std::string, Resource>& resources,
                                          std::function<void(const ResourceChangeResult&)> onSuccess = {});
    // The check of incMainResources alone, for a purchase that saves what it buys before it charges: draws every
    // pattern amount of the batch in place, changes nothing else, and answers (and logs) a refusal as
    // incMainResources does. The same batch charged right after is not refused.
    ResourceChangeResult checkPrice(IncMainResourcesParams& params);
    // A price keyed by resource name as a batch, in name order.
    static IncMainResourcesParams priceBatch(const std::map<std::string, Resource>& resources);
    // Refreshes the panel's counters (default: energy, food, metals, science, bombs).
    void updateGamePanelValues(bool animated, const std::vector<const ResourceType*>& types = {}) override;
    // The video manager's mode; off without one.
    bool videoModeActive() const override;
    // The tutorial manager's isActive; off without one.
    bool tutorialActive() const override;
    // What the objects of this model are built with (give it to the objects manager); the factory is the
    // objects manager's own.
    ObjectPorts objectPorts() const;
    void saveMainResources();

    // The five main resources in panel order.
    static const std::vector<const ResourceType*>& mainResourceTypes();

    // The workshop job endings, each over the ended event's data record (GameModelJobEndings.cpp): a container
    // opened, a dead crew member revived, a trophy dismantled, a crew member born from an embryo, an option
    // upgraded. Each saves the ship when it changed something.
    void doEndContainerConverterEventData(Record& data);
    void doEndRepairConverterEventData(Record& data);
    void doEndDemountConverterEventData(Record& data);
    void doEndUpgradeConverterEventData(Record& data);
    void doEndUpgradeEventData(Record& data);
    // A random implant component for rewards, and a container of the catalogue id (type "1") holding one; the
    // container is not put into the stock.
    ComponentDraw generateComponent();
    GameObjectPtr generateContainerWithComponent(const Record& containerId);

    // The panel key and scene of the last configurePanels call; the Android back key reads them.
    CurrentActiveViewData currentActiveViewData;
    // Records the screen on display and shows or hides the resource panel and the side menu by its row of the
    // panel table (defined beside the table, in PanelsTable.cpp).
    void configurePanels(const PanelsParams& params);

    // Saving. saveShip writes GameShips and the main resources (nothing while the tutorial runs or without a
    // ship), with the gift-code claims still pending; true when the ship was written. saveGalaxy writes
    // GameGalaxy; savePlanetSystem writes the current system's planets.
    bool saveShip();
    void saveGalaxy();
    void savePlanetSystem();
    // Re-points the galaxy cursor at the player's location and gives back a copy of the location.
    Record updateGalaxy();
    // After a language change: the planet systems and, unless it is the generated one, the current system are
    // built again with their texts in the new language; the current system is saved first, so nothing of it is
    // lost. Nothing while no game is loaded.
    void reloadGalaxyTexts();
    // The galaxy cursor (after a first updateGalaxy when there is none); none before a game is loaded.
    std::shared_ptr<GalaxyObjects> getGalaxy();
    // The id of the cursor's current planet system; "" when it shows none.
    std::string galaxyCursorPlanetSystemId() const;
    // One more visit of the cursor's current planet system (a flight ended at the system itself).
    void countPlanetSystemVisit();
    void updateGameIfNeeded() {}

    // The army level of the crew: the generations of the stock's spacesuits and partners; needs a ship.
    ArmyLevel calculateArmyLevel() const;
    static ArmyLevel armyLevelForGenerations(double generations);

    // The player's location {planetSystemId, planetId, holeIds, holeId}, as the events manager keeps it.
    Record spaceLocation() const;
    void setSpaceLocation(Record location);

    // The same job endings for the ended events themselves (the events manager, the factory screen).
    void doEndUpgradeEvent(GameEvent& event);
    void doEndUpgradeConverterEvent(GameEvent& event);
    void doEndContainerConverterEvent(GameEvent& event);
    void doEndRepairConverterEvent(GameEvent& event);
    void doEndDemountConverterEvent(GameEvent& event);

private:
    // Writes the ship's GameShips record, tutorial or not; true when it was written.
    bool writeShipRecord();

    GameModel();

    uint64_t backKeyListener_ = 0;
    // Reads the first ship's skeleton a few frames after the start, once the first screen is shown whole.
    uint64_t skeletonPreload_ = 0;
    // A ships save that reads as no game is reported once per model.
    bool reportedNoGame_ = false;

    // Last, so the objects' weak copies expire before anything else of the model goes.
    std::shared_ptr<MainResourcesPort> resourcesHandle_;
    std::shared_ptr<VideoModePort> videoHandle_;
    std::shared_ptr<TutorialPort> tutorialHandle_;
};
