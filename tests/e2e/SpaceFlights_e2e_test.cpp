// Flights on the space map played through the screen on the headless backend with the shipped data: the zoom to
// a planet and the landing it ends in, the first tutorial step flying home, the jump's tunnel, the gas giant's
// pump battle offer and quest, and a flight whose end the map does not see.
#include "support/SpaceGame.hpp"

#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/log.hpp>
#include <engine/prefs.hpp>
#include <engine/random.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Plays flights on the space map. A test calls start for a place, sends the ship off with flyTo,
// then moves the clock on with the driver and reads the scene, the model and the log. The game
// model, the preferences and the globals outlive a single test, so TearDown has to clear them.
class SpaceFlightsPlay : public ::testing::Test {
protected:
    // The game, the tutorial if asked for, and the panels are set up before the scene is entered,
    // so the map opens on a finished state. A failed ASSERT here leaves this helper but not the
    // calling test.
    void start(const Record& location, bool tutorial = false)
    {
        ASSERT_TRUE(spacegame::startGame(location));
        if (tutorial) {
            GameModel::instance().tutorial->startGame();
            ASSERT_TRUE(GameModel::instance().tutorial->isActive());
        }
        spacegame::showPanels();
        ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
        driver.frames(5);
        ASSERT_TRUE(scene() && scene()->map());
    }
    void TearDown() override
    {
        // Some tests set this preference; left in place it would reach the tests that run after
        // them.
        engine::prefs::remove("app", "rated");
        gameui::resetResultQueues();
        GameModel::resetInstance();
        resetGlobals();
    }
    static std::shared_ptr<SpaceScene> scene()
    {
        return std::dynamic_pointer_cast<SpaceScene>(engine::scenes::getScene(SpaceScene::kPath));
    }
    // Searches the views of the map now shown, so the scene and its map must exist. An id without
    // a view gives nullptr.
    static PlanetBodyViewPtr view(const std::string& id)
    {
        for (const PlanetBodyViewPtr& planetView : scene()->map()->spaceBodyViews) {
            if (planetView->spaceBodyID == id) {
                return planetView;
            }
        }
        return nullptr;
    }
    static Record location() { return GameModel::instance().spaceLocation(); }
    // False when the side menu is hidden, and also when there is none or it is of another type.
    static bool sideShown()
    {
        const auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
        return side && side->isShowed;
    }
    static std::string panels() { return GameModel::instance().currentActiveViewData.view; }
    // The tap on the planet opens the bar that holds the trip button, so some frames must pass
    // before the second tap. The last two frames let the trip begin before the caller checks
    // anything.
    void flyTo(const std::string& id)
    {
        ASSERT_TRUE(driver.tap("planetTap_" + id));
        driver.frames(30);
        ASSERT_TRUE(driver.tap("tripButton"));
        driver.frames(2);
    }
    static bool logged(const engine::LogCapture& log, const std::string& part)
    {
        for (const std::string& line : log.lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    engine::testing::TestDriver driver;
};

TEST_F(SpaceFlightsPlay, AFlightHomeZoomsInAndLandsAboutFourSecondsLater)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    EXPECT_EQ(panels(), "GameViews.SpaceScene.PlanetSystemView");
    // Read before the trip, because the views drift once it starts; the later check compares
    // against this value.
    const float x4 = view("4")->x;
    flyTo("2");
    EXPECT_EQ(panels(), "GameViews.SpaceScene.FlyProgressPlanet");
    ASSERT_TRUE(scene()->map()->targetView);
    EXPECT_EQ(scene()->map()->targetView->spaceBodyID, "2");
    EXPECT_TRUE(scene()->infoWindow->progressStarted()) << "the bar hid itself as the trip began";
    EXPECT_FALSE(view("4")->pname) << "names go";

    // Just past the 1.5 s drift, so the end values can be checked: an x of 200 should stand at
    // 180, give or take one. The target planet takes longer and must still be off the centre here.
    driver.advanceMs(1600);
    EXPECT_FALSE(sideShown());
    EXPECT_NEAR(view("4")->x, 0.9f * x4, 1.0f) << "the others drift to 90 % of their x in 1.5 s";
    EXPECT_NEAR(view("4")->vspaceBody->xScale, 1.5f, 0.01f);
    const PlanetBodyViewPtr home = view("2");
    EXPECT_GT(std::abs(home->x - static_cast<float>(centerX)), 1.0f) << "the target is still on its way";
    EXPECT_NEAR(scene()->map()->sfb->fill.effectParams.at("speed")[0], 0.5f, 1e-3f) << "the streaks ramped up";

    engine::LogCapture log;
    // Together with the 1600 ms above this makes 4200 ms, a little over the four seconds a flight
    // takes.
    driver.advanceMs(2600);
    driver.frames(5);
    EXPECT_EQ(engine::scenes::currentSceneName(), ShuttleLandingView::kPath) << "the landing follows the arrival";
    EXPECT_EQ(location(), Record({{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}}));
    // Time for the landing to run out. It then asks for the planet's scene, which is not
    // registered here, so the logged error is the proof that the landing went on to it.
    driver.advanceMs(8000);
    EXPECT_TRUE(logged(log, "no scene is registered under 'GameViews.PlanetView'"));
}

TEST_F(SpaceFlightsPlay, TheFirstTutorialStepTapsHomeAndFliesThere)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "3"}}, true);
    ASSERT_TRUE(scene()->tutorialMask);
    EXPECT_FALSE(sideShown()) << "the tutorial hides the side menu";
    // Each hole lies on what it asks for: the taps land on the planet and the trip button, through the mask.
    ASSERT_TRUE(driver.tap("planetTap_2"));
    driver.frames(30);
    EXPECT_EQ(GameModel::instance().tutorial->currentId, "c_2");
    EXPECT_TRUE(scene()->infoWindow) << "the home planet's bar, as a tap opens it";
    ASSERT_TRUE(scene()->tutorialMask);
    ASSERT_TRUE(driver.tap("tripButton"));
    // The press both ends this tutorial step and starts the flight, so the mask must be gone and
    // the step id moved on while the target is already set.
    driver.frames(2);
    EXPECT_FALSE(scene()->tutorialMask);
    EXPECT_EQ(GameModel::instance().tutorial->currentId, "c_3");
    ASSERT_TRUE(scene()->map()->targetView);
    EXPECT_EQ(scene()->map()->targetView->spaceBodyID, "2");
    engine::LogCapture log;
    driver.advanceMs(4200);
    driver.frames(5);
    EXPECT_EQ(engine::scenes::currentSceneName(), ShuttleLandingView::kPath);
    driver.advanceMs(8000);
    EXPECT_TRUE(logged(log, "no scene is registered under 'GameViews.PlanetView'"));
}

