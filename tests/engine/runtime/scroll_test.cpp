// Scroll and table views: dragging, limits, and the hand-off of a touch from a button inside.
#include <engine/runtime.hpp>
#include <engine/scroll.hpp>
#include <engine/testing.hpp>
#include <engine/touch.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using engine::testing::TestDriver;

namespace {

// A button as the interface kit builds one: it captures its touch and hands a drag of more than 10 units to
// the nearest enclosing view that can take it over.
struct FakeButton {
    GroupPtr group;
    int presses = 0;
    bool handedOver = false;

    FakeButton(Group* parent, float x, float y)
    {
        group = newGroup(parent);
        group->name = "button";
        newRect(group.get(), x, y, 80, 40);
        group->onTouch = [this](const TouchEvent& e) {
            switch (e.phase) {
            case TouchPhase::began:
                input::setFocus(group.get(), e.id);
                return true;
            case TouchPhase::moved:
                if (std::fabs(e.x - e.xStart) > 10 || std::fabs(e.y - e.yStart) > 10) {
                    if (Group* view = group->findTakeOverAncestor(5)) {
                        handedOver = true;
                        input::setFocus(nullptr, e.id);
                        view->takeOver(e);
                    }
                }
                return true;
            case TouchPhase::ended:
                ++presses;
                input::setFocus(nullptr, e.id);
                return true;
            case TouchPhase::cancelled:
                return true;
            }
            return true;
        };
    }
};

} // namespace

TEST(ScrollView, FollowsTheFingerWithinItsContent)
{
    TestDriver d;
    auto view = newScrollView(&displayRoot(), 500, 300, 400, 200);
    view->horizontalScrollDisabled = true;
    // 600 units of content in a 200-unit box
    for (int i = 0; i < 6; ++i) {
        auto row = newRect(&view->content(), 200, 50 + 100 * i, 400, 100);
        row->name = "row" + std::to_string(i);
    }
    EXPECT_FLOAT_EQ(view->minY(), -400);
    std::vector<std::string> phases;
    view->listener = [&](const ScrollEvent& e) { phases.push_back(e.phase); };
    d.drag(500, 350, 450, 250, 4);
    // on the frame the finger lifts the content is where the finger left it
    EXPECT_FLOAT_EQ(view->getContentPosition().y, -100);
    EXPECT_FLOAT_EQ(view->getContentPosition().x, 0);
    EXPECT_EQ(phases.front(), "began");
    EXPECT_EQ(phases.back(), "ended");
    // the content's (0, 0) is the top-left corner of the box
    EXPECT_NEAR(d.find("row1")->contentBounds().yMin, 200 + 100 - 100, 1e-3f);
    // a fling far past the end comes to rest at the last row, one far the other way at the first
    d.drag(500, 390, 500, -2000);
    d.advanceMs(3000);
    EXPECT_FLOAT_EQ(view->getContentPosition().y, -400);
    d.drag(500, 210, 500, 2000);
    d.advanceMs(3000);
    EXPECT_FLOAT_EQ(view->getContentPosition().y, 0);
    // rows scrolled out of the box take no touches
    view->scrollToPosition(0, -400);
    EXPECT_EQ(hitTest(displayRoot(), 500, 250), d.find("row4"));
    EXPECT_EQ(hitTest(displayRoot(), 500, 150), nullptr);
    view->scrollToPosition(0, 0, 300);
    d.advanceMs(350);
    EXPECT_FLOAT_EQ(view->getContentPosition().y, 0);
}

TEST(ScrollView, AButtonHandsALongDragToItsScrollView)
{
    TestDriver d;
    auto view = newScrollView(&displayRoot(), 667, 375, 600, 300);
    view->verticalScrollDisabled = true;
    view->scrollWidth = 1800;
    auto holder = newGroup(&view->content());
    FakeButton button(holder.get(), 100, 150);

    // a short wobble stays a press
    d.drag(100 + 367, 150 + 225, 110 + 367, 140 + 225, 2);
    EXPECT_EQ(button.presses, 1);
    EXPECT_FALSE(button.handedOver);
    EXPECT_FLOAT_EQ(view->getContentPosition().x, 0);

    // eleven units along x give the touch to the view, which scrolls the whole drag
    d.drag(467, 375, 456, 375, 1);
    EXPECT_TRUE(button.handedOver);
    EXPECT_EQ(button.presses, 1);
    EXPECT_FLOAT_EQ(view->getContentPosition().x, -11);
    // the short flick glides on a little, then a new touch stops it and drags from where it is
    d.advanceMs(2000);
    const float rest = view->getContentPosition().x;
    EXPECT_LT(rest, -11);
    d.drag(700, 375, 433, 375, 5);
    EXPECT_FLOAT_EQ(view->getContentPosition().x, rest - 267);
    EXPECT_EQ(button.presses, 1);
}

