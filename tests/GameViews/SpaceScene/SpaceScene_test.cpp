// The space map on the headless backend with the shipped galaxy: the map it builds, a tapped planet's bar and
// ring (gas giants, the black hole with the rate request and its price, empty generated planets, a view id
// without a title), the small bodies, the panels, the back key and the side buttons, and the scene's hide.
#include "support/KillAtWrite.hpp"
#include "support/SpaceGame.hpp"

#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "GameModel/PanelsTable.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "Utils/Constants.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"

#include <engine/log.hpp>
#include <engine/prefs.hpp>
#include <engine/random.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Runs the real scene over the shared model and global panels, driven by simulated taps and time.
// A test sets its preferences first and then calls start once.
class SpaceSceneTest : public ::testing::Test {
protected:
    // A stored answer would keep the rate request from opening at the black hole.
    void SetUp() override { engine::prefs::remove("app", "rated"); }
    void TearDown() override
    {
        // One test switches this global on. TearDown also runs after a failed assertion, so the
        // setting cannot leak into the next test.
        platform_android = false;
        engine::prefs::remove("app", "rated");
        GameModel::resetInstance();
        resetGlobals();
    }
    // Kit and panels are created before the scene is entered, because it puts the side panel to
    // use. By default no planet is current, only the home system.
    void start(const Record& location = Record{{"planetSystemId", "1"}})
    {
        ASSERT_TRUE(spacegame::startGame(location));
        gameui::installKit();
        gameui::createPanels();
        ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
        // Entering takes effect over frames, so the scene is asked for only after two of them.
        driver.frames(2);
        ASSERT_TRUE(scene());
    }
    static std::shared_ptr<SpaceScene> scene()
    {
        // Looked up afresh on each use, so no test keeps a scene alive. The result is null when
        // the scene is of another class.
        return std::dynamic_pointer_cast<SpaceScene>(engine::scenes::getScene(SpaceScene::kPath));
    }
    // Finds a view by the body's id and gives null when there is none. Tests ask again after
    // updateViews, since the views may have been replaced.
    static PlanetBodyViewPtr view(const std::string& id)
    {
        for (const PlanetBodyViewPtr& planetView : scene()->map()->spaceBodyViews) {
            if (planetView->spaceBodyID == id) {
                return planetView;
            }
        }
        return nullptr;
    }
    // Returns whether the tap itself landed, which says nothing about a bar; the 20 frames
    // afterwards give the bar and ring time to appear.
    bool tapPlanet(const std::string& id)
    {
        const bool tapped = driver.tap("planetTap_" + id);
        driver.frames(20);
        return tapped;
    }
    static std::string shownCaption()
    {
        const auto& bar = scene()->infoWindow;
        // Empty when there is no bar or the bar has no button, so a missing bar shows as a wrong
        // caption and not as a crash.
        return bar && bar->tripButton ? bar->tripButton->getText() : "";
    }

    engine::testing::TestDriver driver;
};

