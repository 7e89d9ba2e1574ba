// The battle scene drawn on offscreen GL with the shipped data: the home planet's battle with its obstacles,
// units and ship; the map "empty"; marked cells and a selected unit; a beam mid-growth and a unit mid-walk; the
// crew against enemy crew and five races.
#include "BattleScreenFixture.hpp"

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameViews/BattleView/TileViews.hpp"

#include <engine/random.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

using namespace screentest;
using battle::UnitOwners;

// Checks the battle scene by sampling pixels at places worked out from the cells' geometry and the
// figures' bounds. The first fixture's tests cover marked cells, obstacles, idle redraws, the
// empty map and movement caught halfway; the second fixture compares the figures of both sides.
// Tests change the set-up before the battle opens or act through the presenter afterwards, then
// run frames, draw and read the picture. That picture is shared state in the fixture, so a helper
// that renders again must put the full scene back for later pixel reads.
class BattleSceneScreen : public BattleScreenTest {
protected:
    BattleSceneScreen() : BattleScreenTest(34) {}
    // A plain cell without a unit, nearest the given column and row first.
    static TileData* freeCell(BattleView& scene, std::vector<TileData*>& taken)
    {
        // Takes the first grass cell in the model's own order that holds no unit and was not
        // handed out before.
        for (TileData* cell : scene.model()->cellsInOrder()) {
            if (cell->tileType->name != "grass" || scene.model()->otherUnitInTile(*cell) ||
                std::find(taken.begin(), taken.end(), cell) != taken.end()) {
                continue;
            }
            // Remembering the cell here lets repeated calls with the same list give different
            // cells, as the four marks need.
            taken.push_back(cell);
            return cell;
        }
        return nullptr;
    }
};

TEST_F(BattleSceneScreen, TheHomeBattleWithObstaclesUnitsShipAndMarkedCells)
{
    auto scene = openHome();
    ASSERT_TRUE(scene);
    std::vector<TileData*> taken;
    // Pairs the colour given to the presenter with the colour expected in the picture.
    struct Mark {
        PaletteColor colour;
        Rgba rgb;
    };
    const Mark marks[] = {
        {pColor.darkyellow, {255, 255, 0, 255}},
        {pColor.bred, {255, 64, 32, 255}},
        {pColor.blue, {67, 169, 240, 255}},
        {PaletteColor{1, 140 / 255.0, 0, 1}, {255, 140, 0, 255}},
    };
    std::vector<std::pair<TileData*, Rgba>> marked;
    for (const Mark& mark : marks) {
        // The marks are all set first and checked later, so a single draw serves all four.
        TileData* cell = freeCell(*scene, taken);
        ASSERT_TRUE(cell);
        scene->presenter()->setColorForObject(mark.colour, *cell);
        marked.emplace_back(cell, mark.rgb);
    }
    auto unit = scene->model()->getUnits(UnitOwners::me).front();
    scene->presenter()->setColorForObject(pColor.bselect, *unit);
    run(1);
    draw("battle_home");
    for (const auto& [cell, rgb] : marked) {
        const auto at = scene->geometryOf(cell->position.x, cell->position.y);
        // Near the cell's bottom-left corner, clear of what stands on it; the red one is drawn at 196/255 over
        // the ground, so only its hue is checked.
        const float x = at.corners[1].x + 40 * static_cast<float>(at.scale),
                    y = at.corners[1].y - 15 * static_cast<float>(at.scale);
        const Rgba got = pixel(x, y);
        // Of the four marks only the red one has 64 as its green value, which singles it out here.
        if (rgb[1] == 64) {
            // The margin holds over any ground: at 196/255 the red is at least 196, while the
            // green is at most about 49 from the mark plus 59 from the ground, or 108.
            EXPECT_GT(got[0], got[1] + 80) << cell->position.x << "," << cell->position.y;
        } else {
            EXPECT_TRUE(near(got, rgb, 8))
                << cell->position.x << "," << cell->position.y << " got " << got[0] << "," << got[1] << "," << got[2];
        }
    }
    // The selected unit's quad is tinted bselect over the ground near its corner.
    const auto uat = scene->geometryOf(unit->position.x, unit->position.y);
    const Rgba sel = pixel(uat.corners[1].x + 40 * static_cast<float>(uat.scale),
                           uat.corners[1].y - 15 * static_cast<float>(uat.scale));
    EXPECT_GT(sel[1], sel[0]) << sel[0] << "," << sel[1] << "," << sel[2];
    // The ship at (70, 200) is no background colour.
    EXPECT_GT(count(pixel(70, 200), 40, 170, 100, 230, 2), 0);
    // An obstacle rises over its cell's top edge.
    for (TileData* cell : scene->model()->cellsInOrder()) {
        // The cast gives null for a cell without a view or with a view of another type, and such
        // cells are skipped.
        auto* view = dynamic_cast<TileDataView*>(cell->view.get());
        if (view && view->typeView && cell->tileType->group == "mountain") {
            const auto at = scene->geometryOf(cell->position.x, cell->position.y);
            // Compares a point 6 pixels above the cell's top edge with one 60 pixels above it; an
            // obstacle reaching past the edge colours the nearer point differently. One mountain
            // is enough, so the loop stops after it.
            const Rgba above = pixel(static_cast<float>(at.x), static_cast<float>(at.corners[0].y - 6));
            const Rgba ground = pixel(static_cast<float>(at.x), static_cast<float>(at.corners[0].y - 60));
            EXPECT_FALSE(near(above, ground, 4)) << cell->position.x << "," << cell->position.y;
            break;
        }
    }
}