TEST(TableView, RendersRowsAndTellsPressesFromScrolls)
{
    TestDriver d;
    auto table = newTableView(&displayRoot(), 667, 375, 300, 300);
    table->onRowRender = [](TableRow& row) {
        auto bg = newRect(row.view.get(), 150, row.height / 2, 300, row.height);
        bg->name = "row" + std::to_string(row.index);
    };
    std::vector<std::string> events;
    table->onRowTouch = [&](const TableRowEvent& e) { events.push_back(e.phase + std::to_string(e.row->index)); };
    for (int i = 0; i < 10; ++i) {
        table->insertRow(i == 0 ? 100 : 60);
    }
    EXPECT_EQ(table->numRows(), 10u);
    EXPECT_FLOAT_EQ(table->row(3)->view->y, 220);
    ASSERT_TRUE(d.tap("row1"));
    EXPECT_EQ(events, (std::vector<std::string>{"press1", "release1", "tap1"}));

    events.clear();
    d.drag(667, 400, 667, 300, 4);
    EXPECT_EQ(events.front(), "press2");
    EXPECT_EQ(events.back(), "cancelled2");
    EXPECT_FLOAT_EQ(table->getContentPosition().y, -100);

    table->scrollToIndex(9);
    // 100 + 9 x 60 = 640 of rows in a 300 box: the end is reached first
    EXPECT_FLOAT_EQ(table->getContentPosition().y, -340);
    table->deleteRow(0);
    EXPECT_EQ(table->numRows(), 9u);
    EXPECT_FLOAT_EQ(table->row(0)->view->y, 0);
    EXPECT_FLOAT_EQ(table->getContentPosition().y, -240);
    table->deleteAllRows();
    EXPECT_EQ(d.find("row5"), nullptr);
}

