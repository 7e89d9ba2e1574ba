// The planet's view model on the shipped home planet: the cell dispatch, the tile units, what may be built,
// placing an improvement, armour and colours, and the perspective grid's numbers.
#include "support/PlanetGame.hpp"

#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "GameViews/PlanetView/PlanetGrid.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Record;

// Tests the planet's view model on its own, with recorders in place of the view's hooks. A tap on
// a cell or a unit ends in one of the touch hooks, which store their name in calls and the touch
// in touched; colour changes go to colours. Tests prepare cells and buildings first and then call
// makeModel, which builds the tile map and the units from them. Calling it again replaces the
// model, as a change of planet requires.
class PlanetModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::seedRandom(5);
        planetgame::clearDocuments();
        ASSERT_TRUE(planetgame::loadGame());
        planetgame::ship()->buildings()->allBuildings().clear();
        planetgame::setCell("3,2");
    }
    void TearDown() override
    {
        model.reset();
        GameModel::resetInstance();
        resetGlobals();
    }
    // A model over the current planet with its hooks recording what a tap calls.
    void makeModel()
    {
        model = std::make_unique<PlanetViewModel>();
        // Makes one recorder for each hook. They share calls and touched, so touched holds the
        // touch of whichever hook ran last.
        auto record = [this](const char* what) {
            return [this, what](const PlanetCellTouch& touch) {
                calls.push_back(what);
                touched = touch;
            };
        };
        model->touchCellForBuildingInfo = record("info");
        model->touchCellForArrange = record("arrange");
        model->touchCellForQuest = record("quest");
        model->touchCellForBattle = record("battle");
        model->touchCellForWalls = record("walls");
        model->touchCellForLake = record("lake");
        model->setColorForObject = [this](const PaletteColor& colour, PlanetTileData& cell) {
            // Keeps only the latest colour of each cell.
            colours[positionKey(cell.position)] = colour;
        };
        model->createTileMap();
        model->createUnitsPlayer(planetOwners::unittiles);
        model->createUnitsPlayer(planetOwners::ship);
        model->createUnitsPlayer(planetOwners::me);
    }
    std::string tap(GridPosition position)
    {
        // Both records are emptied first, so a tap that reaches no hook cannot pass with the
        // values of the one before.
        calls.clear();
        touched = {};
        PlanetTileData* cell = model->tileAtPosition(position);
        EXPECT_TRUE(cell);
        if (cell) {
            // A cell reports the touch as handled even when its kind calls no hook, as the bare
            // mountain does.
            EXPECT_TRUE(cell->onReleaseTouch());
        }
        return calls.empty() ? "nothing" : calls.back();
    }
    // Keeps the order, because the tests compare the offer as a sequence.
    static std::vector<std::string> ids(const std::vector<GameObjectPtr>& buildings)
    {
        std::vector<std::string> out;
        for (const GameObjectPtr& building : buildings) {
            out.push_back(building->id());
        }
        return out;
    }

    engine::testing::TestDriver driver;
    std::unique_ptr<PlanetViewModel> model;
    std::vector<std::string> calls;
    PlanetCellTouch touched;
    std::map<std::string, PaletteColor> colours;
};