TEST_F(SpaceSceneTest, TheHomeSystemsMap)
{
    start();
    const auto& map = scene()->map();
    ASSERT_TRUE(map);
    ASSERT_EQ(map->spaceBodyViews.size(), 5u);
    // The nebula, the hidden star streaks and the two suns, in that order.
    ASSERT_EQ(map->starsField->numChildren(), 4u);
    EXPECT_EQ(map->starsField->child(0), map->nb);
    EXPECT_EQ(map->nb->path, SpaceScene::kNebulaImage);
    EXPECT_FALSE(map->sfb->isVisible);
    EXPECT_EQ(map->sfb->fill.effect, "generator.custom.toPlanet");
    // Children 2 and 3 are the suns, both at the same point: 667 + 70 = 737 across and 375 - 60 =
    // 315 down.
    for (size_t i : {2u, 3u}) {
        EXPECT_EQ(map->starsField->child(i)->fill.effect, "generator.custom.sun");
        EXPECT_FLOAT_EQ(map->starsField->child(i)->x, 667 + 70);
        EXPECT_FLOAT_EQ(map->starsField->child(i)->y, 375 - 60);
    }
    // The shader takes colours as fractions, so 214 of 255 is about 0.84.
    EXPECT_FLOAT_EQ(map->starsField->child(2)->fill.effectParams.at("mainColor")[1], 214.0f / 255);
    // Planets at their catalogue places (y grows upward there), drawn by the planet shader.
    const PlanetBodyViewPtr home = view("2");
    ASSERT_TRUE(home);
    EXPECT_FLOAT_EQ(home->x, 520);
    // The catalogue's 420 counts from the bottom of a map 750 high, so on screen it is 750 - 420 =
    // 330 from the top.
    EXPECT_FLOAT_EQ(home->y, 750 - 420);
    EXPECT_FLOAT_EQ(home->d, 180);
    EXPECT_FLOAT_EQ(home->vspaceBody->rotation, -30);
    ASSERT_TRUE(home->vspaceBody->mask);
    EXPECT_EQ(home->vspaceBody->rectObj->fill.effect, "composite.custom.planet");
    // The drawn rectangle is larger than the planet: for 180 across it is about 242.8 wide.
    EXPECT_FLOAT_EQ(home->vspaceBody->rectObj->width, 180 * 1.349f);
    // The turning picture sits in rectImages of the concrete image class, hence the cast.
    const auto* hole = dynamic_cast<PlanetSystemPlanetView::PlanetImage*>(view("5")->vspaceBody.get());
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole->rectImages.at(0)->path, PlanetSystemPlanetView::kBlackHoleImage);
    driver.advanceMs(1200);
    EXPECT_GT(hole->rectImages.at(0)->rotation, 10) << "the black hole turns";
    // Names: the home planet's is green, the others white, below each planet.
    ASSERT_TRUE(home->pname && view("3")->pname);
    const auto* homeName = dynamic_cast<ui::TextObject*>(home->pname->child(0).get());
    const auto* otherName = dynamic_cast<ui::TextObject*>(view("3")->pname->child(0).get());
    ASSERT_TRUE(homeName && otherName);
    EXPECT_EQ(homeName->textObject->fill.color, ui::toColor(pColor.green));
    EXPECT_EQ(otherName->textObject->fill.color, ui::toColor(pColor.white));
    // Half the planet's size plus one and a half times 16: 90 + 24 = 114 below its centre.
    EXPECT_FLOAT_EQ(home->pname->y, 180.0f / 2 + 16 * 1.5f);
    EXPECT_TRUE(driver.isShown("Home"));
    EXPECT_EQ(GameModel::instance().currentActiveViewData.view, "GameViews.SpaceScene.PlanetSystemView");
    // The model keeps the short name of the view while the panels go by the full one, so the two
    // are checked apart.
    EXPECT_EQ(scene()->model()->currentView, "PlanetSystemView");
}

TEST_F(SpaceSceneTest, TapAreasAndRings)
{
    struct Case {
        float d, area, ring;
    };
    // The tap area is the planet's size but never under 100, so 60 gives 100 and 150 stays 150. At
    // scale 1 the ring is the size plus 50, without such a floor: 60 gives 110.
    for (const Case& c : {Case{60, 100, 110}, Case{150, 150, 200}, Case{100, 100, 150}}) {
        EXPECT_FLOAT_EQ(SpaceScene::tapAreaSize(c.d), c.area) << c.d;
        EXPECT_FLOAT_EQ(SpaceScene::ringSize(c.d, 1, 1), c.ring) << c.d;
    }
    start();
    // Planet 1 is 150 across: its tap area and ring.
    EXPECT_FLOAT_EQ(view("1")->tapArea->params.width, 150);
    EXPECT_FLOAT_EQ(view("4")->tapArea->params.width, 100) << "90 across gets the least area";
    ASSERT_TRUE(tapPlanet("1"));
    ASSERT_TRUE(scene()->circles);
    // Planet 1 is 150 across, and 150 + 50 = 200.
    EXPECT_FLOAT_EQ(scene()->circles->ring1->width, 200);
    EXPECT_EQ(scene()->circles->parent(), scene()->map()->spaceBodyField.get());
    // Index 0 is drawn first, so the planets added after it lie on top.
    EXPECT_EQ(scene()->map()->spaceBodyField->indexOf(scene()->circles.get()), 0) << "behind every planet";
    EXPECT_FLOAT_EQ(scene()->circles->ring1->alpha, 0.65f);
    EXPECT_EQ(scene()->circles->ring1->blendMode, engine::BlendMode::add);
    // Another tap closes the first bar and ring.
    const auto firstRing = scene()->circles;
    ASSERT_TRUE(tapPlanet("3"));
    EXPECT_TRUE(firstRing->isRemoved());
    EXPECT_NE(scene()->circles, firstRing);
    // indexOf gives a negative number for a stranger, so this says the bar is a child of the
    // overlay.
    EXPECT_EQ(scene()->overlay->indexOf(scene()->infoWindow.get()) >= 0, true);
}

