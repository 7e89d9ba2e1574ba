// Buttons under the finger on the headless engine: the press lock, hand-off to a scrolling list, releases
// outside, disabled buttons, and the click that follows every press.
#include "../ui/KitFixture.hpp"

#include "Utils/gameui/Buttons.hpp"

#include <engine/scroll.hpp>

namespace {

// Each test places an 80 by 80 button, sends it touches or taps through the driver, and reads the
// press count, the sounds heard, the checked state, the lock and the visible image. A touch runs
// from began through moved to ended, and the press falls on the release. A press on a button with
// an onpress handler starts a lock, so a test must advance the driver's clock before the next
// press can count. The driver, root() and the list of sounds come from the base fixture.
class ButtonTouchTest : public KitTest {
protected:
    ui::ButtonPtr makeButton(engine::Group* group, float x, float y)
    {
        ui::ButtonParams p;
        p.image_default = gameui::interfaceImage("buttons/btn-round-m");
        p.image_over = gameui::interfaceImage("buttons/btn-round-m-p");
        p.width = 80;
        p.height = 80;
        p.x = x;
        p.y = y;
        p.group = group;
        // Besides counting, having this handler is what makes the button lock after a press.
        p.onpress = [this](ui::Button*) { ++presses; };
        auto button = ui::createButton(std::move(p));
        button->name = "button";
        return button;
    }
    int presses = 0;
};

} // namespace

TEST_F(ButtonTouchTest, ASecondTapWithinTheLockIsSwallowed)
{
    auto button = makeButton(&root(), 400, 300);
    ASSERT_TRUE(driver->tap("button"));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{gameui::kClickSound});
    EXPECT_TRUE(button->checked()) << "a press flips the checked state";
    EXPECT_TRUE(button->isLocked());

    // The lock swallows the touch from start to end: no pressed image, no press and no click.
    driver->touch(engine::TouchPhase::began, 400, 300);
    EXPECT_FALSE(button->images.over->isVisible) << "no pressed image while locked";
    driver->touch(engine::TouchPhase::ended, 400, 300);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(sounds.size(), 1u);

    // The lock runs on the driver's clock, and 300 ms are enough to end it.
    driver->advanceMs(300);
    EXPECT_FALSE(button->isLocked());
    ASSERT_TRUE(driver->tap("button"));
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(ButtonTouchTest, PressedLookFollowsTheFingerAndAReleaseOutsideDoesNothing)
{
    auto button = makeButton(&root(), 400, 300);
    // The offset is set after the button was built and still takes effect: the content sits at 4
    // while pressed and returns to 0.
    button->params.over_pos = {0, 4};
    driver->touch(engine::TouchPhase::began, 400, 300);
    EXPECT_TRUE(button->images.over->isVisible);
    EXPECT_FALSE(button->images.normal->isVisible);
    EXPECT_FLOAT_EQ(button->drawContent->y, 4);
    // 80 units down on a button 80 high is outside it.
    driver->touch(engine::TouchPhase::moved, 400, 380);
    EXPECT_FALSE(button->images.over->isVisible) << "outside: the resting image";
    EXPECT_TRUE(button->images.normal->isVisible);
    // The touch stays with the button while the finger is outside, so coming back brings the
    // pressed image again.
    driver->touch(engine::TouchPhase::moved, 405, 310);
    EXPECT_TRUE(button->images.over->isVisible);
    driver->touch(engine::TouchPhase::moved, 400, 380);
    driver->touch(engine::TouchPhase::ended, 400, 380);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(button->checked());
    EXPECT_TRUE(button->images.normal->isVisible);
    EXPECT_FLOAT_EQ(button->drawContent->y, 0);
    EXPECT_FALSE(button->isLocked());
}

