// Transitions: easings, timing on the frame clock, iterations, cancel and pause, and the end with their object.
#include <engine/log.hpp>
#include <engine/runtime.hpp>
#include <engine/testing.hpp>
#include <engine/transition.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace engine;
using engine::testing::TestDriver;

// Three samples per curve pin both ends and the middle. The curves that overshoot show it at the
// midpoint, where inBack dips below 0 and outBack rises above 1, so callers must not expect eased
// values to stay within 0 to 1.
TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndPassesItsMidpoint)
{
    struct Case {
        const char* name;
        float mid;
    };
    // values at t = 0.5
    const Case cases[] = {
        {"linear", 0.5f},      {"inQuad", 0.25f},     {"outQuad", 0.75f},      {"inOutQuad", 0.5f},
        {"outInQuad", 0.5f},   {"inSine", 0.29289f},  {"outSine", 0.70711f},   {"inOutSine", 0.5f},
        {"inQuart", 0.0625f},  {"outQuart", 0.9375f}, {"inOutQuart", 0.5f},    {"inExpo", 0.03125f},
        {"outExpo", 0.96875f}, {"inOutExpo", 0.5f},   {"inBack", -0.0876975f}, {"outBack", 1.0876975f},
        {"inOutBack", 0.5f},
    };
    for (const auto& c : cases) {
        const Easing e = easingFromName(c.name);
        // An unknown name falls back to linear, and the symmetric curves share linear's midpoint
        // of 0.5. Without this check a misspelt or unregistered "inOutQuart" would still pass the
        // three value checks below.
        EXPECT_EQ(e == Easing::linear, std::string(c.name) == "linear") << c.name;
        EXPECT_NEAR(ease(e, 0), 0, 1e-6f) << c.name;
        EXPECT_NEAR(ease(e, 1), 1, 1e-6f) << c.name;
        EXPECT_NEAR(ease(e, 0.5f), c.mid, 1e-4f) << c.name;
    }
    // the quarter points tell the in-out halves apart
    EXPECT_NEAR(ease(Easing::inOutQuad, 0.25f), 0.125f, 1e-5f);
    // The first half of outInQuad is outQuad squeezed into half the range: at 0.25 that is
    // outQuad(0.5) / 2 = 0.75 / 2 = 0.375. inOutQuad gives 2 * 0.25 * 0.25 = 0.125 at the same
    // point, although both pass through 0.5.
    EXPECT_NEAR(ease(Easing::outInQuad, 0.25f), 0.375f, 1e-5f);
    EXPECT_NEAR(ease(Easing::inOutQuart, 0.25f), 0.03125f, 1e-5f);
    // The "easing." prefix is optional, and a name that is not known gives linear instead of an
    // error.
    EXPECT_EQ(easingFromName("easing.outBack"), Easing::outBack);
    EXPECT_EQ(easingFromName("bounceSomething"), Easing::linear);
}