namespace {

// A touch that moves along the steps, rests for `restMs`, then lifts.
void dragAndRest(TestDriver& d, float x0, float y0, float x1, float y1, double restMs)
{
    d.touch(TouchPhase::began, x0, y0);
    for (int i = 1; i <= 4; ++i) {
        d.touch(TouchPhase::moved, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
    }
    d.advanceMs(restMs);
    d.touch(TouchPhase::ended, x1, y1);
}

} // namespace

TEST(ScrollView, AFlingGlidesOnAndSlowsWhileEndsStretchAndSpringBack)
{
    TestDriver d;
    auto view = newScrollView(&displayRoot(), 500, 300, 400, 200);
    view->horizontalScrollDisabled = true;
    view->scrollHeight = 2000;
    std::vector<std::string> limits;
    int ended = 0;
    view->listener = [&](const ScrollEvent& e) {
        if (e.limitReached) {
            limits.push_back(e.direction);
        }
        ended += e.phase == "ended" ? 1 : 0;
    };

    // A fling of 100 units in four frames keeps moving after the finger lifts, each frame by less.
    d.drag(500, 350, 500, 250, 4);
    EXPECT_FLOAT_EQ(view->getContentPosition().y, -100);
    EXPECT_TRUE(view->isGliding());
    float last = -100;
    float lastStep = 1e9f;
    for (int i = 0; i < 10; ++i) {
        d.frames(1);
        const float step = last - view->getContentPosition().y;
        EXPECT_GT(step, 0) << i;
        EXPECT_LT(step, lastStep) << i;
        last = view->getContentPosition().y;
        lastStep = step;
    }
    d.advanceMs(5000);
    EXPECT_FALSE(view->isGliding());
    const float rest = view->getContentPosition().y;
    EXPECT_LT(rest, -250);
    EXPECT_GT(rest, -1000);
    EXPECT_EQ(ended, 1);

    // A finger that rests before it lifts leaves the content where it is.
    dragAndRest(d, 500, 350, 500, 300, 200);
    d.advanceMs(1000);
    EXPECT_FLOAT_EQ(view->getContentPosition().y, rest - 50);

    // Past the top the content follows half the finger's way, tells the end once and springs back.
    view->scrollToPosition(0, 0);
    limits.clear();
    dragAndRest(d, 500, 250, 500, 350, 200);
    EXPECT_FLOAT_EQ(view->getContentPosition().y, 50);
    d.advanceMs(400);
    EXPECT_FLOAT_EQ(view->getContentPosition().y, 0);
    EXPECT_EQ(limits, std::vector<std::string>{"top"});

    // A fling towards the bottom glides into it, tells it once and rests on the last row.
    view->scrollToPosition(0, -1700);
    d.drag(500, 380, 500, 220, 4);
    d.advanceMs(5000);
    EXPECT_FLOAT_EQ(view->getContentPosition().y, -1800);
    EXPECT_EQ(limits, (std::vector<std::string>{"top", "bottom"}));

    // A removed view stops gliding.
    view->scrollToPosition(0, -500);
    d.drag(500, 350, 500, 250, 4);
    view->removeSelf();
    d.frames(3);
}

TEST(TableView, APressStaysAPressUpToTenUnitsAndCountsOnlyWhenLiftedOnTheRow)
{
    TestDriver d;
    auto table = newTableView(&displayRoot(), 667, 375, 300, 300);
    table->onRowRender = [](TableRow& row) { newRect(row.view.get(), 150, row.height / 2, 300, row.height); };
    std::vector<std::string> events;
    table->onRowTouch = [&](const TableRowEvent& e) { events.push_back(e.phase + std::to_string(e.row->index)); };
    for (int i = 0; i < 10; ++i) {
        table->insertRow(60);
    }
    // Rows start at y 225 on screen; row 1 spans 285..345.
    const struct {
        float dx, dy;
        std::vector<std::string> heard;
        float scrolled;
    } cases[] = {
        {10, 0, {"press1", "release1", "tap1"}, 0},
        {0, -10, {"press1", "release1", "tap1"}, 0},
        {0, 11, {"press1", "cancelled1"}, 11},
        {0, -11, {"press1", "cancelled1"}, -11},
    };
    for (const auto& c : cases) {
        table->scrollToPosition(0, 0);
        events.clear();
        dragAndRest(d, 667, 315, 667 + c.dx, 315 + c.dy, 200);
        EXPECT_EQ(events, c.heard) << c.dx << " " << c.dy;
        // past the top the content stretches half the way
        EXPECT_FLOAT_EQ(table->getContentPosition().y, c.scrolled > 0 ? c.scrolled / 2 : c.scrolled);
        table->scrollToPosition(0, 0);
    }
    // Within the limit but lifted on the next row: the press is let go, nothing is chosen.
    events.clear();
    dragAndRest(d, 667, 340, 667, 348, 200);
    EXPECT_EQ(events, (std::vector<std::string>{"press1", "cancelled1"}));
}

TEST(ScrollView, TheVerticalBarShowsTheShareAndPlaceOfTheContentWhereverItMoves)
{
    TestDriver d;
    auto view = newScrollView(&displayRoot(), 500, 300, 400, 200);
    view->horizontalScrollDisabled = true;
    view->scrollHeight = 800;
    EXPECT_FALSE(view->verticalScrollBar()) << "no bar unless asked for";
    view->setVerticalScrollBar(true);
    const auto bar = view->verticalScrollBar();
    ASSERT_TRUE(bar);
    // A quarter of the content shows: a bar a quarter of the box long, at the top, along the right edge.
    EXPECT_TRUE(bar->isVisible);
    EXPECT_FLOAT_EQ(bar->height, 50);
    EXPECT_FLOAT_EQ(bar->y, 0);
    const Bounds box = view->contentBounds();
    EXPECT_GT(bar->contentBounds().xMin, box.xMax - 12);
    EXPECT_LE(bar->contentBounds().xMax, box.xMax);
    EXPECT_EQ(view->content().findByName("scrollBar"), nullptr) << "the bar does not scroll with the content";

    // Under the finger: 200 of the 600 units that can scroll.
    d.drag(500, 350, 500, 150, 4);
    EXPECT_NEAR(bar->y, 150.0f * 200 / 600, 1e-3f);
    // Gliding, and a timed scroll, at every step and at the end.
    d.drag(500, 350, 500, 250, 4);
    d.advanceMs(5000);
    EXPECT_NEAR(bar->y, 150.0f * -view->getContentPosition().y / 600, 1e-3f);
    view->scrollToPosition(0, 0);
    EXPECT_FLOAT_EQ(bar->y, 0);
    view->scrollToPosition(0, -600, 300);
    d.advanceMs(150);
    const float midway = bar->y;
    EXPECT_NEAR(midway, 150.0f * -view->getContentPosition().y / 600, 1e-3f);
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 150);
    d.advanceMs(300);
    EXPECT_FLOAT_EQ(bar->y, 150);
    // Past an end the bar stays inside the box.
    dragAndRest(d, 500, 250, 500, 100, 200);
    EXPECT_FLOAT_EQ(bar->y, 150);

    // Content that fits hides the bar; a very long one keeps it at its shortest length.
    view->scrollHeight = 150;
    view->scrollToPosition(0, 0);
    EXPECT_FALSE(bar->isVisible);
    view->scrollHeight = 100000;
    view->updateScrollBar();
    EXPECT_TRUE(bar->isVisible);
    EXPECT_FLOAT_EQ(bar->height, 30);
    view->setVerticalScrollBar(false);
    EXPECT_FALSE(view->verticalScrollBar());
    EXPECT_TRUE(bar->isRemoved());
}

TEST(TableView, TheBarFollowsRowsAddedAndRemoved)
{
    TestDriver d;
    auto table = newTableView(&displayRoot(), 667, 375, 300, 300);
    table->setVerticalScrollBar(true);
    const auto bar = table->verticalScrollBar();
    table->insertRow(200);
    EXPECT_FALSE(bar->isVisible);
    table->insertRow(200);
    table->insertRow(200);
    EXPECT_TRUE(bar->isVisible);
    EXPECT_FLOAT_EQ(bar->height, 150);
    table->scrollToIndex(2);
    EXPECT_FLOAT_EQ(bar->y, 150);
    table->deleteAllRows();
    EXPECT_FALSE(bar->isVisible);
    EXPECT_FLOAT_EQ(table->getContentPosition().y, 0);
}
