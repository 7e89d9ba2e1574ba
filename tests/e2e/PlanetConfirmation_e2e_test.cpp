// Improving and demolishing on the planet through the information panel and the confirmation screen, on the
// shipped data: a farm becomes its next level on the same cell with the same identity, a farm at its top level is
// demolished for bombs and a metal refund, and the ship becomes the next model on its cell.
#include "support/PlanetSceneTest.hpp"

#include <engine/scene.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Each test picks its starting building through start(), so this class sets nothing up before the
// test body. Prices are read as differences from the balances start() gives: 900 of each of four
// resources and 5 bombs. Model, scene and save are checked separately, since an action has to
// reach all three.
class PlanetConfirmationRoad : public planetgame::PlanetSceneTest {
protected:
    // The building at 1,2 beside the free cells 2,2 and 3,1.
    void start(const std::string& building)
    {
        ASSERT_TRUE(planetgame::loadBareHome(29));
        farm = planetgame::addBuilding(building, "1,2");
        ASSERT_TRUE(farm);
        planetgame::setCell("2,2");
        planetgame::setCell("3,1");
        ASSERT_TRUE(planetgame::saveAndContinue());
        planetgame::showPanels();
        for (const char* name : {"metals", "energy", "food", "science"}) {
            planetgame::setBalance(name, 900);
        }
        planetgame::setBalance("bombs", 5);
        enter();
    }
    // Searches the ship's buildings, not the views, and compares the stored "position" text.
    // nullptr means that no building stands there, which the demolition tests rely on.
    static GameObjectPtr buildingAt(const std::string& position)
    {
        for (const GameObjectPtr& building : planetgame::ship()->buildings()->allBuildings()) {
            if (engine::getString(building->customParams(), "position") == position) {
                return building;
            }
        }
        return nullptr;
    }

    std::shared_ptr<GameBuilding> farm;
};

TEST_F(PlanetConfirmationRoad, AFarmIsImprovedOnItsCellKeepingItsIdentity)
{
    start("farm_1");
    // Taken before the improvement, because afterwards the cell holds the next level's building.
    const std::string uniqId = buildingAt("1,2")->uniqId();
    openPanel("unitButton_1,2");
    ASSERT_TRUE(driver.tap("improveButton"));
    driver.advanceMs(400);
    ASSERT_TRUE(driver.find("confirmationWindow"));
    EXPECT_FALSE(scene->buildingInfoView) << "the panel closes as the screen opens";
    EXPECT_TRUE(driver.isShown("1 " + LOC("gen")));
    EXPECT_TRUE(driver.isShown("2 " + LOC("gen")));
    // The panel and the confirmation screen use the same button name. The panel has closed by now,
    // so this tap reaches the confirmation.
    ASSERT_TRUE(driver.tap("improveButton"));
    // 900 - 100 here and 900 - 60 below, read with no time advanced: the price is taken at the
    // tap, before the sparks end.
    EXPECT_EQ(planetgame::balance("metals"), 800);
    EXPECT_EQ(planetgame::balance("energy"), 840);
    driver.advanceMs(1500);
    EXPECT_FALSE(driver.find("confirmationWindow"));
    EXPECT_FALSE(driver.find("spark"));
    const GameObjectPtr next = buildingAt("1,2");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id(), "farm_2");
    EXPECT_EQ(next->uniqId(), uniqId);
    // One building in total shows that the farm was replaced and no second one added.
    EXPECT_EQ(planetgame::ship()->buildings()->allBuildings().size(), 1u);
    auto* shown = dynamic_cast<PlanetUnitView*>(driver.find("unit_1,2"));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->gameView->isVisible);
    const std::optional<Record> saved = loadObject(LoadObjectParams("GameShips"));
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->dump().find("farm_2"), std::string::npos);
    EXPECT_EQ(saved->dump().find("farm_1"), std::string::npos);
}

