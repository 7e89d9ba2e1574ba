// The tutorial mask on the shipped tutorial script: holes and tap areas where the step puts them, what each tap
// reports, what it lets through, the hand's tap and moves, and closing.
#include "Utils/ui/KitFixture.hpp"

#include "GameModel/ManagerTutorial.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/gameui/SpineLoader.hpp"

#include <engine/transition.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Puts the mask in a scene group above a button that fills the content area, so a test can tell
// taps the mask reports (keys) from taps it lets through (tapsBeneath). The content area is 1334
// by 750; steps give positions from its centre, hence the 667 and 375 in the expected coordinates.
class TutorialMask : public KitTest {
protected:
    // The base fixture comes first because the scene is built under its root. The texts are loaded
    // before a step is shown, since the titles are looked up by locale key.
    void SetUp() override
    {
        KitTest::SetUp();
        loadLocales("en");
        tutorial.startGame();
        ASSERT_TRUE(tutorial.tutorial.has_value()) << "the shipped script reads";
        scene = engine::newGroup(&root());
        // Something beneath the mask that counts the taps reaching it.
        ui::ButtonParams beneath;
        // The button is centred on (667, 375) and as large as the content area, so a tap that
        // passes the mask anywhere inside it is counted.
        beneath.width = 1334;
        beneath.height = 750;
        beneath.x = 667;
        beneath.y = 375;
        beneath.group = scene.get();
        beneath.onpress = [this](ui::Button*) { ++tapsBeneath; };
        ui::createButton(beneath);
    }
    // Several tests have closed the mask by the time this runs, so closeManualScreen has to accept
    // a second call. The screen metrics are global and go back to their defaults for the next
    // test.
    void TearDown() override
    {
        if (mask) {
            mask->closeManualScreen();
        }
        setScreenMetrics({});
        KitTest::TearDown();
    }

    // Jumps straight to a step by setting the current id instead of playing up to it. The result
    // is a copy a test may alter; an unknown id fails the test and yields an empty step.
    TutorialStep step(const std::string& id)
    {
        tutorial.currentId = id;
        std::optional<TutorialStep> found = tutorial.getCurrent();
        EXPECT_TRUE(found) << id;
        return found.value_or(TutorialStep{});
    }

    // Shows a step over the scene; taps land in `keys`.
    gameui::ManualScreenPtr show(const TutorialStep& shown, std::function<void()> onComplete = {})
    {
        gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(shown);
        params.group = scene.get();
        params.callback = [this](const std::string& key) { keys.push_back(key); };
        params.onComplete = std::move(onComplete);
        // The member holds just the latest mask, and nothing here closes the one before, so a test
        // that shows a second step closes the first itself.
        mask = gameui::addManualScreen(params);
        return mask;
    }

    // Gives the origin of a named part of the mask in content coordinates, which can be compared
    // with where the step should put it. A missing name fails the test and gives (0, 0) instead of
    // dereferencing null.
    engine::Point placeOf(const std::string& name)
    {
        engine::DisplayObject* object = mask->findByName(name);
        EXPECT_NE(object, nullptr) << name;
        return object ? object->localToContent(0, 0) : engine::Point{};
    }

    ManagerTutorial tutorial;
    engine::GroupPtr scene;
    gameui::ManualScreenPtr mask;
    std::vector<std::string> keys;
    int tapsBeneath = 0;
};

// The tap area of a circle is its bounding square. The second tap is 80 right and 80 down from the
// centre, about 113 away and so outside the radius of 90, yet inside the square, and it reports
// the circle's key.
TEST_F(TutorialMask, TapsOutsideTheHolesReportNullAndReachNothingBeneath)
{
    // c_1: the home planet's circle of radius 90 at (-180, 40) from the centre.
    show(step("c_1"));
    driver->tapAt(1200, 100);
    driver->advanceMs(400);
    // The square around the circle, outside the circle itself.
    driver->tapAt(667 - 180 + 80, 375 + 40 + 80);
    driver->advanceMs(400);
    driver->tapAt(667 - 180, 375 + 40);
    EXPECT_EQ(keys, (std::vector<std::string>{"null", "circle_1", "circle_1"}));
    EXPECT_EQ(tapsBeneath, 0);
}

