/*
 * Shows a planet system as a map of tappable bodies and presents the trips that the scene model
 * runs. The model drives it through callbacks set in create, which rebuild the map, play the
 * stages of a flight or open other views. A tap opens an information window, its start button
 * hands a trip request to the model, and the finish message of a planet flight leads to arriveAt,
 * which chooses the battle, dialog, hole or pump encounter that follows. The map, the window, the
 * selection ring and the tunnel image are shared by these steps, so showView closes the window and
 * drops the old map before it builds another.
 */
#include "GameViews/SpaceScene.hpp"

#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/PlanetSystemSunView.hpp"
#include "GameViews/SpaceScene/SpaceSounds.hpp"
#include "GameViews/SpaceScene/Tween.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/graphics/hyperspace.hpp"
#include "Utils/graphics/toplanet.hpp"
#include "Utils/uiHelpers.hpp"

#include <engine/log.hpp>
#include <engine/prefs.hpp>
#include <engine/random.hpp>

#include <algorithm>

namespace {

constexpr const char* kPanelPrefix = "GameViews.SpaceScene.";
// One leg of the drift: at five steps a second it has ten steps out, and the way back has ten
// more.
constexpr double kDriftMs = 2000;
// The field drifts a few pixels a second: it moves by whole pixels, and only on the suns' five ticks a second.
constexpr double kDriftSteps = 5;
constexpr float kDriftPixel = 1;

std::string viewIdOf(const SpaceBodyPtr& planet)
{
    return planet ? engine::getString(planet->viewParams(), "view") : std::string();
}

// The contents are a variant, and the visitor asks whichever container it holds, so lists and maps
// are handled alike. Null counts as having no entries.
bool hasEntries(const CapacityContents* contents)
{
    if (!contents) {
        return false;
    }
    return std::visit([](const auto& list) { return !list.empty(); }, *contents);
}

// A missing planet or a missing visits resource reads as zero, which callers take as not yet
// visited.
float visitsOf(const SpaceBodyPtr& planet)
{
    Resource* visits = planet ? planet->getCurrentObjectForOption(ResourceTypes::type("features", "visits")) : nullptr;
    return visits ? static_cast<float>(engine::asNumber(visits->getValue())) : 0.0f;
}

// The drift of the background: there by (dx, dy), back again, and on with new draws while the map exists.
void driftOnce(const std::weak_ptr<engine::Group>& weak, PlanetSystemMap* map)
{
    // The group is held weakly, so this endless chain of tweens cannot keep a dropped map alive;
    // the chain ends at the first callback that finds the group gone.
    const std::shared_ptr<engine::Group> field = weak.lock();
    if (!field || field->isRemoved()) {
        return;
    }
    const float dx = static_cast<float>(engine::random(-5, 5));
    const float dy = static_cast<float>(engine::random(-5, 5));
    // An older drift is stopped before the start point is read. Two running at once would both
    // write the position, and the way back would aim at a moving origin.
    engine::transition::cancel(field.get());
    const float x0 = field->x, y0 = field->y;
    map->landAnimation = spacetween::to(
        field, {.x = x0 + dx,
                .y = y0 + dy,
                .time = kDriftMs,
                .easing = engine::Easing::inOutQuad,
                .stepsPerSecond = kDriftSteps,
                .positionStep = kDriftPixel,
                .onComplete = [weak, map, x0, y0](engine::DisplayObject&) {
                    const std::shared_ptr<engine::Group> back = weak.lock();
                    if (!back) {
                        return;
                    }
                    map->landAnimation = spacetween::to(
                        back, {.x = x0,
                               .y = y0,
                               .time = kDriftMs,
                               .easing = engine::Easing::inOutQuad,
                               .stepsPerSecond = kDriftSteps,
                               .positionStep = kDriftPixel,
                               .onComplete = [weak, map](engine::DisplayObject&) { driftOnce(weak, map); }});
                }});
}

// The result handler's view of the scene and its model.
class SceneResultHost : public SpaceResultHost {
public:
    // Keeps a plain reference, so the host is of use only while the scene lives. The scene owns it
    // through resultHost_, and delayed code checks that pointer first.
    explicit SceneResultHost(SpaceScene& scene) : scene_(scene) {}
    void showView(gameui::ShowViewParams params) override { scene_.gameModelShowView(std::move(params)); }
    void configurePanels() override { scene_.configurePanels(); }
    void refresh() override { scene_.model()->updateViews(); }
    void doLandToPvp(const Record& army) override { scene_.model()->doLandToPvp(army); }
    void doPvpAbordaz(const Record& army) override { scene_.model()->doPvpAbordaz(army); }
    void removeGasGigantQuest(const SpaceBodyPtr& planet, const std::string& questId) override
    {
        scene_.model()->removeGasGigantQuest(planet, questId);
    }
    void crewDied() override { scene_.crewDied(); }

private:
    SpaceScene& scene_;
};

} // namespace

// An existing label is removed first, so repeated calls replace the name instead of stacking
// copies. A view without a body ends up with no label.
void PlanetBodyView::createPlanetName(float scale, float size)
{
    removePlanetName();
    if (!spaceBody) {
        return;
    }
    pname = engine::newGroup(this);
    const bool home = engine::getBool(spaceBody->customParams(), "homeplanet");
    ui::createText({.text = spaceBody->name(),
                    .size = size,
                    .color = home ? pColor.green : pColor.white,
                    .shadow = ui::ShadowParams{2.f, 2.f, pColor.shadow},
                    .group = pname.get()});
    // Places the label below the scaled body: with d 100, scale 1 and size 20 its y is 50 + 30 =
    // 80.
    pname->y = d * scale / 2 + size * 1.5f;
    pname->alpha = 0;
    spacetween::to(pname, {.alpha = 1.f, .time = 300});
}

void PlanetBodyView::removePlanetName()
{
    if (pname) {
        pname->removeSelf();
        pname = nullptr;
    }
}

