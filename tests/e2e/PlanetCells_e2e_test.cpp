// The home planet's quest, walls, lake and battle cells on the shipped data through the screens on the headless
// backend: a quest's dialogue ends and its cell turns to grass that can be built on; rockets bought with bombs
// break a wall, and too few bombs are refused; the lake wants a crew member and a diver's death leaves none; a
// battle cell's confirmation is left or accepted for a battle that does not exist yet.
#include "support/PlanetSceneTest.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GameViews/ConfirmationView.hpp"
#include "app/ScreenRegistry.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Each test starts on a home planet with five prepared cells: a quest, two walls, a lake hole and
// a battle. A cell's "x,y" key also names its button, so tap("cellButton_4,1") reaches the cell
// set as "4,1". The tests then read the result from the live cell, from the saved home and from
// what the screen shows.
class PlanetCellsRoad : public planetgame::PlanetSceneTest {
protected:
    // Cells and crew are changed and saved before enter() opens the planet, so the scene starts
    // from the finished state. A failed ASSERT in here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(planetgame::loadBareHome(30));
        planetgame::setCell("2,1", "mountain_0", Record{{"questData", Record{{"qType", "1"}, {"questId", "1"}}}});
        planetgame::setCell("4,1", "mountain_2", Record{{"wallsData", Record{{"armor", 5000}, {"maxarmor", 5000}}}});
        planetgame::setCell("1,2", "stones_0", Record{{"wallsData", Record{{"armor", 3000}, {"maxarmor", 3000}}}});
        planetgame::setCell("1,1", "hole_0");
        planetgame::setCell("5,3", "mountain_1", Record{{"battleData", battle()}});
        crew()->clear();
        ASSERT_TRUE(planetgame::saveAndContinue());
        planetgame::showPanels();
        enter();
    }
    static Record battle()
    {
        return Record{{"text", "ps1_p2_b1"}, {"enemies", Record{{"gray", Record::array({Record{{"id", "1"}}})}}}};
    }
    // Returns the stock's own list, not a copy, so clear() and push_back() on it change the ship's
    // crew.
    static ObjectList* crew() { return planetgame::ship()->stock()->listNamed("spacesuits"); }
    // Every tap is followed by 400 ms, so a check that must see the state just after a press calls
    // driver.tap itself.
    void tap(const std::string& name)
    {
        ASSERT_TRUE(driver.tap(name)) << name;
        driver.advanceMs(400);
    }
    // Reads the stored home rather than the model, so it shows that a change was also saved.
    static std::string savedTile(const std::string& position)
    {
        return engine::getString(planetgame::savedHomeCell(position), "_tileId");
    }
};

TEST_F(PlanetCellsRoad, AQuestEndsAndItsCellCanBeBuiltOn)
{
    tap("cellButton_2,1");
    driver.advanceMs(1200);
    ASSERT_TRUE(engine::modules::isLoaded("GameViews.DialogView")) << "the quest's dialogue opens";
    // "leave": the quest is over
    tap("answer_2");
    driver.advanceMs(400);
    EXPECT_EQ(planetgame::cellAt("2,1")->tileType(), "grass");
    auto* cellView = dynamic_cast<PlanetCellView*>(scene->view->findByName("cell_2,1"));
    ASSERT_TRUE(cellView);
    EXPECT_FALSE(cellView->typeView) << "the pole and the tile go";
    EXPECT_EQ(savedTile("2,1"), "grass");
    tap("cellButton_2,1");
    EXPECT_TRUE(scene->arrangeView) << "the free cell offers buildings";
}

// The outcome does not hang on the random draws: a rocket does 1000 to 2000, and the weakest five
// together, 5000, equal the wall's armour. One bomb pays for one rocket.
TEST_F(PlanetCellsRoad, FiveBombsFireFiveRocketsThatBreakTheWall)
{
    planetgame::setBalance("bombs", 5);
    tap("cellButton_4,1");
    ASSERT_TRUE(driver.find("shootButton"));
    EXPECT_TRUE(driver.isShown("5000-10000)"));
    tap("shootButton");
    EXPECT_EQ(planetgame::balance("bombs"), 0);
    EXPECT_FALSE(driver.find("shootButton")) << "the page closes";
    EXPECT_TRUE(driver.find("rocket"));
    driver.advanceMs(3000);
    EXPECT_EQ(planetgame::cellAt("4,1")->tileType(), "grass") << "five rockets do at least 5000";
    EXPECT_EQ(savedTile("4,1"), "grass");
}

TEST_F(PlanetCellsRoad, TooFewBombsAreRefusedUntilTheCountIsLowered)
{
    planetgame::setBalance("bombs", 1);
    tap("cellButton_1,2");
    ASSERT_TRUE(driver.isShown("3000-6000)"));
    tap("shootButton");
    driver.frames(20);
    EXPECT_TRUE(driver.isShown(LOC("bombs.notenought")));
    EXPECT_EQ(planetgame::balance("bombs"), 1) << "nothing is charged";
    driver.advanceMs(3000);
    ASSERT_TRUE(driver.find("shootButton")) << "the page stays";
    // The count opens at three. Two taps bring it to one, and the third shows that it stops there,
    // since the range shown afterwards is still that of one rocket.
    tap("rocketsMinus");
    tap("rocketsMinus");
    tap("rocketsMinus");
    EXPECT_TRUE(driver.isShown("1000-2000)"));
    tap("shootButton");
    EXPECT_EQ(planetgame::balance("bombs"), 0);
    driver.advanceMs(3000);
    // One rocket takes 1000 to 2000 from 3000, which leaves that same range, so the wall stands.
    const double left = scene->model()->tileAtPosition({1, 2})->totalHp();
    EXPECT_GE(left, 1000);
    EXPECT_LE(left, 2000);
    EXPECT_EQ(planetgame::cellAt("1,2")->tileType(), "stones_0");
}

