#pragma once
// The space map: the current planet system with its nebula, suns and planets, the bar and ring of a tapped
// planet, and the scene's frame (putting the map up and down, navigation, panels, the back key, show and hide).
// Flights are started by the view model and presented here: the zoom to a planet, the jump's tunnel, the arrivals.

#include "GameViews/PlanetSystemPlanetView.hpp"
#include "GameViews/SpaceScene/SpaceResults.hpp"
#include "GameViews/SpaceScene/SpaceSceneModel.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/PlanetInfo.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>
#include <engine/transition.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One planet of the map: its picture, name label and tap area.
class PlanetBodyView : public engine::Group {
public:
    SpaceBodyPtr spaceBody{};
    std::string spaceBodyID{};
    PlanetSystemPlanetView::PlanetImagePtr vspaceBody{};
    float d = 100;
    ui::ButtonPtr tapArea{};
    // nullptr while it has no label
    engine::GroupPtr pname{};
    std::function<void()> manuallyTapPlanet{};

    void createPlanetName(float scale = 1, float size = 16);
    void removePlanetName();
};
using PlanetBodyViewPtr = std::shared_ptr<PlanetBodyView>;

// The map while it is up.
struct PlanetSystemMap {
    engine::GroupPtr group{};
    engine::GroupPtr starsField{};
    std::shared_ptr<engine::ImageRect> nb{};
    std::shared_ptr<engine::Rect> sfb{};
    engine::GroupPtr spaceBodyField{};
    std::vector<PlanetBodyViewPtr> spaceBodyViews{};
    engine::Transition landAnimation{};
    // Set while a flight to a planet is presented.
    PlanetBodyViewPtr targetView{};
};

class SpaceScene : public gameui::SceneScreen {
public:
    static constexpr const char* kPath = "GameViews.SpaceScene";
    static constexpr const char* kNebulaImage = "GameResources/interface/galaxy/nebula@2x.jpg";
    static constexpr const char* kPlanetMask = "GameResources/interface/timer-p1m@2x.png";

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;

    // The panels of the map's sub-view (the model's current view when none is given).
    void configurePanels() override { configurePanels(std::nullopt); }
    void configurePanels(const std::optional<std::string>& subView);
    void prepareShowView(const gameui::ShowViewParams& params) override;
    void onViewResult(const gameui::ViewResult& result) override;
    std::optional<bool> sceneManualOnPressClose() override;
    // The crew is lost: the map fades to black, the death screen shows, then the new-game scene.
    void crewDied();

    // Puts the map up ("PlanetSystemView" with its data) or takes it down (no name).
    void showView(const std::string& viewName, const SpaceViewData* data);
    void spaceSceneModelShowFlyProgress(FlyProgressMessage& message);

    // Taps a planet as the player does: the research probe first, else its bar and ring; nothing while busy.
    void tapPlanet(const PlanetBodyViewPtr& planetView);
    // A trip or the jump's tunnel is running: no tap starts another.
    bool tripBusy() const;
    // Opens the bar of a planet (the rate request in place of the black hole's first bar).
    void showPlanetInfoWindow(const SpaceBodyPtr& planet);
    void removeInfoWindow();
    void removecircles();

    // The tap area and ring size of a planet of diameter d.
    static float tapAreaSize(float d);
    static float ringSize(float d, float imageScale, float viewScale);

    const SpaceSceneModelPtr& model() const { return model_; }
    const std::optional<PlanetSystemMap>& map() const { return map_; }
    engine::GroupPtr content{};
    engine::GroupPtr overlay{};
    gameui::FadePtr fade{};
    gameui::PlanetInfoWindowPtr infoWindow{};
    gameui::CircleSelectPtr circles{};
    bool isDialog = false;
    // The tunnel of a black-hole jump, from its start until 500 ms after its end.
    std::shared_ptr<engine::ImageRect> hyperSpaceBlack{};
    // The tutorial mask while one is shown.
    gameui::ManualScreenPtr tutorialMask{};
    // The black cover of the crew's death, from its start on.
    gameui::FadePtr deathFade{};
    static constexpr const char* kDiedView = "GameViews.Apartments.DiedView";
    static constexpr const char* kNewGameView = "GameViews.NewGameView";

    static constexpr const char* kTunnelImage = "GameResources/interface/galaxy/tileNoise@2x.jpg";
    static constexpr double kStreakRampMs = 1000;
    static constexpr double kZoomMs = 6000;
    static constexpr double kOthersMs = 1500;

private:
    void buildMap(const SpaceViewData& data);
    void destroyMap();
    void startDrift();
    PlanetBodyViewPtr makePlanetView(const SpaceBodyPtr& planet);
    void startTrip(const SpaceBodyPtr& planet, std::optional<TripPrice> price, bool blackhole);

    void presentPlanetFlightStart(FlyProgressMessage& message);
    void presentFlightProgress(FlyProgressMessage& message);
    void presentPlanetFlightEnd(FlyProgressMessage& message);
    void presentBlackHoleJump(FlyProgressMessage& message);
    // What the ship finds at the planet it reached: a dialogue, a battle offer, a landing, a pump or a quest.
    void arriveAt(const SpaceBodyPtr& planet);
    // The player stays in the system, at no planet, and the map is rebuilt.
    void leavePlanet();
    void showFirstTutorialStep();
    // `targets`: what the step's holes point at, by callback key.
    void showTutorialMask(const TutorialStep& step, std::function<void(const std::string& key)> callback,
                          std::map<std::string, std::weak_ptr<engine::DisplayObject>> targets = {});
    PlanetBodyViewPtr homePlanetView() const;
    void closeTutorialMask();

    SpaceSceneModelPtr model_{};
    // What the result handler asks of this scene; it goes with the scene.
    SpaceResultHostPtr resultHost_{};
    gameui::SceneParams params_{};
    std::optional<PlanetSystemMap> map_{};
};
