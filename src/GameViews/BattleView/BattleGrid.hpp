#pragma once
// The battle's 6 by 5 grid in perspective: where a cell of column 1..6 and row 1..5 stands, at what scale, and
// the four corners of its quad, so that the columns narrow and lean toward the centre as the rows recede.

#include <engine/display.hpp>

#include <array>
#include <string>

namespace battlegrid {

inline constexpr double kCellWidth = 205;
inline constexpr double kCellHeight = 110;
inline constexpr double kRowShrink = 0.84;
inline constexpr double kBaseMargin = 170;

// 1 for the front row 5, 0.84 for row 4, down to 0.84^4 for row 1.
double rowScale(int row);
// What stands on a cell is drawn larger in the far rows: 1.39, 1.26, 1.13 for rows 1 to 3, 1 for rows 4 and 5.
double rowContentScale(int row);
// The centre line of a row; the front row stands on the baseline.
double rowY(int row, double baseline);
// The base margin: three planet types draw their ground larger and move the grid up by a quarter of the
// screen's extra height.
double baseMargin(const std::string& planetTypeId, double originY);
bool largeGround(const std::string& planetTypeId);

struct CellGeometry {
    double x = 0, y = 0;
    double scale = 1;
    // Top left, bottom left, bottom right, top right, in content coordinates.
    std::array<engine::Point, 4> corners{};
    // The horizontal offsets that bring a plain 205 by 110 image centred on the cell onto the quad, in the
    // cell's own (scaled) units, in the corners' order.
    std::array<float, 4> offsets{};
};

CellGeometry cellGeometry(int column, int row, double centerX, double baseline);

} // namespace battlegrid
