// Which parts of the window a frame must draw again: items compared between two frames, and their boxes
// turned into a few window rectangles.
#include "../../../../engine/src/sdl/Damage.hpp"

#include <gtest/gtest.h>

using engine::Bounds;
using engine::sdl::damageRects;
using engine::sdl::DamageTracker;
using engine::sdl::DrawnItem;
using engine::sdl::PixelRect;
using engine::sdl::PixelView;

namespace {

// Objects stand for the keys.
int a = 0, b = 0, c = 0, d = 0;

DrawnItem item(const void* key, uint64_t digest, float x)
{
    return DrawnItem{key, digest, Bounds{x, 0, x + 10, 10}};
}

// The left edges of the boxes, in order.
std::vector<float> lefts(const std::vector<Bounds>& boxes)
{
    std::vector<float> out;
    for (const Bounds& box : boxes) {
        out.push_back(box.xMin);
    }
    return out;
}

} // namespace

TEST(DamageTracker, ChangedAddedRemovedAndReorderedItemsGiveTheirOldAndNewBoxes)
{
    const std::vector<DrawnItem> before = {item(&a, 1, 0), item(&b, 2, 100), item(&c, 3, 200)};
    const struct {
        const char* what;
        std::vector<DrawnItem> after;
        std::vector<float> boxes;
    } cases[] = {
        {"nothing changed", before, {}},
        {"b drew otherwise in place", {before[0], item(&b, 9, 100), before[2]}, {100, 100}},
        {"b moved", {before[0], item(&b, 9, 150), before[2]}, {100, 150}},
        // the others keep their order: only b's box
        {"b removed", {before[0], before[2]}, {100}},
        {"d added between", {before[0], item(&d, 4, 300), before[1], before[2]}, {300}},
        // a now lies over b and c: its box holds every overlap that changed
        {"a brought to the front", {before[1], before[2], before[0]}, {0, 0}},
        {"c sent to the back", {before[2], before[0], before[1]}, {0, 0, 100, 100}},
    };
    DamageTracker tracker;
    for (const auto& test : cases) {
        EXPECT_EQ(lefts(tracker.compare(before, test.after)), test.boxes) << test.what;
    }
    EXPECT_EQ(lefts(tracker.compare({}, before)), (std::vector<float>{0, 100, 200})) << "a first frame";
    EXPECT_EQ(lefts(tracker.compare(before, {})), (std::vector<float>{0, 100, 200})) << "everything gone";
}

TEST(DamageRects, BoxesBecomeWindowRectanglesWithAMarginRowsFromTheBottom)
{
    // Content 1334 x 750 on a window twice its size, the content's left edge 10 units off screen.
    const PixelView view{-10, 0, 1334, 750, 2668, 1500};
    const std::vector<PixelRect> rects = damageRects({Bounds{0, 0, 10, 5}}, view);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (PixelRect{19, 1489, 22, 11}));
    // Off the window, or empty: nothing to draw; across the edge: clipped to it.
    EXPECT_TRUE(damageRects({Bounds{-100, 0, -50, 10}, Bounds{5, 5, 4, 4}}, view).empty());
    EXPECT_EQ(damageRects({Bounds{1300, 740, 1400, 800}}, view)[0], (PixelRect{2619, 0, 49, 21}));
}

TEST(DamageRects, OverlappingBoxesJoinAndManyAreCutDownToAFew)
{
    const PixelView view{0, 0, 1000, 1000, 1000, 1000};
    const auto overlapping = damageRects({Bounds{0, 0, 10, 10}, Bounds{5, 5, 20, 20}}, view);
    ASSERT_EQ(overlapping.size(), 1u);
    EXPECT_EQ(overlapping[0], (PixelRect{0, 979, 21, 21}));

    // Six far-apart boxes, at most four rectangles: the closest pairs join, every box stays covered.
    std::vector<Bounds> boxes;
    for (float x : {0.f, 30.f, 500.f, 530.f, 900.f, 100.f}) {
        boxes.push_back(Bounds{x, x, x + 10, x + 10});
    }
    const auto few = damageRects(boxes, view, 4);
    EXPECT_EQ(few.size(), 4u);
    for (const Bounds& box : boxes) {
        bool covered = false;
        for (const PixelRect& r : few) {
            covered = covered || (r.x <= box.xMin && r.x + r.w >= box.xMax && r.y <= 1000 - box.yMax &&
                                  r.y + r.h >= 1000 - box.yMin);
        }
        EXPECT_TRUE(covered) << box.xMin;
    }
    for (size_t i = 0; i < few.size(); ++i) {
        for (size_t j = i + 1; j < few.size(); ++j) {
            const bool apart = few[i].x > few[j].x + few[j].w || few[j].x > few[i].x + few[i].w ||
                               few[i].y > few[j].y + few[j].h || few[j].y > few[i].y + few[i].h;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    }

    // Past a few hundred (particles), one rectangle around them all.
    std::vector<Bounds> specks;
    for (int i = 0; i < 260; ++i) {
        const float x = static_cast<float>(i * 3);
        specks.push_back(Bounds{x, 100, x + 1, 101});
    }
    const auto one = damageRects(specks, view, 4);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (PixelRect{0, 898, 779, 3}));
}