TEST_F(TutorialMask, AFullScreenRectangleTakesEveryTapAndShowsNoDarkLayer)
{
    TutorialStep whole = step("c_18");
    // The rectangle carries no position or size, just its key and the flag that makes it fill the
    // screen.
    whole.rects = {TutorialRect{{}, {}, {}, "rect_18", true}};
    show(whole);
    const std::pair<float, float> taps[] = {{5, 5}, {667, 375}, {1330, 745}};
    for (const auto& [x, y] : taps) {
        driver->tapAt(x, y);
        driver->advanceMs(400);
    }
    EXPECT_EQ(keys, (std::vector<std::string>(3, "rect_18")));
    EXPECT_EQ(tapsBeneath, 0);
    // The last hole erases the whole dark layer.
    auto* dark = static_cast<engine::Snapshot*>(mask->findByName("manual.dark"));
    ASSERT_NE(dark, nullptr);
    // The dark layer is a snapshot whose group is drawn in order: the dark shape first, then the
    // holes in erase mode. The last child must therefore erase and be at least as large as the
    // screen.
    const auto& shapes = dark->group->children();
    ASSERT_GE(shapes.size(), 2u);
    EXPECT_EQ(shapes.back()->blendMode, engine::BlendMode::erase);
    EXPECT_GE(shapes.back()->width, 1334);
    EXPECT_GE(shapes.back()->height, 750);
}

// Without the dark layer and the tap areas nothing is left to catch a touch, so even a tap on the
// circle's place goes to the button beneath and reports no key.
TEST_F(TutorialMask, ATransparentStepLetsTapsThroughAndShowsOnlyTitlesAndHand)
{
    TutorialStep transparent = step("c_1");
    // The switch belongs to the step's raw record, so it is set there and reaches the mask through
    // fromStep.
    transparent.data["grouptransparentscreen"] = true;
    show(transparent);
    EXPECT_EQ(mask->findByName("manual.dark"), nullptr);
    EXPECT_EQ(mask->findByName("manual.null"), nullptr);
    EXPECT_EQ(mask->findByName("manual.circle_1"), nullptr);
    EXPECT_NE(mask->findByName("manual.hand"), nullptr);
    EXPECT_TRUE(driver->isShown(LOC("tutorial.c_1")));
    driver->tapAt(667 - 180, 375 + 40);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(tapsBeneath, 1);
}

// Plays the script as a game would: the wanted key closes the mask, advances the tutorial and
// shows the next step, all inside the callback of the mask being closed. The mask must survive
// being closed from within its own tap.
TEST_F(TutorialMask, TheCallbackClosesTheMaskAndShowsTheNextStepInTheSameTap)
{
    // Keeps the closed masks alive as well, so that the first one can still be examined after its
    // callback has replaced it.
    std::vector<gameui::ManualScreenPtr> shown;
    // A std::function rather than a plain lambda, since it calls itself from the tap callback to
    // show the following step.
    std::function<void(const TutorialStep&)> present = [&](const TutorialStep& current) {
        gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(current);
        params.group = scene.get();
        // A step waits for the key of its first circle, or of its first rectangle when it has no
        // circles.
        const std::string wanted =
            current.circles.empty() ? current.rects.front().callbackKey : current.circles.front().callbackKey;
        // The wanted key is copied because the callback runs after the step passed in may be gone;
        // the rest refers to locals of the test that outlast the masks.
        params.callback = [&, wanted](const std::string& key) {
            keys.push_back(key);
            if (key != wanted) {
                return;
            }
            // Closing has to come before presenting: present appends the new mask, and back()
            // would then be that one.
            shown.back()->closeManualScreen();
            if (auto next = tutorial.gotCallback({key}).tutorial) {
                present(*next);
            }
        };
        shown.push_back(gameui::addManualScreen(params));
    };
    tutorial.currentId = "c_1";
    present(*tutorial.getCurrent());
    driver->tapAt(600, 100);
    ASSERT_EQ(shown.size(), 1u) << "a tap outside the hole changes nothing";
    driver->advanceMs(400);
    driver->tapAt(667 - 180, 375 + 40);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0]->isRemoved());
    EXPECT_EQ(shown[0]->numChildren(), 0u);
    EXPECT_FALSE(shown[1]->isRemoved());
    EXPECT_EQ(tutorial.currentId, "c_2");
    EXPECT_TRUE(driver->isShown(LOC("tutorial.c_2")));
    EXPECT_FALSE(driver->isShown(LOC("tutorial.c_1")));
    // c_2's rectangle answers at once.
    driver->advanceMs(400);
    // The place to tap is read from the tap area itself, so this part does not depend on the
    // numbers in the script.
    const engine::Point rect = shown[1]->findByName("manual.rect_1")->localToContent(0, 0);
    driver->tapAt(rect.x, rect.y);
    EXPECT_EQ(keys, (std::vector<std::string>{"null", "circle_1", "rect_1"}));
    EXPECT_EQ(tutorial.currentId, "c_3");
    // These masks are not held in the fixture's member, so the one still open is closed here and
    // not in TearDown.
    shown.back()->closeManualScreen();
}

