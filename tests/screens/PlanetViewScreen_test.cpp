// The planet scene drawn with the shipped data: the home planet with buildings on every row, the ship, the
// lake, a quest pole, a squatter pole and a wall, green and red production bubbles; a camp on a hole of another
// planet; and a "sea" planet whose backdrop is scaled to the visible width.
#include "ScreenFixture.hpp"

#include "support/PlanetGame.hpp"

#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "GameViews/PlanetView/PlanetGrid.hpp"
#include "Utils/Constants.hpp"

#include <engine/frame_clock.hpp>
#include <engine/random.hpp>

#include <filesystem>

namespace {

using namespace screentest;
using engine::Record;

class PlanetViewScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The frames below step the virtual clock, whatever time the drawing takes.
        engine::runtime::setFrameClock(nullptr);
        planetgame::clearDocuments();
        engine::seedRandom(26);
        setScreenMetrics({});
        ASSERT_TRUE(planetgame::loadGame());
        planetgame::ship()->buildings()->allBuildings().clear();
    }
    void TearDown() override
    {
        engine::scenes::removeScene(PlanetView::kPath);
        GameModel::resetInstance();
        resetGlobals();
        setScreenMetrics({});
        ScreenTest::TearDown();
    }
    // The x extent of the pixels on a line that differ from the backdrop at the screen's left edge.
    int spanAt(int y) const
    {
        const Rgba ground = pixel(20, static_cast<float>(y));
        int first = -1, last = -1;
        for (int x = 10; x < 1324; ++x) {
            if (!near(pixel(static_cast<float>(x), static_cast<float>(y)), ground, 8)) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return first < 0 ? 0 : last - first;
    }
};

TEST_F(PlanetViewScreen, TheHomePlanetWithBuildingsShipPolesAndBubbles)
{
    planetgame::setCell("1,1", "hole_0");
    planetgame::setCell("3,1", "mountain_1", Record{{"questData", {{"questId", "1"}, {"qType", "1"}}}});
    planetgame::setCell("5,1", "nelegal", Record{{"battleData", {{"text", "x"}}}});
    planetgame::setCell("4,1", "stones_0", Record{{"wallsData", {{"armor", 40}, {"maxarmor", 100}}}});
    planetgame::setCell("3,2");
    planetgame::setCell("3,3");
    auto farm = planetgame::addBuilding("farm_1", "2,3");
    auto plant = planetgame::addBuilding("plant_1", "4,3");
    planetgame::addBuilding("citadel_1", "1,3");
    planetgame::addBuilding("energy_1", "5,3");
    planetgame::addBuilding("house_1", "1,2");
    planetgame::addBuilding("farm_1", "2,2");
    planetgame::addBuilding("factory_1", "4,2");
    planetgame::addBuilding("energy_1", "5,2");
    planetgame::addBuilding("farm_1", "2,1");
    ASSERT_TRUE(farm && plant);
    farm->setCurrentGeneratedValue(5);
    plant->setCurrentGeneratedValue(static_cast<int64_t>(plant->maxGenerateCapacity()->v));
    planetgame::showPanels();
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    run(40);
    draw("planet_home");

    // The ship's cell, left of the ship's picture, is the ship's green.
    EXPECT_TRUE(near(pixel(575, 385), {65, 120, 35, 255}, 3)) << pixel(575, 385)[0] << "," << pixel(575, 385)[1];
    // The farm's green bubble and the plant's red one over their buildings in the front row.
    const double front = scene->baselineY();
    const double bubbleY = front - 40 * planetgrid::contentScale(3);
    const float farmX = static_cast<float>(centerX + (2 - 3) * planetgrid::kCellWidth);
    const float plantX = static_cast<float>(centerX + (4 - 3) * planetgrid::kCellWidth);
    const Rgba green = pixel(farmX, static_cast<float>(bubbleY - 34));
    EXPECT_GT(green[1], green[0] + 40) << green[0] << "," << green[1] << "," << green[2];
    const Rgba red = pixel(plantX, static_cast<float>(bubbleY - 34));
    EXPECT_GT(red[0], red[1] + 60) << red[0] << "," << red[1] << "," << red[2];
    // Perspective: the front row spreads wider than the back row.
    const int frontSpan = spanAt(static_cast<int>(front + 50));
    const int backSpan = spanAt(static_cast<int>(planetgrid::rowY(1, front) - 40));
    EXPECT_GT(frontSpan, backSpan + 100) << frontSpan << " " << backSpan;
}

TEST_F(PlanetViewScreen, TheHomePlanetLeftAloneRedrawsLittleAndTheSamePicture)
{
    auto farm = planetgame::addBuilding("farm_1", "2,3");
    planetgame::addBuilding("citadel_1", "1,3");
    planetgame::addBuilding("energy_1", "5,3");
    planetgame::addBuilding("factory_1", "4,2");
    ASSERT_TRUE(farm);
    farm->setCurrentGeneratedValue(5);
    planetgame::showPanels();
    ASSERT_TRUE(planetgame::enterPlanet());
    run(40);
    const double share = expectPartialFramesMatchWhole(30);
    EXPECT_LT(share, 0.10) << "of the window redrawn per idle frame";
}

