#pragma once
// The view model of the space scene: turns what the player chooses on the planet-system map into game events
// and location changes (flights, the black-hole jump, landings on holes and pumps, the battles and dialogues a
// body leads to). It owns no display objects; the scene installs three callbacks and the model answers through
// them.

#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/Resource.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameSpaceBodyPlanetSystem;

using TripPrice = std::map<std::string, Resource>;

// A trip the model builds an event for.
struct SpaceTripRequest {
    // A planet, hole or pump; none leaves the location as it is before the flags.
    SpaceBodyPtr targetSpaceBody{};
    // Costs are negative; the seconds entry gives the trip's duration.
    std::optional<TripPrice> tripPrice{};
    bool toHoles = false;
    bool blackhole = false;
    // The event type; "fly" when absent.
    std::optional<std::string> t{};
};

// What the map shows: every planet system, and the current one with its planets when there is one.
struct SpaceViewData {
    std::map<std::string, std::shared_ptr<GameSpaceBodyPlanetSystem>> planetSystems{};
    SpaceBodyPtr planetSystem{};
    std::vector<SpaceBodyPtr> planets{};
};

// A flight's progress message as the scene presents it.
struct FlyProgressMessage {
    std::optional<Record> start{};
    std::optional<EventProgress> progress{};
    std::shared_ptr<GameEvent> progressEvent{};
    std::optional<Record> finish{};
    bool blackhole = false;
    // Start and finish of a planet flight: the destination planet of the current system, when there is one.
    SpaceBodyPtr targetObject{};
    // Finish: redraws the map and saves the galaxy when the rule asks for it.
    std::function<void()> endFinishAnimation{};
};

struct CurrentSpaceBodies {
    SpaceBodyPtr planetSystem{};
    SpaceBodyPtr planet{};
};

struct PompBattle {
    GameObjectPtr pomp{};
    Record battleData = Record::object();
};

struct GasGigantQuest {
    std::string qType = "e";
    std::string questId{};
};

struct SpeedUpPrices {
    std::vector<Resource> main{};
    std::optional<std::vector<Resource>> secondary{};
};

class SpaceSceneModel : public std::enable_shared_from_this<SpaceSceneModel> {
public:
    static constexpr const char* kPath = "GameViews.SpaceScene.SpaceSceneModel";
    static constexpr double kFlySeconds = 4;
    static constexpr double kJumpSeconds = 3;

    // `new`: a model over the scene's params.
    static std::shared_ptr<SpaceSceneModel> create(gameui::SceneParams params);

    gameui::SceneParams _sceneParamsEvent{};
    std::string currentView{};
    // Installed by the scene.
    std::function<void(const std::string& viewName, const SpaceViewData* data)> showView{};
    std::function<void(FlyProgressMessage& message)> spaceSceneModelShowFlyProgress{};
    std::function<void(gameui::ShowViewParams params)> gameModelShowView{};

    std::shared_ptr<GalaxyObjects> galaxy() const;
    CurrentSpaceBodies currentSpaceBodies() const;
    // Without an argument the galaxy cursor is first re-pointed at the stored location.
    void updateViews(const std::optional<Record>& arg = std::nullopt);
    void sceneShowCallBack(const std::string& phase);
    // Detaches the presentation from the last fly event; the flight itself goes on.
    void finishView();
    void checkForActiveProgressEvent();
    // Pays the price (all or nothing) and starts a 4-second flight, 3 seconds for the jump; nothing while a trip
    // runs.
    void doFly(SpaceTripRequest request);
    // A flight or jump has started and not yet ended.
    bool tripRunning() const;
    // The research probe of a tapped planet; onNone runs when no dialogue opens.
    void openPlanetInfoWindow(const SpaceBodyPtr& planet, const std::function<void()>& onNone);
    // "${key}" placeholders filled from the cursor's locale tables; "" for none.
    std::string localizationForKey(const std::optional<std::string>& text) const;
    void doLandToHole(const GameObjectPtr& hole);
    void doLandToPvp(const Record& eventParams);
    void doPvpAbordaz(const Record& eventParams);
    void doSelectPomp(const GameObjectPtr& pomp);
    PompBattle generatePompBattle(const SpaceBodyPtr& planet);
    GasGigantQuest getGasGigantQuest(const SpaceBodyPtr& planet);
    static SpeedUpPrices forcePricesAtSeconds(double leftSeconds, bool planet);
    void removeGasGigantQuest(const SpaceBodyPtr& planet, const std::string& questId);

    // The event record a trip builds (tests read it); the stored location is emptied for a trip between systems.
    std::shared_ptr<GameEvent> buildSpaceEvent(const SpaceTripRequest& request);

private:
    explicit SpaceSceneModel(gameui::SceneParams params) : _sceneParamsEvent(std::move(params)) {}

    // Saves the galaxy when the flight went to a whole system and the cursor shows one.
    void applyGalaxySaveRule(const Record& eventData);
    // Builds a landing to the body, finishes it at once and re-points the cursor.
    std::shared_ptr<GameEvent> land(const SpaceBodyPtr& target);
    std::shared_ptr<GameEvent> battleEvent(const Record& eventParams);
    void openView(const std::string& view, bool isModal, const std::shared_ptr<GameEvent>& event,
                  bool showLandAnimation = false);

    std::weak_ptr<GameEvent> hooked_{};
};

using SpaceSceneModelPtr = std::shared_ptr<SpaceSceneModel>;