// Keeps small bodies easy to hit: a diameter of 40 gets an area of 100, while one of 160 keeps its
// own size.
float SpaceScene::tapAreaSize(float d)
{
    return std::max(d, 100.0f);
}

// The margin of 50 is scaled along with the body: d 100 with an image scale of 1.5 and a view
// scale of 1 gives 225.
float SpaceScene::ringSize(float d, float imageScale, float viewScale)
{
    return (d + 50) * imageScale * viewScale;
}

void SpaceScene::create(const engine::SceneEvent& e)
{
    if (const auto* params = std::any_cast<gameui::SceneParams>(&e.data)) {
        params_ = *params;
    }
    model_ = SpaceSceneModel::create(params_);
    // Shared so that it can also be watched weakly: crewDied uses it to find out whether the scene
    // still exists when a delayed callback runs.
    resultHost_ = std::make_shared<SceneResultHost>(*this);
    content = engine::newGroup(view.get());
    overlay = engine::newGroup(content.get());
    fade = gameui::createFade({overlay.get(), pColor.black});
    // The callbacks are in place before show first calls the model, so whatever it reports then
    // has a receiver.
    model_->showView = [this](const std::string& name, const SpaceViewData* data) { showView(name, data); };
    model_->spaceSceneModelShowFlyProgress = [this](FlyProgressMessage& message) {
        spaceSceneModelShowFlyProgress(message);
    };
    model_->gameModelShowView = [this](gameui::ShowViewParams params) { gameModelShowView(std::move(params)); };
}

void SpaceScene::show(const engine::SceneEvent& e)
{
    if (e.phase == "will") {
        // The word "current" stands for a real id, which is looked up from the game's space
        // location at the moment of showing.
        if (engine::getString(params_.record, "planetSystemId") == "current") {
            const std::string systemId = engine::getId(GameModel::instance().spaceLocation(), "planetSystemId");
            model_->updateViews(Record{{"planetSystemId", systemId}});
        } else {
            model_->updateViews();
        }
        // Comes after updateViews because the step points at the home planet's tap area, which
        // exists only once a map has been built.
        const auto& tutorial = GameModel::instance().tutorial;
        if (tutorial && tutorial->isActive() && tutorial->currentId == ManagerTutorial::kFirstStep) {
            showFirstTutorialStep();
        }
    }
    model_->sceneShowCallBack(e.phase);
}

void SpaceScene::hide(const engine::SceneEvent& e)
{
    if (e.phase != "did") {
        return;
    }
    // An empty name without data takes the tear-down half of showView alone. It runs while the
    // model is still in use, before finishView ends the model's side.
    showView("", nullptr);
    model_->finishView();
    engine::scenes::removeScene(sceneName());
}

void SpaceScene::configurePanels(const std::optional<std::string>& subView)
{
    // Without a sub-view the model's current view names the panels; "FlyProgressPlanet" becomes
    // "GameViews.SpaceScene.FlyProgressPlanet".
    configurePanelsAs(kPanelPrefix + subView.value_or(model_->currentView));
}

void SpaceScene::prepareShowView(const gameui::ShowViewParams& params)
{
    // The information window is closed before another view opens over the map. While isDialog is
    // set, showView and the start of a planet flight leave the panels alone; onViewResult clears
    // it again.
    removeInfoWindow();
    if (params.view == "GameViews.DialogView") {
        isDialog = true;
    }
}

void SpaceScene::onViewResult(const gameui::ViewResult& result)
{
    // Cleared before the result is handled, because handling it may open another dialog, which
    // sets the flag anew.
    isDialog = false;
    handleSpaceResult(resultHost_, result);
}

// Runs a fixed sequence: one second of fading to black, then the modal death view, then a new game
// once that view reports back. A second call replaces the fade already there.
void SpaceScene::crewDied()
{
    if (deathFade) {
        deathFade->removeSelf();
    }
    deathFade = gameui::createFade({view.get(), pColor.black});
    deathFade->name = "deathFade";
    deathFade->alpha = 0;
    std::weak_ptr<SpaceResultHost> alive = resultHost_;
    spacetween::to(deathFade, {.alpha = 1.f,
                               .time = 1000,
                               .easing = engine::Easing::inQuad,
                               .onComplete = [this, alive](engine::DisplayObject&) {
                                   // The scene may be gone by the time the fade or the death view
                                   // ends. The captured this pointer is used only after the host
                                   // proves to be alive.
                                   if (alive.expired()) {
                                       return;
                                   }
                                   gameui::ShowViewParams died;
                                   died.view = kDiedView;
                                   died.isModal = true;
                                   died.nextViewCallBack = [this, alive](const gameui::ViewResult& result) {
                                       // A result that comes from some other view must not start a
                                       // new game.
                                       if (alive.expired() || result.fromView != kDiedView) {
                                           return;
                                       }
                                       // Hides the whole scene, the black fade included, before
                                       // the new-game view takes its place.
                                       view->alpha = 0;
                                       gameModelShowView({.view = kNewGameView, .isModal = false});
                                   };
                                   gameModelShowView(std::move(died));
                                   if (GLOBALS.sidemenu) {
                                       GLOBALS.sidemenu->hide();
                                   }
                                   if (GLOBALS.panel) {
                                       GLOBALS.panel->hide();
                                   }
                               }});
}

// On Android this acts like a press on the first side-menu button that leads to the menu, galaxy,
// system or orbit, and returns true once that navigation is requested. It returns false on other
// platforms, with the menu hidden or not taking input, and when no such button exists.
std::optional<bool> SpaceScene::sceneManualOnPressClose()
{
    if (!platform_android) {
        return false;
    }
    // The cast gives null both for a missing menu and for one of another type, so one test covers
    // the two cases.
    const auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
    if (!side || !side->isShowed || !side->interaction) {
        return false;
    }
    for (const SideMenuButton& button : side->param.buttons) {
        const std::string& key = button.key;
        if (key == "menu" || key == "galaxy" || key == "system" || key == "orbit") {
            gameModelShowView(gameui::showViewParamsOf(button.buttonOption));
            return true;
        }
    }
    return false;
}

