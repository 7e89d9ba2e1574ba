// A window resized after the start: the screens keep the layout they were built with, and black bars cover the rest
// of the window and take its touches, over whatever opens later; back at its first shape, the bars go.
#include "support/Launch.hpp"

#include "app/LayoutBars.hpp"

#include <engine/display.hpp>

#include <gtest/gtest.h>

namespace {

class LayoutBarsTest : public launch::LaunchTest {
protected:
    void TearDown() override
    {
        engine::contentArea() = first;
        LaunchTest::TearDown();
    }
    // The window now shows the content with these margins (in content units, as the backend sets them).
    void resize(float marginX, float marginY)
    {
        engine::contentArea().originX = -marginX;
        engine::contentArea().originY = -marginY;
        driver.frames(2);
    }
    static bool barAt(float x, float y)
    {
        const engine::DisplayObject* hit = engine::hitTest(engine::displayRoot(), x, y);
        return hit && hit->name == "layoutBar";
    }

    engine::ContentArea first = engine::contentArea();
};

TEST_F(LayoutBarsTest, MarginsBeyondTheLayoutAreCoveredAndTakeTheirTouches)
{
    launch();
    ASSERT_EQ(current(), kMenuScene);
    ASSERT_EQ(engine::contentArea().originX, 0) << "the tests lay out at 16:9";
    EXPECT_FALSE(layoutBars()) << "nothing covers the window at its first shape";

    struct Case {
        float marginX, marginY;
        size_t bars;
        float inX, inY;
    };
    // a taller window, a wider one, and margins on every side
    for (const Case& c : {Case{0, 120, 2, 667, -60}, Case{200, 0, 2, -100, 375}, Case{50, 40, 4, 1334 + 25, 375}}) {
        SCOPED_TRACE(::testing::Message() << c.marginX << " x " << c.marginY);
        resize(c.marginX, c.marginY);
        const engine::GroupPtr bars = layoutBars();
        ASSERT_TRUE(bars);
        EXPECT_EQ(bars->numChildren(), c.bars);
        EXPECT_TRUE(barAt(c.inX, c.inY)) << "the margin is covered";
        EXPECT_FALSE(barAt(667, 375)) << "the laid-out area stays free";
        EXPECT_EQ(engine::displayRoot().child(engine::displayRoot().numChildren() - 1), bars) << "over everything";
    }

    // something inserted over the game later still lies under the bars
    resize(0, 120);
    auto later = engine::newGroup(&engine::displayRoot());
    driver.frames(1);
    EXPECT_EQ(engine::displayRoot().child(engine::displayRoot().numChildren() - 1), layoutBars());
    later->removeSelf();

    // a tap in the margin reaches nothing; the menu itself still answers
    driver.tapAt(667, -60);
    driver.advanceMs(300);
    EXPECT_EQ(current(), kMenuScene);
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(700);
    EXPECT_NE(current(), kMenuScene) << "the new game starts";

    resize(0, 0);
    EXPECT_FALSE(layoutBars()) << "back at its first shape the window shows no bars";
}

} // namespace