TEST_F(PlanetConfirmationRoad, AFarmAtItsTopLevelIsDemolishedForBombsAndMetal)
{
    start("farm_4");
    openPanel("unitButton_1,2");
    ASSERT_TRUE(driver.tap("destroyButton"));
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("destroyButton"));
    // The demolition costs 4 of the 5 bombs, and the refund adds 80 to the 900 metals.
    EXPECT_EQ(planetgame::balance("bombs"), 1);
    EXPECT_EQ(planetgame::balance("metals"), 980);
    driver.advanceMs(1500);
    EXPECT_FALSE(buildingAt("1,2"));
    EXPECT_FALSE(driver.find("unit_1,2"));
    EXPECT_TRUE(scene->model()->getUnits(planetOwners::me).empty());
    // the cell is free grass again: a tap opens the build panel
    ASSERT_TRUE(driver.tap("cellButton_1,2"));
    driver.advanceMs(400);
    EXPECT_TRUE(scene->arrangeView);
}

TEST_F(PlanetConfirmationRoad, ADemolitionLeftWhileItsSparksPlayIsDoneAndSaved)
{
    start("farm_4");
    openPanel("unitButton_1,2");
    ASSERT_TRUE(driver.tap("destroyButton"));
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("destroyButton"));
    // 150 ms stops while the sparks still play; the 1500 ms the other tests wait would see them
    // out.
    driver.advanceMs(150);
    ASSERT_TRUE(driver.find("spark")) << "the sparks still play";
    EXPECT_FALSE(buildingAt("1,2")) << "the building is gone from the model at once";
    scene.reset();
    engine::scenes::removeScene(PlanetView::kPath);
    driver.advanceMs(1500);
    EXPECT_FALSE(buildingAt("1,2"));
    // The scene was removed in the middle of the effect, so the save must not depend on the sparks
    // ending.
    const std::optional<Record> saved = loadObject(LoadObjectParams("GameShips"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->dump().find("farm_4"), std::string::npos);
}

TEST_F(PlanetConfirmationRoad, ABuildsSparksCloseOnlyThePanelItWasBuiltFrom)
{
    start("farm_1");
    planetgame::setBalance("metals", 5000);
    ASSERT_TRUE(driver.tap("cellButton_2,2"));
    driver.advanceMs(400);
    ASSERT_TRUE(scene->arrangeView);
    ASSERT_FALSE(scene->arrangeUnitGroups.empty());
    scene->arrangeUnitGroups.front().onavatarbutton->manuallyPress();
    driver.frames(2);
    ASSERT_TRUE(driver.tap("buildButton"));
    // Steps of two frames keep the sparks of the build at 2,2 playing while the panel for 3,1
    // opens.
    driver.frames(2);
    // Another free cell's panel, opened while the sparks play.
    ASSERT_TRUE(driver.tap("cellButton_3,1"));
    driver.frames(2);
    // Holding this pointer keeps the second panel's object alive, so the later comparison cannot
    // match a new panel at the same address.
    const engine::GroupPtr other = scene->arrangeView;
    ASSERT_TRUE(other);
    driver.advanceMs(1500);
    EXPECT_EQ(scene->arrangeView, other) << "the panel of the other cell stays";
}

TEST_F(PlanetConfirmationRoad, TheShipBecomesTheNextModelOnItsCell)
{
    start("farm_1");
    openPanel("shipButton");
    ASSERT_TRUE(driver.tap("improveButton"));
    driver.advanceMs(400);
    ASSERT_TRUE(driver.find("confirmationWindow"));
    ASSERT_TRUE(driver.tap("improveButton"));
    driver.advanceMs(1500);
    ASSERT_TRUE(GameModel::instance().getShip());
    EXPECT_EQ(GameModel::instance().getShip()->id(), "2");
    ASSERT_TRUE(scene->model()->tileUnitShip);
    EXPECT_EQ(scene->model()->tileUnitShip->position, (GridPosition{3, 2}));
    // Both sides must be the same object: the planet's cell and the global model share one ship.
    EXPECT_EQ(scene->model()->tileUnitShip->unit, GameModel::instance().getShip());
    // The price takes all 900 metals, and 60 of the 900 science below.
    EXPECT_EQ(planetgame::balance("metals"), 0) << "the next ship's price";
    EXPECT_EQ(planetgame::balance("science"), 840);
}

} // namespace