// The old window and map go first whatever is asked for, so a name other than "PlanetSystemView",
// or a call without data, leaves the scene empty.
void SpaceScene::showView(const std::string& viewName, const SpaceViewData* data)
{
    removeInfoWindow();
    destroyMap();
    if (viewName == "PlanetSystemView" && data) {
        buildMap(*data);
        // Keeps the fade and the information bar above the map, and also puts them above the
        // tunnel image while a jump is still winding down.
        overlay->toFront();
        if (!isDialog) {
            configurePanels(std::string("PlanetSystemView"));
        }
    }
    // Uses existing(), whose result may be null, so the check for finished events is left out when
    // there is no game model.
    if (GameModel* game = GameModel::existing(); game && game->events) {
        game->events->checkFinishedEventsAndNotify();
    }
}

// Stops whatever still runs on the map before the objects go: first the planets' timers, then the
// drift. Calling it without a map does nothing, so showView can use it freely.
void SpaceScene::destroyMap()
{
    if (!map_) {
        return;
    }
    if (map_->sfb) {
        map_->sfb->fill = engine::Paint::none();
    }
    for (const PlanetBodyViewPtr& planetView : map_->spaceBodyViews) {
        if (planetView->vspaceBody) {
            planetView->vspaceBody->stopTimer();
        }
    }
    if (map_->starsField) {
        // Has to come before map_.reset(), because the drift callbacks write landAnimation through
        // a plain pointer into map_.
        engine::transition::cancel(map_->starsField.get());
    }
    map_->group->removeSelf();
    map_.reset();
}

void SpaceScene::buildMap(const SpaceViewData& data)
{
    // The map is built in place and stays there, since startDrift hands its address to callbacks
    // that run long after this function.
    map_.emplace();
    PlanetSystemMap& map = *map_;
    const float cx = static_cast<float>(centerX), cy = static_cast<float>(centerY);
    const float W = static_cast<float>(screenW), H = static_cast<float>(screenH);
    map.group = engine::newGroup();

    map.starsField = engine::newGroup(map.group.get());
    // Makes the nebula overlap the edges: with screenW 1000 and originX -50, k is 1.1 * 1100 /
    // 1000 = 1.21 and the picture is about 1614 by 1239. The spare border hides the few pixels of
    // drift.
    const float k = 1.1f * static_cast<float>(screenW - 2 * originX) / W;
    map.nb = ui::createImageRect({.image = kNebulaImage,
                                  .width = 1334 * k,
                                  .height = 1024 * k,
                                  .group = map.starsField.get(),
                                  .x = cx,
                                  .y = cy});
    graphics::toplanet::registerEffect();
    map.sfb = engine::newRect(map.starsField.get(), cx, cy, W / 0.65f, H / 0.65f);
    map.sfb->fill = engine::Paint::effectFill(graphics::toplanet::kEffectName);
    map.sfb->setEffectParam("speed", 0.0f);
    // The streaks wait here hidden and at speed 0 until presentPlanetFlightStart shows them and
    // speeds them up.
    map.sfb->isVisible = false;

    map.spaceBodyField = engine::newGroup(map.group.get());
    map.spaceBodyField->anchorChildren = true;
    map.spaceBodyField->x = cx;
    map.spaceBodyField->y = cy;
    // This picture fixes the bounds of the field around (cx, cy) as long as the planets lie inside
    // it. With anchorChildren set and the field placed at the same point, a planet's coordinates
    // then match those of the scene, however the planets are spread.
    ui::createImageRect({.image = ui::kNullImage,
                         .width = 3 * W,
                         .height = 3 * H,
                         .group = map.spaceBodyField.get(),
                         .x = cx,
                         .y = cy});

    startDrift();

    if (data.planetSystem) {
        const Record colors = data.planetSystem->colors();
        // A value that is no array is read as a system without suns, so the loop simply does not
        // run.
        for (const Record& color : colors.is_array() ? colors : Record::array()) {
            const Record main = engine::getArray(color, "main");
            const Record secondary = engine::getArray(color, "secondary");
            // Both colours need three channels before they are indexed below. A short one costs
            // that sun, not the whole map.
            if (main.size() < 3 || secondary.size() < 3) {
                engine::logLine("SpaceScene: a sun colour of system " + data.planetSystem->id() + " is no colour");
                continue;
            }
            auto sun = PlanetSystemSunView::create();
            // Channels are stored from 0 to 255 and passed on from 0 to 1, so 51 becomes 0.2.
            sun->setMainColor(static_cast<float>(engine::asNumber(main[0]) / 255),
                              static_cast<float>(engine::asNumber(main[1]) / 255),
                              static_cast<float>(engine::asNumber(main[2]) / 255));
            sun->setsecondaryColor(static_cast<float>(engine::asNumber(secondary[0]) / 255),
                                   static_cast<float>(engine::asNumber(secondary[1]) / 255),
                                   static_cast<float>(engine::asNumber(secondary[2]) / 255));
            sun->x = cx + 70;
            sun->y = cy - 60;
            // Suns join the drifting background, whereas planets go into spaceBodyField, which the
            // drift leaves still so that their tap areas stay put.
            map.starsField->insert(sun);
        }
    }
    for (const SpaceBodyPtr& planet : data.planets) {
        if (PlanetBodyViewPtr planetView = makePlanetView(planet)) {
            map.spaceBodyViews.push_back(std::move(planetView));
        }
    }
    // Attached once it is complete, and at index 0, so that the overlay and a running tunnel stay
    // in front of it.
    content->insert(0, map.group);
}

