// The battle grid in perspective: cell centres, scales and quad corners, shared corners, the moved baseline of
// the large-ground planet types and the content scale of the rows.
#include "GameViews/BattleView/BattleGrid.hpp"

#include <gtest/gtest.h>

namespace {

using namespace battlegrid;

TEST(BattleGridGeometry, CellsStandWhereThePerspectivePutsThem)
{
    struct Case {
        int column, row;
        double scale, x, y;
        // top-left, bottom-left, bottom-right, top-right
        double corners[4][2];
    };
    const Case cases[] = {
        {1, 1, 0.49787136, 206.62, 262.40, {{119.06, 235.02}, {108.41, 289.79}, {294.35, 289.79}, {301.40, 235.02}}},
        {4, 3, 0.7056, 762.37, 393.79, {{667, 354.98}, {667, 432.60}, {862.55, 432.60}, {857.58, 354.98}}},
        {6, 5, 1, 1179.5, 580, {{1069.92, 525}, {1084.08, 635}, {1292.69, 635}, {1271.31, 525}}},
    };
    for (const Case& c : cases) {
        const CellGeometry g = cellGeometry(c.column, c.row, 667, 580);
        EXPECT_NEAR(g.scale, c.scale, 1e-6) << c.column << "," << c.row;
        EXPECT_NEAR(g.x, c.x, 0.01) << c.column << "," << c.row;
        EXPECT_NEAR(g.y, c.y, 0.01) << c.column << "," << c.row;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(g.corners[i].x, c.corners[i][0], 0.01) << c.column << "," << c.row << " corner " << i;
            EXPECT_NEAR(g.corners[i].y, c.corners[i][1], 0.01) << c.column << "," << c.row << " corner " << i;
            // The offsets bring the plain picture's corner onto the quad's.
            const double plain = g.x + (i < 2 ? -102.5 : 102.5) * g.scale;
            // Offsets are in unscaled picture units, hence the multiplication. For cell 6,5 the
            // plain left edge is 1179.5 - 102.5 = 1077 and the top-left corner is 1069.92, so
            // offset 0 is about -7.08.
            EXPECT_NEAR(plain + g.offsets[i] * g.scale, g.corners[i].x, 0.01);
        }
    }
}

// Each cell is computed on its own, so a seam would show if two neighbours disagreed about an
// edge. Column 6 has no right neighbour and row 5 has none below.
TEST(BattleGridGeometry, NeighbouringCellsShareTheirCorners)
{
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 6; ++column) {
            const CellGeometry g = cellGeometry(column, row, 667, 580);
            if (column < 6) {
                const CellGeometry right = cellGeometry(column + 1, row, 667, 580);
                EXPECT_NEAR(g.corners[3].x, right.corners[0].x, 1e-3);
                EXPECT_NEAR(g.corners[2].x, right.corners[1].x, 1e-3);
                EXPECT_NEAR(g.corners[2].y, right.corners[1].y, 1e-3);
            }
            if (row < 5) {
                const CellGeometry below = cellGeometry(column, row + 1, 667, 580);
                EXPECT_NEAR(g.corners[1].x, below.corners[0].x, 1e-3);
                EXPECT_NEAR(g.corners[2].x, below.corners[3].x, 1e-3);
                EXPECT_NEAR(g.corners[1].y, below.corners[0].y, 1e-3);
            }
        }
    }
}

TEST(BattleGridGeometry, LargeGroundMovesTheBaselineAndRowsScaleTheirContent)
{
    EXPECT_DOUBLE_EQ(750 - baseMargin("sea", -40), 570);
    EXPECT_DOUBLE_EQ(750 - baseMargin("13", 0), 580);
    EXPECT_DOUBLE_EQ(750 - baseMargin("2", -40), 580);
    EXPECT_TRUE(largeGround("27"));
    EXPECT_FALSE(largeGround("2"));
    // Rows count from 1, so entry 0 is only a filler that the loop does not read. The scale drops
    // by 0.13 a row and stays at 1 from row 4 on.
    const double content[] = {0, 1.39, 1.26, 1.13, 1, 1};
    for (int row = 1; row <= 5; ++row) {
        EXPECT_NEAR(rowContentScale(row), content[row], 1e-9) << row;
    }
    // The distance is the sum of the half heights between rows 5 and 1: 101.2 + 85.008 + 71.40672
    // + 59.981645, about 317.5964.
    EXPECT_NEAR(rowY(1, 580), 580 - 317.5963648, 1e-6);
}

} // namespace