TEST(Transitions, MoveOnTheFrameClockAfterTheirDelay)
{
    TestDriver d;
    auto r = newRect(&displayRoot(), 0, 0, 10, 10);
    int started = 0, completed = 0;
    TransitionParams p;
    p.x = 100;
    p.alpha = 0;
    p.width = 30;
    p.time = 1000;
    p.delay = 500;
    p.onStart = [&](DisplayObject&) { ++started; };
    p.onComplete = [&](DisplayObject& o) {
        ++completed;
        EXPECT_EQ(&o, r.get());
    };
    // The timeline is 500 ms of delay and then 1000 ms of movement. The steps below stop at 250,
    // 500, 1000, 1480 and 1500 ms, which catches an early start as well as an early or late end.
    Transition t = transition::to(r, p);
    d.advanceMs(250);
    // the start values are read when the delay is over, so a change meanwhile counts
    r->x = 20;
    d.advanceMs(250);
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(r->x, 20);
    d.advanceMs(500);
    // Halfway through, x has gone from the late start value 20 to 20 + 80 * 0.5 = 60. Had the
    // start been read when the transition was created, x would be 50 here. Width goes from 10 to
    // 30 and so stands at 20.
    EXPECT_NEAR(r->x, 60, 1e-3f);
    EXPECT_NEAR(r->alpha, 0.5f, 1e-3f);
    EXPECT_NEAR(r->width, 20, 1e-3f);
    d.advanceMs(480);
    // At 980 of 1000 ms the completion must still be pending; the next 20 ms bring it exactly
    // once, with the end value already in place.
    EXPECT_EQ(completed, 0);
    d.advanceMs(20);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(r->x, 100);
    EXPECT_FALSE(transition::isActive(t));

    // "from" jumps to the given values and comes back
    r->y = 40;
    TransitionParams back;
    back.y = 0;
    back.xScale = 3;
    back.time = 100;
    back.transition = Easing::inQuad;
    transition::from(r, back);
    EXPECT_FLOAT_EQ(r->y, 0);
    EXPECT_FLOAT_EQ(r->xScale, 3);
    d.advanceMs(50);
    // With inQuad, half the time is a quarter of the way, so y has come back from 0 to 40 * 0.25 =
    // 10. The values to return to are those the object had when from() was called: y 40 and xScale
    // 1.
    EXPECT_NEAR(r->y, 10, 1e-3f);
    d.advanceMs(60);
    EXPECT_FLOAT_EQ(r->y, 40);
    EXPECT_FLOAT_EQ(r->xScale, 1);
}

TEST(Transitions, IterationsRepeatFromTheStartAndForeverNeverCompletes)
{
    TestDriver d;
    auto r = newRect(&displayRoot(), 0, 0, 10, 10);
    int repeats = 0, completed = 0;
    TransitionParams p;
    p.rotation = 90;
    p.time = 100;
    p.iterations = 3;
    p.onRepeat = [&](DisplayObject&) { ++repeats; };
    p.onComplete = [&](DisplayObject&) { ++completed; };
    transition::to(r, p);
    d.advanceMs(150);
    // 150 ms is the middle of the second round. Each round starts again from the first start
    // value, so the rotation is 45 and not 90 + 45.
    EXPECT_NEAR(r->rotation, 45, 1e-3f);
    d.advanceMs(200);
    // Three rounds have two repeats between them; the end of the last round reports a completion
    // instead of a repeat.
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(r->rotation, 90);

    TransitionParams spin;
    spin.rotation = 450;
    spin.time = 100;
    // A count of -1 repeats without end. From 90 to 450 degrees is one full turn, and 10000 ms
    // hold a hundred rounds of it. Both completion callbacks share one counter, so it must stay at
    // the 1 left by the finite transition.
    spin.iterations = -1;
    spin.onComplete = [&](DisplayObject&) { ++completed; };
    Transition t = transition::to(r, spin);
    d.advanceMs(10000);
    EXPECT_TRUE(transition::isActive(t));
    EXPECT_EQ(completed, 1);
}