TEST_F(TutorialMask, PositionsFollowTheScreenEdgesOnAWiderScreen)
{
    // A screen 100 wider and 40 taller on each side than the content area.
    ScreenMetrics wide;
    // Negative origins mean that the device screen starts left of and above the content area. They
    // are set before the step is shown, so the mask is laid out with them.
    wide.originX = -100;
    wide.originY = -40;
    setScreenMetrics(wide);
    // c_21's circle sits at (-560, -320) from the centre with originX 1 and originY 1: measured from the device
    // screen's top-left corner, not the content area's.
    show(step("c_21"));
    const engine::Point corner = placeOf("manual.circle_21");
    // 667 - 560 - 100 = 7 across and 375 - 320 - 40 = 15 down; without the edge offset the circle
    // would stand at (107, 55).
    EXPECT_FLOAT_EQ(corner.x, 667 - 560 - 100);
    EXPECT_FLOAT_EQ(corner.y, 375 - 320 - 40);
    // The full-size tap area covers the device screen.
    engine::DisplayObject* null = mask->findByName("manual.null");
    ASSERT_NE(null, nullptr);
    // The margin counts on both sides: from -100 to 1334 + 100 = 1434 across and from -40 to 750 +
    // 40 = 790 down.
    const engine::Bounds all = null->contentBounds();
    EXPECT_FLOAT_EQ(all.xMin, -100);
    EXPECT_FLOAT_EQ(all.xMax, 1434);
    EXPECT_FLOAT_EQ(all.yMin, -40);
    EXPECT_FLOAT_EQ(all.yMax, 790);
    // c_21's circle is anchored to the top-left corner (originX 1, originY 1).
    mask->closeManualScreen();
    // Shown a second time the circle must land on the same (7, 15), so the edge offset is not
    // added on top of an earlier one.
    show(step("c_21"));
    const engine::Point circle = placeOf("manual.circle_21");
    EXPECT_FLOAT_EQ(circle.x, 667 - 560 - 100);
    EXPECT_FLOAT_EQ(circle.y, 375 - 320 - 40);
}

// Guards against the layout writing its shifted positions back into the step: a second showing
// would then shift them again. The widened screen makes that shift non-zero, so that such a change
// would be seen.
TEST_F(TutorialMask, TheSameStepShownTwiceStandsInTheSamePlaces)
{
    const TutorialStep shown = step("c_7");
    ScreenMetrics wide;
    wide.originX = -100;
    setScreenMetrics(wide);
    // Collects the positions from whichever mask is current: x and y of the hole and of the hand,
    // then x of the title.
    auto places = [&] {
        std::vector<float> out;
        for (const char* name : {"manual.rect_7", "manual.hand"}) {
            const engine::Point p = placeOf(name);
            out.push_back(p.x);
            out.push_back(p.y);
        }
        const engine::DisplayObject* title = nullptr;
        // The title has no name to look up, so it is found by type; with several texts the last
        // one counts.
        for (const auto& child : mask->children()) {
            if (auto text = std::dynamic_pointer_cast<ui::TextObject>(child)) {
                title = text.get();
            }
        }
        EXPECT_NE(title, nullptr);
        if (title) {
            out.push_back(title->localToContent(0, 0).x);
        }
        return out;
    };
    show(shown);
    const std::vector<float> first = places();
    mask->closeManualScreen();
    show(shown);
    EXPECT_EQ(places(), first);
    EXPECT_EQ(shown.data, step("c_7").data) << "the step record stays as it was";
}