TEST_F(SpaceSceneTest, TheBarsOfPlanetsAndGasGiants)
{
    start();
    // The gas giant first: the bottom bar covers it once open.
    ASSERT_TRUE(tapPlanet("1"));
    EXPECT_EQ(shownCaption(), ui::upper(LOC("txt.orbit"))) << "a gas giant's bar";
    ASSERT_TRUE(tapPlanet("3"));
    ASSERT_TRUE(scene()->infoWindow);
    EXPECT_EQ(shownCaption(), ui::upper(LOC("ship.toLand")));
    EXPECT_TRUE(scene()->infoWindow->tripButton->icon);
    const std::string description = scene()->infoWindow->descriptionText->getText();
    // rfind with position 0 can match only at the very start, so this reads as "begins with the
    // type".
    EXPECT_EQ(description.rfind(LOC("galaxy.type") + ": ", 0), 0u) << description;
    // The leading line break requires the subtype to stand on a line of its own.
    EXPECT_NE(description.find("\n" + LOC("galaxy.subtype") + ": "), std::string::npos);
    EXPECT_TRUE(driver.isShown(ui::upper(view("3")->spaceBody->name())));

    // The close cross takes the bar and the ring down.
    ASSERT_TRUE(driver.tap("close"));
    // The scene drops both pointers once closing is done, which the checks below rely on.
    driver.frames(2);
    EXPECT_FALSE(scene()->infoWindow);
    EXPECT_FALSE(scene()->circles);
}

TEST_F(SpaceSceneTest, TheBlackHoleAsksForARatingFirstThenShowsItsPricedJump)
{
    start();
    // The request needs this global still set and no stored answer. Showing it clears the global,
    // so the second tap further down gets the bar.
    ASSERT_TRUE(GLOBALS.canRate);
    ASSERT_TRUE(tapPlanet("5"));
    EXPECT_FALSE(scene()->infoWindow) << "the rate request opens instead of the bar";
    EXPECT_TRUE(scene()->circles) << "the ring is made all the same";
    EXPECT_FALSE(GLOBALS.canRate);
    EXPECT_TRUE(scene()->isDialog);
    // Checked before load, which would otherwise create the dialogue and hide that nobody had
    // opened it.
    ASSERT_TRUE(engine::modules::isLoaded(DialogView::kPath));
    auto dialog = engine::modules::load<DialogView>(DialogView::kPath);
    ASSERT_TRUE(dialog && dialog->isOpen());
    EXPECT_EQ(engine::getId(dialog->model()->gameEvent()->data(), "conversationId"), "3");
    EXPECT_TRUE(GameModel::instance().events->events().empty()) << "the request's event is not stored";
    dialog->close();
    driver.frames(2);

    ASSERT_TRUE(tapPlanet("5"));
    ASSERT_TRUE(scene()->infoWindow);
    EXPECT_EQ(shownCaption(), ui::upper(LOC("ship.toBlachole")));
    EXPECT_EQ(scene()->infoWindow->descriptionText->getText(), "");
    // The two figures of the jump's price. The generated system's way home must not show the 100.
    EXPECT_TRUE(driver.isShown("100"));
    EXPECT_TRUE(driver.isShown("50"));
}

TEST_F(SpaceSceneTest, WithTheRatingAnsweredTheBlackHoleOpensItsBarAtOnce)
{
    // Stored after SetUp has cleared it and before the scene opens, as if it had been answered in
    // an earlier run.
    engine::prefs::setString("app", "rated", "yes");
    start();
    ASSERT_TRUE(tapPlanet("5"));
    ASSERT_TRUE(scene()->infoWindow);
    EXPECT_EQ(shownCaption(), ui::upper(LOC("ship.toBlachole")));
    // Only a request really shown uses up the flag; skipping it because of a stored answer leaves
    // it set.
    EXPECT_TRUE(GLOBALS.canRate);
}

