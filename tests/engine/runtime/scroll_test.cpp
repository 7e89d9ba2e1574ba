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
    EXPECT_FLOAT_EQ(view->getContentPosition().y, -100);
    EXPECT_FLOAT_EQ(view->getContentPosition().x, 0);
    EXPECT_EQ(phases.front(), "began");
    EXPECT_EQ(phases.back(), "ended");
    // the content's (0, 0) is the top-left corner of the box
    EXPECT_NEAR(d.find("row1")->contentBounds().yMin, 200 + 100 - 100, 1e-3f);
    // dragging far past the end stops at the last row
    d.drag(500, 390, 500, -2000);
    EXPECT_FLOAT_EQ(view->getContentPosition().y, -400);
    d.drag(500, 210, 500, 2000);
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
    d.drag(467, 375, 200, 375, 5);
    EXPECT_FLOAT_EQ(view->getContentPosition().x, -278);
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
    EXPECT_EQ(events, (std::vector<std::string>{"press1", "release1"}));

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