TEST_F(SpaceFlightsPlay, WhileAFlightOrTheJumpRunsNoSecondTripStarts)
{
    engine::prefs::setString("app", "rated", "yes");
    struct Case {
        const char* first;
        const char* second;
        Record arrival;
    };
    // First a flight inside system 1, which arrives at a planet, then the jump, which arrives in
    // system 0 with no planet in its location.
    const Case cases[] = {
        {"2", "4", Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}}},
        {"5", "4", Record{{"planetSystemId", "0"}}},
    };
    for (const Case& c : cases) {
        start(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
        ManagerEvents& events = *GameModel::instance().events;
        // A trip adds one event, so the count tells whether a second one began: with 2 events
        // before, it must be 3 after the first trip and still 3 after the attempts below.
        const size_t before = events.events().size();
        flyTo(c.first);
        ASSERT_EQ(events.events().size(), before + 1) << c.first;
        // Read after the first trip has started, so its own price does not show up as a change.
        const Record resources =
            Record{{"food", spacegame::resource("food")}, {"energy", spacegame::resource("energy")}};
        driver.advanceMs(500);
        // The other planet and its trip button, as a player taps them on the way.
        if (driver.find("planetTap_" + std::string(c.second))) {
            driver.tap("planetTap_" + std::string(c.second));
            driver.frames(30);
        }
        // Either button may be gone during the flight; a missing one is skipped, as the request
        // below tries the trip in any case.
        if (driver.find("tripButton")) {
            driver.tap("tripButton");
            driver.frames(2);
        }
        // Asks the model directly, past the buttons, so the refusal is checked in the model too
        // and not just in what the screen lets a player tap. The target is null if the planet's
        // view is gone.
        if (const SpaceSceneModelPtr& model = scene()->model()) {
            SpaceTripRequest request;
            request.targetSpaceBody = view(c.second) ? view(c.second)->spaceBody : nullptr;
            model->doFly(std::move(request));
        }
        EXPECT_EQ(events.events().size(), before + 1) << c.first << ": no second trip";
        EXPECT_EQ(spacegame::resource("food"), engine::asNumber(resources["food"])) << c.first << ": nothing paid";
        EXPECT_EQ(spacegame::resource("energy"), engine::asNumber(resources["energy"])) << c.first;
        // Polls in steps of 100 ms for at most 6 s, because the two trips differ in length, and
        // stops as soon as the place matches.
        for (int step = 0; step < 60 && location() != c.arrival; ++step) {
            driver.advanceMs(100);
        }
        EXPECT_EQ(location(), c.arrival) << c.first << ": the first trip's destination";
        driver.advanceMs(1000);
        // The next case calls start again in the same test, so both scenes are taken down first
        // and it does not meet the map of the trip before.
        engine::scenes::removeScene(SpaceScene::kPath);
        engine::scenes::removeScene(ShuttleLandingView::kPath);
        driver.frames(2);
    }
}