TEST_F(ButtonTouchTest, InAScrollViewTenUnitsStillPressAndElevenScroll)
{
    auto view = engine::newScrollView(&root(), 600, 375, 400, 300);
    view->horizontalScrollDisabled = true;
    // The content must be taller than the 300 high view, or there would be no room to scroll.
    view->scrollHeight = 900;
    auto button = makeButton(&view->content(), 200, 150);
    const engine::Point at = button->localToContent(0, 0);

    struct Case {
        float dy;
        int presses;
        float scrolled;
    };
    // A move of 10 is still a press: one press, one click, content at 0. A move of 11 goes to the
    // view: no press, no click, content at -11, the whole distance and not just the part beyond
    // 10.
    for (const Case c : {Case{10, 1, 0}, Case{-11, 0, -11}}) {
        SCOPED_TRACE(c.dy);
        presses = 0;
        sounds.clear();
        view->scrollToPosition(0, 0);
        // The first case leaves the button locked, and the wait of 400 ms outlasts that lock.
        driver->advanceMs(400);
        const engine::Point start = button->localToContent(0, 0);
        driver->touch(engine::TouchPhase::began, start.x, start.y);
        driver->touch(engine::TouchPhase::moved, start.x, start.y + c.dy);
        driver->touch(engine::TouchPhase::ended, start.x, start.y + c.dy);
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(sounds.size(), static_cast<size_t>(c.presses));
        EXPECT_NEAR(view->getContentPosition().y, c.scrolled, 0.01);
        // The first case flips the button to checked, so either resting image may be the visible
        // one.
        EXPECT_TRUE(button->images.normal->isVisible || button->images.checked->isVisible);
        EXPECT_FALSE(button->images.over->isVisible);
    }
    (void)at;
}

TEST_F(ButtonTouchTest, ADisabledOrIgnoringButtonPassesTheTapBeneath)
{
    int beneath = 0;
    auto floor = engine::newRect(&root(), 400, 300, 300, 300);
    floor->onTouch = [&](const engine::TouchEvent& e) {
        // The comparison adds 1 only for the ended phase, so a tap counts once, and returning true
        // claims the touch.
        beneath += e.phase == engine::TouchPhase::ended;
        return true;
    };
    auto button = makeButton(&root(), 400, 300);
    button->enabled(false);
    EXPECT_FLOAT_EQ(button->alpha, 0.555f);
    driver->tapAt(400, 300);
    EXPECT_EQ(beneath, 1);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(sounds.empty());

    button->enabled(true);
    // Ignoring touches also lets the tap through but keeps the full alpha, unlike disabling, which
    // dims the button to 0.555.
    button->ignoreTouch(true);
    driver->tapAt(400, 300);
    EXPECT_EQ(beneath, 2);
    EXPECT_FLOAT_EQ(button->alpha, 1);

    button->ignoreTouch(false);
    driver->tapAt(400, 300);
    EXPECT_EQ(beneath, 2);
    EXPECT_EQ(presses, 1);
}

TEST_F(ButtonTouchTest, WithoutOnpressItClicksAndFlipsButNeverLocks)
{
    // Built by hand because makeButton sets the onpress handler that this test must do without.
    ui::ButtonParams p;
    p.width = 80;
    p.height = 80;
    p.x = 300;
    p.y = 300;
    p.group = &root();
    int ended = 0;
    p.onended = [&](ui::Button&) { ++ended; };
    auto button = ui::createButton(std::move(p));
    driver->tapAt(300, 300);
    // The second tap follows with no wait and still counts. Two flips bring the checked state back
    // to false.
    driver->tapAt(300, 300);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(sounds.size(), 2u) << "the click comes before the caller's onended, every time";
    EXPECT_FALSE(button->checked());
    EXPECT_FALSE(button->isLocked());

    int manual = 0;
    // A handler set after creation is used too. A manual press hands it a null button, makes no
    // click and starts no lock, so handlers must cope with null.
    button->params.onpress = [&](ui::Button* pressed) {
        EXPECT_EQ(pressed, nullptr);
        ++manual;
    };
    button->manuallyPress();
    EXPECT_EQ(manual, 1);
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_FALSE(button->isLocked());
}
