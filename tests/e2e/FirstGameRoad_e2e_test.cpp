// A new game from the main menu, as the player starts it: the comic, the space map's first steps, the landing, the
// planet's way into the house and the house's own steps, the battle, the factory and the last steps. Nothing of the
// ship is saved before the end and no house job is left behind; afterwards the game is free, and stays so resumed.
#include "TutorialEnd.hpp"
#include "support/HouseTutorial.hpp"
#include "support/Launch.hpp"

#include "GameViews/ComicsView.hpp"
#include "GameViews/PlanetView.hpp"
#include "GameViews/SpaceScene.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;

class HouseTutorialRoad : public launch::LaunchTest {
protected:
    void TearDown() override
    {
        // the hint the close cross queued would hold the next play's pop-ups
        gameui::resetResultQueues();
        LaunchTest::TearDown();
    }
    // Frames until the current scene is that one (at most `ms` of virtual time).
    bool awaitScene(const std::string& path, int ms)
    {
        for (int waited = 0; waited < ms && current() != path; waited += 250) {
            driver.advanceMs(250);
        }
        return current() == path;
    }
    // No step runs or shows and the side menu is there: the player goes where they like.
    void expectFreeGame()
    {
        ASSERT_TRUE(GameModel::instance().tutorial);
        EXPECT_FALSE(GameModel::instance().tutorial->isActive());
        EXPECT_FALSE(driver.find("manualScreen")) << "no tutorial mask shows";
        auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
        ASSERT_TRUE(side);
        EXPECT_TRUE(side->isShowed);
    }
    bool tapHole(const std::string& key)
    {
        for (int waited = 0; waited < 4000 && !driver.find("manual." + key); waited += 250) {
            driver.advanceMs(250);
        }
        EXPECT_TRUE(housetutorial::handOnHole(driver, key));
        const bool tapped = driver.tap("manual." + key);
        driver.advanceMs(500);
        return tapped;
    }
};

TEST_F(HouseTutorialRoad, FromTheMenusNewGameToTheTutorialsEndAndResumed)
{
    launch();
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(700);
    ASSERT_EQ(current(), ComicsView::kPath);
    for (int tap = 0; tap < 12 && current() == ComicsView::kPath; ++tap) {
        driver.tap("comicsFull");
        driver.advanceMs(400);
    }
    ASSERT_TRUE(awaitScene(SpaceScene::kPath, 3000));

    // the space map's steps: home, its trip, the landing
    ASSERT_TRUE(tapHole("circle_1"));
    ASSERT_TRUE(tapHole("rect_1"));
    ASSERT_TRUE(awaitScene(PlanetView::kPath, 20000)) << "the landing leads down to the planet";
    driver.advanceMs(800);

    // the planet's way into the house
    ASSERT_TRUE(tapHole("circle_3"));
    ASSERT_EQ(housetutorial::currentStep(), "c_4");
    ASSERT_TRUE(tapHole("rect_4"));
    housetutorial::playHouseSteps(driver);
    driver.advanceMs(400);

    auto planet = std::dynamic_pointer_cast<PlanetView>(engine::scenes::currentScene());
    ASSERT_TRUE(planet);
    EXPECT_TRUE(planet->tutorialMask) << "the planet shows the battle's step";
    EXPECT_TRUE(driver.find("manual.circle_11"));
    EXPECT_EQ(designed("tutor:step3"), 1u);
    EXPECT_EQ(designed("tutor:step4"), 1u);
    EXPECT_FALSE(loadObject(LoadObjectParams("GameShips"))) << "nothing of the ship is saved during the tutorial";
    const std::optional<Record> events = loadObject(LoadObjectParams("Events"));
    if (events) {
        EXPECT_EQ(engine::dumpRecord(*events).find("upgradeConverter"), std::string::npos) << "no job left";
    }

    ASSERT_NO_FATAL_FAILURE(tutorialend::playBattleFactoryAndLastSteps(driver, planet));
    expectFreeGame();
    EXPECT_EQ(engine::prefs::getString("app", "tutfin"), "+");
    EXPECT_TRUE(loadObject(LoadObjectParams("GameShips"))) << "the ship is saved at the end";

    relaunch(60);
    ASSERT_TRUE(driver.tap("resumeBtn")) << "the menu offers the saved game";
    driver.advanceMs(700);
    EXPECT_FALSE(GameModel::instance().isNewGame());
    expectFreeGame();
}

} // namespace