TEST_F(BattleSceneScreen, TheHomeBattleLeftAloneRedrawsLittleAndTheSamePicture)
{
    auto scene = openHome();
    ASSERT_TRUE(scene);
    // These frames pass before measuring, so movement left from the opening counts less towards
    // the idle share.
    run(30);
    const double share = expectPartialFramesMatchWhole(30);
    // A tenth of the 1334 by 750 window is about 100,000 pixels per frame.
    EXPECT_LT(share, 0.10) << "of the window redrawn per idle frame";
}

TEST_F(BattleSceneScreen, TheEmptyMapDrawsItsCellsOpaqueGray)
{
    // The change is made before the battle event is built, so the scene opens on this map from the
    // start.
    auto scene = openHome([](engine::Record& setUp) { setUp["map"] = "empty"; });
    ASSERT_TRUE(scene);
    draw("battle_empty");
    std::vector<TileData*> taken;
    TileData* cell = freeCell(*scene, taken);
    ASSERT_TRUE(cell);
    const auto at = scene->geometryOf(cell->position.x, cell->position.y);
    EXPECT_TRUE(near(
        pixel(at.corners[1].x + 40 * static_cast<float>(at.scale), at.corners[1].y - 15 * static_cast<float>(at.scale)),
        {128, 128, 128, 255}, 6));
}