TEST_F(PlanetCellsRoad, RocketsStillInTheAirHaveAlreadyHitTheWallWhenThePlayerLeaves)
{
    planetgame::setBalance("bombs", 1);
    tap("cellButton_1,2");
    for (int i = 0; i < 3; ++i) {
        tap("rocketsMinus");
    }
    ASSERT_TRUE(driver.tap("shootButton"));
    driver.frames(2);
    ASSERT_TRUE(driver.find("rocket")) << "the rocket is on its way";
    EXPECT_EQ(planetgame::balance("bombs"), 0);
    // The player leaves the planet before it lands.
    scene.reset();
    // The fixture's own reference is dropped before this, so it does not keep the removed scene
    // alive.
    engine::scenes::removeScene(PlanetView::kPath);
    driver.advanceMs(3000);
    const double armor = engine::asNumber(engine::field(planetgame::savedHomeCell("1,2")["wallsData"], "armor"));
    // The hit is stored at the shot, not at the landing. One hit takes 1000 to 2000 from 3000; a
    // second one on landing would leave at most 1000.
    EXPECT_GE(armor, 1000);
    EXPECT_LE(armor, 2000);
}

TEST_F(PlanetCellsRoad, TheBattleConfirmationLeavesTheBattleItsOwnPanels)
{
    registerBattleScreens();
    auto born = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "3"}}}), "spacesuits"});
    ASSERT_FALSE(born.empty());
    crew()->push_back(born.front());
    tap("cellButton_5,3");
    tap("toBattleButton");
    driver.advanceMs(1500);
    ASSERT_EQ(engine::scenes::currentSceneName(), "GameViews.BattleView");
    const std::string panels = GameModel::instance().currentActiveViewData.view;
    // rfind with start 0 can match only at the beginning, so this is a prefix test and accepts a
    // view name with more text after the scene's path.
    EXPECT_EQ(panels.rfind("GameViews.BattleView", 0), 0u) << panels;
    engine::scenes::removeScene("GameViews.BattleView");
}

TEST_F(PlanetCellsRoad, TheLakeWantsCrewAndADeadDiverLeavesNone)
{
    tap("cellButton_1,1");
    driver.frames(20);
    EXPECT_TRUE(driver.isShown(LOC("alert.noarmy")));
    EXPECT_FALSE(driver.find("diveButton"));
    driver.advanceMs(3000);

    auto born = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "3"}}}), "spacesuits"});
    ASSERT_FALSE(born.empty());
    crew()->push_back(born.front());
    planetgame::setBalance("energy", 500);
    tap("cellButton_1,1");
    ASSERT_TRUE(driver.find("diveButton"));
    for (int i = 0; i < 10; ++i) {
        tap("lakePlus");
    }
    // a first draw that kills at the deepest dive
    planetgame::seedFirstDrawAtMost(70);
    // The seed is set straight before this tap, as a random draw in between would use up the
    // lethal one.
    tap("diveButton");
    // The dive after ten lakePlus taps costs 90, so 500 becomes 410; the price is taken even
    // though the diver dies.
    EXPECT_EQ(planetgame::balance("energy"), 500 - 90);
    EXPECT_TRUE(driver.isShown(LOC("lake.res_2")));
    EXPECT_TRUE(crew()->empty());
    ASSERT_TRUE(driver.tap("confirmationClose"));
    driver.advanceMs(3000);
    tap("cellButton_1,1");
    driver.frames(20);
    EXPECT_TRUE(driver.isShown(LOC("alert.noarmy"))) << "the next dive is refused";
    EXPECT_FALSE(driver.find("diveButton"));
}

TEST_F(PlanetCellsRoad, ABattleCellIsLeftOrFought)
{
    ManagerEvents& events = *GameModel::instance().events;
    // Leaving must keep this count and accepting must raise it by exactly one, so back() below is
    // the new event.
    const size_t before = events.events().size();
    tap("cellButton_5,3");
    ASSERT_TRUE(driver.find("outBattleButton"));
    tap("outBattleButton");
    EXPECT_FALSE(driver.find("outBattleButton"));
    EXPECT_EQ(events.events().size(), before);
    EXPECT_EQ(planetgame::cellAt("5,3")->tileType(), "mountain_1");

    auto born = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "3"}}}), "spacesuits"});
    ASSERT_FALSE(born.empty());
    crew()->push_back(born.front());
    // A copy taken before the tap, so the comparison holds whatever the battle does to the cell.
    const Record cellBattle = engine::field(planetgame::cellAt("5,3")->customParams(), "battleData");
    tap("cellButton_5,3");
    // Capture starts just before the accepting tap. This test does not register the battle
    // screens, so a log line naming the scene's path is the sign that the way there was tried.
    engine::LogCapture log;
    tap("toBattleButton");
    ASSERT_EQ(events.events().size(), before + 1);
    const Record& added = events.events().back()->data();
    EXPECT_EQ(engine::getString(added, "t"), "battle");
    EXPECT_EQ(engine::field(added, "params"), cellBattle);
    EXPECT_EQ(engine::getString(engine::field(added, "initParams"), "cellPosition"), "5,3");
    bool unknown = false;
    for (const std::string& line : log.lines()) {
        unknown = unknown || line.find("GameViews.BattleView") != std::string::npos;
    }
    EXPECT_TRUE(unknown) << "the battle scene is not there yet";
}

} // namespace
