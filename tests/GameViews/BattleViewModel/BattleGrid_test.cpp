// The battle grid: geometry, the cells the event lists, durability, searches by owner and the cell colours.

#include "BattleFixture.hpp"

#include <engine/log.hpp>

namespace {

using battle::UnitOwners;
using engine::Record;

std::vector<GridPosition> positionsOf(const std::vector<TileData*>& cells)
{
    std::vector<GridPosition> positions;
    for (const TileData* cell : cells) {
        positions.push_back(cell->position);
    }
    return positions;
}

// The table is the Euclidean distance rounded to the nearest whole number, with dy as the row and
// dx as the column. An offset of (2, 2) is 2.83 and gives 3, while (4, 2) is 4.47 and gives 4, so
// neither a step count nor truncation would pass.
TEST(BattleGeometry, DistancesRoundTheStraightLine)
{
    const int expected[5][6] = {
        {0, 1, 2, 3, 4, 5}, {1, 1, 2, 3, 4, 5}, {2, 2, 3, 4, 4, 5}, {3, 3, 4, 4, 5, 6}, {4, 4, 4, 5, 6, 6}};
    for (int dy = 0; dy <= 4; ++dy) {
        for (int dx = 0; dx <= 5; ++dx) {
            EXPECT_EQ(BattleViewModel::getDistanceFromPointToPoint({1, 1}, {1 + dx, 1 + dy}), expected[dy][dx])
                << dx << "," << dy;
            // The same pair the other way round, since the distance must not depend on which end
            // is given first.
            EXPECT_EQ(BattleViewModel::getDistanceFromPointToPoint({1 + dx, 1 + dy}, {1, 1}), expected[dy][dx]);
        }
    }
}

// The comparison is on vectors, so the order counts as well as the content. From {3, 3} the four
// diagonals come first, then down, right, up and left in terms of growing y and x. At the corners
// the missing neighbours are dropped and the rest keep that order.
TEST(BattleGeometry, NeighboursComeInTheSearchOrderAndStayOnTheGrid)
{
    EXPECT_EQ(BattleViewModel::getTilesNextToTile({1, 1}), (std::vector<GridPosition>{{2, 2}, {1, 2}, {2, 1}}));
    EXPECT_EQ(BattleViewModel::getTilesNextToTile({3, 3}),
              (std::vector<GridPosition>{{4, 4}, {2, 2}, {4, 2}, {2, 4}, {3, 4}, {4, 3}, {3, 2}, {2, 3}}));
    EXPECT_EQ(BattleViewModel::getTilesNextToTile({6, 5}), (std::vector<GridPosition>{{5, 4}, {6, 4}, {5, 5}}));
}

// A range is a square around the position, centre included, with x as the outer loop. Range 0 is
// therefore the cell itself and a negative range is empty.
TEST_F(BattleFixture, RangeSquaresGoColumnByColumnClippedToTheGrid)
{
    open();
    EXPECT_EQ(positionsOf(battle->getTilesFromPositionToRange({1, 1}, 1)),
              (std::vector<GridPosition>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    EXPECT_EQ(positionsOf(battle->getTilesFromPositionToRange({4, 3}, 0)), (std::vector<GridPosition>{{4, 3}}));
    EXPECT_TRUE(battle->getTilesFromPositionToRange({4, 3}, -1).empty());
    EXPECT_EQ(battle->getTilesFromPositionToRange({3, 3}, 2).size(), 25u);
    // Around {6, 5} only x 4 to 6 and y 3 to 5 exist, so 9 of the 25 cells remain.
    EXPECT_EQ(battle->getTilesFromPositionToRange({6, 5}, 2).size(), 9u);
    // Coordinates start at 1, so 0 is off the grid just as 7 is beyond its six columns.
    EXPECT_EQ(battle->tileAtPosition({0, 0}), nullptr);
    EXPECT_EQ(battle->tileAtPosition({7, 1}), nullptr);
}

TEST_F(BattleFixture, TheGridHoldsWhatTheEventListsAndSkipsWhatItCannotPlace)
{
    // The capture has to exist before open(), because open() also builds the tile map and the
    // entries are read there.
    engine::LogCapture log;
    open({{"tiles", Record::array({
                        {{"id", "mountain_0"}, {"params", {{"position", "2,3"}, {"hp", {{"kHpArmor", 4}}}}}},
                        {{"id", "hole_0"}, {"params", {{"position", "2,3"}, {"customImage", "hole_2"}}}},
                        {{"id", "kontainer_rand"}, {"params", {{"position", "4,4"}}}},
                        {{"id", "stones_0"}, {"params", {{"position", "7,1"}}}},
                        {{"id", "wall_0"}, {"params", {{"position", "3"}}}},
                        {{"id", "custom"}, {"params", {{"position", "1,1"}}}},
                        {{"id", "1"}, {"params", {{"position", "1,2"}}}},
                        {{"id", "mountain_2"}, {"params", {{"position", "5,5"}, {"hp", {{"kHpArmor", "lots"}}}}}},
                    })}});
    EXPECT_EQ(battle->getTileDataArray().size(), 30u);
    // Two entries name 2,3 and the later one replaces the earlier completely: the mountain's 4
    // armour must not linger on the hole.
    const TileData& later = *battle->tileAtPosition({2, 3});
    EXPECT_EQ(later.tileType->name, "hole_0");
    EXPECT_EQ(later.customImage, "hole_2");
    EXPECT_FALSE(later.kHpArmor);
    EXPECT_FALSE(later.isDestroyable());
    const TileData& container = *battle->tileAtPosition({4, 4});
    EXPECT_EQ(container.tileType->group, "kontainer");
    EXPECT_EQ(container.kHpArmor, 20);
    // The unreadable hit points cost only themselves. The mountain is still placed, with the full
    // armour of its type.
    EXPECT_EQ(battle->tileAtPosition({5, 5})->kHpArmor, 20);
    // The first two cells had entries that were refused and the third was not listed at all; each
    // ends up as plain grass.
    for (GridPosition grass : {GridPosition{1, 1}, GridPosition{1, 2}, GridPosition{3, 1}}) {
        EXPECT_EQ(battle->tileAtPosition(grass)->tileType->name, "grass");
    }
    // off the grid, a malformed position, custom, a number for a name, hit points that are no number
    EXPECT_EQ(log.lines().size(), 5u);
}

// All 30 cells ask for the random kind, which leaves plenty of draws for each result to turn up.
// The set comparison also fails if the placeholder name itself survives on a cell.
TEST_F(BattleFixture, ContainersOfTheRandomKindAreEachOfTheThree)
{
    Record tiles = Record::array();
    for (int x = 1; x <= 6; ++x) {
        for (int y = 1; y <= 5; ++y) {
            tiles.push_back(
                {{"id", "kontainer_rand"}, {"params", {{"position", std::to_string(x) + "," + std::to_string(y)}}}});
        }
    }
    open({{"tiles", tiles}});
    std::set<std::string> kinds;
    for (TileData* cell : battle->cellsInOrder()) {
        kinds.insert(cell->tileType->name);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"kontainer_1", "kontainer_2", "kontainer_3"}));
}

TEST_F(BattleFixture, MountainOneIsTougherInTheGeneratedSystemForThatBattleOnly)
{
    const Record setUp = {{"tiles", Record::array({{{"id", "mountain_1"}, {"params", {{"position", "3,3"}}}}})}};
    // The ship's place must be set before open(), as the toughness is settled while the map is
    // built.
    battletest::moveTo({{"planetSystemId", "0"}});
    open(setUp);
    EXPECT_EQ(battle->tileAtPosition({3, 3})->kHpArmor, 50);
    EXPECT_EQ(battle->tileAtPosition({3, 3})->maxHp().kHpArmor, 50);
    battletest::moveHome();
    open(setUp);
    EXPECT_EQ(battle->tileAtPosition({3, 3})->kHpArmor, 20);
    // The shared tile type still says 20 after a battle that used 50, so the override belongs to
    // the cell and cannot leak into the next battle.
    EXPECT_EQ(battle::tileType("mountain_1")->durability, 20);
}

TEST_F(BattleFixture, CellHitPointsAreWholeAndNeverNegative)
{
    open({{"tiles", Record::array({{{"id", "mountain_0"}, {"params", {{"position", "3,3"}}}},
                                   {{"id", "hole_0"}, {"params", {{"position", "3,4"}}}}})}});
    TileData& mountain = *battle->tileAtPosition({3, 3});
    HpValues hit;
    hit.kHpArmor = -3;
    hit.kHpLife = 5;
    mountain.setHp(hit);
    // Armour of -3 is clamped to 0, and the life value is ignored because a cell has armour only.
    EXPECT_EQ(mountain.getHp().kHpArmor, 0);
    EXPECT_FALSE(mountain.getHp().kHpLife);
    hit.kHpArmor = 6.5;
    mountain.setHp(hit);
    // 6.5 becomes 7, which rules out both truncation and rounding to the even number.
    EXPECT_EQ(mountain.kHpArmor, 7);
    TileData& hole = *battle->tileAtPosition({3, 4});
    hole.setHp(hit);
    // A cell without armour stays without it; setting hit points must not turn a hole into
    // something destroyable.
    EXPECT_FALSE(hole.kHpArmor);
}

// Both units share one cell with armour 0, so the results differ only by the owner asked for and
// the two flags.
TEST_F(BattleFixture, FriendlySearchesTakeEmptyArmourOpponentSearchesDoNot)
{
    open();
    auto friendOfMine = add(UnitOwners::me, "spacesuits", "1", {2, 2});
    auto foe = add(UnitOwners::enemy, "zavr", "1", {2, 2});
    HpValues none;
    none.kHpArmor = 0;
    friendOfMine->setHp(none);
    foe->setHp(none);
    TileData& cell = *battle->tileAtPosition({2, 2});
    EXPECT_EQ(battle->otherFriendlyUnitInTileUnitOwner(cell, UnitOwners::me, true, false), friendOfMine.get());
    EXPECT_EQ(battle->otherEnemyUnitInTileUnitOwner(cell, UnitOwners::me, true, false), nullptr);
    // With the flags swapped, the same foe that was passed over a line earlier is found.
    EXPECT_EQ(battle->otherEnemyUnitInTileUnitOwner(cell, UnitOwners::me, false, true), foe.get());
    EXPECT_EQ(battle->otherUnitInTile(cell), friendOfMine.get());
    // The died flag is what hides a unit from this search; empty armour alone did not.
    friendOfMine->died = true;
    EXPECT_EQ(battle->otherUnitInTile(cell), foe.get());
}

// Marks are added without clearing earlier ones, so each step shows which mark wins: barrier over
// attack, and attack over the movement and arrange marks.
TEST_F(BattleFixture, ACellTakesTheColourOfItsFirstMarkAndNoneDuringAnAutomaticTurn)
{
    open();
    TileData& cell = *battle->tileAtPosition({1, 1});
    cell.selectedForPlayerArrange = true;
    cell.selectedForMovement = true;
    EXPECT_EQ(cell.colorForAction(), pColor.darkyellow);
    cell.selectedForAttack = true;
    EXPECT_EQ(cell.colorForAction(), pColor.bred);
    cell.selectedForBarrier = true;
    EXPECT_EQ(cell.colorForAction(), (PaletteColor{1, 140.0 / 255.0, 0, 1}));
    // The marks are all still set here. Selecting an enemy unit is enough to make the cell report
    // the normal colour.
    battle->_selectedUnit = add(UnitOwners::enemy, "zavr", "1", {5, 5});
    EXPECT_EQ(cell.colorForAction(), battle->pcolornormal);
    cell.clearTileData();
    EXPECT_FALSE(cell.selectedForAttack || cell.selectedForBarrier || cell.selectedForMovement);
    // Clearing also hands the colour to the presenter, so the view does not need a separate
    // repaint call.
    EXPECT_EQ(view->colours[&cell], battle->pcolornormal);
}

} // namespace
