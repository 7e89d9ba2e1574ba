// Battles reached the way a player reaches them, on the shipped data, seeded, played by taps and drags to the
// result window's cross: a panic retreat with losses by a squad longer than the placement list, a boarding in
// the hangar, a generated planet's battle left by the take-off, and a pump battle left mid-fight and continued
// from the main menu.
#include "support/BattlePlay.hpp"
#include "support/BattleRoad.hpp"
#include "support/Launch.hpp"
#include "support/SpaceGame.hpp"

#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameViews/BattleView/TileViews.hpp"
#include "GameViews/ConfirmationView.hpp"
#include "GameViews/ShuttleLandingView.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/random.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <map>

namespace {

using battle::UnitOwners;
using engine::Record;

using battlescene::awaitBattle;
using battlescene::closeResult;

// Counts the "spacesuits" list in the ship's stock. It gives 0 as well when the ship is not a
// GameShip, has no stock or has no such list, so the tests assert a lower bound before they reckon
// with the number.
size_t crewInStock()
{
    auto* ship = dynamic_cast<GameShip*>(GameModel::instance().getShip().get());
    const ObjectList* crew = ship && ship->stock() ? ship->stock()->listNamed("spacesuits") : nullptr;
    return crew ? crew->size() : 0;
}

// Wins the placed battle by taps, the enemy weakened and the squad shielded against its moves, and taps the
// result's cross.
void winByTaps(BattleView& scene, engine::testing::TestDriver& driver)
{
    // Both measures are taken once, after placement, because they work on the units now in the
    // model. Protection is given for 99 turns so that the squad does not fall while the taps
    // finish off the enemy.
    battlescene::weaken(scene, UnitOwners::enemy);
    for (const auto& unit : scene.model()->getUnits(UnitOwners::me)) {
        unit->addToCurrentTilesDamageData({{"option", "protected"}, {"turns", 99}});
    }
    // A failed ASSERT here returns from this helper only. The callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so that their own body stops too.
    ASSERT_TRUE(battlescene::playToTheEnd(scene, driver));
    driver.advanceMs(1000);
    ASSERT_TRUE(scene.gameResultView);
    EXPECT_TRUE(driver.isShown(LOC("battle.win")));
    ASSERT_TRUE(closeResult(scene, driver));
}

// The home planet's battle cell with a squad of six, more than the placement list shows at once.
class PanicWithLosses : public battlescene::SceneRoad {
protected:
    PanicWithLosses() : SceneRoad(3536) {}
    void SetUp() override
    {
        SceneRoad::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the crew would be added to a game that did not come up.
        if (HasFatalFailure()) {
            return;
        }
        // Adds four units. The test's minimum of six therefore counts on at least two being in the
        // stock already.
        for (const char* id : {"3", "4", "5", "6"}) {
            const GameObjectPtr crew = battletest::liveUnit("spacesuits", id);
            ASSERT_TRUE(crew) << id;
            battlescene::addToStock(crew);
        }
    }
    void TearDown() override
    {
        // The retreat ends in this scene, so it is removed here, before the base class takes down
        // the rest.
        engine::scenes::removeScene("GameViews.PlanetView");
        SceneRoad::TearDown();
    }
};

TEST_F(PanicWithLosses, TheListIsScrolledToTheLastRowsAndThePanicLosesSomeOfTheSquad)
{
    // The position goes into the battle's event and is kept for the last check, where the cell is
    // looked up anew and must come out the same.
    auto [setUp, position] = battlescene::homeBattleCell();
    ASSERT_TRUE(setUp.is_object());
    auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
    ASSERT_TRUE(scene && scene->arrangeView);
    driver.frames(2);
    // Taken before anybody can fall: it is both the expected number of placement rows and the base
    // for the losses. With a squad of 6 and 2 lost, the stock must hold 4 at the end.
    const size_t squad = crewInStock();
    ASSERT_EQ(scene->arrangeView->arrangeUnitGroups.size(), squad);
    ASSERT_GE(squad, 6u);
    const engine::Bounds list = scene->arrangeView->scrollView->contentBounds();
    const auto& last = scene->arrangeView->arrangeUnitGroups.back();
    // y grows downwards here, so a centre beyond yMax lies below the list's visible edge and
    // cannot be reached without scrolling.
    EXPECT_GT(battlescene::centreOf(*last->hitArea).y, list.yMax) << "the last row starts out of sight";
    ASSERT_TRUE(battlescene::scrollListTo(*scene->arrangeView, driver, *last->hitArea));
    // Dragging the list up moves its content to negative y; a value under -100 means it travelled
    // more than 100 units, not just a jitter of the drag.
    EXPECT_LT(scene->arrangeView->scrollView->getContentPosition().y, -100) << "a drag scrolled the list";
    EXPECT_TRUE(scene->arrangeView) << "the drag picked nobody up";

    ASSERT_TRUE(battlescene::dragSquad(*scene, driver));
    EXPECT_FALSE(scene->arrangeView);
    for (const auto& unit : scene->model()->getUnits(UnitOwners::me)) {
        EXPECT_TRUE(unit->position.onGrid()) << unit->uniqId();
    }
    // Polls for up to 60 × 200 ms = 12 s of game time. If the button never shows, the loop simply
    // ends and the tap below is what fails.
    for (int i = 0; i < 60 && !scene->hud->backButtonShown(); ++i) {
        driver.advanceMs(200);
    }
    ASSERT_TRUE(driver.tap("battle.back"));
    driver.advanceMs(1100);
    ASSERT_TRUE(driver.tap("answer_3")) << "the panic flight";
    driver.advanceMs(1500);
    ASSERT_TRUE(scene->gameResultView) << "losses are shown";
    EXPECT_TRUE(driver.isShown(LOC("battle.losses")));
    const size_t lost = scene->gameResultView->viewItems.size();
    // The bounds are strict on both sides: a panic flight must cost someone, yet must not cost the
    // whole squad.
    EXPECT_GT(lost, 0u);
    EXPECT_LT(lost, squad);
    EXPECT_EQ(crewInStock(), squad - lost);
    ASSERT_TRUE(closeResult(*scene, driver));
    EXPECT_EQ(engine::scenes::currentSceneName(), "GameViews.PlanetView");
    EXPECT_EQ(battlescene::homeBattleCell().second, position) << "the cell keeps its battle";
}

// The generated system entered, seeded, with the space map and its screens up and the first house's crew.
class GeneratedPlanetBattle : public ::testing::Test {
protected:
    void SetUp() override
    {
        int seed = 1;
        // The increment runs once more after the seed that succeeds. If seed 3 gives a target, the
        // loop stops with seed at 4, hence the seed - 1 below. If none of the 30 does, target
        // stays empty and the assertion after the loop fails.
        for (; seed <= 30 && target.empty(); ++seed) {
            engine::seedRandom(seed);
            ASSERT_TRUE(spacegame::startGame(Record{{"planetSystemId", "0"}}));
            target = spacegame::talkingEnemyPlanet();
        }
        ASSERT_FALSE(target.empty());
        // Copied before the restart, since the second startGame is given this location.
        const Record system = GameModel::instance().spaceLocation();
        // the same draws again: the system is generated afresh from them
        engine::seedRandom(seed - 1);
        ASSERT_TRUE(spacegame::startGame(system));
        // Proves that the replay gave the same system; the tests tap the planet by this id.
        ASSERT_EQ(spacegame::talkingEnemyPlanet(), target);
        // The factories are registered under the scenes' paths before the tests move about, so
        // that a change to one of these paths has something to create.
        engine::modules::registerModule(BattleView::kPath, [] { return std::make_shared<BattleView>(); });
        engine::modules::registerModule(ConfirmationView::kPath, [] { return std::make_shared<ConfirmationView>(); });
        spacegame::showPanels();
        ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
        driver.frames(5);
        const auto ship = std::dynamic_pointer_cast<GameShip>(GameModel::instance().getShip());
        ASSERT_TRUE(ship && ship->buildings()->generateFirstBuildings({"1"}));
        ASSERT_GT(crewInStock(), 0u);
    }
    // The result queues and the globals outlive a single test, so they are cleared along with the
    // model to keep the next test from inheriting them.
    void TearDown() override
    {
        gameui::resetResultQueues();
        GameModel::resetInstance();
        resetGlobals();
    }
    static Record location() { return GameModel::instance().spaceLocation(); }
    engine::testing::TestDriver driver;
    std::string target;
};

TEST_F(GeneratedPlanetBattle, ALandingBattleWonTakesOffBackToTheSpaceMap)
{
    ASSERT_TRUE(driver.tap("planetTap_" + target));
    driver.frames(30);
    ASSERT_TRUE(driver.tap("tripButton"));
    // Time for the flight itself; the extra frames let the dialogue at its end come up before its
    // answer is tapped.
    driver.advanceMs(4200);
    driver.frames(60);
    ASSERT_TRUE(driver.tap("answer_1")) << "to the battle";
    driver.frames(30);
    ASSERT_TRUE(driver.tap("toBattleButton"));
    driver.frames(10);
    EXPECT_EQ(engine::scenes::currentSceneName(), ShuttleLandingView::kPath);
    auto scene = awaitBattle(driver);
    ASSERT_TRUE(scene && scene->arrangeView) << "the landing ends in the battle";
    EXPECT_EQ(engine::getId(location(), "planetId"), target);
    ASSERT_TRUE(scene->planetType);
    EXPECT_TRUE(engine::imageSize(scene->planetType->battleBg())) << "the battle's ground is drawn";

    ASSERT_TRUE(battlescene::dragSquad(*scene, driver));
    ASSERT_NO_FATAL_FAILURE(winByTaps(*scene, driver));
    // Lets go of the test's own hold on the finished battle before the scenes that follow it run.
    scene.reset();
    EXPECT_EQ(engine::scenes::currentSceneName(), ShuttleLandingView::kPath) << "the take-off";
    // Waits at most 40 × 250 ms = 10 s and stops as soon as the space map is current. The landing
    // view serves both the way down and the way up, so its path alone does not tell the two apart.
    for (int i = 0; i < 40 && engine::scenes::currentSceneName() != SpaceScene::kPath; ++i) {
        driver.advanceMs(250);
    }
    EXPECT_EQ(engine::scenes::currentSceneName(), SpaceScene::kPath) << "the take-off ends on the space map";
    EXPECT_FALSE(location().contains("planetId"));
    const auto cursor = GameModel::instance().getGalaxy();
    // The count is checked first because at() throws for a missing id.
    ASSERT_TRUE(cursor && cursor->planets && cursor->planets->count(target));
    EXPECT_FALSE(engine::hasField(cursor->planets->at(target)->customParams(), "enemy")) << "the planet is won";
}

TEST_F(GeneratedPlanetBattle, ABoardingInTheHangarHasNoShipAndIsWonBackToTheSpaceMap)
{
    // Puts the player at the planet directly, without the flight, and then updates the galaxy to
    // the new location.
    GameModel::instance().setSpaceLocation(Record{{"planetSystemId", "0"}, {"planetId", target}});
    GameModel::instance().updateGalaxy();
    // The dialogue's boarding answer, as the conversation hands it back to the map.
    gameui::ViewResult boarding;
    boarding.fromView = DialogView::kPath;
    boarding.dialogId = "1";
    boarding.gameEvent = GameModel::instance().events->newEvent(Record{{"t", "dialog"}});
    boarding.transitionData = Resource::newWithData(nullptr, Record{{"pvpBattleAbordaz", true}});
    std::dynamic_pointer_cast<SpaceScene>(engine::scenes::getScene(SpaceScene::kPath))->onViewResult(boarding);
    auto scene = awaitBattle(driver);
    ASSERT_TRUE(scene && scene->arrangeView);
    EXPECT_EQ(scene->map, "hangar");
    // The model keeps its ship object even in a boarding; what is missing is its picture, so the
    // view must exist and have no children.
    ASSERT_TRUE(scene->model()->tileUnitShip);
    const auto* shipView = dynamic_cast<TileShipView*>(scene->model()->tileUnitShip->view.get());
    ASSERT_TRUE(shipView);
    EXPECT_EQ(shipView->gameView->numChildren(), 0u) << "no ship is drawn";
    EXPECT_FALSE(scene->hud->queueW.backButton);

    ASSERT_TRUE(battlescene::dragSquad(*scene, driver));
    // Waits for the ship's phase, up to 10 s, because that is when the gun could otherwise be
    // used.
    for (int i = 0; i < 40 && !scene->model()->activeMolly; ++i) {
        driver.advanceMs(250);
    }
    EXPECT_FALSE(scene->hud->queueW.gunButton->enabled()) << "no gun in the hangar";
    ASSERT_NO_FATAL_FAILURE(winByTaps(*scene, driver));
    scene.reset();
    // Unlike the landing battle, there is no take-off to wait for: closing the result leads
    // straight to the map.
    EXPECT_EQ(engine::scenes::currentSceneName(), SpaceScene::kPath);
    EXPECT_FALSE(location().contains("planetId")) << "no planet in the location";
}

// A pump battle reached by a flight to the gas giant, left with the program, and continued from the main menu the
// next time.
class PumpResumed : public launch::LaunchTest {
protected:
    // Fetches the instance at each call, so no reference to it is carried over the relaunch.
    static GameModel& model() { return GameModel::instance(); }
};

TEST_F(PumpResumed, APumpBattleLeftMidFightIsContinuedFromTheMenuAndWonToSpace)
{
    launch();
    model().startGame({true});
    model().tutorial->finishTutorial();
    for (const char* id : {"1", "2"}) {
        battlescene::addToStock(battletest::liveUnit("spacesuits", id));
    }
    ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
    driver.advanceMs(700);
    // The first tap of the game on the gas giant opens its bar; the trip ends in the pump battle's offer.
    ASSERT_TRUE(driver.tap("planetTap_1"));
    driver.frames(30);
    ASSERT_TRUE(driver.tap("tripButton")) << "the gas giant's bar shows";
    // Seeded after the trip is ordered and before time moves on, so the draws made from the flight
    // onwards repeat from run to run.
    engine::seedRandom(1);
    driver.advanceMs(4200);
    driver.frames(30);
    ASSERT_TRUE(driver.tap("toBattleButton")) << "the pump battle is offered";
    driver.frames(10);
    const Record at = model().spaceLocation();
    EXPECT_EQ(engine::getId(at, "planetId"), "1");
    EXPECT_FALSE(engine::getId(at, "holeId").empty()) << "the player is at a pump";
    auto scene = awaitBattle(driver);
    ASSERT_TRUE(scene && scene->arrangeView);
    ASSERT_TRUE(battlescene::dragSquad(*scene, driver));
    // The fight is saved as it begins.
    std::map<std::string, GridPosition> positions;
    // Covers both sides, keyed by unit id, and is taken before the round below moves anybody. The
    // continued battle is compared with these places, not with those reached when the program was
    // left.
    for (const auto& unit : scene->model()->getUnits()) {
        positions[unit->uniqId()] = unit->position;
    }
    // One round of the fight, then the program is left.
    for (int i = 0; i < 40 && scene->model()->_turns < 1; ++i) {
        if (scene->model()->activeMolly) {
            scene->model()->onActionSkipTurn();
        } else if (!driver.tap("battle.wait")) {
            driver.advanceMs(500);
        }
        driver.advanceMs(1500);
    }
    EXPECT_GE(scene->model()->_turns, 1);
    // Released before the program is suspended, so that the old battle is not held by the test
    // while the new launch builds its own.
    scene.reset();
    engine::runtime::dispatchSystemEvent("applicationSuspend");

    relaunch(120);
    ASSERT_TRUE(driver.tap("resumeBtn"));
    scene = awaitBattle(driver);
    ASSERT_TRUE(scene) << "the menu continues the pump battle";
    EXPECT_FALSE(scene->arrangeView) << "no placement again";
    // The sizes are compared first because positions[] below inserts a default entry for an
    // unknown id instead of failing.
    ASSERT_EQ(scene->model()->getUnits().size(), positions.size());
    for (const auto& unit : scene->model()->getUnits()) {
        EXPECT_EQ(positions[unit->uniqId()], unit->position) << unit->uniqId() << " stands where the fight began";
        EXPECT_TRUE(scene->unitView(*unit)) << unit->uniqId();
    }
    ASSERT_NO_FATAL_FAILURE(winByTaps(*scene, driver));
    scene.reset();
    EXPECT_EQ(engine::scenes::currentSceneName(), SpaceScene::kPath);
    EXPECT_FALSE(model().spaceLocation().contains("planetId"));
}

} // namespace