// What lies on the cell decides first: a building or the ship leads to the information panel.
// Without one, the cell's type and its saved parameters choose the hook.
TEST_F(PlanetModelTest, ATapOnACellGoesWhereItsKindSays)
{
    auto farm = planetgame::addBuilding("farm_1", "1,1");
    planetgame::setCell("2,1");
    // Carries both a quest and a battle; the quest takes precedence.
    planetgame::setCell("3,1", "mountain_0",
                        Record{{"questData", {{"questId", "1"}, {"qType", "1"}}}, {"battleData", {{"text", "b"}}}});
    planetgame::setCell("4,1", "nelegal", Record{{"battleData", {{"text", "squatters"}}}});
    planetgame::setCell("5,1", "stones_0", Record{{"wallsData", {{"armor", 50}, {"maxarmor", 100}}}});
    planetgame::setCell("1,2", "hole_0");
    // A mountain without quest or battle data, so there is nothing to open.
    planetgame::setCell("2,2", "mountain_2");
    makeModel();
    struct Case {
        GridPosition at;
        std::string calls;
    };
    for (const Case& c : std::vector<Case>{{{1, 1}, "info"},
                                           {{2, 1}, "arrange"},
                                           {{3, 2}, "info"},
                                           {{3, 1}, "quest"},
                                           {{4, 1}, "battle"},
                                           {{5, 1}, "walls"},
                                           {{1, 2}, "lake"},
                                           {{2, 2}, "nothing"}}) {
        EXPECT_EQ(tap(c.at), c.calls) << positionKey(c.at);
    }
    // the building's own unit and the ship's
    tap({1, 1});
    ASSERT_TRUE(touched.tileUnit);
    EXPECT_EQ(touched.tileUnit->unit, farm);
    tap({3, 2});
    EXPECT_EQ(touched.tileUnit, model->tileUnitShip);
    tap({3, 1});
    EXPECT_EQ(engine::getString(touched.questData, "questId"), "1");

    // The lake is the home planet's only.
    GameModel::instance().getGalaxy()->planet->customParams().erase("homeplanet");
    EXPECT_EQ(tap({1, 2}), "nothing");
}

// Covers the second way into the dispatch, through a unit instead of its cell. Both must hand over
// the same pair of unit and cell.
TEST_F(PlanetModelTest, TileUnitsHandTheirTapsOnAndReportTheirHitPoints)
{
    auto farm = planetgame::addBuilding("farm_1", "2,3");
    // The ship stands on a mountain here; its own tap must still lead to its information and not
    // follow the cell's type.
    planetgame::setCell("3,2", "mountain_1");
    makeModel();
    ASSERT_EQ(model->getUnits(planetOwners::me).size(), 1u);
    const PlanetTileUnitPtr unit = model->getUnits(planetOwners::me).front();
    EXPECT_EQ(unit->position, (GridPosition{2, 3}));
    EXPECT_EQ(unit->diedByRocket, false);
    calls.clear();
    EXPECT_TRUE(unit->onReleaseTouch());
    ASSERT_EQ(calls, std::vector<std::string>{"info"});
    EXPECT_EQ(touched.tileUnit, unit);
    EXPECT_EQ(touched.tileData, model->tileAtPosition({2, 3}));

    // The ship goes to its information whatever its cell is.
    calls.clear();
    EXPECT_TRUE(model->tileUnitShip->onReleaseTouch());
    ASSERT_EQ(calls, std::vector<std::string>{"info"});
    EXPECT_EQ(touched.tileUnit, model->tileUnitShip);
    EXPECT_EQ(touched.tileData, model->tileAtPosition({3, 2}));
    // The ship has armour only; life stays without a value, which is different from zero.
    EXPECT_EQ(model->tileUnitShip->getHp(), (PlanetHp{1000, std::nullopt}));
    EXPECT_FALSE(model->otherUnitInTile(*model->tileAtPosition({3, 2}))) << "the ship is not among the units";

    // Armour 12.4 without life reads 12.
    farm->setCurrentValueForOption(Record(12.4), ResourceTypes::type("features", "armor"));
    // createTileUnit only makes the unit. It has position 0,0 and belongs to no list until
    // addUnitPlayer places it.
    const PlanetTileUnitPtr fresh = model->createTileUnit(planetOwners::me, farm);
    EXPECT_EQ(fresh->position, (GridPosition{0, 0}));
    const PlanetHp hp = fresh->getHp();
    EXPECT_EQ(hp.kHpArmor, 12);
    // Whether life is reported depends on the building's data, so the expectation is taken from
    // there.
    EXPECT_EQ(hp.kHpLife.has_value(),
              farm->getCurrentObjectForOption(ResourceTypes::type("features", "life")) != nullptr);
    // a preview unit is never among the units
    fresh->setPosition(4, 3);
    EXPECT_FALSE(model->otherUnitInTile(*model->tileAtPosition({4, 3})));

    // Columns run from 1 to 5 and rows from 1 to 3, so these lie past the right edge, before the
    // first cell and below the last row. The lookup gives null for them.
    for (const GridPosition off : {GridPosition{6, 1}, GridPosition{0, 0}, GridPosition{1, 4}}) {
        EXPECT_FALSE(model->tileAtPosition(off)) << positionKey(off);
    }
    // A unit off the grid has no cell to pass on: the touch counts as handled, but no hook is
    // called.
    fresh->setPosition(6, 1);
    calls.clear();
    EXPECT_TRUE(fresh->onReleaseTouch());
    EXPECT_TRUE(calls.empty());
}