TEST_F(SpaceSceneTest, TheGeneratedSystemsBarsAndItsWayHome)
{
    engine::prefs::setString("app", "rated", "yes");
    // Seeded before the game starts, because the system is generated from the random numbers and
    // should be the same on each run.
    engine::seedRandom(3);
    start(Record{{"planetSystemId", "0"}});
    ASSERT_TRUE(scene()->map());
    // The nebula, the streaks and a single sun, one child fewer than in the home system.
    EXPECT_EQ(scene()->map()->starsField->numChildren(), 3u) << "one sun";
    std::string emptyId, blackHoleId;
    for (const PlanetBodyViewPtr& planetView : scene()->map()->spaceBodyViews) {
        auto* planet = dynamic_cast<GeneratedPlanet*>(planetView->spaceBody.get());
        ASSERT_TRUE(planet);
        const std::string viewId = engine::getString(planet->viewParams(), "view");
        // View id 28 marks the black hole. Of the other planets, the first without enemies is
        // taken.
        if (viewId == "28") {
            blackHoleId = planetView->spaceBodyID;
        } else if (!planet->enemy() && emptyId.empty()) {
            emptyId = planetView->spaceBodyID;
        }
    }
    ASSERT_FALSE(blackHoleId.empty());
    ASSERT_TRUE(tapPlanet(blackHoleId));
    EXPECT_EQ(shownCaption(), ui::upper(LOC("ship.toHome")));
    EXPECT_FALSE(driver.isShown("100")) << "the way home is free";
    // A generated system need not have a planet without enemies, and this part is then skipped;
    // the black hole, by contrast, is required.
    if (!emptyId.empty()) {
        ASSERT_TRUE(tapPlanet(emptyId));
        ASSERT_TRUE(scene()->infoWindow);
        // With nobody to meet there is no trip to offer, so a text takes the place of the button.
        EXPECT_FALSE(scene()->infoWindow->tripButton);
        ASSERT_TRUE(scene()->infoWindow->alertText);
        // The expected words are looked up through the planet's own event data, so a change of
        // wording does not break the test.
        const std::string alert = LOC(engine::field(
            dynamic_cast<GeneratedPlanet&>(*view(emptyId)->spaceBody).toOrbitEventData(), "alertEmptyEnemy"));
        EXPECT_EQ(scene()->infoWindow->alertText->getText(), alert);
    }
}

TEST_F(SpaceSceneTest, SmallBodiesShowUntilTheirFirstVisitAndCycleFourFrames)
{
    start();
    // Planet 4 stands in for a small body.
    auto& body = *view("4")->spaceBody;
    // This parameter overrides which kind of body is drawn; updateViews has to follow for the map
    // to take it up.
    body.customParams()["_view"] = "12";
    scene()->model()->updateViews();
    driver.frames(1);
    ASSERT_TRUE(view("4")->isVisible);
    auto* image = view("4")->vspaceBody.get();
    // Five pictures are made, but only numbers 0 to 3 take part in the cycle checked below.
    ASSERT_EQ(image->rectImages.size(), 5u);
    std::vector<int> shown;
    // Samples the cycle five times, 750 ms apart, and notes each picture that is fully opaque. Two
    // pictures at once, or none, would change the list as well, so the expected 0, 1, 2, 3, 0 also
    // means exactly one at a time.
    for (int step = 0; step < 5; ++step) {
        for (int n = 0; n < 5; ++n) {
            if (image->rectImages[static_cast<size_t>(n)]->alpha == 1) {
                shown.push_back(n);
            }
        }
        driver.advanceMs(750);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0}));

    // A single visit is enough to hide the body at the next update.
    body.incCurrentValueForOption(1, ResourceTypes::type("features", "visits"));
    scene()->model()->updateViews();
    driver.frames(1);
    EXPECT_FALSE(view("4")->isVisible);
    EXPECT_FALSE(driver.tap("planetTap_4")) << "a hidden body cannot be tapped";
}