// A target replaces the place and size the step gives for the hole with the same key. It is looked
// at again as frames pass, so a sliding panel keeps its hole, and the step's own place serves when
// the target cannot be used.
TEST_F(TutorialMask, AHoleLiesOnItsTargetAndFollowsItAsItMoves)
{
    // c_4: a 300 by 90 rectangle at (0, 250) from the centre, the hand from (120, 320) to (0, 260).
    auto target = engine::newRect(scene.get(), 300, 200, 200, 60);
    gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(step("c_4"));
    params.group = scene.get();
    params.callback = [this](const std::string& key) { keys.push_back(key); };
    params.targets["rect_4"] = target;
    mask = gameui::addManualScreen(params);
    // The target is 200 by 60 around (300, 200), so the hole spans 200 to 400 across and 170 to
    // 230 down instead of the step's 300 by 90.
    const engine::Bounds hole = mask->findByName("manual.rect_4")->contentBounds();
    EXPECT_FLOAT_EQ(hole.xMin, 200);
    EXPECT_FLOAT_EQ(hole.xMax, 400);
    EXPECT_FLOAT_EQ(hole.yMin, 170);
    EXPECT_FLOAT_EQ(hole.yMax, 230);
    // The hand keeps its place beside the hole: it starts 120 right of and 70 below the hole's centre.
    const engine::Point hand = placeOf("manual.hand");
    // In the step the hand starts at (120, 320) and the hole is at (0, 250), an offset of (120,
    // 70). Added to the target's centre that gives (420, 270).
    EXPECT_FLOAT_EQ(hand.x, 300 + 120);
    EXPECT_FLOAT_EQ(hand.y, 200 + 70);
    driver->tapAt(300, 200);
    driver->advanceMs(400);
    driver->tapAt(667, 375 + 250);
    EXPECT_EQ(keys, (std::vector<std::string>{"rect_4", "null"})) << "the step's own place no longer answers";

    // The target slides (a panel coming up): the hole is on it again on the next frame.
    keys.clear();
    target->y = 500;
    driver->frames(1);
    driver->tapAt(300, 500);
    EXPECT_EQ(keys, (std::vector<std::string>{"rect_4"}));
    // The frame around the hand carries the hole's shift from its place in the step: 500 - 625 =
    // -125. The hand's own moves run inside that frame and need no change.
    EXPECT_FLOAT_EQ(mask->handFrame->y, 500 - (375 + 250)) << "the hand's moves keep to the hole";

    // Hidden or gone, it leaves the hole where the step puts it.
    keys.clear();
    // A hidden target counts as none, so after a frame the hole is back at (667, 625) and answers
    // there.
    target->isVisible = false;
    driver->frames(1);
    driver->advanceMs(400);
    driver->tapAt(667, 375 + 250);
    EXPECT_EQ(keys, (std::vector<std::string>{"rect_4"}));
    // The mask is closed before its target is removed and released; the two frames that follow
    // must pass without the closed mask reaching for it.
    mask->closeManualScreen();
    target->removeSelf();
    target.reset();
    driver->frames(2);
}

// The step's radius of 90 gives way to the target's: a circle of radius 40 makes a hole 80 wide,
// centred on (500, 300).
TEST_F(TutorialMask, ACircleOnATargetTakesTheTargetsSize)
{
    auto planet = engine::newCircle(scene.get(), 500, 300, 40);
    gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(step("c_1"));
    params.group = scene.get();
    params.callback = [this](const std::string& key) { keys.push_back(key); };
    params.targets["circle_1"] = planet;
    mask = gameui::addManualScreen(params);
    const engine::Bounds hole = mask->findByName("manual.circle_1")->contentBounds();
    EXPECT_FLOAT_EQ((hole.xMin + hole.xMax) / 2, 500);
    EXPECT_FLOAT_EQ((hole.yMin + hole.yMax) / 2, 300);
    EXPECT_FLOAT_EQ(hole.width(), 80);
    driver->tapAt(500, 300);
    EXPECT_EQ(keys, (std::vector<std::string>{"circle_1"}));
}

