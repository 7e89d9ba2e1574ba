// The planet's bottom panels on the shipped data through the screen on the headless backend: a free grass cell
// opens the build panel, a farm is chosen, previewed, built and paid for once; too little metal shows the pop-up
// and builds nothing; a building's and the ship's information panels show their buttons.
#include "support/PlanetSceneTest.hpp"

#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/gameui/Windows.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Drives the planet scene's bottom panels with taps and checks the result in the scene, the game
// model and the saved ship. SetUp builds a planet with one farm at "1,2" and a free cell at "2,2",
// passes it through a save and a continue, then enters the scene with known balances. The building
// tests share openBuildPanelWithFarm, which stops just before the build button, so each test
// decides what the player can pay. The item size test at the end needs no scene.
class PlanetPanelsRoad : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        // The farm and the free cell are laid before the save and continue, and the balances after
        // it, so the scene opens with exactly 500 of each resource.
        ASSERT_TRUE(planetgame::loadBareHome(28));
        ASSERT_TRUE(planetgame::addBuilding("farm_1", "1,2"));
        planetgame::setCell("2,2");
        ASSERT_TRUE(planetgame::saveAndContinue());
        planetgame::showPanels();
        planetgame::setBalance("metals", 500);
        planetgame::setBalance("energy", 500);
        enter();
    }
    // Counts the matches instead of stopping at the first, so a farm built twice on one cell would
    // give 2 and fail the test.
    static size_t buildingsAt(const std::string& position)
    {
        size_t count = 0;
        for (const GameObjectPtr& building : planetgame::ship()->buildings()->allBuildings()) {
            count += engine::getString(building->customParams(), "position") == position ? 1 : 0;
        }
        return count;
    }
    // Leaves the farm chosen and nothing paid. The 400 ms after the cell tap let the panel open
    // before its farm item is tapped.
    void openBuildPanelWithFarm()
    {
        ASSERT_TRUE(driver.tap("cellButton_2,2"));
        driver.advanceMs(400);
        ASSERT_TRUE(scene->arrangeView) << "a free grass cell opens the build panel";
        EXPECT_TRUE(scene->model()->tileAtPosition({2, 2})->selectedForPlayerArrange);
        ASSERT_TRUE(driver.tap("arrange_farm_1"));
        driver.frames(2);
    }
};

TEST_F(PlanetPanelsRoad, AFarmIsPreviewedBuiltAndPaidForOnce)
{
    openBuildPanelWithFarm();
    ASSERT_TRUE(scene->arrangeUnit) << "the chosen farm is previewed on the cell";
    auto* preview = driver.find("arrangePreview");
    ASSERT_TRUE(preview);
    EXPECT_FLOAT_EQ(preview->alpha, 0.5f);
    EXPECT_EQ(buildingsAt("2,2"), 0u) << "the preview is not built";
    ASSERT_TRUE(driver.tap("buildButton"));
    // a second press before the panel closes builds nothing more
    driver.tap("buildButton");
    EXPECT_EQ(planetgame::balance("metals"), 450);
    EXPECT_EQ(planetgame::balance("energy"), 470);
    EXPECT_EQ(buildingsAt("2,2"), 1u);
    // Payment and building are checked before this wait and again after it, so a late second
    // charge during the closing animation would show.
    driver.advanceMs(1200);
    EXPECT_EQ(planetgame::balance("metals"), 450);
    EXPECT_EQ(buildingsAt("2,2"), 1u);
    EXPECT_FALSE(scene->arrangeView) << "the panel closes at the animation's half";
    EXPECT_FALSE(driver.find("spark"));
    auto* built = dynamic_cast<PlanetUnitView*>(driver.find("unit_2,2"));
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->gameView->isVisible);
    EXPECT_FALSE(scene->model()->tileAtPosition({2, 2})->selectedForPlayerArrange);
    const std::optional<Record> saved = loadObject(LoadObjectParams("GameShips"));
    ASSERT_TRUE(saved);
    // The quotes are part of the searched text, so a position such as "12,2" cannot match.
    EXPECT_NE(saved->dump().find("\"2,2\""), std::string::npos) << "the ship's file holds the farm at its cell";
}

TEST_F(PlanetPanelsRoad, TooLittleMetalShowsThePopUpAndBuildsNothing)
{
    // Energy stays at 500, so metal alone is short: 10 against a price of 50. The unchanged energy
    // below shows that no part of the price is taken.
    planetgame::setBalance("metals", 10);
    openBuildPanelWithFarm();
    ASSERT_TRUE(driver.tap("buildButton"));
    driver.frames(30);
    EXPECT_TRUE(driver.isShown(LOC("main.notEnoughtResource")));
    EXPECT_EQ(planetgame::balance("metals"), 10);
    EXPECT_EQ(planetgame::balance("energy"), 500);
    EXPECT_EQ(buildingsAt("2,2"), 0u);
    EXPECT_TRUE(scene->arrangeView) << "the panel stays open";
}