void SpaceScene::startDrift()
{
    if (map_ && map_->starsField) {
        driftOnce(map_->starsField, &*map_);
    }
}

// Turns one body into a complete map entry: picture, position, tap area and name. It needs map_ to
// exist because it inserts the view into the field itself; the caller adds the result to
// spaceBodyViews. Null comes back when there is no planet or no map.
PlanetBodyViewPtr SpaceScene::makePlanetView(const SpaceBodyPtr& planet)
{
    if (!planet || !map_) {
        return nullptr;
    }
    auto planetView = std::make_shared<PlanetBodyView>();
    const std::string viewId = viewIdOf(planet);
    if (PlanetSystemPlanetView::isSmallBody(viewId) && visitsOf(planet) >= 1) {
        // The small bodies show only until their first visit.
        planetView->isVisible = false;
    }
    const std::shared_ptr<GalaxyObjects> cursor = model_->galaxy();
    std::optional<PlanetType> type;
    if (cursor && cursor->galaxy) {
        // The type stays empty without a galaxy or for an unknown id. Small bodies are expected to
        // have none, so the message below is kept for real planets.
        type = cursor->galaxy->planetTypeForId(viewId);
    }
    if (!type && !PlanetSystemPlanetView::isSmallBody(viewId)) {
        engine::logLine("SpaceScene: planet " + planet->id() + " has no planet type \"" + viewId +
                        "\"; it is drawn without a texture");
    }
    planetView->vspaceBody = PlanetSystemPlanetView::create({true, planet, type, nullptr});
    planetView->vspaceBody->rotation = -30;
    planetView->vspaceBody->setMask(kPlanetMask);
    planetView->insert(planetView->vspaceBody);

    const std::optional<Coordinates> at = planet->coordinates();
    planetView->spaceBody = planet;
    planetView->spaceBodyID = planet->id();
    planetView->d = at ? static_cast<float>(at->d()) : 100.0f;
    planetView->x = at ? static_cast<float>(at->x()) : 0.0f;
    // The stored y counts up from the bottom while the screen counts down from the top: with a
    // screen height of 768, y 100 becomes 668. A planet without coordinates ends up in the bottom
    // left corner.
    planetView->y = static_cast<float>(screenH) - (at ? static_cast<float>(at->y()) : 0.0f);
    planetView->name = "planet_" + planet->id();
    map_->spaceBodyField->insert(planetView);

    // The view stores these functions itself, so a strong pointer inside them would form a cycle
    // and keep the view alive after the map is dropped.
    std::weak_ptr<PlanetBodyView> weak = planetView;
    planetView->manuallyTapPlanet = [this, weak] {
        if (const PlanetBodyViewPtr self = weak.lock()) {
            tapPlanet(self);
        }
    };
    const float area = tapAreaSize(planetView->d);
    ui::ButtonParams button;
    button.width = area;
    button.height = area;
    button.group = planetView.get();
    // Goes through manuallyTapPlanet, the same function the tutorial calls, so a real press and a
    // scripted one take the same path.
    button.onpress = [weak](ui::Button*) {
        if (const PlanetBodyViewPtr self = weak.lock(); self && self->manuallyTapPlanet) {
            self->manuallyTapPlanet();
        }
    };
    planetView->tapArea = ui::createButton(std::move(button));
    planetView->tapArea->name = "planetTap_" + planet->id();
    planetView->createPlanetName();
    return planetView;
}

// The tunnel counts as a trip too. It stays for its 500 ms of slowing down after a jump has
// finished, and taps are refused until it has been cleared.
bool SpaceScene::tripBusy() const
{
    return (model_ && model_->tripRunning()) || hyperSpaceBlack;
}

// The model decides when the window may open and calls back. The map may have been rebuilt by
// then, so the callback looks up the planet view again and gives up if it or the map is gone.
void SpaceScene::tapPlanet(const PlanetBodyViewPtr& planetView)
{
    if (!planetView || !planetView->spaceBody || tripBusy()) {
        return;
    }
    std::weak_ptr<PlanetBodyView> weak = planetView;
    model_->openPlanetInfoWindow(planetView->spaceBody, [this, weak] {
        const PlanetBodyViewPtr target = weak.lock();
        if (!target || !map_) {
            return;
        }
        removeInfoWindow();
        showPlanetInfoWindow(target->spaceBody);
        // Measures the picture as it is scaled at this moment, so the ring fits an enlarged body
        // as well.
        const float imageScale = target->vspaceBody ? target->vspaceBody->xScale : 1.0f;
        gameui::CircleSelectParams ring;
        ring.x = target->x;
        ring.y = target->y;
        ring.r = ringSize(target->d, imageScale, target->xScale);
        ring.alpha = 0.65f;
        ring.blend = "add";
        // The ring starts in the window's group, and the insert below moves it to the map. Closing
        // the window therefore does not take it along, which is why removecircles exists.
        ring.group = infoWindow.get();
        circles = gameui::circleSelect(ring);
        if (circles) {
            // Behind every planet.
            map_->spaceBodyField->insert(0, circles);
        }
    });
}