// The hand's first frame must begin its animation at zero however late the clock stands; a step
// counted from the start of the application would show the tap already finished.
TEST_F(TutorialMask, TheHandTapsAtItsStartBeforeItMoves)
{
    // Long after the start of the application, as in a real game; c_3's hand waits 500 ms at (-156, 205).
    driver->advanceMs(20000);
    show(step("c_3"));
    ASSERT_NE(mask->hand, nullptr);
    const auto& hand = mask->hand->group();
    EXPECT_FLOAT_EQ(hand->x, -156);
    EXPECT_FLOAT_EQ(hand->y, 205);
    // The sign is dropped because the group may be mirrored; just the size of the scale matters
    // here.
    EXPECT_FLOAT_EQ(std::fabs(hand->xScale), 0.5f);
    driver->frames(1);
    const auto tap = mask->hand->state->getCurrent(0);
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(tap->animation->name(), "animation");
    EXPECT_FALSE(tap->loop);
    EXPECT_FLOAT_EQ(tap->trackTime, 0) << "the tap starts at its beginning";
    EXPECT_TRUE(hand->isVisible);
    // Ten more frames are about 167 ms, well within the 500 ms wait, so the hand has not left
    // pos_1 and its single tap is still running.
    driver->frames(10);
    EXPECT_GT(tap->trackTime, 0);
    EXPECT_LT(tap->trackTime, tap->animationEnd) << "still tapping at pos_1";
    EXPECT_FLOAT_EQ(hand->x, -156);
}

TEST_F(TutorialMask, TheHandMovesToItsTargetAndTapsThereInALoop)
{
    // c_23: pos_1 (0, 300), pos_2 (0, 210) over 800 ms, pos_3 (0, 300) over 1000 ms.
    show(step("c_23"));
    const auto& hand = mask->hand->group();
    // Halfway through the 800 ms move the hand is between the two heights, and the looping tap has
    // not begun.
    driver->advanceMs(400);
    EXPECT_GT(hand->y, 210);
    EXPECT_LT(hand->y, 300);
    EXPECT_FALSE(mask->hand->state->getCurrent(0)->loop);
    // It turns at pos_2 and starts tapping in a loop there.
    float lowest = hand->y;
    // The turn at 800 ms falls between the checks, so the smallest y seen is kept. It equals 210
    // just when the first move ends on its exact target before the second begins. The loop reads
    // the driver's clock directly, which works because this test has not advanced it beforehand.
    while (driver->timeMs() < 1000) {
        driver->frames(1);
        lowest = std::min(lowest, hand->y);
    }
    EXPECT_FLOAT_EQ(lowest, 210);
    EXPECT_TRUE(mask->hand->state->getCurrent(0)->loop);
    // By now at least 2000 ms have passed, beyond the 800 + 1000 = 1800 ms at which the hand is
    // back at 300.
    driver->advanceMs(1000);
    EXPECT_FLOAT_EQ(hand->y, 300);
}

