// The walls and lake pages of the confirmation screen over the planet with the shipped data, the lake's page after
// a diver's death, and the planet under the tutorial's mask at the factory's step.
#include "PlanetScreenFixture.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GameViews/ConfirmationView.hpp"
#include "Utils/Constants.hpp"

#include <array>

namespace {

using namespace screentest;

class WallsLakeScreen : public PlanetScreenTest {
protected:
    void SetUp() override
    {
        PlanetScreenTest::SetUp();
        ASSERT_TRUE(planetgame::loadBareHome(30));
        planetgame::setCell("3,2");
        planetgame::setCell("4,1", "mountain_2", Record{{"wallsData", Record{{"armor", 5000}, {"maxarmor", 5000}}}});
        planetgame::setCell("1,1", "hole_0");
        ObjectList* crew = planetgame::ship()->stock()->listNamed("spacesuits");
        auto born = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "3"}}}), "spacesuits"});
        ASSERT_FALSE(born.empty());
        crew->push_back(born.front());
        planetgame::setBalance("energy", 500);
        planetgame::showPanels();
    }
    void tapCell(const std::string& position)
    {
        ASSERT_TRUE(driver.tap("cellButton_" + position));
        run(40);
    }
};

TEST_F(WallsLakeScreen, TheWallsPageWithItsFullBar)
{
    enter();
    tapCell("4,1");
    ASSERT_TRUE(driver.find("shootButton"));
    draw("confirmation_walls");
    auto* bar = dynamic_cast<gameui::ProgressPanel*>(driver.find("rocketsBar"));
    ASSERT_TRUE(bar);
    const engine::Bounds line = bar->percentProgressLine->contentBounds();
    EXPECT_GT(line.width(), 400) << "five rockets of five fill the bar";
    // the bar's right end, clear of its caption
    EXPECT_TRUE(near(pixel(line.xMax - 12, (line.yMin + line.yMax) / 2), rgba(pColor.green), 20));
    EXPECT_TRUE(driver.isShown("5000-10000)"));
}

TEST_F(WallsLakeScreen, TheLakePageAndTheDeathPage)
{
    enter();
    tapCell("1,1");
    ASSERT_TRUE(driver.find("diveButton"));
    draw("confirmation_lake");
    EXPECT_TRUE(driver.isShown(LOC("lake.ch_1") + " 40%"));
    EXPECT_TRUE(driver.isShown(LOC("lake.ch_2") + " 40%"));
    auto* bar = dynamic_cast<gameui::ProgressPanel*>(driver.find("lakeBar"));
    ASSERT_TRUE(bar);
    const engine::Bounds line = bar->percentProgressLine->contentBounds();
    EXPECT_TRUE(near(pixel(line.xMax - 8, (line.yMin + line.yMax) / 2), rgba(pColor.green), 20)) << "the bar at 50";

    // the deepest dive, with a first draw that kills
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(driver.tap("lakePlus"));
        run(20);
    }
    planetgame::seedFirstDrawAtMost(70);
    ASSERT_TRUE(driver.tap("diveButton"));
    run(60);
    auto* text = driver.find("lakeResultText");
    ASSERT_TRUE(text);
    draw("confirmation_lake_death");
    EXPECT_TRUE(anyNear(text->contentBounds(), rgba(pColor.red))) << "the death is told in red";
    EXPECT_FALSE(driver.find("diveButton"));
    EXPECT_TRUE(planetgame::ship()->stock()->listNamed("spacesuits")->empty());
}

TEST_F(WallsLakeScreen, ThePlanetUnderTheFactoryStepsMask)
{
    planetgame::setCell("4,3");
    ASSERT_TRUE(planetgame::addBuilding("house_3", "2,3"));
    GameModel::instance().tutorial->startGame();
    GameModel::instance().tutorial->currentId = "c_16";
    enter();
    run(40);
    ASSERT_TRUE(scene->tutorialMask);
    draw("planet_tutorial_c16");
    // the hole over cell 4,3 shows the planet as it is, the dark layer below the grid (where no camp of the
    // start's draws stands) halves it
    const Rgba hole = pixel(667 + 236, 375 + 60 + 70);
    const Rgba dark = pixel(667 - 236 - 150, 375 + 60 + 220);
    EXPECT_GT(static_cast<int>(hole[0]) + hole[1] + hole[2], static_cast<int>(dark[0]) + dark[1] + dark[2] + 60);

    // the hole circles cell 4,3 alone: beside the hand its centre row shows as bare, the foot of cell 4,2 above
    // stays under the dark layer
    engine::DisplayObject* cell = driver.find("cellButton_4,3");
    engine::DisplayObject* above = driver.find("cellButton_4,2");
    ASSERT_TRUE(cell && above);
    const engine::Bounds c = cell->contentBounds();
    const engine::Bounds a = above->contentBounds();
    const float x = (c.xMin + c.xMax) / 2;
    const std::array<engine::Point, 2> points{{{x - 45, (c.yMin + c.yMax) / 2}, {x, a.yMax - 15}}};
    std::array<Rgba, 2> masked{};
    for (size_t i = 0; i < points.size(); ++i) {
        masked[i] = pixel(points[i].x, points[i].y);
    }
    scene->closeTutorialMask();
    run(2);
    draw("planet_tutorial_c16_bare");
    const auto sum = [](const Rgba& p) { return static_cast<int>(p[0]) + p[1] + p[2]; };
    EXPECT_TRUE(near(masked[0], pixel(points[0].x, points[0].y), 12)) << "the cell's centre lies in the hole";
    EXPECT_LT(sum(masked[1]), sum(pixel(points[1].x, points[1].y)) * 3 / 4) << "the cell above is darkened";
}

} // namespace