// Fills the bar with general landing texts first, then lets a black hole and after it a body with
// pumps override them. The order matters: the later block wins where both apply.
void SpaceScene::showPlanetInfoWindow(const SpaceBodyPtr& planet)
{
    if (!planet) {
        return;
    }
    const std::shared_ptr<GalaxyObjects> cursor = model_->galaxy();
    const std::string viewId = viewIdOf(planet);
    // Without a galaxy the type and subtype read "?" and the window still opens.
    const PlanetLocTitles titles =
        cursor && cursor->galaxy ? cursor->galaxy->planetLocTitles(viewId) : PlanetLocTitles{"?", "?"};
    gameui::PlanetInfoParams bar;
    bar.group = overlay.get();
    bar.name = planet->name();
    bar.buttontext = LOC("ship.toLand");
    bar.buttonIcon = "icon-land";
    bar.descriptionText = LOC("galaxy.type") + ": " + titles.t + "\n" + LOC("galaxy.subtype") + ": " + titles.st;
    bool blackhole = false;
    const SpaceBodyPtr system = cursor ? cursor->planetSystem : nullptr;
    const bool generated = system && system->isGenerated();
    if (generated) {
        // The warning for a generated planet without an enemy is shown before the trip, while the
        // player can still decline.
        if (auto* generatedPlanet = dynamic_cast<GeneratedPlanet*>(planet.get());
            generatedPlanet && !generatedPlanet->enemy()) {
            bar.alertEmptyEnemy = LOC(engine::field(generatedPlanet->toOrbitEventData(), "alertEmptyEnemy"));
        }
    }
    if (PlanetSystemPlanetView::isBlackHole(viewId)) {
        // The first tap on a black hole may bring a request to rate in place of the trip window.
        // The flag is cleared before the dialog opens, so the next tap reaches the window.
        if (!engine::prefs::getString("app", "rated") && GLOBALS.canRate) {
            GLOBALS.canRate = false;
            if (GameModel* game = GameModel::existing(); game && game->events) {
                gameui::ShowViewParams request;
                request.view = "GameViews.DialogView";
                request.isModal = true;
                request.data.objects["gameEvent"] =
                    game->events->newEvent(Record{{"t", "dialog"}, {"dialogId", "1"}, {"conversationId", "3"}});
                gameModelShowView(std::move(request));
            }
            return;
        }
        bar.buttontext = LOC(system ? system->toBlackholeTitle() : std::string("ship.toBlachole"));
        bar.buttonIcon = "icon-giper";
        bar.descriptionText = "";
        // Drops the warning that the generated-planet block may have set, since it does not belong
        // to a jump.
        bar.alertEmptyEnemy.reset();
        blackhole = true;
        // Outside generated systems a jump costs 100 food and 50 energy, written as negative
        // amounts. In a generated system no price is set.
        if (!generated) {
            TripPrice price;
            price["food"] = Resource::newWithData(ResourceTypes::type("features", "food"), Record{{"value", -100}});
            price["energy"] = Resource::newWithData(ResourceTypes::type("features", "energy"), Record{{"value", -50}});
            bar.tripPrice = std::move(price);
        }
    }
    if (hasEntries(planet->pomps())) {
        bar.buttontext = LOC("txt.orbit");
        bar.buttonIcon = "icon-orbit";
    }
    const std::optional<TripPrice> price = bar.tripPrice;
    // The window may stay open longer than the planet exists, so the planet is held weakly, while
    // price and blackhole are copied. A start value of false, or none at all, closes the window.
    std::weak_ptr<GameSpaceBody> weakPlanet = planet;
    bar.onstartfly = [this, weakPlanet, price, blackhole](std::optional<bool> start) {
        if (start.value_or(false)) {
            if (const SpaceBodyPtr target = weakPlanet.lock()) {
                startTrip(target, price, blackhole);
            }
        } else {
            removeInfoWindow();
        }
    };
    infoWindow = gameui::showPlanetInfoWindow(bar);
}

// Checks for a running trip again, because one may have begun after the window opened. The ring
// goes but the window stays, as it shows the progress of the flight.
void SpaceScene::startTrip(const SpaceBodyPtr& planet, std::optional<TripPrice> price, bool blackhole)
{
    if (tripBusy()) {
        return;
    }
    removecircles();
    SpaceTripRequest request;
    request.targetSpaceBody = planet;
    request.tripPrice = std::move(price);
    request.blackhole = blackhole;
    model_->doFly(std::move(request));
}

void SpaceScene::removecircles()
{
    if (circles) {
        circles->removeSelf();
        circles = nullptr;
    }
}

void SpaceScene::removeInfoWindow()
{
    removecircles();
    if (infoWindow) {
        // The member is emptied before the window closes, so a call back into this function during
        // closing finds nothing left to close.
        const gameui::PlanetInfoWindowPtr open = std::move(infoWindow);
        infoWindow = nullptr;
        open->closeWindow();
    }
}

void SpaceScene::spaceSceneModelShowFlyProgress(FlyProgressMessage& message)
{
    // Tested first because a jump's messages carry start and finish too and would otherwise be
    // taken for a planet flight.
    if (message.blackhole) {
        presentBlackHoleJump(message);
    } else if (message.start) {
        presentPlanetFlightStart(message);
    } else if (message.progress) {
        presentFlightProgress(message);
    } else if (message.finish) {
        presentPlanetFlightEnd(message);
    }
}