// The offer depends on the planet and on what already stands. Citadel, fort and factory drop out
// once built, while houses, farms and the like may be repeated.
TEST_F(PlanetModelTest, WhatAFreeCellMayTake)
{
    makeModel();
    EXPECT_EQ(ids(model->avaliableBuildings()),
              (std::vector<std::string>{"citadel_1", "factory_1", "house_1", "energy_1", "farm_1", "plant_1"}));
    // A citadel anywhere and a factory here take themselves out of the offer.
    auto citadel = planetgame::addBuilding("citadel_1", "1,1");
    // Moved to planet 3 while the player is on planet 2: the citadel counts wherever it stands, so
    // it leaves the offer here as well.
    citadel->customParams()["planetId"] = "3";
    planetgame::addBuilding("factory_1", "2,1");
    EXPECT_EQ(ids(model->avaliableBuildings()), (std::vector<std::string>{"house_1", "energy_1", "farm_1", "plant_1"}));

    // Another planet offers a fort and never a house or a citadel; this planet's factory does not count there.
    GameModel::instance().setSpaceLocation(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    GameModel::instance().updateGalaxy();
    makeModel();
    EXPECT_EQ(ids(model->avaliableBuildings()),
              (std::vector<std::string>{"fort_1", "factory_1", "energy_1", "farm_1", "plant_1"}));
    // A fort on this planet removes itself from the offer, as the factory did on the home planet.
    planetgame::addBuilding("fort_1", "1,1");
    EXPECT_EQ(ids(model->avaliableBuildings()),
              (std::vector<std::string>{"factory_1", "energy_1", "farm_1", "plant_1"}));
}

// An improvement is a new building object that takes over the old one's identity. Other data may
// refer to a building by its unique id, as a dead crew member's houseUniqId does, so the id must
// survive the exchange.
TEST_F(PlanetModelTest, AnImprovementKeepsTheUniqueIdAndTheHarvestOnItsCell)
{
    auto farm = planetgame::addBuilding("farm_1", "2,3");
    // An uncollected harvest of 7, which must reappear in the improved farm.
    farm->setCurrentGeneratedValue(7);
    makeModel();
    const PlanetTileUnitPtr old = model->getUnits(planetOwners::me).front();
    const std::string uniqId = farm->uniqId();
    // Builds the next level as a separate object; farm_1 must have a next level for this to work.
    auto next = GameModel::instance().objects->gameBuildings(
        GameUnitsParams{Record::array({Record{{"id", *farm->nextLevel()}}}), "human"});
    ASSERT_EQ(next.size(), 1u);
    // The old unit leaves before the new one is added, so the cell never holds two.
    model->removeUnitFromArray(old);
    // The last member hands over the building being replaced; the unique id and the harvest come
    // from it, position and planet from the target cell.
    const PlanetTileUnitPtr placed =
        model->addUnitPlayer({next.front(), planetOwners::me, model->tileAtPosition({2, 3}), farm});
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->unit->uniqId(), uniqId);
    EXPECT_EQ(dynamic_cast<GameBuilding&>(*placed->unit).currentGeneratedValue(), 7);
    EXPECT_EQ(engine::getString(placed->unit->customParams(), "position"), "2,3");
    EXPECT_EQ(engine::getString(placed->unit->customParams(), "planetId"), "2");
    EXPECT_EQ(model->getUnits(planetOwners::me), std::vector<PlanetTileUnitPtr>{placed});
    const ObjectList& all = planetgame::ship()->buildings()->allBuildings();
    // The ship's own list must hold the new building in place of the old one, not beside it.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front(), placed->unit);
    EXPECT_EQ(model->otherUnitInTile(*model->tileAtPosition({2, 3})), placed);
}