TEST(Transitions, CancelByHandleObjectOrTagAndPauseResume)
{
    TestDriver d;
    auto a = newRect(&displayRoot(), 0, 0, 10, 10);
    auto b = newRect(&displayRoot(), 0, 0, 10, 10);
    int completed = 0, cancelled = 0;
    // The counters are captured by reference and shared by all the transitions made here, so the
    // checks below see totals across both objects.
    auto make = [&](const DisplayObjectPtr& o, const std::string& tag) {
        TransitionParams p;
        p.x = 100;
        p.time = 100;
        p.tag = tag;
        p.onComplete = [&](DisplayObject&) { ++completed; };
        p.onCancel = [&](DisplayObject&) { ++cancelled; };
        return transition::to(o, p);
    };
    Transition byHandle = make(a, "");
    make(a, "");
    make(b, "fly");
    make(b, "fly");
    Transition kept = make(b, "stay");
    transition::cancel(byHandle);
    EXPECT_EQ(cancelled, 1);
    // The handle ended one of the two transitions on a, and this call ends the other. The tag then
    // ends two on b, making 1 + 1 + 2 = 4 cancellations and leaving only the "stay" transition.
    transition::cancel(a.get());
    transition::cancel(std::string("fly"));
    EXPECT_EQ(cancelled, 4);
    EXPECT_EQ(transition::count(), 1u);

    d.advanceMs(50);
    // Pausing goes by tag and resuming by handle, and both must reach the same transition.
    transition::pause(std::string("stay"));
    const float at = b->x;
    d.advanceMs(500);
    EXPECT_FLOAT_EQ(b->x, at);
    transition::resume(kept);
    d.advanceMs(30);
    // Paused time does not count: 50 ms before the pause and 30 after it make 80 of 100 ms, in
    // spite of the 500 ms between. The last 20 ms complete it.
    EXPECT_EQ(completed, 0);
    d.advanceMs(20);
    EXPECT_EQ(completed, 1);
}

TEST(Transitions, EndQuietlyWhenTheirObjectIsRemovedOrFreed)
{
    TestDriver d;
    int completed = 0;
    auto g = newGroup(&displayRoot());
    auto child = newRect(g.get(), 0, 0, 10, 10);
    // A weak pointer watches the child without keeping it alive, so the test can tell later
    // whether the transition held on to it.
    std::weak_ptr<Rect> weakChild = child;
    TransitionParams p;
    p.alpha = 0;
    p.time = 200;
    p.onComplete = [&](DisplayObject&) { ++completed; };
    Transition onChild = transition::to(child, p);
    // the scene holds its child through the group only
    child.reset();
    auto other = newRect(&displayRoot(), 0, 0, 10, 10);
    Transition onOther = transition::to(other, p);
    d.advanceMs(50);
    g->removeSelf();
    other->removeSelf();
    // the caller still holds `other`, but it is off the screen
    d.frames(1);
    EXPECT_FALSE(transition::isActive(onChild));
    EXPECT_FALSE(transition::isActive(onOther));
    g.reset();
    // With the group gone nothing may own the child any more. A transition that kept a shared
    // pointer to its object would fail here.
    EXPECT_TRUE(weakChild.expired());
    d.advanceMs(500);
    EXPECT_EQ(completed, 0);

    // paused or still waiting out its delay: it ends with its object too, and lets go of its callbacks
    auto held = std::make_shared<int>(0);
    for (const bool pause : {true, false}) {
        auto gone = newRect(&displayRoot(), 0, 0, 10, 10);
        TransitionParams q;
        q.x = 50;
        q.delay = pause ? 0 : 10000;
        q.onComplete = [held](DisplayObject&) { ++*held; };
        // The parameters are moved because q lives until the end of the loop body. A copy left in
        // q would keep its own reference to held, and the use count below could not fall back to
        // 1.
        Transition t = transition::to(gone, std::move(q));
        if (pause) {
            transition::pause(t);
        }
        gone->removeSelf();
        d.frames(1);
        EXPECT_FALSE(transition::isActive(t)) << (pause ? "paused" : "delayed");
        EXPECT_EQ(held.use_count(), 1) << (pause ? "paused" : "delayed");
    }
    EXPECT_EQ(*held, 0);
}