// Turns the map into a flight view: the other bodies spread, the streaks speed up and the target
// grows in the middle. It changes the existing map, so showView has to rebuild it before it can
// serve as a map again.
void SpaceScene::presentPlanetFlightStart(FlyProgressMessage& message)
{
    if (!map_) {
        return;
    }
    if (!isDialog) {
        configurePanels(std::string("FlyProgressPlanet"));
    }
    spacesounds::play("systemFlyStart");
    PlanetBodyViewPtr target;
    for (const PlanetBodyViewPtr& planetView : map_->spaceBodyViews) {
        // Compares the objects themselves, not their ids. If none matches, the streaks still run
        // but no planet is brought forward.
        if (message.targetObject && planetView->spaceBody == message.targetObject) {
            target = planetView;
        }
    }
    // Kept for the end of the flight: presentPlanetFlightEnd goes no further than the sound and
    // the closed window when no target is set.
    map_->targetView = target;
    double ramp = kStreakRampMs;
    if (!infoWindow && target) {
        // Entered while the flight was already running: the bar opens only to hide again.
        showPlanetInfoWindow(target->spaceBody);
        // The flight is already under way, so the streaks reach full speed at once instead of
        // building up again.
        ramp = 1;
    }
    for (const PlanetBodyViewPtr& planetView : map_->spaceBodyViews) {
        planetView->removePlanetName();
        if (planetView == target) {
            continue;
        }
        spacetween::to(planetView,
                       {.x = 0.9f * planetView->x, .time = kOthersMs, .delay = 1, .easing = engine::Easing::inOutQuad});
        if (planetView->vspaceBody) {
            spacetween::to(planetView->vspaceBody,
                           {.xScale = 1.5f, .yScale = 1.5f, .time = kOthersMs, .easing = engine::Easing::inOutQuad});
        }
    }
    if (target) {
        // The insert takes the streaks out of the drifting background. Raising them and then the
        // target leaves them in front of the other planets but behind the one being approached.
        map_->spaceBodyField->insert(map_->sfb);
        map_->sfb->toFront();
        target->toFront();
        spacetween::to(target, {.x = static_cast<float>(centerX),
                                .y = static_cast<float>(centerY),
                                .time = kZoomMs,
                                .easing = engine::Easing::outSine});
        const std::string viewId = viewIdOf(target->spaceBody);
        const std::shared_ptr<GalaxyObjects> cursor = model_->galaxy();
        std::optional<PlanetType> type;
        if (cursor && cursor->galaxy) {
            type = cursor->galaxy->planetTypeForId(viewId);
        }
        if (target->vspaceBody) {
            PlanetSystemPlanetView::changeTextureToMini({false, target->spaceBody, type, target->vspaceBody});
            // Keeps the divisor below from being zero for a body with no size.
            float d = std::max(target->d, 1.0f);
            if (viewId == "12" || viewId == "24") {
                d /= 20;
            }
            // The body ends up 0.9 * (500 + d) across: d 100 gives a scale of 5.4 and a size of
            // 540. For ids 12 and 24 a d of 100 counts as 5, which gives a scale of 90.9.
            const float scale = (500 + d) / d * 0.9f;
            spacetween::to(target->vspaceBody,
                           {.xScale = scale, .yScale = scale, .time = kZoomMs, .easing = engine::Easing::inOutQuad});
        }
    }
    map_->sfb->isVisible = true;
    map_->sfb->alpha = 1;
    // Starts from rest even if an earlier flight left a speed behind; the transition then climbs
    // to 0.5.
    map_->sfb->setEffectParam("speed", 0.0f);
    engine::TransitionParams streak;
    streak.effect = {{"speed", 0.5f}};
    streak.time = ramp;
    transitionTo(map_->sfb, std::move(streak));
    if (infoWindow) {
        infoWindow->startProgress();
    }
}

void SpaceScene::presentFlightProgress(FlyProgressMessage& message)
{
    if (!message.progress || !infoWindow) {
        return;
    }
    infoWindow->updateProgress({message.progress->percents, message.progress->leftSeconds, true});
}

// The window closes even when this map has no target. The galaxy is refreshed before arriveAt,
// which reads its cursor to choose what happens next.
void SpaceScene::presentPlanetFlightEnd(FlyProgressMessage& message)
{
    removeInfoWindow();
    spacesounds::play("systemFlyFinish");
    if (!map_ || !map_->targetView) {
        return;
    }
    GameModel& game = GameModel::instance();
    game.updateGalaxy();
    const SpaceBodyPtr planet = message.targetObject ? message.targetObject : map_->targetView->spaceBody;
    arriveAt(planet);
}

// The chosen planet is cleared before the views are updated, so that the update no longer starts
// from it.
void SpaceScene::leavePlanet()
{
    clearSpacePlanet();
    model_->updateViews();
}

