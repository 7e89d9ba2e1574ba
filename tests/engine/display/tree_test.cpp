// The display tree: ownership, order, removal and the geometry of nested groups.
#include <engine/display.hpp>
#include <engine/runtime.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override { runtime::resetEngine(); }
    void TearDown() override { runtime::resetEngine(); }
};

// Lists child names from back to front, as index 0 is the rearmost child.
std::vector<std::string> names(const Group& g)
{
    std::vector<std::string> out;
    for (const auto& c : g.children()) {
        out.push_back(c->name);
    }
    return out;
}

// Rotation and scaling in floats leave small rounding errors, so points are compared with a
// tolerance.
void expectPoint(Point p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

} // namespace

TEST_F(TreeTest, InsertAtIndexReordersAndMovesBetweenGroups)
{
    auto g = newGroup(&displayRoot());
    auto other = newGroup(&displayRoot());
    auto a = newRect(g.get(), 0, 0, 1, 1);
    auto b = newRect(g.get(), 0, 0, 1, 1);
    auto c = newRect(g.get(), 0, 0, 1, 1);
    a->name = "a";
    b->name = "b";
    c->name = "c";
    // Inserting a child the group already has moves it; it does not appear twice.
    g->insert(0, c);
    EXPECT_EQ(names(*g), (std::vector<std::string>{"c", "a", "b"}));
    // An index past the end puts the child last.
    g->insert(99, c);
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "b", "c"}));
    c->toBack();
    EXPECT_EQ(names(*g), (std::vector<std::string>{"c", "a", "b"}));
    c->toFront();
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "b", "c"}));
    // inserting elsewhere takes the child out of its old group
    other->insert(a);
    EXPECT_EQ(names(*g), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(a->parent(), other.get());
    // Moving to another group is not a removal, so the object stays usable.
    EXPECT_FALSE(a->isRemoved());
    // a group never goes inside itself
    g->insert(displayRootPtr());
    // The root is an ancestor of g, so accepting it would close a cycle. The call is ignored and g
    // keeps b and c.
    EXPECT_EQ(g->numChildren(), 2u);
}

TEST_F(TreeTest, RemoveSelfMarksTheWholeSubtreeAndReleasesIt)
{
    auto g = newGroup(&displayRoot());
    auto inner = newGroup(g.get());
    // Weak pointers let the test see when objects are freed without keeping them alive. From here
    // on only the tree owns the leaf.
    std::weak_ptr<Rect> leaf = newRect(inner.get(), 0, 0, 10, 10);
    std::weak_ptr<Group> weakInner = inner;
    // Dropping the local handle leaves the parent group as the sole owner of inner.
    inner.reset();
    g->removeSelf();
    EXPECT_TRUE(g->isRemoved());
    EXPECT_EQ(g->parent(), nullptr);
    // The handle g still holds the subtree, so it is marked as removed but not yet freed. The
    // assertion guards the dereference of lock() on the next line.
    ASSERT_FALSE(leaf.expired());
    EXPECT_TRUE(leaf.lock()->isRemoved());
    EXPECT_EQ(displayRoot().numChildren(), 0u);
    // Releasing the last handle has to free everything below it, which would fail if a child owned
    // its parent.
    g.reset();
    EXPECT_TRUE(weakInner.expired());
    EXPECT_TRUE(leaf.expired());
}

TEST_F(TreeTest, NestedTransformsMapBothWays)
{
    auto outer = newGroup(&displayRoot());
    outer->x = 100;
    outer->y = 50;
    // The scale also stretches offsets inside the group: inner's x of 10 lands 20 to the right of
    // outer.
    outer->xScale = 2;
    outer->yScale = 2;
    auto inner = newGroup(outer.get());
    inner->x = 10;
    inner->rotation = 90;
    auto r = newRect(inner.get(), 5, 0, 20, 10);
    // rect origin: inner (10,0) + rotated (5,0) -> (10,5) in outer, doubled, moved
    expectPoint(r->localToContent(0, 0), 120, 60);
    // rotation is clockwise with y down: +x of the rect points down on screen
    expectPoint(r->localToContent(1, 0), 120, 62);
    // Undone step by step, (130, 40) less the position (100, 50) is (30, -10), halved (15, -5),
    // less inner's offset (5, -5), turned back (-5, -5), and less the rect's own offset (-10, -5).
    // That is a corner of the 20 by 10 rect.
    const Point local = r->contentToLocal(130, 40);
    expectPoint(r->localToContent(local.x, local.y), 130, 40);
    // the rotated 20x10 box doubled becomes 20 wide and 40 tall around its centre
    const Bounds b = r->contentBounds();
    EXPECT_NEAR(b.width(), 20, 1e-3f);
    EXPECT_NEAR(b.height(), 40, 1e-3f);
    EXPECT_NEAR((b.xMin + b.xMax) / 2, 120, 1e-3f);
}

