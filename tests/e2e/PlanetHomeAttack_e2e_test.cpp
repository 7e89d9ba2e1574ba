// A home attack on the shipped data: with a crew member, a citadel and the generated system once entered, the
// first tap after 300 ticks of the planet opens the attacker's dialogue instead of the build panel, and its battle
// answer adds a battle event weakened by the ship's model, which heads for the battle scene. There a weak squad
// only waits, the attackers' own moves finish it, and the window of the lost home leads back to the home planet.
#include "ShownBattle.hpp"
#include "support/PlanetSceneTest.hpp"

#include "BusinessLayer/ResourceTypes.hpp"
#include "app/ScreenRegistry.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace {

using engine::Record;

// Puts the attack's conditions in place before the planet opens, so a test only has to tick the
// timer and tap a cell. The ticks alone open nothing: the attack waits for the next tap and takes
// it in place of the cell.
class HomeAttackRoad : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(planetgame::loadBareHome(31));
        ASSERT_TRUE(planetgame::addBuilding("citadel_1", "1,1"));
        planetgame::setCell("2,2");
        const auto crew =
            GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "1"}}}), "spacesuits"});
        ASSERT_FALSE(crew.empty());
        planetgame::ship()->stock()->addObjectForOption(crew.front(), ResourceTypes::type("stock", "spacesuits"));
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before enter() opens the planet.
        std::ofstream(engine::documentsDir() / "GamePlanetSystem_0") << "{}";
        planetgame::showPanels();
        enter();
    }
    // Calls the timer's action directly, so 300 ticks need no simulated time. It goes through
    // scene, so it must run before a test lets go of the scene.
    void tick(int times)
    {
        for (int i = 0; i < times; ++i) {
            scene->model()->_attackToHomeTimer->performTime({});
        }
    }
};

TEST_F(HomeAttackRoad, TheTapAfterThreeHundredTicksOpensTheAttackAndItsBattleAnswerHeadsForTheBattle)
{
    ASSERT_TRUE(scene->model()->_attackToHomeTimer);
    // 299 is the last count at which a tap still opens the build panel; the single tick further
    // down reaches 300 and proves the edge.
    tick(299);
    ASSERT_TRUE(driver.tap("cellButton_2,2"));
    driver.advanceMs(400);
    EXPECT_TRUE(scene->arrangeView) << "before the 300th tick a tap acts normally";
    tick(1);
    ASSERT_TRUE(driver.tap("cellButton_2,2"));
    driver.advanceMs(1500);
    EXPECT_FALSE(scene->arrangeView) << "the attack takes the tap";
    EXPECT_EQ(GameModel::instance().currentActiveViewData.view, "GameViews.DialogView");
    ASSERT_TRUE(driver.find("answer_2"));

    engine::LogCapture log;
    ASSERT_TRUE(driver.tap("answer_2"));
    driver.advanceMs(1500);
    const EventList& events = GameModel::instance().events->events();
    // The list may hold events of other kinds, so the battle is looked up by its "t" and not by
    // its place.
    const auto battle = std::find_if(events.begin(), events.end(), [](const auto& event) {
        return event && engine::getString(event->data(), "t") == "battle";
    });
    ASSERT_NE(battle, events.end()) << "the battle event joins the events list";
    const Record params = engine::getRecord((*battle)->data(), "params");
    EXPECT_TRUE(engine::getBool(params, "homeattack"));
    EXPECT_EQ(engine::getRecord(params, "receivedBattleData"),
              (Record{{"enemy_armor_-10", true}, {"enemy_life_-10", true}}))
        << "ship 1 takes 10% off the attackers";
    EXPECT_FALSE(engine::getRecord(params, "enemies").empty());
    EXPECT_FALSE(engine::hasField((*battle)->data(), "initParams")) << "tied to no cell";
    // This test does not register the battle screens, so the attempt to open the scene is looked
    // for in the log.
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find("GameViews.BattleView") != std::string::npos;
    })) << testing::PrintToString(log.lines());
}

