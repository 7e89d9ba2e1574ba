// Which parts of the window a frame must draw again: items compared between two frames, and their boxes
// turned into a few window rectangles.
#include "../../../../engine/src/sdl/Damage.hpp"

#include <gtest/gtest.h>

#include <functional>

using engine::Bounds;
using engine::sdl::damageRects;
using engine::sdl::DamageTracker;
using engine::sdl::DrawnItem;
using engine::sdl::FrameGeometry;
using engine::sdl::ItemSpan;
using engine::sdl::MeshVertex;
using engine::sdl::PixelRect;
using engine::sdl::PixelView;
using engine::sdl::Vertex;

namespace {

// Objects stand for the keys.
int a = 0, b = 0, c = 0, d = 0;

DrawnItem item(const void* key, uint64_t digest, float x)
{
    DrawnItem out;
    out.key = key;
    out.digest = digest;
    out.box = Bounds{x, 0, x + 10, 10};
    return out;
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

namespace {

// One item of three quads in a row, 10 units apart, and a mesh of two triangles far apart (a body and a head).
struct Frame {
    std::vector<Vertex> quads;
    std::vector<MeshVertex> meshVertices;
    std::vector<uint32_t> indices;

    Frame()
    {
        for (float x : {0.f, 20.f, 40.f}) {
            for (auto [cx, cy] : {std::pair{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 10.f}}) {
                Vertex v{};
                v.x = x + cx;
                v.y = cy;
                quads.push_back(v);
            }
        }
        for (auto [x, y] : {std::pair{100.f, 100.f},
                            {120.f, 100.f},
                            {110.f, 120.f},
                            {300.f, 100.f},
                            {320.f, 100.f},
                            {310.f, 120.f}}) {
            MeshVertex v{};
            v.x = x;
            v.y = y;
            meshVertices.push_back(v);
        }
        indices = {0, 1, 2, 3, 4, 5};
    }
    FrameGeometry geometry() const { return FrameGeometry{&quads, &meshVertices, &indices}; }
};

DrawnItem whole(const void* key, uint64_t digest, const Bounds& box, const ItemSpan& span)
{
    DrawnItem out;
    out.key = key;
    out.digest = digest;
    out.box = box;
    out.look = 7;
    out.byParts = true;
    out.span = span;
    return out;
}

} // namespace

TEST(DamageTracker, AnItemThatKeepsItsLookGivesOnlyThePartsThatMoved)
{
    const Frame was;
    const ItemSpan quads{0, 3, 0, 0, 0, 0};
    const ItemSpan mesh{0, 0, 0, 6, 0, 6};
    // as though a clip cut the quads at 45
    const Bounds quadsBox{0, 0, 45, 10};
    const Bounds meshBox{100, 100, 320, 120};
    const std::vector<DrawnItem> before = {whole(&a, 1, quadsBox, quads), whole(&b, 1, meshBox, mesh)};
    const auto left = [](const std::vector<Bounds>& boxes) {
        std::vector<std::pair<float, float>> out;
        for (const Bounds& box : boxes) {
            out.emplace_back(box.xMin, box.xMax);
        }
        return out;
    };
    using Spans = std::vector<std::pair<float, float>>;
    const struct {
        const char* what;
        std::function<void(Frame&, std::vector<DrawnItem>&)> change;
        Spans boxes;
    } cases[] = {
        // the old and new places of the middle quad, joined where they touch; the untouched mesh gives nothing
        {"middle quad moved",
         [](Frame& f, auto&) {
             for (int i = 4; i < 8; ++i)
                 f.quads[i].x += 3;
         },
         {{20, 33}}},
        {"middle quad recoloured", [](Frame& f, auto&) { f.quads[5].color[0] = 9; }, {{20, 30}}},
        {"head turned: only its triangle", [](Frame& f, auto&) { f.meshVertices[5].x = 312; }, {{300, 320}}},
        {"body shaded: only its triangle", [](Frame& f, auto&) { f.meshVertices[0].dark[1] = 5; }, {{100, 120}}},
        {"head and body moved: one box each",
         [](Frame& f, auto&) {
             f.meshVertices[0].y += 1;
             f.meshVertices[4].y += 1;
         },
         {{100, 120}, {300, 320}}},
        {"another look: the whole boxes",
         [](Frame& f, auto& items) {
             f.meshVertices[5].x = 312;
             items[1].look = 8;
         },
         {{100, 320}, {100, 320}}},
        {"a vertex more: the whole boxes",
         [](Frame& f, auto& items) {
             f.meshVertices[5].x = 312;
             items[1].span.vertexCount = 5;
         },
         {{100, 320}, {100, 320}}},
        {"drawn by a vertex kernel: the whole boxes",
         [](Frame& f, auto& items) {
             f.meshVertices[5].x = 312;
             items[1].byParts = false;
         },
         {{100, 320}, {100, 320}}},
        {"quad slid out under the clip: cut there too",
         [](Frame& f, auto&) {
             for (int i = 8; i < 12; ++i)
                 f.quads[i].x += 10;
         },
         {{40, 45}}},
    };
    DamageTracker tracker;
    for (const auto& test : cases) {
        Frame now;
        std::vector<DrawnItem> after = before;
        test.change(now, after);
        // both items' digests changed; only their geometry tells what did
        for (DrawnItem& it : after) {
            it.digest = 2;
        }
        const FrameGeometry g0 = was.geometry(), g1 = now.geometry();
        const std::vector<Bounds> boxes = tracker.compare(before, after, &g0, &g1);
        EXPECT_EQ(left(boxes), test.boxes) << test.what;
    }
}

TEST(DamageRects, AJoinHappensOnlyWhereItAddsLittleToWhatTheBoxesCover)
{
    const PixelView view{0, 0, 1000, 1000, 1000, 1000};
    const auto area = [](const std::vector<PixelRect>& rects) {
        long long sum = 0;
        for (const PixelRect& r : rects) {
            sum += r.area();
        }
        return sum;
    };
    const struct {
        const char* what;
        std::vector<Bounds> boxes;
        size_t rects;
    } cases[] = {
        // a column of figures overlapping at their corners: joined they would cover twice as much
        {"overlapping at a corner", {Bounds{0, 0, 100, 100}, Bounds{90, 90, 190, 190}}, 2},
        {"one inside the other", {Bounds{0, 0, 100, 100}, Bounds{20, 20, 40, 40}}, 1},
        // drawn apart, the shared third would be drawn twice
        {"overlapping by a third, and one far off",
         {Bounds{0, 0, 100, 100}, Bounds{30, 30, 130, 130}, Bounds{600, 600, 650, 650}},
         2},
        {"a few pixels apart", {Bounds{0, 0, 100, 100}, Bounds{103, 0, 200, 100}}, 1},
    };
    for (const auto& test : cases) {
        const auto rects = damageRects(test.boxes, view);
        EXPECT_EQ(rects.size(), test.rects) << test.what;
        long long boxes = 0;
        for (const Bounds& box : test.boxes) {
            boxes += static_cast<long long>((box.width() + 2) * (box.height() + 2));
        }
        // never much more than the boxes themselves
        EXPECT_LE(area(rects), boxes + 32 * 32) << test.what;
    }
}
