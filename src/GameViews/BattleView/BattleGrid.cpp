/*
 * Turns a column and row into screen geometry by pure arithmetic, with no stored state. The row
 * functions give each row's scale and centre line, and leaning boundary lines give the corners of
 * a cell's quad. cellGeometry joins the two and records how far each corner lies from that of a
 * flat, scaled image.
 */
#include "GameViews/BattleView/BattleGrid.hpp"

#include <cmath>

namespace battlegrid {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpread[] = {0, 1.60, 1.36, 1.22, 1.08};

// The angle of column boundary k (1..3 columns from the centre line) from the horizontal, in radians.
double boundaryAngle(int k)
{
    // The outer lines lean most: 79 degrees for k = 3, about 82.7 for 2 and 86.3 for 1. At k = 0
    // this would reach 90, where the tangent blows up, so boundaryX answers that case itself.
    return (79.0 + (3 - k) * 11.0 / 3.0) * kPi / 180.0;
}

// Boundary line k (-3..3, negative on the left, 0 the centre line) at a height above the baseline.
double boundaryX(int k, double height, double centerX)
{
    if (k == 0) {
        return centerX;
    }
    const int side = k > 0 ? 1 : -1;
    const int n = k * side;
    return centerX + side * (kCellWidth * n - height / std::tan(boundaryAngle(n)));
}

} // namespace

double rowScale(int row)
{
    return std::pow(kRowShrink, 5 - row);
}

double rowContentScale(int row)
{
    return row >= 1 && row <= 3 ? 1 + (4 - row) * 0.13 : 1;
}

double rowY(int row, double baseline)
{
    double y = baseline;
    // Adjacent centre lines are half of each row's height apart: row 4 lies 110 * (0.84 + 1) / 2 =
    // 101.2 above the baseline. Row 5 skips the loop.
    for (int r = 4; r >= row; --r) {
        y -= kCellHeight * (rowScale(r) + rowScale(r + 1)) / 2;
    }
    return y;
}

bool largeGround(const std::string& planetTypeId)
{
    return planetTypeId == "13" || planetTypeId == "sea" || planetTypeId == "27";
}

double baseMargin(const std::string& planetTypeId, double originY)
{
    return largeGround(planetTypeId) ? kBaseMargin - 0.25 * originY : kBaseMargin;
}

CellGeometry cellGeometry(int column, int row, double centerX, double baseline)
{
    CellGeometry g;
    g.scale = rowScale(row);
    g.y = rowY(row, baseline);
    const double spread = row >= 1 && row <= 4 ? g.scale * kSpread[row] : 1;
    // Column 3.5 is the centre line, so in row 5 column 4 stands 102.5 to its right.
    g.x = centerX + (column - 3.5) * kCellWidth * (1 + spread) / 2;

    const double topY = g.y - kCellHeight / 2 * g.scale;
    const double bottomY = g.y + kCellHeight / 2 * g.scale;
    // Columns 4..6 lie between the right-hand boundaries c-4 and c-3, columns 1..3 between the left-hand ones.
    const int left = column >= 4 ? column - 4 : -(4 - column);
    const int right = column >= 4 ? column - 3 : -(3 - column);
    // Row 5 reaches below the baseline: its bottomH is -55, which pushes the lower corners
    // outward.
    const double topH = baseline - topY, bottomH = baseline - bottomY;
    auto point = [](double x, double y) { return engine::Point{static_cast<float>(x), static_cast<float>(y)}; };
    g.corners = {point(boundaryX(left, topH, centerX), topY), point(boundaryX(left, bottomH, centerX), bottomY),
                 point(boundaryX(right, bottomH, centerX), bottomY), point(boundaryX(right, topH, centerX), topY)};
    const double plainLeft = g.x - kCellWidth / 2 * g.scale, plainRight = g.x + kCellWidth / 2 * g.scale;
    const double plain[] = {plainLeft, plainLeft, plainRight, plainRight};
    for (int i = 0; i < 4; ++i) {
        g.offsets[i] = static_cast<float>((g.corners[i].x - plain[i]) / g.scale);
    }
    return g;
}

} // namespace battlegrid
