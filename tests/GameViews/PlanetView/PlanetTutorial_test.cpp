// The tutorial's steps on the home planet with the shipped tutorial script: taps beside the holes of the house
// steps do nothing, the holes do the tap for the player; the factory is built free; every tap moves the last
// steps on, and their end finishes the tutorial, shows the side panel and saves the ship.
#include "support/PlanetGame.hpp"
#include "support/StandInScreen.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"

#include <engine/files.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// The cell holes of the shipped script, in screen points; the panel steps' holes lie on their buttons.
constexpr float kHouseHoleX = 667 - 236, kCellHoleY = 375 + 85;
// The mirror image of the house's hole about x 667: 431 and 903, both at height 460. They lie on
// the cells 2,3 and 4,3 that SetUp prepares.
constexpr float kBattleHoleX = 667 + 236;

class PlanetTutorial : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::seedRandom(16);
        planetgame::clearDocuments();
        ASSERT_TRUE(planetgame::loadGame());
        standin::reset();
        for (const char* path : {"GameViews.ConverterView", "GameViews.FactoryView", "GameViews.DialogView"}) {
            standin::registerStandIn(path);
        }
        planetgame::ship()->buildings()->allBuildings().clear();
        ASSERT_TRUE(planetgame::addBuilding("house_3", "2,3"));
        planetgame::setCell("4,3");
        planetgame::showPanels();
        tutorial().startGame();
        ASSERT_TRUE(tutorial().isActive());
    }
    void TearDown() override
    {
        scene.reset();
        standin::reset();
        planetgame::endGame();
        planetgame::clearDocuments();
    }
    static ManagerTutorial& tutorial() { return *GameModel::instance().tutorial; }
    void enterAt(const std::string& step)
    {
        // Set before the planet is entered, so that the scene comes up with this step. The earlier
        // steps are skipped, so whatever they would have prepared must come from SetUp or the
        // test.
        tutorial().currentId = step;
        scene = planetgame::enterPlanet();
        ASSERT_TRUE(scene);
        driver.advanceMs(600);
    }
    void tap(float x, float y)
    {
        driver.tapAt(x, y);
        // Gives the transitions started by the tap time to run, so the checks that follow see the
        // result.
        driver.advanceMs(400);
    }
    // A tap at the centre of the shown object, through the mask above it.
    void tapOn(const std::string& name)
    {
        engine::DisplayObject* target = driver.find(name);
        // A failed assertion leaves only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(target) << name;
        const engine::Bounds box = target->contentBounds();
        // The centre is worked out at the moment of the tap, so a panel that has moved is still
        // hit.
        tap((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
    }

    std::shared_ptr<PlanetView> scene;
    engine::testing::TestDriver driver;
};

// One tap in a hole does two things: it carries out the action for the player and moves the script
// on by one step.
TEST_F(PlanetTutorial, TheHouseStepsWaitForTheirHolesAndOpenTheHouse)
{
    enterAt("c_3");
    ASSERT_TRUE(scene->tutorialMask) << "the step's mask shows over the planet";
    tap(1250, 80);
    // This point lies on the free cell 4,3, which would answer a tap outside the tutorial; here
    // the mask keeps it from the planet.
    tap(kBattleHoleX, kCellHoleY);
    EXPECT_EQ(tutorial().currentId, "c_3") << "taps beside the hole do nothing";
    EXPECT_TRUE(scene->tutorialMask);
    EXPECT_FALSE(scene->buildingInfoView);

    tap(kHouseHoleX, kCellHoleY);
    ASSERT_TRUE(scene->buildingInfoView) << "the house's panel opens for the player";
    EXPECT_EQ(tutorial().currentId, "c_4");
    ASSERT_TRUE(scene->tutorialMask);
    // The hole has moved to the enter button, so a tap elsewhere must not open the house's window.
    tap(100, 100);
    EXPECT_EQ(standin::count("GameViews.ConverterView"), 0u);
    tapOn("onenterbutton");
    EXPECT_EQ(tutorial().currentId, "c_5");
    EXPECT_FALSE(scene->tutorialMask);
    ASSERT_EQ(standin::count("GameViews.ConverterView"), 1u) << "the enter button is pressed for the player";
}

TEST_F(PlanetTutorial, TheFactoryIsBuiltFreeOnTheClearedCellAndEntered)
{
    // Read before the first step, so that the comparison after building covers the whole sequence.
    const double metals = planetgame::balance("metals"), energy = planetgame::balance("energy");
    enterAt("c_16");
    // The house's hole worked at c_3, but c_16 has its hole over the other cell, so the same tap
    // is now ignored.
    tap(kHouseHoleX, kCellHoleY);
    EXPECT_EQ(tutorial().currentId, "c_16");
    tap(kBattleHoleX, kCellHoleY);
    ASSERT_TRUE(scene->arrangeView) << "the cleared cell's build panel opens";
    // The step picks the second building on offer, so there must be at least two groups.
    ASSERT_GE(scene->arrangeUnitGroups.size(), 2u);
    EXPECT_TRUE(scene->arrangeUnit) << "the second building is chosen";
    EXPECT_EQ(tutorial().currentId, "c_17");
    tapOn("buildButton");
    EXPECT_EQ(tutorial().currentId, "c_18");
    // The building and its panel appear during an animation that outlasts the 400 ms after a tap.
    driver.advanceMs(1000);
    const PlanetTileUnitPtr built = scene->model()->otherUnitInTile(*scene->model()->tileAtPosition({4, 3}));
    ASSERT_TRUE(built);
    EXPECT_EQ(buildingTypeOf(*built), "factory");
    EXPECT_EQ(planetgame::balance("metals"), metals);
    EXPECT_EQ(planetgame::balance("energy"), energy) << "nothing is charged";
    EXPECT_FALSE(scene->arrangeView);
    ASSERT_TRUE(scene->buildingInfoView) << "the factory's panel opens at the animation's half";
    ASSERT_TRUE(scene->tutorialMask);
    tap(200, 200);
    EXPECT_EQ(tutorial().currentId, "c_18") << "a tap beside the enter button does nothing";
    tapOn("onenterbutton");
    EXPECT_EQ(tutorial().currentId, "c_19");
    EXPECT_EQ(standin::count("GameViews.FactoryView"), 1u);
    // SetUp cleared the saved documents, so a ship found here could only have been saved during
    // this test.
    EXPECT_FALSE(loadObject(LoadObjectParams("GameShips"))) << "nothing is saved while the tutorial runs";
}

TEST_F(PlanetTutorial, EveryTapMovesTheLastStepsOnUntilTheTutorialEnds)
{
    // c_20 belongs to the factory's window, so the planet waits without a mask until that window
    // reports back.
    enterAt("c_20");
    EXPECT_FALSE(scene->tutorialMask) << "the planet shows no step of the factory window";
    gameui::ViewResult back;
    // The result is made by hand in place of closing the window; the scene recognises the return
    // by this name.
    back.fromView = "GameViews.FactoryView";
    scene->onViewResult(back);
    EXPECT_EQ(tutorial().currentId, "c_21");
    auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
    ASSERT_TRUE(side);
    EXPECT_FALSE(side->isShowed);
    // Three unrelated points, since these steps accept a tap anywhere. The first tap leaves c_21
    // for c_22, the last one arrives at c_24.
    const std::vector<std::pair<float, float>> taps{{5, 745}, {667, 375}, {1100, 300}};
    const std::vector<std::string> steps{"c_22", "c_23", "c_24"};
    for (size_t i = 0; i < taps.size(); ++i) {
        ASSERT_TRUE(scene->tutorialMask) << i;
        tap(taps[i].first, taps[i].second);
        EXPECT_EQ(tutorial().currentId, steps[i]);
    }
    ASSERT_TRUE(scene->buildingInfoView) << "the ship's panel is open at the last step";
    EXPECT_TRUE(driver.find("flyAwayButton"));
    // The fourth tap ends c_24, the last step, and with it the tutorial.
    tap(900, 100);
    EXPECT_FALSE(scene->tutorialMask);
    EXPECT_FALSE(scene->buildingInfoView);
    EXPECT_FALSE(tutorial().isActive());
    driver.advanceMs(600);
    EXPECT_TRUE(side->isShowed) << "the side panel shows from now on";
    EXPECT_TRUE(loadObject(LoadObjectParams("GameShips"))) << "the ship is saved at the end";
}

TEST_F(PlanetTutorial, OutsideTheTutorialTheFactoryWindowsReturnOnlyRecomputesItsAlert)
{
    ASSERT_TRUE(planetgame::addBuilding("factory_1", "4,3"));
    // SetUp started the tutorial, so it has to be finished before the scene is entered.
    tutorial().finishTutorial();
    scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    driver.advanceMs(400);
    auto* factory = dynamic_cast<PlanetUnitView*>(scene->view->findByName("unit_4,3"));
    ASSERT_TRUE(factory);
    ObjectList* trophies = planetgame::ship()->stock()->listNamed("trophies");
    ASSERT_TRUE(trophies);
    // With no trophies, the direct recalculation must leave the factory without an alert, whatever
    // the shipped stock held.
    trophies->clear();
    scene->calcFactoryCanConvert();
    EXPECT_FALSE(factory->specialAlertView);
    auto built = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "1"}}}), "gray"});
    ASSERT_FALSE(built.empty());
    // The trophy goes into the stock without the scene being told, so only the window's return can
    // bring up the alert.
    trophies->push_back(built.front());
    gameui::ViewResult back;
    back.fromView = "GameViews.FactoryView";
    scene->onViewResult(back);
    EXPECT_TRUE(factory->specialAlertView) << "a trophy waits to be taken apart";
    EXPECT_FALSE(scene->tutorialMask);
}

} // namespace
