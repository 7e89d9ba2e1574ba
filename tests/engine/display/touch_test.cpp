// Hit testing and touch dispatch: topmost first, groups after their children, consuming, focus.
#include <engine/display.hpp>
#include <engine/runtime.hpp>
#include <engine/touch.hpp>

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Holds what the listeners record: the order of calls in log and a copy of the latest event in
// last. Both start empty for each test because a fresh fixture is built, while the engine itself
// has to be reset.
class TouchTest : public ::testing::Test {
protected:
    void SetUp() override { runtime::resetEngine(); }
    void TearDown() override { runtime::resetEngine(); }

    // A listener that logs "<name> <phase>" and answers `consume`.
    void listen(DisplayObject& o, bool consume)
    {
        // Holding the object by reference is enough, since the listener is stored in that same
        // object. Holding a shared pointer to it would make the object keep itself alive.
        o.onTouch = [this, &o, consume](const TouchEvent& e) {
            log.push_back(o.name + " " + touchPhaseName(e.phase));
            // The event is copied, so its target and coordinates can be checked after the dispatch
            // has finished.
            last = e;
            return consume;
        };
    }
    std::vector<std::string> log;
    TouchEvent last;
};

} // namespace

TEST_F(TouchTest, HitTestSkipsHiddenObjectsUnlessHitTestable)
{
    auto below = newRect(&displayRoot(), 50, 50, 100, 100);
    auto above = newRect(&displayRoot(), 50, 50, 100, 100);
    auto circle = newCircle(&displayRoot(), 300, 300, 10);
    // Both rects cover the same area, and the one added later lies on top.
    EXPECT_EQ(hitTest(displayRoot(), 50, 50), above.get());
    // box edges count as inside
    EXPECT_EQ(hitTest(displayRoot(), 100, 100), above.get());
    above->isVisible = false;
    EXPECT_EQ(hitTest(displayRoot(), 50, 50), below.get());
    // This flag makes an invisible object take touches without showing it.
    above->isHitTestable = true;
    EXPECT_EQ(hitTest(displayRoot(), 50, 50), above.get());
    // Both flags are put back first, so that alpha 0 alone is what lets the touch through to the
    // rect below.
    above->isHitTestable = false;
    above->isVisible = true;
    above->alpha = 0;
    EXPECT_EQ(hitTest(displayRoot(), 50, 50), below.get());
    // a circle is round, not its box
    EXPECT_EQ(hitTest(displayRoot(), 308, 308), nullptr);
    EXPECT_EQ(hitTest(displayRoot(), 307, 307), circle.get());
    // a hidden group hides its children from touches too
    auto g = newGroup(&displayRoot());
    auto child = newRect(g.get(), 500, 500, 10, 10);
    g->isVisible = false;
    EXPECT_EQ(hitTest(displayRoot(), 500, 500), nullptr);
}

TEST_F(TouchTest, LeafHearsFirstThenItsGroupsThenWhatLiesBeneath)
{
    auto back = newRect(&displayRoot(), 100, 100, 200, 200);
    back->name = "back";
    auto button = newGroup(&displayRoot());
    button->name = "button";
    auto image = newRect(button.get(), 100, 100, 50, 50);
    image->name = "image";
    auto caption = newRect(button.get(), 100, 100, 20, 20);
    caption->name = "caption";
    listen(*back, false);
    listen(*button, false);
    listen(*image, false);
    listen(*caption, false);

    // The caption was added after the image and lies on top, so it hears first. The button follows
    // its topmost touched child at once, ahead of the image, and the back rect comes last as the
    // lowest object.
    input::touch(TouchPhase::began, 100, 100, 1);
    // the group hears once although two of its children are under the finger
    EXPECT_EQ(log, (std::vector<std::string>{"caption began", "button began", "image began", "back began"}));

    log.clear();
    // This replaces the earlier listener. Once the button consumes the touch, neither its
    // remaining child nor the object beneath it hears anything.
    listen(*button, true);
    input::touch(TouchPhase::began, 100, 100, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"caption began", "button began"}));
    // The target is the object whose listener is running, not the leaf under the finger.
    EXPECT_EQ(last.target, button.get());
}

TEST_F(TouchTest, FocusKeepsEveryLaterPhaseOnOneObjectWithTheStartPoint)
{
    auto a = newRect(&displayRoot(), 100, 100, 50, 50);
    a->name = "a";
    auto b = newRect(&displayRoot(), 400, 100, 50, 50);
    b->name = "b";
    listen(*b, true);
    a->onTouch = [&](const TouchEvent& e) {
        log.push_back("a " + std::string(touchPhaseName(e.phase)));
        last = e;
        if (e.phase == TouchPhase::began) {
            // Focus belongs to one touch id, so another finger would not be bound by it.
            input::setFocus(a.get(), e.id);
        }
        return true;
    };
    input::touch(TouchPhase::began, 100, 100, 7);
    // This point lies over b, which would take the touch if it were hit-tested; focus sends it to
    // a instead.
    input::touch(TouchPhase::moved, 400, 100, 7);
    // The start stays where the touch began, although the current position has moved on to 400.
    EXPECT_EQ(last.xStart, 100);
    EXPECT_EQ(last.yStart, 100);
    EXPECT_EQ(last.x, 400);
    input::touch(TouchPhase::ended, 400, 100, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a moved", "a ended"}));
    // the focus ends with the touch
    EXPECT_EQ(input::focusOf(7), nullptr);

    // without focus a moving touch is hit-tested again
    log.clear();
    // The new listener consumes the touch but sets no focus. Consuming only ends the current
    // dispatch; it does not tie later phases to the object.
    a->onTouch = [&](const TouchEvent& e) {
        log.push_back("a " + std::string(touchPhaseName(e.phase)));
        return true;
    };
    input::touch(TouchPhase::began, 100, 100, 8);
    input::touch(TouchPhase::moved, 400, 100, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "b moved"}));
}

TEST_F(TouchTest, ListenersMayRemoveObjectsAndThrowWithoutHarm)
{
    auto top = newRect(&displayRoot(), 10, 10, 20, 20);
    top->name = "top";
    auto under = newRect(&displayRoot(), 10, 10, 20, 20);
    under->name = "under";
    // Added later, this rect would lie on top, so it is sent behind for the listener of the other
    // one to run first.
    under->toBack();
    listen(*under, true);
    // The return type is spelled out because a body that only throws would be deduced as void.
    top->onTouch = [&](const TouchEvent&) -> bool {
        top->removeSelf();
        // The local pointers still own both objects, so removing them does not destroy the
        // listener while it runs.
        under->removeSelf();
        throw std::runtime_error("boom");
    };
    input::touch(TouchPhase::began, 10, 10);
    // the removed object beneath hears nothing; the error stopped nothing
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(displayRoot().numChildren(), 0u);
}