TEST(Transitions, AnimateEffectParametersAndSurviveThrowingCallbacks)
{
    TestDriver d;
    LogCapture log;
    auto r = newRect(&displayRoot(), 0, 0, 10, 10);
    r->fill = Paint::effectFill("filter.custom.glow");
    r->setEffectParam("intensity", 1.0f);
    TransitionParams p;
    // "phase" was never set on the fill, so it starts from 0 and reaches 5 at half time, while
    // "intensity" goes from the set value 1 to 3 and reaches 2.
    p.effect = {{"intensity", 3.0f}, {"phase", 10.0f}};
    p.time = 100;
    p.onComplete = [](DisplayObject&) { throw std::runtime_error("complete broke"); };
    transition::to(r, p);
    d.advanceMs(50);
    EXPECT_NEAR(r->fill.effectParams["intensity"][0], 2, 1e-3f);
    EXPECT_NEAR(r->fill.effectParams["phase"][0], 5, 1e-3f);
    d.advanceMs(60);
    EXPECT_FLOAT_EQ(r->fill.effectParams["intensity"][0], 3);
    // The exception is caught and logged once and does not leave the frame loop. The end value was
    // already written before the callback ran.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("complete broke"), std::string::npos);
    // a transition started by a callback waits for the next frame and then runs normally
    TransitionParams chained;
    chained.x = 50;
    chained.time = 100;
    chained.onComplete = [&](DisplayObject& o) {
        TransitionParams next;
        next.x = 0;
        next.time = 100;
        // The callback only gets a reference, while to() takes a shared pointer, so the object
        // must be owned by one for shared_from_this to work.
        transition::to(o.shared_from_this(), next);
    };
    transition::to(r, chained);
    d.advanceMs(150);
    // The first transition ends at x = 50 after 100 ms, and at 150 ms the second is halfway back
    // to 0, which is 25. Its time therefore counts from the moment it was started in the callback.
    EXPECT_NEAR(r->x, 25, 1e-3f);
    d.advanceMs(60);
    EXPECT_FLOAT_EQ(r->x, 0);
}

// A modal window fades in from alpha 0 over what it covers. Objects at alpha 0 take no touches, so the window is
// hit-testable from its first frame: a tap while it is still invisible lands on it, never on what lies beneath.
TEST(Transitions, AModalGroupFadingInFromZeroSwallowsTapsFromItsFirstFrame)
{
    engine::testing::TestDriver d;
    int beneath = 0;
    auto button = newRect(&displayRoot(), 667, 375, 200, 80);
    button->onTouch = [&](const TouchEvent& e) {
        beneath += e.phase == TouchPhase::began ? 1 : 0;
        return true;
    };
    for (const bool hitTestable : {false, true}) {
        auto modal = newGroup(&displayRoot());
        modal->alpha = 0;
        modal->isHitTestable = hitTestable;
        auto shade = newRect(modal.get(), 667, 375, 1334, 750);
        shade->isHitTestable = hitTestable;
        int swallowed = 0;
        shade->onTouch = [&](const TouchEvent&) {
            ++swallowed;
            return true;
        };
        TransitionParams in;
        in.alpha = 1;
        in.time = 300;
        transition::to(modal, in);
        beneath = 0;
        d.tapAt(667, 375);
        // The tap must be over early in the 300 ms fade, or the test would say nothing about a
        // nearly invisible window.
        EXPECT_LT(modal->alpha, 0.5f);
        EXPECT_EQ(beneath, hitTestable ? 0 : 1) << hitTestable;
        // Otherwise the press reaches the button beneath, and only the release the window.
        EXPECT_EQ(swallowed, hitTestable ? 2 : 1) << hitTestable;
        // The window must go before the next round, where it would cover the button too. Its shade
        // also has a callback that refers to the local counter swallowed.
        modal->removeSelf();
    }
}

TEST(Transitions, ReportEachStepsEasedFractionEndingAtOneBeforeTheCompletion)
{
    TestDriver d;
    auto r = newRect(&displayRoot(), 0, 0, 10, 10);
    std::vector<float> steps;
    bool completedAfterLastStep = false;
    TransitionParams p;
    p.x = 100;
    p.time = 100;
    p.transition = Easing::inQuad;
    p.onStep = [&](DisplayObject& o, float eased) {
        steps.push_back(eased);
        // The object already holds the value of this step when onStep runs, so the callback may
        // read the new position.
        EXPECT_NEAR(o.x, 100 * eased, 1e-3f);
    };
    p.onComplete = [&](DisplayObject&) { completedAfterLastStep = !steps.empty() && steps.back() == 1.0f; };
    transition::to(r, p);
    d.advanceMs(200);
    // 100 ms at sixty frames a second are six steps; one fewer is allowed for.
    ASSERT_GE(steps.size(), 5u);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    // the quadratic easing shows in the first step: (1/6)^2 of the way
    EXPECT_NEAR(steps.front(), (1000.0f / 60 / 100) * (1000.0f / 60 / 100), 1e-3f);
    EXPECT_TRUE(completedAfterLastStep);
}