// The expected time is the sum of the waits and moves: 800 + 1000 = 1800 for c_23, 500 + 1000 =
// 1500 for c_3, and 300 more when the mask fades in. A hand with nowhere to go has arrived at
// once.
TEST_F(TutorialMask, TheHandsArrivalAtItsLastPositionIsReportedOnce)
{
    struct Case {
        const char* id;
        const char* what;
        bool fades;
        bool rests;
        double at;
    } cases[] = {
        {"c_23", "through pos_2 to pos_3", false, false, 1800},
        {"c_3", "a wait of 500, then to pos_2", false, false, 1500},
        {"c_3", "the same fading in", true, false, 1800},
        {"c_3", "resting at pos_1", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TutorialStep shown = step(c.id);
        shown.data["groupalphaanimation"] = c.fades;
        // Without pos_2 and pos_3 the starting place is also the last one. The step is a local
        // copy, so the script keeps its positions.
        if (c.rests) {
            shown.hand->pos_2.reset();
            shown.hand->pos_3.reset();
        }
        const double start = driver->timeMs();
        std::vector<double> arrivals;
        show(shown, [&] { arrivals.push_back(driver->timeMs() - start); });
        // Even a resting hand reports later than the call that shows the mask, so a caller has the
        // mask in hand when its completion function runs.
        EXPECT_TRUE(arrivals.empty()) << "not before the mask is returned";
        // Waiting well past the longest case lets a second report show up, and the count of one
        // would catch it.
        driver->advanceMs(3000);
        ASSERT_EQ(arrivals.size(), 1u);
        EXPECT_NEAR(arrivals[0], c.at, 20);
        mask->closeManualScreen();
    }
    // Closed before the hand arrives: nothing is reported.
    int late = 0;
    show(step("c_23"), [&] { ++late; });
    // At 500 ms the hand of c_23 is still on its first move, so closing has to cancel the report
    // due at 1800 ms.
    driver->advanceMs(500);
    mask->closeManualScreen();
    driver->advanceMs(3000);
    EXPECT_EQ(late, 0);
}

TEST_F(TutorialMask, FadingInDelaysTheHandsFirstMoveBy300Ms)
{
    // c_3: the hand waits 500 ms at pos_1, then moves over 1000 ms.
    auto moveStart = [&](bool fades) {
        TutorialStep shown = step("c_3");
        shown.data["groupalphaanimation"] = fades;
        show(shown);
        EXPECT_FLOAT_EQ(mask->alpha, fades ? 0 : 1);
        const double start = driver->timeMs();
        const float y0 = mask->hand->group()->y;
        // While it waits the hand is not moved at all, so an exact comparison is enough. The 3000
        // ms limit ends the loop if the hand stays still.
        while (mask->hand->group()->y == y0 && driver->timeMs() - start < 3000) {
            driver->frames(1);
        }
        const double moved = driver->timeMs() - start;
        // The fade must be complete when the hand sets off, which is what the extra 300 ms is for.
        EXPECT_FLOAT_EQ(mask->alpha, 1);
        mask->closeManualScreen();
        return moved;
    };
    const double plain = moveStart(false);
    const double faded = moveStart(true);
    EXPECT_NEAR(plain, 500, 20);
    EXPECT_NEAR(faded - plain, 300, 20);
}

// Closing in the middle of a move has to cancel the transitions, empty the mask, take it out of
// the scene and drop the hand. A transition left running would go on moving an object that is no
// longer shown.
TEST_F(TutorialMask, ClosingWhileTheHandMovesLeavesNothing)
{
    show(step("c_23"));
    // A weak reference watches the hand without keeping it alive, so it expires once the last
    // owner lets go.
    std::weak_ptr<SkeletonObject> hand = mask->hand;
    driver->advanceMs(300);
    // Confirms that a move is under way after 300 of its 800 ms; otherwise the count of zero after
    // closing would prove nothing.
    ASSERT_GT(engine::transition::count(), 0u);
    mask->closeManualScreen();
    EXPECT_TRUE(mask->isRemoved());
    EXPECT_EQ(mask->numChildren(), 0u);
    EXPECT_EQ(mask->hand, nullptr);
    EXPECT_EQ(engine::transition::count(), 0u);
    EXPECT_EQ(scene->indexOf(mask.get()), -1);
    // The test's own hold on the mask goes too, and time then passes so that anything still
    // pending could run or let go before the hand is checked.
    mask.reset();
    driver->advanceMs(2000);
    EXPECT_TRUE(hand.expired()) << "nothing holds the hand any more";
    EXPECT_TRUE(keys.empty());
}

// The hand is drawn over the hole and must not take part in touches. If it caught the tap, or let
// it fall to the layer that swallows everything, the hole's key would not be reported.
TEST_F(TutorialMask, AHandOverItsHoleInsideAModalLayerPassesTheTapToTheHole)
{
    // a modal overlay's layer that swallows every touch it hears, with the mask inside it
    scene->onTouch = [](const engine::TouchEvent&) { return true; };
    show(step("c_3"));
    // the hand at its last place: the middle of its picture lies over its hole
    driver->advanceMs(3000);
    engine::DisplayObject* hand = mask->findByName("manual.hand");
    ASSERT_NE(hand, nullptr);
    const engine::Bounds drawn = hand->contentBounds();
    // The point tapped is the middle of the hand's drawn bounds.
    const engine::Point tip{(drawn.xMin + drawn.xMax) / 2, (drawn.yMin + drawn.yMax) / 2};
    engine::DisplayObject* hole = mask->findByName("manual.circle_3");
    ASSERT_NE(hole, nullptr);
    const engine::Bounds box = hole->contentBounds();
    // Makes sure the hand really covers part of the hole; if the two lay apart, the tap would not
    // test the overlap.
    ASSERT_TRUE(tip.x > box.xMin && tip.x < box.xMax && tip.y > box.yMin && tip.y < box.yMax);
    driver->tapAt(tip.x, tip.y);
    EXPECT_EQ(keys, (std::vector<std::string>{"circle_3"}));
    EXPECT_EQ(tapsBeneath, 0);
}

} // namespace