TEST_F(SpaceSceneTest, AViewIdWithoutATitleIsAQuestionMarkAndOneConsoleLine)
{
    start();
    view("3")->spaceBody->customParams()["_view"] = "99";
    engine::LogCapture log;
    scene()->model()->updateViews();
    driver.frames(1);
    // Counted before the tap, so the one line belongs to the update and not to the bar.
    EXPECT_EQ(log.lines().size(), 1u);
    ASSERT_TRUE(tapPlanet("3"));
    ASSERT_TRUE(scene()->infoWindow);
    EXPECT_EQ(scene()->infoWindow->descriptionText->getText(),
              LOC("galaxy.type") + ": ?\n" + LOC("galaxy.subtype") + ": ?");
}

TEST_F(SpaceSceneTest, AMissingTextureIsOneConsoleLineAndAnEmptyPlanet)
{
    start();
    engine::LogCapture log;
    // A planet type made on the spot with a texture that has no file, so no shipped planet has to
    // be damaged for the test.
    const PlanetType lost("77", Record{{"files", {{"texture_mini", "no_such_planet"}}}});
    const auto image = PlanetSystemPlanetView::create({true, view("3")->spaceBody, lost, nullptr});
    ASSERT_TRUE(image && image->rectObj);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no_such_planet"), std::string::npos);
    // The rectangle and its shader stay in place, only the picture is the empty one, so the map
    // can still lay the planet out.
    EXPECT_EQ(image->rectObj->fill.image, ui::kNullImage);
    EXPECT_EQ(image->rectObj->fill.effect, "composite.custom.planet");
}

TEST_F(SpaceSceneTest, ATripFromTheBarFliesAndLandsOnTheDestinationsHole)
{
    // The trip starts from planet 2, which makes planet 3 a destination other than the current
    // place.
    start(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    ASSERT_TRUE(tapPlanet("3"));
    ASSERT_TRUE(driver.tap("tripButton"));
    EXPECT_FALSE(scene()->circles);
    ASSERT_TRUE(GameModel::instance().events->dataForView("SpaceScene").flyEvent);
    // Long enough for the flight to end; the frames after it let the change of scene happen.
    driver.advanceMs(4100);
    driver.frames(5);
    // Arriving adds more than the planet: since planet 3 has holes, the location also names the
    // first of them.
    EXPECT_EQ(GameModel::instance().spaceLocation(),
              Record({{"planetSystemId", "1"}, {"planetId", "3"}, {"holeIds", true}, {"holeId", "1"}}));
    EXPECT_FALSE(GameModel::instance().events->dataForView("SpaceScene").flyEvent);
    EXPECT_EQ(engine::scenes::currentSceneName(), ShuttleLandingView::kPath) << "a planet with holes is landed on";
}

TEST_F(SpaceSceneTest, PanelsBackKeySideButtonsAndHiding)
{
    start();
    auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
    ASSERT_TRUE(side);
    // Gives the side panel time to slide in before it is asked.
    driver.advanceMs(600);
    EXPECT_TRUE(side->isShowed);
    EXPECT_EQ(scene()->sceneManualOnPressClose(), false) << "only on Android";

    // A screen's result clears the dialogue flag; a dialogue that finishes restores the panels.
    scene()->isDialog = true;
    GameModel::instance().configurePanels({{}, "GameViews.DialogView", {}});
    gameui::ViewResult finished;
    finished.fromView = "GameViews.DialogView";
    finished.transitionData = Resource::newWithData(nullptr, Record{{"finish", true}});
    scene()->onViewResult(finished);
    EXPECT_FALSE(scene()->isDialog);
    EXPECT_EQ(GameModel::instance().currentActiveViewData.view, "GameViews.SpaceScene.PlanetSystemView");

    // The shop button opens the shop over the map; closing it gives the map its panels back.
    {
        engine::LogCapture log;
        // Uses the shop entry of the panel's own table, so the test shows what pressing that
        // button would show.
        scene()->gameModelShowView(gameui::showViewParamsOf(PanelsConfig::defaults().sidePanelButtons.at("shop")));
        EXPECT_TRUE(log.lines().empty());
        const auto shop = engine::modules::load<ShopDetailView>(ShopDetailView::kPath);
        ASSERT_TRUE(shop && shop->isOpen());
        EXPECT_EQ(GameModel::instance().currentActiveViewData.view, ShopDetailView::kPath);
        // Closed through the shop's own method, because that path is what hands the panels back to
        // the map.
        shop->closeShop();
        EXPECT_EQ(GameModel::instance().currentActiveViewData.view, "GameViews.SpaceScene.PlanetSystemView");
    }
    // The back key presses the menu button, whose scene is not built yet either.
    platform_android = true;
    driver.advanceMs(600);
    {
        engine::LogCapture log;
        // True tells the caller that the key was used; the platform must then not act on it as
        // well.
        EXPECT_EQ(scene()->sceneManualOnPressClose(), true);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("GameViews.menu"), std::string::npos);
    }

    // Leaving the scene takes the map down and removes the scene; a running flight goes on unseen.
    scene()->model()->doFly({view("3")->spaceBody});
    // Held beyond the scene's life, so that its callback can be looked at after the scene is gone.
    auto flight = GameModel::instance().events->dataForView("SpaceScene").flyEvent;
    ASSERT_TRUE(flight && flight->_timerCallBack);
    // An empty screen, registered only to have somewhere to go.
    engine::modules::registerModule("Tests.Elsewhere", [] { return std::make_shared<gameui::SceneScreen>(); });
    ASSERT_TRUE(engine::scenes::gotoScene("Tests.Elsewhere"));
    driver.frames(2);
    EXPECT_FALSE(engine::modules::isLoaded(SpaceScene::kPath));
    // The callback led to the scene, so leaving has to clear it. The flight itself lives in the
    // model and, as the location below shows, still arrives.
    EXPECT_FALSE(flight->_timerCallBack);
    driver.advanceMs(4100);
    EXPECT_EQ(GameModel::instance().spaceLocation()["planetId"], "3");
}