TEST(Transitions, ASlowTransitionStepsOnTheClocksCommonTicksAndStillEndsOnTime)
{
    TestDriver d;
    // started between ticks of a tenth of a second
    d.advanceMs(25);
    auto a = newRect(&displayRoot(), 0, 0, 10, 10);
    auto b = newRect(&displayRoot(), 0, 0, 10, 10);
    TransitionParams p;
    p.x = 100;
    p.time = 1000;
    p.stepsPerSecond = 10;
    transition::to(a, p);
    // The second transition reuses the parameters but starts 40 ms later. If steps were counted
    // from each transition's own start, the two would move in different frames.
    p.delay = 40;
    transition::to(b, p);
    int changes = 0, apart = 0;
    for (int frame = 0; frame < 59; ++frame) {
        const float aBefore = a->x, bBefore = b->x;
        d.frames(1);
        changes += a->x != aBefore ? 1 : 0;
        // the two move in the same frames, whatever their starts
        apart += (b->x != bBefore && a->x == aBefore) ? 1 : 0;
    }
    // about ten steps in a second instead of sixty
    EXPECT_LE(changes, 11);
    EXPECT_GE(changes, 9);
    EXPECT_EQ(apart, 0);
    // 59 frames are about 983 ms, just short of the end, and two more make about 1017 ms. The end
    // value must come then, without waiting for the next tenth of a second.
    EXPECT_LT(a->x, 100);
    d.frames(2);
    EXPECT_FLOAT_EQ(a->x, 100) << "the end value on time";
    d.advanceMs(100);
    EXPECT_FLOAT_EQ(b->x, 100);
}

TEST(Transitions, APositionStepMovesInWholeStepsFromTheStartAndEndsExactly)
{
    struct Case {
        float from, to, step;
        // The most frames in which x may change before the end. From 0.25 to 5.25 by 1 there are
        // five steps, where unstepped movement would change x in nearly every frame.
        int maxChanges;
    };
    // a fractional start keeps its fraction; an end off the steps is still reached exactly
    const Case cases[] = {{0.25f, 5.25f, 1, 5}, {10, 6, 1, 4}, {0, 3.9f, 1, 5}, {2, 12, 2.5f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " by " << c.step);
        TestDriver d;
        auto r = newRect(&displayRoot(), c.from, c.from, 10, 10);
        TransitionParams p;
        p.x = c.to;
        p.y = c.from;
        p.time = 1000;
        p.transition = Easing::inOutQuad;
        p.positionStep = c.step;
        transition::to(r, p);
        int changes = 0;
        for (int frame = 0; frame < 59; ++frame) {
            const float before = r->x;
            d.frames(1);
            changes += r->x != before ? 1 : 0;
            const float steps = (r->x - c.from) / c.step;
            // The distance from the start must be a whole number of steps: from 0.25 by 1, a
            // position of 3.25 gives 3. On the way to 3.9 the fraction may therefore appear only
            // after these 59 frames.
            EXPECT_NEAR(steps, std::round(steps), 1e-4f) << "frame " << frame;
            EXPECT_FLOAT_EQ(r->y, c.from);
        }
        EXPECT_LE(changes, c.maxChanges);
        d.frames(2);
        EXPECT_FLOAT_EQ(r->x, c.to) << "the end value on time";
    }
}