TEST_F(TreeTest, AnchorsMirrorsAndAnchoredChildren)
{
    struct Case {
        float anchorX, anchorY, xScale;
        Bounds expected;
    };
    // The anchor is the fraction of the size that sits on the origin. For a width of 100, an
    // anchor of 0.5 gives -50 to 50, 0 gives 0 to 100, and 1 gives -100 to 0.
    const Case cases[] = {
        {0.5f, 0.5f, 1, {-50, -20, 50, 20}},
        {0, 0, 1, {0, 0, 100, 40}},
        {1, 1, 1, {-100, -40, 0, 0}},
        // a negative scale mirrors the box around the origin
        {0, 0, -1, {-100, 0, 0, 40}},
    };
    for (const auto& c : cases) {
        auto r = newRect(&displayRoot(), 0, 0, 100, 40);
        r->anchorX = c.anchorX;
        r->anchorY = c.anchorY;
        r->xScale = c.xScale;
        const Bounds b = r->contentBounds();
        EXPECT_NEAR(b.xMin, c.expected.xMin, 1e-3f) << c.anchorX << " " << c.xScale;
        EXPECT_NEAR(b.yMin, c.expected.yMin, 1e-3f);
        EXPECT_NEAR(b.xMax, c.expected.xMax, 1e-3f);
        EXPECT_NEAR(b.yMax, c.expected.yMax, 1e-3f);
        r->removeSelf();
    }

    // a group's origin is its position, unless it anchors its children as one block
    auto g = newGroup(&displayRoot());
    g->x = 200;
    g->y = 100;
    auto a = newRect(g.get(), 0, 0, 20, 20);
    auto b = newRect(g.get(), 40, 0, 20, 20);
    // With anchors at 0 the boxes run from 0 to 20 and from 40 to 60, so together the children
    // form a block 60 wide and 20 high.
    a->anchorX = a->anchorY = b->anchorX = b->anchorY = 0;
    EXPECT_NEAR(g->contentBounds().xMin, 200, 1e-3f);
    // The block is now placed by the group's own anchor, which starts at the centre: 200 less 30
    // is 170, 200 plus 30 is 230, and 100 less 10 is 90.
    g->anchorChildren = true;
    const Bounds centred = g->contentBounds();
    EXPECT_NEAR(centred.xMin, 170, 1e-3f);
    EXPECT_NEAR(centred.xMax, 230, 1e-3f);
    EXPECT_NEAR(centred.yMin, 90, 1e-3f);
    // Anchoring at the left and bottom puts those edges of the block on the group's position (200,
    // 100).
    g->anchorX = 0;
    g->anchorY = 1;
    EXPECT_NEAR(g->contentBounds().xMin, 200, 1e-3f);
    EXPECT_NEAR(g->contentBounds().yMax, 100, 1e-3f);
}

TEST_F(TreeTest, ContainerClipsAndCentresItsChildren)
{
    auto c = newContainer(&displayRoot(), 100, 100);
    // Centred on 300 with a size of 100, the container lets touches through from 250 to 350 on
    // each axis.
    c->x = 300;
    c->y = 300;
    // This rect spans 100 to 500 in content coordinates, so it sticks out of the container on all
    // sides.
    auto inside = newRect(c.get(), 0, 0, 400, 400);
    inside->name = "big";
    // A child at (0, 0) sits at the container's centre, not at its top left corner.
    expectPoint(inside->localToContent(0, 0), 300, 300);
    EXPECT_EQ(hitTest(displayRoot(), 340, 340), inside.get());
    // the rect reaches there, but the container cuts it off
    EXPECT_EQ(hitTest(displayRoot(), 400, 300), nullptr);
}