// Chooses one outcome in a fixed order. In a generated system the planet's orbit data decides;
// elsewhere a hole comes before pumps, and pumps lead to a battle or a quest. A planet with none
// of these causes no further step.
void SpaceScene::arriveAt(const SpaceBodyPtr& planet)
{
    GameModel& game = GameModel::instance();
    const std::shared_ptr<GalaxyObjects> cursor = game.getGalaxy();
    if (!planet || !cursor) {
        return;
    }
    const bool generated = cursor->planetSystem && cursor->planetSystem->isGenerated();
    if (generated) {
        auto* generatedPlanet = dynamic_cast<GeneratedPlanet*>(planet.get());
        if (!generatedPlanet) {
            engine::logLine("SpaceScene: planet " + planet->id() + " of a generated system is no generated planet");
            return;
        }
        const Record orbit = generatedPlanet->toOrbitEventData();
        // The first key found wins: an empty orbit is reported and left at once, a confirmation
        // comes next and a dialog last.
        if (orbit.contains("alertEmptyEnemy")) {
            postResultTitle("showBattleResult", LOC(engine::getString(orbit, "alertEmptyEnemy")));
            leavePlanet();
        } else if (orbit.contains("confirmationView")) {
            // The army is generated once and used for both the confirmation text and the battle,
            // so the enemies announced are the ones fought.
            const Record army = generatedPlanet->generateArmyParams();
            openBattleConfirmation(
                resultHost_, army,
                Record{{"text", orbit["confirmationView"]}, {"enemies", engine::getRecord(army, "enemies")}});
        } else if (orbit.contains("dialogId") && game.events) {
            Record data{{"t", "dialog"}, {"dialogId", orbit["dialogId"]}};
            // Optional keys are copied only if present, so the event gets no null entries. The
            // spelling has to match the key in the orbit data.
            for (const char* key : {"conversationId", "customQestions"}) {
                if (orbit.contains(key)) {
                    data[key] = orbit[key];
                }
            }
            gameModelShowView(viewWithEvent("GameViews.DialogView", true, game.events->newEvent(std::move(data))));
        }
        return;
    }
    if (const auto* holes = std::get_if<std::map<std::string, GameObjectPtr>>(planet->holes());
        holes && !holes->empty()) {
        // Hole "1" is preferred; failing that, the first in key order is taken, so "2" out of "2"
        // and "3".
        const auto hole = holes->find("1");
        model_->doLandToHole(hole != holes->end() ? hole->second : holes->begin()->second);
        return;
    }
    if (!hasEntries(planet->pomps())) {
        return;
    }
    // An even draw between a battle for a pump and a quest, made afresh on each arrival.
    if (engine::random(1, 2) == 1) {
        const PompBattle battle = model_->generatePompBattle(planet);
        if (!battle.pomp) {
            engine::logLine("SpaceScene: planet " + planet->id() + " has no pump to fight for");
            leavePlanet();
            return;
        }
        gameui::ShowViewParams confirm;
        confirm.view = "GameViews.ConfirmationView";
        confirm.isModal = true;
        // Adds one to count the visit about to happen, so a pump with no visits so far is shown as
        // 1.
        confirm.data.record =
            Record{{"category", "battle"},
                   {"battleData", battle.battleData},
                   {"pompVisits", visitsOf(std::dynamic_pointer_cast<GameSpaceBody>(battle.pomp)) + 1}};
        // The model doubles as a sign of life for the scene: the callback returns before it
        // touches the scene if the model is gone.
        std::weak_ptr<SpaceSceneModel> weakModel = model_;
        const GameObjectPtr pomp = battle.pomp;
        const Record battleData = battle.battleData;
        const std::string planetId = planet->id();
        confirm.data.buttonCallback = [this, weakModel, pomp, battleData, planetId](const Record& action) {
            const SpaceSceneModelPtr model = weakModel.lock();
            if (!model) {
                return;
            }
            // An answer other than "battle" counts as declining, and the ship leaves the planet.
            if (engine::getString(action, "action") != "battle") {
                leavePlanet();
                return;
            }
            // The pump is selected before its visits are read again for the event, and here
            // nothing is added to the figure.
            model->doSelectPomp(pomp);
            GameModel& game = GameModel::instance();
            if (!game.events) {
                return;
            }
            const float visits = visitsOf(std::dynamic_pointer_cast<GameSpaceBody>(pomp));
            const std::shared_ptr<GameEvent> event = game.events->newEvent(
                Record{{"t", "battle"},
                       {"params", battleData},
                       {"initParams", Record{{"pompId", pomp->id()}, {"planetId", planetId}, {"pompVisits", visits}}}});
            // The event is registered and started before its view opens, so the battle view
            // receives one that is already running.
            game.events->addEvent(event);
            event->start();
            gameModelShowView(viewWithEvent("GameViews.BattleView", false, event));
        };
        gameModelShowView(std::move(confirm));
        return;
    }
    const GasGigantQuest quest = model_->getGasGigantQuest(planet);
    // The quest names a book and a conversation in it. If either cannot be found the ship leaves,
    // so the player is not stuck at a planet with nothing to do.
    const BaseDialogPtr book = game.objects ? game.objects->getQuestsById(quest.qType) : nullptr;
    const BaseConversation* conversation = book ? book->conversationAtIndex(Record(quest.questId)) : nullptr;
    if (!conversation || !game.events) {
        engine::logLine("SpaceScene: quest book \"" + quest.qType + "\" has no conversation \"" + quest.questId +
                        "\"; no quest at planet " + planet->id());
        leavePlanet();
        return;
    }
    const std::shared_ptr<GameEvent> event = game.events->newEvent(Record{{"t", "quest"},
                                                                          {"dialogId", book->id()},
                                                                          {"conversationId", conversation->id()},
                                                                          {"cellPosition", conversation->id()}});
    game.events->addEvent(event);
    event->start();
    gameModelShowView(viewWithEvent("GameViews.DialogView", true, event));
}

// Handles the two ends of a jump and ignores messages in between. The start darkens the scene and
// brings in the tunnel; the finish slows the tunnel while the new surroundings appear beneath it.
void SpaceScene::presentBlackHoleJump(FlyProgressMessage& message)
{
    if (message.start) {
        configurePanels(std::string("FlyProgressPlanet"));
        spacesounds::play("hyperFlyStart");
        if (infoWindow) {
            infoWindow->startProgress();
        }
        fade->alpha = 0;
        spacetween::to(fade, {.alpha = 1.f, .time = 500, .easing = engine::Easing::inQuad});
        // A tunnel still winding down from an earlier jump is removed, so that two do not overlap.
        if (hyperSpaceBlack) {
            hyperSpaceBlack->removeSelf();
        }
        graphics::hyperspace::registerEffect();
        // The device screen is the content area plus the letterbox margins on both sides.
        const float ratio = std::max(static_cast<float>((screenW - 2 * originX) / kContentWidth),
                                     static_cast<float>((screenH - 2 * originY) / kContentHeight));
        hyperSpaceBlack = engine::newImageRect(content.get(), kTunnelImage, static_cast<float>(kContentWidth) * ratio,
                                               static_cast<float>(kContentHeight) * ratio);
        // Without the image the jump goes on under the plain black fade, as the finish branch
        // allows for a missing tunnel.
        if (!hyperSpaceBlack) {
            engine::logLine(std::string("SpaceScene: the tunnel image ") + kTunnelImage + " cannot be read");
            return;
        }
        hyperSpaceBlack->name = "hyperSpaceBlack";
        hyperSpaceBlack->x = static_cast<float>(centerX);
        hyperSpaceBlack->y = static_cast<float>(centerY);
        hyperSpaceBlack->fill.effect = graphics::hyperspace::kEffectName;
        hyperSpaceBlack->setEffectParam("color1", std::vector<float>{230.f / 255, 1, 1});
        hyperSpaceBlack->setEffectParam("color2", std::vector<float>{0.4f, 214.f / 255, 234.f / 255});
        hyperSpaceBlack->setEffectParam("speed", 1.0f);
        // Screen blending lightens what lies beneath, so over the black fade the tunnel shows its
        // own colours.
        hyperSpaceBlack->blendMode = engine::BlendMode::screen;
        hyperSpaceBlack->alpha = 0;
        spacetween::to(hyperSpaceBlack, {.alpha = 1.f, .time = 300, .easing = engine::Easing::inQuad});
        return;
    }
    if (!message.finish) {
        return;
    }
    spacetween::to(fade, {.alpha = 0.f, .time = 300, .easing = engine::Easing::inQuad});
    const std::shared_ptr<engine::ImageRect> tunnel = hyperSpaceBlack;
    if (tunnel) {
        engine::TransitionParams windDown;
        windDown.effect = {{"speed", 0.0f}};
        windDown.time = 500;
        // Held weakly so that the tunnel's own transition does not keep it alive.
        std::weak_ptr<engine::ImageRect> weakTunnel = tunnel;
        windDown.onComplete = [this, weakTunnel](engine::DisplayObject&) {
            const std::shared_ptr<engine::ImageRect> ending = weakTunnel.lock();
            if (!ending) {
                return;
            }
            ending->removeSelf();
            // A new jump may have put another tunnel in the member meanwhile, and that one must
            // not be forgotten here.
            if (hyperSpaceBlack == ending) {
                hyperSpaceBlack = nullptr;
            }
        };
        transitionTo(tunnel, std::move(windDown));
    }
    spacesounds::play("hyperFlyFinish");
    if (message.endFinishAnimation) {
        message.endFinishAnimation();
    }
    // The callback may have shown a new map and raised the overlay, so the tunnel is lifted again
    // to finish slowing down in front, unless it was removed on the way.
    if (tunnel && !tunnel->isRemoved()) {
        tunnel->toFront();
    }
}