TEST_F(BattleSceneScreen, ABeamMidGrowthAndAUnitMidWalk)
{
    auto scene = openHome();
    ASSERT_TRUE(scene);
    auto shooter = scene->model()->getUnits(UnitOwners::me).front();
    std::shared_ptr<TileUnit> target;
    for (const auto& enemy : scene->model()->getUnits(UnitOwners::enemy)) {
        if (enemy->view) {
            target = enemy;
            break;
        }
    }
    ASSERT_TRUE(target);
    ShotParams shot = battlescene::shotAt(*shooter, *target);
    scene->presenter()->shootFromObjectToObject(shot, {}, {});
    // A second unit walks one row nearer.
    std::shared_ptr<TileUnit> walker;
    TileData* to = nullptr;
    for (const auto& unit : scene->model()->getUnits(UnitOwners::me)) {
        if (unit == shooter || !unit->view) {
            continue;
        }
        // The next row lies lower on the screen, which is why the checks at the end expect the
        // walker's y to grow.
        TileData* cell = scene->model()->tileAtPosition({unit->position.x, unit->position.y + 1});
        if (cell && cell->tileType->name == "grass" && !scene->model()->otherUnitInTile(*cell)) {
            walker = unit;
            to = cell;
            break;
        }
    }
    // If no unit has a free grass cell in front of it, the shot is drawn alone and the walk checks
    // are left out.
    if (walker) {
        scene->presenter()->moveTileUnitToTileData({walker.get(), to, true, false, true}, {});
    }
    // The count of frames matters: the walk must have begun but not ended, since both comparisons
    // below are strict.
    run(24);
    draw("battle_shot_walk");
    if (walker) {
        auto* view = scene->unitView(*walker);
        // The start is read from the model after the walk began, so this relies on the unit's
        // position still being the old cell while its view moves.
        const auto from = scene->geometryOf(walker->position.x, walker->position.y);
        const auto dest = scene->geometryOf(to->position.x, to->position.y);
        EXPECT_GT(view->group->y, from.y);
        EXPECT_LT(view->group->y, dest.y);
    }
}

} // namespace