TEST_F(TreeTest, WalkDrawVisitsVisibleObjectsInOrderWithAlphaAndClips)
{
    // Writes each visitor call down as text, so order, combined alpha and the nesting of clips can
    // be checked in one comparison.
    struct Recorder : DrawVisitor {
        std::vector<std::string> log;
        void draw(const DisplayObject& o, const DrawState& s) override
        {
            char buf[64];
            // Two decimals keep float noise out of the expected strings.
            std::snprintf(buf, sizeof buf, "%s@%.2f", o.name.c_str(), s.alpha);
            log.push_back(buf);
        }
        void pushClip(const Group& g, const Bounds&, const DrawState&) override { log.push_back("clip " + g.name); }
        void popClip() override { log.push_back("unclip"); }
    };
    auto g = newGroup(&displayRoot());
    g->alpha = 0.5f;
    auto a = newRect(g.get(), 0, 0, 1, 1);
    a->name = "a";
    auto hidden = newRect(g.get(), 0, 0, 1, 1);
    hidden->name = "hidden";
    hidden->isVisible = false;
    auto box = newContainer(g.get(), 10, 10);
    box->name = "box";
    auto b = newCircle(box.get(), 0, 0, 3);
    b->name = "b";
    b->alpha = 0.5f;
    auto snap = newSnapshot(&displayRoot(), 10, 10);
    snap->name = "snap";
    // The snapshot has to be reported as a single object; this child in its inner group must not
    // show up in the log.
    newRect(snap->group.get(), 0, 0, 1, 1)->name = "inSnapshot";
    Recorder r;
    walkDraw(displayRoot(), r);
    // Alpha multiplies down the tree: b has 0.5 inside a group of 0.5, which gives 0.25. The
    // hidden rect is missing, plain groups draw nothing themselves, and the clip is lifted before
    // the walk leaves the container.
    EXPECT_EQ(r.log, (std::vector<std::string>{"a@0.50", "clip box", "b@0.25", "unclip", "snap@1.00"}));
}

TEST_F(TreeTest, MeshGeometryIsReplacedInPlace)
{
    // Vertices are x and y pairs, and three indices make one triangle.
    auto m = newMesh(&displayRoot(), {0, 0, 10, 0, 0, 10}, {0, 0, 1, 0, 0, 1}, {0, 1, 2});
    m->x = 100;
    EXPECT_TRUE(m->geometryDirty);
    // Cleared by hand so that the later check shows update() setting it again.
    m->geometryDirty = false;
    EXPECT_EQ(hitTest(displayRoot(), 102, 2), m.get());
    // outside the triangle but inside its box
    EXPECT_EQ(hitTest(displayRoot(), 109, 9), nullptr);
    // Four corners and two triangles now form a square. Both lists change before update() is
    // called, since indices must refer to vertices that exist.
    m->vertices = {0, 0, 20, 0, 20, 20, 0, 20};
    m->indices = {0, 1, 2, 0, 2, 3};
    m->update();
    EXPECT_TRUE(m->geometryDirty);
    // In mesh coordinates this is (9, 9), on the diagonal shared by the two new triangles.
    EXPECT_EQ(hitTest(displayRoot(), 109, 9), m.get());
    EXPECT_NEAR(m->contentBounds().xMax, 120, 1e-3f);
}

TEST_F(TreeTest, CollapsedOrFlattenedMeshesTakeNoHits)
{
    // a triangle folded onto one point covers nothing
    auto folded = newMesh(&displayRoot(), {5, 5, 5, 5, 5, 5}, {0, 0, 0, 0, 0, 0}, {0, 1, 2});
    // Even the exact point where the corners meet is no hit.
    EXPECT_EQ(hitTest(displayRoot(), 5, 5), nullptr);
    EXPECT_EQ(hitTest(displayRoot(), 600, 300), nullptr);
    // Removed so that the checks below concern only the mesh in the group.
    folded->removeSelf();

    // a group scaled to nothing (the start of a pop-in) must not catch taps anywhere through its mesh
    auto g = newGroup(&displayRoot());
    g->x = 200;
    auto m = newMesh(g.get(), {0, 0, 10, 0, 0, 10}, {0, 0, 1, 0, 0, 1}, {0, 1, 2});
    // At scale 0 each mesh point lands on the group's position, and a screen point cannot be
    // mapped back by dividing by the scale. Scale 1 comes last as a comparison and stays set for
    // the final check.
    for (const float s : {0.0f, 1.0f}) {
        g->xScale = s;
        g->yScale = s;
        EXPECT_EQ(hitTest(displayRoot(), 600, 300), nullptr) << "scale " << s;
        EXPECT_EQ(hitTest(displayRoot(), 50, 700), nullptr) << "scale " << s;
    }
    // At full size the point is (2, 2) inside the triangle, which shows that the misses above do
    // not come from the mesh refusing touches altogether.
    EXPECT_EQ(hitTest(displayRoot(), 202, 2), m.get());
}
