/*
 * Works out the perspective layout by plain arithmetic and keeps no state, so calls may come in
 * any order. placeCell joins the row's scale and centre line with the slanted borders on both
 * sides of the column, and quadMesh turns the resulting corners into drawing buffers. Heights
 * count upward from the baseline, while y grows downward.
 */
#include "GameViews/PlanetView/PlanetGrid.hpp"

#include <cmath>
#include <cstdlib>

namespace planetgrid {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

double rowScale(int row)
{
    return std::pow(kRowShrink, kRows - row);
}

// Neighbouring centre lines lie half of each row's height apart. With a cell height of 126.5, row
// 2 stands 126.5 * (1 + 0.84) / 2 = 116.38 above the baseline, and row 1 another 97.76 above that.
double rowY(int row, double baselineY)
{
    double y = baselineY;
    double scale = 1;
    for (int i = 0; i < kRows - row; ++i) {
        const double next = scale * kRowShrink;
        y -= kCellHeight * (scale + next) / 2;
        scale = next;
    }
    return y;
}

double contentScale(int row)
{
    return 1 + (4 - row) * 0.13;
}

double borderX(int line, double heightAboveBaseline, double centerX)
{
    if (line == 0) {
        return centerX;
    }
    const int k = std::abs(line);
    const double theta = (70.0 + (3 - k) * 20.0 / 3) * kPi / 180;
    const double sign = line > 0 ? 1 : -1;
    return centerX + line * kCellWidth - sign * heightAboveBaseline / std::tan(theta);
}

CellPlacement placeCell(int column, int row, double centerX, double baselineY)
{
    CellPlacement p;
    p.scale = rowScale(row);
    p.y = rowY(row, baselineY);
    p.x = (column - 3.5) * kCellWidth * (p.scale + 1) / 2 + centerX;
    p.contentScale = contentScale(row);
    const double halfH = kCellHeight * p.scale / 2;
    const double topY = p.y - halfH;
    const double bottomY = p.y + halfH;
    const double topH = baselineY - topY;
    const double bottomH = baselineY - bottomY;
    const int left = column - 4;
    const int right = column - 3;
    // Divides by the row's scale because the view is scaled by it again when drawn; otherwise the
    // corners would shrink twice.
    auto local = [&](double x, double y) {
        return engine::Point{static_cast<float>((x - p.x) / p.scale), static_cast<float>((y - p.y) / p.scale)};
    };
    p.corners = {local(borderX(left, topH, centerX), topY), local(borderX(left, bottomH, centerX), bottomY),
                 local(borderX(right, bottomH, centerX), bottomY), local(borderX(right, topH, centerX), topY)};
    return p;
}

void quadMesh(const std::array<engine::Point, 4>& corners, std::vector<float>& vertices, std::vector<float>& uvs,
              std::vector<uint32_t>& indices)
{
    vertices.clear();
    for (const engine::Point& corner : corners) {
        vertices.push_back(corner.x);
        vertices.push_back(corner.y);
    }
    uvs = {0, 0, 0, 1, 1, 1, 1, 0};
    indices = {0, 1, 2, 0, 2, 3};
}

} // namespace planetgrid