TEST_F(SpaceFlightsPlay, TheJumpShowsTheTunnelUntilHalfASecondAfterItsEnd)
{
    engine::prefs::setString("app", "rated", "yes");
    start(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    flyTo("5");
    EXPECT_EQ(panels(), "GameViews.SpaceScene.FlyProgressPlanet");
    // A pointer of its own keeps the tunnel alive after the scene drops it, so its removal can
    // still be checked at the end.
    const auto tunnel = scene()->hyperSpaceBlack;
    ASSERT_TRUE(tunnel);
    EXPECT_EQ(tunnel->fill.effect, "filter.custom.anotherDimension");
    EXPECT_EQ(tunnel->blendMode, engine::BlendMode::screen);
    driver.advanceMs(400);
    EXPECT_FLOAT_EQ(tunnel->alpha, 1.0f);
    EXPECT_GT(scene()->fade->alpha, 0.5f);

    // The end (between 2 and 3 s after the start by the whole-second clock): the new map under the tunnel.
    for (int step = 0; step < 40 && location() != Record({{"planetSystemId", "0"}}); ++step) {
        driver.advanceMs(100);
    }
    // One more step lets the scene put up the new map after the location has changed. If the end
    // is seen at 2.5 s, the tunnel is checked as present at 2.6 s and as gone at 3.1 s, on either
    // side of the half second.
    driver.advanceMs(100);
    ASSERT_EQ(location(), Record({{"planetSystemId", "0"}}));
    ASSERT_TRUE(scene()->map());
    ASSERT_TRUE(scene()->hyperSpaceBlack);
    // The last child is drawn on top, so the new map must have been inserted below the tunnel.
    EXPECT_EQ(scene()->content->children().back(), scene()->hyperSpaceBlack) << "above the new map";
    EXPECT_LT(scene()->hyperSpaceBlack->fill.effectParams.at("speed")[0], 1.0f);
    driver.advanceMs(500);
    EXPECT_FALSE(scene()->hyperSpaceBlack);
    EXPECT_TRUE(tunnel->isRemoved());
    EXPECT_LT(scene()->fade->alpha, 0.01f);
}

// At the gas giant a draw of one or two: the seeds below give each.
TEST_F(SpaceFlightsPlay, AtTheGasGiantOneDrawOffersAPumpBattle)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    // Seeded after start, so draws made while the game is set up do not count. A further draw
    // between here and the arrival could change which of the two outcomes comes.
    engine::seedRandom(1);
    engine::LogCapture log;
    flyTo("1");
    driver.advanceMs(4200);
    driver.frames(10);
    // The confirmation screen is not built yet: the engine's unknown-screen error.
    EXPECT_TRUE(logged(log, "no screen is registered under GameViews.ConfirmationView"))
        << testing::PrintToString(log.lines());
}

TEST_F(SpaceFlightsPlay, AtTheGasGiantTheOtherDrawStartsAQuestOfBookE)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    // The same flight as in the test above; the seed alone leads to the other outcome.
    engine::seedRandom(2);
    engine::LogCapture log;
    flyTo("1");
    driver.advanceMs(4200);
    driver.frames(10);
    // Quests are picked out of all the events by their type, since other events may be in the list
    // as well. The log goes into the failure message to show what happened instead.
    EventList quest;
    for (const auto& event : GameModel::instance().events->events()) {
        if (engine::getString(event->data(), "t") == "quest") {
            quest.push_back(event);
        }
    }
    ASSERT_EQ(quest.size(), 1u) << testing::PrintToString(log.lines());
    EXPECT_EQ(engine::getString(quest[0]->data(), "dialogId"), "e");
    EXPECT_EQ(quest[0]->data()["conversationId"], quest[0]->data()["cellPosition"]);
    EXPECT_TRUE(scene()->isDialog) << "the quest's dialogue is open";
}

TEST_F(SpaceFlightsPlay, AFlightEndingUnseenHasNoArrival)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    flyTo("2");
    // The map goes down and the flight runs on by the clock.
    scene()->showView("", nullptr);
    // The scene itself stays current while its view is finished, so the flight's event has no map
    // left to tell of its end.
    scene()->model()->finishView();
    engine::LogCapture log;
    driver.advanceMs(4200);
    driver.frames(5);
    // The flight still changes the place, but holeIds and holeId are absent, unlike after the
    // watched flight to the same planet in the first test. Those two come with the arrival on the
    // map.
    EXPECT_EQ(location(), Record({{"planetSystemId", "1"}, {"planetId", "2"}}));
    EXPECT_EQ(engine::scenes::currentSceneName(), SpaceScene::kPath) << "no landing";
}

} // namespace