namespace {

using namespace screentest;

// The player's crew against enemy crew of the same kinds and a figure of five races.
class BattleSidesScreen : public BattleScreenTest {
protected:
    BattleSidesScreen() : BattleScreenTest(34) {}
    // The figure's filled cells on a 12 by 12 grid over its skeleton's bounds: drawn with and without it.
    std::vector<bool> silhouette(TileUnitView& view)
    {
        const engine::Bounds box = view.spineObject->group()->contentBounds();
        const std::vector<uint8_t> with = backend->renderPixels(engine::displayRoot());
        // Hiding the group and rendering again shows what lies behind the figure, so the
        // difference between the two pictures is the figure itself.
        view.group->isVisible = false;
        pixels = backend->renderPixels(engine::displayRoot());
        view.group->isVisible = true;
        const std::vector<uint8_t> without = std::move(pixels);
        // The picture with the figure goes back into the shared buffer, so later pixel reads, such
        // as the next unit's redPixels, see the full scene.
        pixels = with;
        std::vector<bool> cells;
        for (int gy = 0; gy < 12; ++gy) {
            for (int gx = 0; gx < 12; ++gx) {
                int differing = 0, all = 0;
                // Each grid cell covers a twelfth of the box each way: a box 120 wide and 240 high
                // gives cells of 10 by 20, or 200 samples.
                for (float y = box.yMin + box.height() * gy / 12; y < box.yMin + box.height() * (gy + 1) / 12; ++y) {
                    for (float x = box.xMin + box.width() * gx / 12; x < box.xMin + box.width() * (gx + 1) / 12; ++x) {
                        // The picture has four bytes per pixel and 1334 pixels per row, so x 10
                        // and y 2 start at byte (2 * 1334 + 10) * 4 = 10712. This holds only while
                        // the figure stands inside the window.
                        const size_t i = (static_cast<size_t>(y) * 1334 + static_cast<size_t>(x)) * 4;
                        int change = 0;
                        for (size_t c = 0; c < 3; ++c) {
                            change = std::max(change, std::abs(with[i + c] - without[i + c]));
                        }
                        // The strongest change among red, green and blue decides, and one of 24 or
                        // less is ignored, so faint differences do not fill a cell.
                        differing += change > 24;
                        ++all;
                    }
                }
                // A cell is filled when more than half of its samples changed: 101 of 200 fill it,
                // 100 do not. A cell without samples counts as empty, so the result has 144
                // entries in any case.
                cells.push_back(all > 0 && differing * 2 > all);
            }
        }
        return cells;
    }
    // Pixels of the figure's box that are plainly red.
    int redPixels(TileUnitView& view) const
    {
        const engine::Bounds box = view.spineObject->group()->contentBounds();
        int red = 0;
        // Steps of 2 both ways look at about a quarter of the pixels, so the limits of 20 and 300
        // in the test count samples, not pixels of the figure.
        for (float y = box.yMin; y < box.yMax; y += 2) {
            for (float x = box.xMin; x < box.xMax; x += 2) {
                const Rgba p = pixel(x, y);
                // Red must be bright and lead both other channels by more than 80: (200, 90, 60)
                // counts, while (150, 80, 40) does not, as 150 is below 160.
                red += p[0] > 110 && p[0] > p[1] + 80 && p[0] > p[2] + 80;
            }
        }
        return red;
    }
};

// Enemy crew carry the enemy tint plainly, the player's crew none; every race stands in a silhouette of its
// own, apart from the crew's and from each other's.
TEST_F(BattleSidesScreen, BothSidesTellApartAtAGlance)
{
    auto scene = openHome([](engine::Record& setUp) {
        const auto entry = [](const char* id, const char* at) {
            return engine::Record{{"id", id}, {"params", {{"drawAsEnemy", true}, {"position", at}}}};
        };
        setUp["tiles"] = engine::Record::array();
        // Replaces the whole list of enemies, so the later count of seven is the two crew members
        // and one unit from each of five races.
        setUp["enemies"] = engine::Record{{"spacesuits", engine::Record::array({entry("1", "4,1"), entry("2", "4,3")})},
                                          {"gray", engine::Record::array({entry("1", "5,1")})},
                                          {"zavr", engine::Record::array({entry("1", "5,3")})},
                                          {"anubis", engine::Record::array({entry("1", "6,2")})},
                                          {"beast", engine::Record::array({entry("1", "6,4")})},
                                          {"slug", engine::Record::array({entry("1", "5,5")})}};
    });
    ASSERT_TRUE(scene);
    run(30);
    draw("battle_both_sides");
    const auto crew = scene->model()->getUnits(UnitOwners::me);
    const auto enemies = scene->model()->getUnits(UnitOwners::enemy);
    ASSERT_EQ(crew.size(), 2u);
    ASSERT_EQ(enemies.size(), 7u);
    std::map<std::string, std::vector<bool>> shapes;
    for (const auto& unit : crew) {
        TileUnitView* view = scene->unitView(*unit);
        ASSERT_TRUE(view && view->spineObject);
        EXPECT_LT(redPixels(*view), 20) << "crew " << unit->unit->id();
        // Both crew members write to the same key, so the last one's silhouette stands for the
        // crew.
        shapes["crew"] = silhouette(*view);
    }
    for (const auto& unit : enemies) {
        TileUnitView* view = scene->unitView(*unit);
        ASSERT_TRUE(view && view->spineObject);
        // A cast to a reference throws if the unit is no GameUnit, whereas a missing type comes
        // back as null and is caught by the assert.
        const ResourceType* race = dynamic_cast<GameUnit&>(*unit->unit).unitType();
        ASSERT_TRUE(race);
        // Enemy crew are told apart by their tint, not their shape, so they add no silhouette of
        // their own.
        if (race->name == "spacesuits") {
            EXPECT_GT(redPixels(*view), 300) << "enemy crew " << unit->unit->id();
        } else {
            shapes[race->name] = silhouette(*view);
        }
    }
    // One entry for the crew and one for each of the five races.
    ASSERT_EQ(shapes.size(), 6u);
    for (const auto& [a, first] : shapes) {
        for (const auto& [b, second] : shapes) {
            // Comparing the names takes each pair once and leaves out a shape against itself,
            // which makes 15 pairs of six.
            if (a < b) {
                int apart = 0;
                for (size_t k = 0; k < first.size(); ++k) {
                    apart += first[k] != second[k];
                }
                // The silhouettes must differ in at least 14 of their 144 cells, close to a tenth.
                EXPECT_GE(apart, 14) << a << " and " << b;
            }
        }
    }
}

} // namespace
