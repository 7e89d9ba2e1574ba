// A home attack lost, on the shipped data, seeded, by taps and drags: a crew member, a citadel and the generated
// system once entered, the planet's 300th tick, a tap that opens the attacker's dialogue and its battle answer;
// the weak squad only waits and the attackers' own moves finish it; the window of the lost home and its cross
// lead back to the home planet.
#include "ShownBattle.hpp"
#include "support/PlanetGame.hpp"

#include "BusinessLayer/ResourceTypes.hpp"
#include "app/ScreenRegistry.hpp"

#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using engine::Record;

class HomeAttackLost : public ::testing::Test {
protected:
    void SetUp() override
    {
        planetgame::clearDocuments();
        engine::seedRandom(35);
        ASSERT_TRUE(planetgame::loadGame());
        registerBattleScreens();
        planetgame::ship()->buildings()->allBuildings().clear();
        ASSERT_TRUE(planetgame::addBuilding("citadel_1", "1,1"));
        planetgame::setCell("2,2");
        const auto crew =
            GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "1"}}}), "spacesuits"});
        ASSERT_FALSE(crew.empty());
        planetgame::ship()->stock()->addObjectForOption(crew.front(), ResourceTypes::type("stock", "spacesuits"));
        std::ofstream(engine::documentsDir() / "GamePlanetSystem_0") << "{}";
        planetgame::showPanels();
        ASSERT_TRUE(planetgame::enterPlanet());
        driver.advanceMs(400);
    }
    void TearDown() override
    {
        for (const char* path : {"GameViews.BattleView", PlanetView::kPath}) {
            engine::scenes::removeScene(path);
        }
        GameModel::resetInstance();
        resetGlobals();
        planetgame::clearDocuments();
    }
    engine::testing::TestDriver driver;
};

TEST_F(HomeAttackLost, AWeakSquadLosesTheHomeAttackAndIsBackOnTheHomePlanet)
{
    {
        auto planet = std::dynamic_pointer_cast<PlanetView>(engine::scenes::getScene(PlanetView::kPath));
        ASSERT_TRUE(planet && planet->model()->_attackToHomeTimer);
        for (int i = 0; i < 300; ++i) {
            planet->model()->_attackToHomeTimer->performTime({});
        }
    }
    ASSERT_TRUE(driver.tap("cellButton_2,2"));
    driver.advanceMs(1500);
    ASSERT_TRUE(driver.tap("answer_2")) << "the attacker's battle answer";
    ASSERT_TRUE(shownbattle::await(driver));
    ASSERT_TRUE(shownbattle::placing());
    EXPECT_FALSE(shownbattle::hasBackButton()) << "no way back from a home attack";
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
    EXPECT_EQ(engine::getId(GameModel::instance().spaceLocation(), "planetSystemId"), "1");
    EXPECT_EQ(engine::getId(GameModel::instance().spaceLocation(), "planetId"), "2");
}

} // namespace