// A priced flight killed just before each of its writes: the next start has the flight, paid or not yet, or
// neither; never the price paid without the flight.
TEST_F(SpaceSceneTest, APricedFlightKilledAtEachWriteNeverChargesWithoutTheFlight)
{
    start();
    GameModel& game = GameModel::instance();
    // Both documents are written before the snapshot, so a restored run starts from a complete
    // state: the full food and no flight.
    game.saveShip();
    game.events->saveEvents();
    const killtest::Snapshot saved = killtest::snapshotDocuments();
    // The same action for the whole run and each killed one, so that write number n means the same
    // write in all of them.
    const auto fly = [] {
        TripPrice price;
        // A price is a negative amount that is added to the stock, so -100 takes 100 food.
        price["food"] = Resource::newWithData(ResourceTypes::type("features", "food"), Record{{"value", -100}});
        scene()->model()->doFly({.targetSpaceBody = view("3")->spaceBody, .tripPrice = std::move(price)});
    };
    // food in the saved resources, and whether the saved events hold a flight
    const auto figures = [] {
        // Read from the saved documents and not from the model, since only these survive a kill. A
        // missing document counts as an empty one.
        const double food = engine::getNumber(loadObject(LoadObjectParams("MainResources")).value_or(Record()), "food");
        bool flying = false;
        for (const Record& entry :
             engine::getArray(loadObject(LoadObjectParams("Events")).value_or(Record::object()), "events")) {
            flying = flying || engine::getString(entry, "t") == "fly";
        }
        return std::pair{food, flying};
    };
    const auto before = figures();
    ASSERT_FALSE(before.second);
    // With 0 no write is killed: this run shows how many writes there are and what the finished
    // state looks like.
    const killtest::KillRun whole = killtest::runKilledAt(
        0, [] {}, fly);
    ASSERT_TRUE(whole.ok);
    const auto after = figures();
    // For example, 500 food before would be 400 after, with the flight saved.
    EXPECT_EQ(after, std::pair(before.first - 100, true));
    // Writes are counted from 1, so the last one has to be included.
    for (int at = 1; at <= whole.writes; ++at) {
        // The run before has changed the documents, so each kill begins again from the same
        // snapshot.
        killtest::restoreDocuments(saved);
        const killtest::KillRun run = killtest::runKilledAt(
            at, [] {}, fly);
        ASSERT_TRUE(run.ok && run.killed) << at;
        const auto seen = figures();
        // Only one mix is forbidden: the reduced food without a flight. Neither of the two, both,
        // or a flight not yet paid for all pass.
        EXPECT_FALSE(seen.first == after.first && !seen.second)
            << "killed before write " << at << " (" << run.file << "): paid without the flight";
    }
}

} // namespace