// Setting a wall's points updates the cell and its saved parameters together, so both are checked
// after each change.
TEST_F(PlanetModelTest, ArmourIsStoredWholeAndNeverBelowZeroInTheWallsToo)
{
    planetgame::setCell("5,1", "stones_0", Record{{"wallsData", {{"armor", 800}, {"maxarmor", 1000}}}});
    makeModel();
    PlanetTileData& wall = *model->tileAtPosition({5, 1});
    EXPECT_TRUE(wall.isDestroyable());
    // 800 of 1000 points give 80 percent.
    EXPECT_DOUBLE_EQ(wall.hpPercent(), 80);
    // A reference into the cell's parameters, so the reads below see what setHp has written there.
    const Record& walls = wall.cell->customParams()["wallsData"];
    // Damage beyond what is left stops at zero: -300 is stored as 0, and a wall at zero can no
    // longer be destroyed.
    wall.setHp({-300, std::nullopt});
    EXPECT_EQ(wall.kHpArmor, 0);
    EXPECT_EQ(engine::getNumber(walls, "armor"), 0);
    EXPECT_FALSE(wall.isDestroyable());
    // The fraction is dropped before storing, so 734.4 becomes 734 in both places.
    wall.setHp({734.4, std::nullopt});
    EXPECT_EQ(wall.kHpArmor, 734);
    EXPECT_EQ(engine::getNumber(walls, "armor"), 734);
    wall.setHp({});
    EXPECT_EQ(wall.kHpArmor, 734) << "no value changes nothing";
}

// A cell's selection flags only take effect when the colour is updated, and the ship's green
// outranks them.
TEST_F(PlanetModelTest, SelectedCellsAreYellowAndTheShipsCellStaysGreen)
{
    makeModel();
    const PaletteColor shipGreen{65 / 255.0, 120 / 255.0, 35 / 255.0, 1};
    EXPECT_EQ(colours["3,2"], shipGreen) << "placing the ship recolours its cell";
    PlanetTileData& cell = *model->tileAtPosition({1, 1});
    // Setting the flag alone changes no colour; the call after it does.
    cell.selectedForPlayerArrange = true;
    cell.updateColorForAction();
    EXPECT_EQ(colours["1,1"], pColor.yellow);
    // Clears the selection and recolours the cell in one go, with no separate update.
    cell.clearTileData();
    EXPECT_EQ(colours["1,1"], pColor.bnormal);
    PlanetTileData& ship = *model->tileAtPosition({3, 2});
    // A different flag from the one above, on the ship's cell: the update runs, yet the green
    // stays.
    ship.selectedForBuildingInfo = true;
    ship.updateColorForAction();
    EXPECT_EQ(colours["3,2"], shipGreen);
}

// Bad saved data must not stop the planet from loading. An unknown cell type becomes grass, a
// building without a usable position gets no unit, and each leaves one line in the log.
TEST_F(PlanetModelTest, BadSavedCellsAndPositionsAreLeftOutWithALine)
{
    planetgame::setCell("2,1", "lava_9");
    auto good = planetgame::addBuilding("farm_1", "1,1");
    auto off = planetgame::addBuilding("farm_1", "1,1");
    // Well formed but off the grid, since the columns end at 5. The building is first added at a
    // valid position and then moved.
    off->customParams()["position"] = "7,1";
    auto garbled = planetgame::addBuilding("plant_1", "1,1");
    // Cannot be read as two numbers, the other way a position can fail.
    garbled->customParams()["position"] = "one,two";
    // Starts after the preparations, so the three lines come from makeModel. Their order follows
    // its steps: the cells first, then the buildings in the order they were added.
    engine::LogCapture log;
    makeModel();
    EXPECT_EQ(model->tileAtPosition({2, 1})->getTileType()->name, "grass");
    ASSERT_EQ(model->getUnits(planetOwners::me).size(), 1u);
    EXPECT_EQ(model->getUnits(planetOwners::me).front()->unit, good);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].find("lava_9"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("7,1"), std::string::npos);
    EXPECT_NE(log.lines()[2].find("one,two"), std::string::npos);
}

