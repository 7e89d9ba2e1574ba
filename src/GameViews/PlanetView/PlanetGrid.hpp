#pragma once
// The planet's perspective grid: where a cell of column 1..5 and row 1..3 stands, at what scale, and the four
// corners of its skewed quadrilateral, so the column borders converge upward towards the horizon.

#include <engine/display.hpp>

#include <array>

namespace planetgrid {

inline constexpr double kCellWidth = 205 * 1.15;
inline constexpr double kCellHeight = 110 * 1.15;
// each row further back is this much smaller
inline constexpr double kRowShrink = 0.84;
inline constexpr int kColumns = 5;
inline constexpr int kRows = 3;
// the baseline lies this far above the bottom of the screen (plus the backdrop's own offset)
inline constexpr double kBaseOffset = 290;

struct CellPlacement {
    // in the layer (before its shift of half a cell to the right)
    double x = 0, y = 0;
    // the row's perspective scale
    double scale = 1;
    // the scale of what stands on the cell
    double contentScale = 1;
    // top left, bottom left, bottom right, top right, in the view's own frame (the view scaled by `scale`)
    std::array<engine::Point, 4> corners{};
};

// 1 for the front row 3, 0.84 for row 2, 0.7056 for row 1.
double rowScale(int row);
// The row's centre line; the front row stands on the baseline.
double rowY(int row, double baselineY);
// 1.39, 1.26, 1.13 for rows 1, 2, 3.
double contentScale(int row);
// Border line k (-3..3) at a height above the baseline (negative below it).
double borderX(int line, double heightAboveBaseline, double centerX);

CellPlacement placeCell(int column, int row, double centerX, double baselineY);

// The quadrilateral as a four-vertex mesh: vertices of the corners, uvs of the image's corners, two triangles.
void quadMesh(const std::array<engine::Point, 4>& corners, std::vector<float>& vertices, std::vector<float>& uvs,
              std::vector<uint32_t>& indices);

} // namespace planetgrid