TEST_F(HomeAttackRoad, PayingTheRaidersOffTakesTheirPriceAndStartsNoBattle)
{
    const char* const kinds[] = {"energy", "metals", "food"};
    std::map<std::string, double> before;
    for (const char* kind : kinds) {
        // All three get the same odd balance, so the price is the same whichever is asked for:
        // half of 41 is 20.5, rounded up to 21, which leaves 20.
        planetgame::setBalance(kind, 41);
        before[kind] = planetgame::balance(kind);
    }
    tick(300);
    ASSERT_TRUE(driver.tap("cellButton_2,2"));
    driver.advanceMs(1500);
    ASSERT_EQ(GameModel::instance().currentActiveViewData.view, "GameViews.DialogView");
    // No shown text may still carry an "@homeattack" marker in place of its words.
    for (const std::string& text : driver.shownTexts()) {
        EXPECT_EQ(text.find("@homeattack"), std::string::npos) << text;
    }
    EXPECT_TRUE(driver.isShown("They want 21 ")) << "half of 41, rounded up";
    EXPECT_TRUE(driver.isShown("cut their armour by 10%")) << "ship 1";

    ASSERT_TRUE(driver.tap("answer_1"));
    driver.advanceMs(1500);
    // Which resource pays is left open: a balance that changed must be lower by exactly 21, and
    // only one may change.
    int paid = 0;
    for (const char* kind : kinds) {
        const double now = planetgame::balance(kind);
        if (now != before[kind]) {
            EXPECT_EQ(now, before[kind] - 21) << kind;
            ++paid;
        }
    }
    EXPECT_EQ(paid, 1) << "one resource pays";
    for (const auto& event : GameModel::instance().events->events()) {
        EXPECT_NE(engine::getString(event->data(), "t"), "battle");
    }
    EXPECT_NE(GameModel::instance().currentActiveViewData.view, "GameViews.DialogView");
}

TEST_F(HomeAttackRoad, AWeakSquadLosesTheHomeAttackAndIsBackOnTheHomePlanet)
{
    registerBattleScreens();
    tick(300);
    // Released after the last tick and before the battle scene takes over, so the fixture does not
    // keep the planet scene alive.
    scene.reset();
    ASSERT_TRUE(driver.tap("cellButton_2,2"));
    driver.advanceMs(1500);
    ASSERT_TRUE(driver.tap("answer_2")) << "the attacker's battle answer";
    ASSERT_TRUE(shownbattle::await(driver));
    ASSERT_TRUE(shownbattle::placing());
    EXPECT_FALSE(shownbattle::hasBackButton()) << "no way back from a home attack";
    // Read before the fight, as the check after the defeat needs the balance from before the loss.
    const double metals = planetgame::balance("metals");
    ASSERT_TRUE(shownbattle::dragSquad(driver));
    shownbattle::weaken(true);
    ASSERT_TRUE(shownbattle::playToTheEnd(driver, true)) << "the attackers' own moves finish the squad";
    driver.advanceMs(1000);
    ASSERT_TRUE(shownbattle::resultWindowOpen());
    EXPECT_TRUE(driver.isShown(LOC("battle.homelose")));
    EXPECT_LT(planetgame::balance("metals"), metals) << "the attackers take half";
    ASSERT_TRUE(shownbattle::closeResult(driver));
    EXPECT_EQ(engine::scenes::currentSceneName(), PlanetView::kPath);
    // The way back must lead to planet 2 of system 1, not just to some planet scene.
    EXPECT_EQ(engine::getId(GameModel::instance().spaceLocation(), "planetSystemId"), "1");
    EXPECT_EQ(engine::getId(GameModel::instance().spaceLocation(), "planetId"), "2");
    engine::scenes::removeScene("GameViews.BattleView");
}

} // namespace