// Rows are counted from the back, so row 3 is the nearest and has scale 1. Each row further back
// is 0.84 times the one in front of it, in size as well as in distance.
TEST(PlanetGrid, RowsShrinkAndTheColumnBordersConvergeUpward)
{
    const double baseline = 460;
    // The front step is 116.38; the next is 116.38 times 0.84, which is 97.7592.
    EXPECT_NEAR(planetgrid::rowY(3, baseline) - planetgrid::rowY(2, baseline), 116.38, 1e-9);
    EXPECT_NEAR(planetgrid::rowY(2, baseline) - planetgrid::rowY(1, baseline), 97.7592, 1e-9);
    // Row 1 has 0.84 times 0.84, or 0.7056. The content scale runs the other way and grows by 0.13
    // with each row back, from 1.13 to 1.39, so contents shrink less than their cells.
    for (const auto& [row, scale, content] :
         std::vector<std::tuple<int, double, double>>{{1, 0.7056, 1.39}, {2, 0.84, 1.26}, {3, 1, 1.13}}) {
        EXPECT_NEAR(planetgrid::rowScale(row), scale, 1e-12) << row;
        EXPECT_NEAR(planetgrid::contentScale(row), content, 1e-12) << row;
    }
    // the front row's middle column stands centred once the layer moves by half a cell
    const planetgrid::CellPlacement middle = planetgrid::placeCell(3, 3, 667, baseline);
    EXPECT_NEAR(middle.x + planetgrid::kCellWidth / 2, 667, 1e-9);
    // a row-1 edge cell: each corner lies on its border line at its own height
    const planetgrid::CellPlacement edge = planetgrid::placeCell(1, 1, 667, baseline);
    // y is the cell's middle, so half of the scaled height leads to either edge.
    const double top = edge.y - planetgrid::kCellHeight * edge.scale / 2;
    const double bottom = edge.y + planetgrid::kCellHeight * edge.scale / 2;
    // Corners are given relative to the cell's middle and before scaling, so both have to be
    // applied to get a screen position.
    auto screenX = [&](const engine::Point& corner) { return edge.x + corner.x * edge.scale; };
    // Corners go from top left down and round to top right. At the baseline the left border is
    // three cell widths left of the centre, and it moves right by the height above the baseline
    // divided by 2.7475: 274.75 up means 100 to the right.
    EXPECT_NEAR(screenX(edge.corners[0]), 667 - 3 * planetgrid::kCellWidth + (baseline - top) / 2.7475, 0.01);
    EXPECT_NEAR(screenX(edge.corners[1]), 667 - 3 * planetgrid::kCellWidth + (baseline - bottom) / 2.7475, 0.01);
    // The column's right border starts two widths from the centre and is steeper: the same 274.75
    // moves it only about 65.
    EXPECT_NEAR(screenX(edge.corners[2]), 667 - 2 * planetgrid::kCellWidth + (baseline - bottom) / 4.2193, 0.01);
    EXPECT_NEAR(screenX(edge.corners[3]), 667 - 2 * planetgrid::kCellWidth + (baseline - top) / 4.2193, 0.01);
    EXPECT_NEAR(edge.corners[0].y * edge.scale + edge.y, top, 1e-4);
    // the top edge is narrower than the bottom one
    EXPECT_LT(edge.corners[3].x - edge.corners[0].x, edge.corners[2].x - edge.corners[1].x);
}

} // namespace