void SpaceScene::closeTutorialMask()
{
    if (tutorialMask) {
        // Emptied before closing for the same reason as in removeInfoWindow: closing may lead back
        // here.
        const gameui::ManualScreenPtr open = std::move(tutorialMask);
        tutorialMask = nullptr;
        open->closeManualScreen();
    }
}

void SpaceScene::showTutorialMask(const TutorialStep& step, std::function<void(const std::string& key)> callback,
                                  std::map<std::string, std::weak_ptr<engine::DisplayObject>> targets)
{
    // One mask at a time: a new step closes the previous one. The mask goes into the scene's view
    // and not into content, so it lies over the map and its bars.
    closeTutorialMask();
    gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(step);
    params.groupalphaanimation = true;
    params.group = view.get();
    params.callback = std::move(callback);
    params.targets = std::move(targets);
    tutorialMask = gameui::addManualScreen(params);
}

// Returns the first body marked as the home planet, or null when there is no map or no such body.
PlanetBodyViewPtr SpaceScene::homePlanetView() const
{
    if (!map_) {
        return nullptr;
    }
    for (const PlanetBodyViewPtr& planetView : map_->spaceBodyViews) {
        if (planetView->spaceBody && engine::getBool(planetView->spaceBody->customParams(), "homeplanet")) {
            return planetView;
        }
    }
    return nullptr;
}

// Chains two steps: the mask on the home planet reacts to "circle_1", and its callback opens the
// mask on the trip button, which reacts to "rect_1" and starts the flight. Other keys leave the
// current mask open.
void SpaceScene::showFirstTutorialStep()
{
    GameModel& game = GameModel::instance();
    const std::optional<TutorialStep> step = game.tutorial ? game.tutorial->getCurrent() : std::nullopt;
    if (!step) {
        engine::logLine("SpaceScene: the tutorial has no first step to show");
        return;
    }
    if (game.analytics) {
        game.analytics->logGA({"design", Record{{"eventId", "tutor:init"}}});
    }
    const PlanetBodyViewPtr homeView = homePlanetView();
    std::map<std::string, std::weak_ptr<engine::DisplayObject>> targets;
    // A missing home planet leaves the step without a target, but its mask is still shown.
    if (homeView && homeView->tapArea) {
        targets["circle_1"] = homeView->tapArea;
    }
    showTutorialMask(
        *step,
        [this](const std::string& key) {
            if (key != "circle_1") {
                return;
            }
            closeTutorialMask();
            GameModel& game = GameModel::instance();
            if (game.analytics) {
                game.analytics->logGA({"design", Record{{"eventId", "tutor:step1"}}});
            }
            // Looked up again instead of captured, because the map may have been rebuilt while the
            // mask was open.
            const PlanetBodyViewPtr home = homePlanetView();
            if (home && home->manuallyTapPlanet) {
                // Must come before the second mask is prepared, since that mask points at the trip
                // button of the window this tap opens.
                home->manuallyTapPlanet();
            }
            const TutorialCallbackResult next =
                game.tutorial ? game.tutorial->gotCallback({"circle_1"}) : TutorialCallbackResult{};
            if (!next.tutorial) {
                return;
            }
            // Holds the body itself and not its view, so the flight can start even if the map is
            // rebuilt before the second press.
            const SpaceBodyPtr homePlanet = home ? home->spaceBody : nullptr;
            std::map<std::string, std::weak_ptr<engine::DisplayObject>> tripTarget;
            if (infoWindow && infoWindow->tripButton) {
                tripTarget["rect_1"] = infoWindow->tripButton;
            }
            showTutorialMask(
                *next.tutorial,
                [this, homePlanet](const std::string& second) {
                    if (second != "rect_1") {
                        return;
                    }
                    closeTutorialMask();
                    GameModel& game = GameModel::instance();
                    if (game.tutorial) {
                        game.tutorial->gotCallback({"rect_1"});
                    }
                    if (!homePlanet) {
                        engine::logLine("SpaceScene: the system has no home planet to fly to");
                        return;
                    }
                    removecircles();
                    // Goes straight to the model with no price set, where a trip started from the
                    // window passes through startTrip.
                    SpaceTripRequest request;
                    request.targetSpaceBody = homePlanet;
                    model_->doFly(std::move(request));
                },
                std::move(tripTarget));
        },
        std::move(targets));
}