// One cell of each kind in the back row: the quest's marked site, the battle's camp, the unlawful camp, the wall;
// each shows its own colours and no other's; and a lake in the front row, water within a sandy shore.
TEST_F(PlanetViewScreen, EachCellKindHasItsOwnPicture)
{
    planetgame::setCell("1,1", "mountain_1", Record{{"questData", {{"questId", "1"}, {"qType", "1"}}}});
    planetgame::setCell("2,1", "mountain_0", Record{{"battleData", {{"text", "x"}}}});
    planetgame::setCell("4,1", "nelegal", Record{{"battleData", {{"text", "x"}}}});
    planetgame::setCell("5,1", "stones_0", Record{{"wallsData", {{"armor", 40}, {"maxarmor", 100}}}});
    planetgame::setCell("1,3", "hole_0");
    planetgame::showPanels();
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    run(40);
    draw("planet_cell_kinds");

    // the back row's cells stand about 200 apart, their pictures between y 150 and 255
    struct Kind {
        const char* what;
        int x;
        Rgba colour;
    };
    const Kind kinds[] = {
        {"quest site", 282, {0xff, 0xd2, 0x3f, 255}},
        {"enemy camp", 483, {0xc0, 0x39, 0x2b, 255}},
        {"unlawful camp", 885, {0x8e, 0x44, 0xad, 255}},
        {"wall", 1086, {0xb5, 0x65, 0x3d, 255}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        for (const Kind& cell : kinds) {
            const int found = count(kind.colour, cell.x - 80, 150, cell.x + 80, 255, 10);
            if (&cell == &kind) {
                EXPECT_GT(found, 150) << "its own cell";
            } else {
                EXPECT_LT(found, 40) << "the cell of the " << cell.what;
            }
        }
        EXPECT_LT(count({0x3f, 0x8f, 0xd8, 255}, kind.x - 80, 150, kind.x + 80, 255, 10), 40) << "no water";
    }
    // the lake's water and its sandy shore, in the front row's first cell
    EXPECT_GT(count({0x3f, 0x8f, 0xd8, 255}, 90, 400, 300, 530, 10), 3000);
    EXPECT_GT(count({0xd0, 0xb8, 0x78, 255}, 70, 395, 320, 535, 30), 150);
}

// Away from home a hole is an obstacle like a mountain: a camp on one stands in a pit, not on water.
TEST_F(PlanetViewScreen, ACampOnAHoleAwayFromHomeStandsOnNoWater)
{
    ASSERT_TRUE(
        planetgame::loadGame(Record{{"planetSystemId", "1"}, {"planetId", "3"}, {"holeIds", "-1"}, {"holeId", "-1"}}));
    const auto* planet = dynamic_cast<const GameSpaceBodyPlanet*>(GameModel::instance().getGalaxy()->planet.get());
    ASSERT_TRUE(planet && !planet->homeplanet());
    planetgame::setCell("1,3", "hole_0", Record{{"battleData", {{"text", "x"}}}});
    planetgame::showPanels();
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    run(40);
    draw("planet_camp_on_hole");
    EXPECT_GT(count({0xc0, 0x39, 0x2b, 255}, 70, 330, 320, 535, 10), 150) << "the camp";
    EXPECT_LT(count({0x3f, 0x8f, 0xd8, 255}, 70, 395, 320, 535, 10), 40) << "no water";
}

TEST_F(PlanetViewScreen, ASeaPlanetsBackdropTakesTheVisibleWidth)
{
    // a letterboxed window that shows 40 units more on each side
    setScreenMetrics({.centerX = 667, .centerY = 375, .screenW = 1334, .screenH = 750, .originX = -40, .originY = -20});
    Record files = Record::object();
    for (const char* art : {"bg", "grass", "hole_0", "mountain_0", "mountain_1", "mountain_2", "stones_0"}) {
        files[std::string("battle-") + art] = "ocean";
    }
    GameModel::instance().getGalaxy()->planetType = PlanetType("sea", Record{{"files", files}});
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    run(20);
    draw("planet_sea");
    ASSERT_TRUE(scene->backdrop() && scene->backdrop()->numChildren() == 1);
    const engine::DisplayObject& backdrop = *scene->backdrop()->child(0);
    EXPECT_NEAR(backdrop.width, 1334 * (1334 + 80) / 1334.0, 0.01);
    EXPECT_NEAR(backdrop.y, 375, 0.01);
    EXPECT_NEAR(scene->baselineY(), 750 - 290 - 5, 0.01) << "the grid rises by a quarter of the letterbox";
    // the ocean's sand from edge to edge
    for (const float x : {1.0f, 1332.0f}) {
        const Rgba sand = pixel(x, 10);
        EXPECT_GT(sand[0], sand[2] + 60) << x;
    }
}

} // namespace