TEST_F(PlanetPanelsRoad, TheInformationPanelsOfAFarmAndOfTheShip)
{
    // a first tap collects what the farm made while the game was away; the next opens its panel
    auto* farmView = dynamic_cast<PlanetUnitView*>(driver.find("unit_1,2"));
    ASSERT_TRUE(farmView);
    // A tap collects while the bubble is there and opens the panel when it is not. Without this
    // condition a farm with no harvest would get a second tap on its already open panel.
    if (farmView->resourceUpdatesView) {
        ASSERT_TRUE(driver.tap("unitButton_1,2"));
        driver.advanceMs(400);
    }
    ASSERT_TRUE(driver.tap("unitButton_1,2"));
    driver.advanceMs(400);
    ASSERT_TRUE(scene->buildingInfoView);
    EXPECT_TRUE(scene->model()->tileAtPosition({1, 2})->selectedForBuildingInfo);
    EXPECT_TRUE(driver.find("fillingScale"));
    EXPECT_TRUE(driver.find("storeBar"));
    EXPECT_TRUE(driver.find("improveButton")) << "a farm below its top level can be improved";
    EXPECT_FALSE(driver.find("destroyButton"));

    // the ship's bombs are collected first, as the farm's harvest
    auto* shipView = dynamic_cast<PlanetUnitView*>(driver.find("ship"));
    ASSERT_TRUE(shipView);
    if (shipView->resourceUpdatesView) {
        ASSERT_TRUE(driver.tap("shipButton"));
        driver.advanceMs(400);
    }
    ASSERT_TRUE(driver.tap("shipButton"));
    driver.advanceMs(400);
    // The farm's panel used this same member, so a set pointer alone does not prove that the
    // ship's panel replaced it. The cleared cell, the fly away button and the absent store bar do.
    ASSERT_TRUE(scene->buildingInfoView);
    EXPECT_FALSE(scene->model()->tileAtPosition({1, 2})->selectedForBuildingInfo) << "the farm's cell is cleared";
    EXPECT_TRUE(driver.find("flyAwayButton"));
    EXPECT_FALSE(driver.find("storeBar"));

    // the panel's cross closes it
    auto* window = dynamic_cast<gameui::Window*>(scene->buildingInfoView.get());
    ASSERT_TRUE(window && window->closeBtn);
    // Calls the handler directly instead of tapping the cross. The raw window pointer belongs to
    // the panel that this call releases, so it must not be used afterwards.
    window->onclose();
    EXPECT_FALSE(scene->buildingInfoView);
}

TEST_F(PlanetPanelsRoad, TheShipsPanelShowsItsModelAndItsBombClock)
{
    auto next =
        GameModel::instance().objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", "2"}}}), "shopships"});
    ASSERT_FALSE(next.empty());
    scene->boughtShipCallback({"2", next.front()});
    driver.frames(2);
    // Fetched after the purchase callback, so that the clock is set on the new ship and not on the
    // one it replaced.
    const std::shared_ptr<GameShip> ship = planetgame::ship();
    ASSERT_EQ(ship->id(), "2");
    // No bomb waits, and the clock to the next one stands at half its 240 seconds.
    ship->setCurrentGeneratedValue(0);
    ship->setCurrentGeneratedSeconds(120);
    ASSERT_TRUE(driver.tap("shipButton"));
    driver.frames(2);
    ASSERT_TRUE(scene->buildingInfoView);
    EXPECT_TRUE(driver.isShown(" 2 " + LOC("gen")));
    ASSERT_TRUE(scene->fillingScale);
    EXPECT_EQ(scene->fillingScale->number->getText(), "0");
    // Half of the 240 seconds fills 140, which puts a full bar at 280. The tolerance of 2.5 is
    // about two seconds of the clock, which may move while the frames run.
    EXPECT_NEAR(scene->fillingScale->bar->width, 140.0f, 2.5f);
}

TEST(PlanetPanelItems, TheItemSizeFollowsTheWindowAndTheNumberOfBuildings)
{
    struct Case {
        double width;
        size_t count;
        double size;
    };
    // The size is half the window plus 220, shared among the items, less 12, and at most 140. For
    // 1334 and 6 that is 887 / 6 - 12, about 135.8; for 5 items it would be 165.4, so 140 holds.
    // For 1000 and 6 it is 720 / 6 - 12 = 108.
    for (const Case& c : {Case{1334, 6, (1334 / 2.0 + 220) / 6 - 12}, Case{1334, 5, 140}, Case{1334, 1, 140},
                          Case{1000, 6, (1000 / 2.0 + 220) / 6 - 12}}) {
        EXPECT_DOUBLE_EQ(PlanetView::arrangeItemSize(c.width, c.count), c.size) << c.width << " " << c.count;
    }
}

} // namespace
