// Timers on the virtual frame clock, runtime events and protected callbacks.
#include <engine/clock.hpp>
#include <engine/log.hpp>
#include <engine/runtime.hpp>
#include <engine/testing.hpp>
#include <engine/timer.hpp>
#include <engine/transition.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace engine;
using engine::testing::TestDriver;

// The timers are added as 50, 20, 50 so that the result shows sorting by due time, while the two
// equal ones keep the order in which they were added.
TEST(Timers, FireOnTheFirstFrameAtOrPastTheirDueTimeInDueOrder)
{
    TestDriver d;
    std::vector<std::string> fired;
    std::vector<uint64_t> frames;
    timer::performWithDelay(50, [&](const TimerEvent&) { fired.push_back("b50"); });
    timer::performWithDelay(20, [&](const TimerEvent&) { fired.push_back("a20"); });
    timer::performWithDelay(50, [&](const TimerEvent&) {
        fired.push_back("c50");
        frames.push_back(runtime::frameCount());
    });
    // 20 ms is due at frame 2 (33.3 ms); 50 ms exactly at frame 3
    d.frames(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"a20"}));
    d.frames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a20", "b50", "c50"}));
    // Three frames of 1000/60 ms come to exactly 50 ms; rounding must not push the timer on to
    // frame 4.
    EXPECT_EQ(frames, (std::vector<uint64_t>{3}));
    // Timers that have fired for the last time are no longer counted.
    EXPECT_EQ(timer::count(), 0u);
}

TEST(Timers, RepeatingTimersDoNotDriftAndCountTheirFirings)
{
    TestDriver d;
    std::vector<double> times;
    std::vector<int> counts;
    // 70 ms is not a whole number of frames: every firing must still keep to k x 70
    timer::performWithDelay(
        70,
        [&](const TimerEvent& e) {
            // `e.time` is the time of the frame that fired, not the due time, so it may lie up to
            // one frame late.
            times.push_back(e.time);
            counts.push_back(e.count);
        },
        0);
    d.advanceMs(7000);
    ASSERT_EQ(times.size(), 100u);
    for (size_t k = 0; k < times.size(); ++k) {
        const double due = 70.0 * static_cast<double>(k + 1);
        EXPECT_GE(times[k] + 1e-6, due);
        // The first firing is due at 70 and comes at frame 5, 83.3 ms. The second, due at 140,
        // comes at frame 9, 150 ms. Counting 70 from the actual firing instead would give 153.3,
        // thus frame 10 at 166.7 ms, which is past the limit of 156.7.
        EXPECT_LT(times[k], due + 1000.0 / 60.0);
        EXPECT_EQ(counts[k], static_cast<int>(k + 1));
    }
    int n = 0;
    timer::performWithDelay(
        10, [&](const TimerEvent&) { ++n; }, 3);
    // Ten frames are about 167 ms, enough for many more firings at 10 ms; the repeat count of 3 is
    // what ends them.
    d.frames(10);
    EXPECT_EQ(n, 3);
}

TEST(Timers, CancelPauseAndResume)
{
    TestDriver d;
    int fired = 0;
    // The handle is declared first because the callback captures it by reference and reads it only
    // when it fires, after the assignment.
    Timer self;
    self = timer::performWithDelay(
        100,
        [&](const TimerEvent& e) {
            ++fired;
            if (e.count == 2) {
                // The count of -1 repeats without end, so this cancel from inside the callback is
                // the only thing that stops the timer, at its second firing.
                timer::cancel(self);
            }
        },
        -1);
    d.advanceMs(1000);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer::isActive(self));

    double firedAt = -1;
    Timer t = timer::performWithDelay(500, [&](const TimerEvent& e) { firedAt = e.time; });
    // No frame has run since the timer was made, so this is also the moment its delay started.
    const double start = d.timeMs();
    d.advanceMs(200);
    timer::pause(t);
    EXPECT_TRUE(timer::isPaused(t));
    d.advanceMs(1000);
    EXPECT_EQ(firedAt, -1);
    timer::resume(t);
    // After the resume, 250 ms are still short of the 300 that remain; the next 100 carry it past.
    // Measured from the start that is 200 + 1000 + 300 = 1500 ms.
    d.advanceMs(250);
    EXPECT_EQ(firedAt, -1);
    d.advanceMs(100);
    // 300 ms were left when it paused at 200
    EXPECT_NEAR(firedAt - start, 1500, 1000.0 / 60.0 + 1);

    // cancelling an unknown or finished timer does nothing
    timer::cancel(Timer{});
    timer::cancel(t);
}

TEST(Timers, ScopeCancelsItsTimersWhenItGoes)
{
    TestDriver d;
    int fired = 0;
    // The outside timer adds 100 and the scoped one adds 1, so the final 101 reads as exactly one
    // firing of each.
    Timer outside = timer::performWithDelay(100, [&](const TimerEvent&) { fired += 100; });
    {
        // The scope's destructor at the closing brace cancels the repeating timer. Left running,
        // it would fire about ten more times in the 500 ms that follow.
        TimerScope scope;
        scope.performWithDelay(
            50, [&](const TimerEvent&) { ++fired; }, 0);
        d.advanceMs(60);
        EXPECT_EQ(fired, 1);
    }
    d.advanceMs(500);
    EXPECT_EQ(fired, 101);
    EXPECT_FALSE(timer::isActive(outside));
}

TEST(Protected, ThrowingCallbacksArePrintedOnceAndEverythingGoesOn)
{
    TestDriver d;
    LogCapture log;
    int repeats = 0;
    timer::performWithDelay(
        10,
        [&](const TimerEvent&) {
            // The count goes up before the throw, so it records every attempt, including the
            // failed ones.
            ++repeats;
            throw std::runtime_error("timer broke");
        },
        3);
    int frames = 0;
    // An `int` is thrown on purpose: it is no `std::exception`, so a handler for that type alone
    // would miss it. This listener also stands before the counting one, which must still run on
    // every frame.
    runtime::addEnterFrame([](const FrameEvent&) { throw 42; });
    runtime::addEnterFrame([&](const FrameEvent&) { ++frames; });
    int heard = 0;
    runtime::addEventListener("showResourceResult", [](const Record&) { throw std::logic_error("listener broke"); });
    runtime::addEventListener("showResourceResult", [&](const Record& info) { heard = info.value("amount", 0); });
    d.frames(5);
    runtime::dispatchEvent("showResourceResult", Record{{"amount", 7}});
    // A firing that throws uses up one of the three repeats but does not cancel those left.
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(heard, 7);
    size_t timerLines = 0, frameLines = 0, listenerLines = 0;
    for (const auto& l : log.lines()) {
        // Each comparison adds 0 or 1, so these sums count the lines that contain the text.
        timerLines += l.find("timer broke") != std::string::npos;
        frameLines += l.find("enterFrame") != std::string::npos;
        listenerLines += l.find("listener broke") != std::string::npos;
    }
    EXPECT_EQ(timerLines, 3u);
    // The failing listener stays registered and prints one line per frame, five in all.
    EXPECT_EQ(frameLines, 5u);
    EXPECT_EQ(listenerLines, 1u);
}

TEST(Runtime, FrameOrderListenersAndTheVirtualWallClock)
{
    TestDriver d;
    std::vector<std::string> order;
    auto probe = newRect(&displayRoot(), 0, 0, 10, 10);
    probe->onTouch = [&](const TouchEvent&) {
        order.push_back("input");
        return true;
    };
    // A delay of 0 and a transition time of 0 both finish on the next frame, so all four stages
    // fall into a single one. The touch is queued last yet comes first: the order follows the
    // stages of the frame, not the order of these calls.
    timer::performWithDelay(0, [&](const TimerEvent&) { order.push_back("timer"); });
    TransitionParams p;
    p.x = 5;
    p.time = 0;
    p.onComplete = [&](DisplayObject&) { order.push_back("transition"); };
    transition::to(probe, p);
    ListenerId frame = runtime::addEnterFrame([&](const FrameEvent&) { order.push_back("frame"); });
    d.backend().queueTouch(TouchPhase::began, 0, 0);
    d.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "timer", "transition", "frame"}));

    // a listener removed while its event runs is called no more, the others still are
    std::vector<std::string> heard;
    ListenerId first = 0;
    first = runtime::addSystemListener([&](const std::string& type) {
        heard.push_back("first " + type);
        // The listener takes itself off while the event is being delivered; the second one must
        // still get this same event.
        runtime::removeListener(first);
    });
    runtime::addSystemListener([&](const std::string& type) { heard.push_back("second " + type); });
    d.backend().queueSystemEvent("applicationSuspend");
    d.frames(1);
    // Unlike the queued event above, which waits for a frame, a direct dispatch reaches the
    // listeners at once, so no frame is run before the check.
    runtime::dispatchSystemEvent("applicationResume");
    EXPECT_EQ(heard, (std::vector<std::string>{"first applicationSuspend", "second applicationSuspend",
                                               "second applicationResume"}));
    runtime::removeListener(frame);

    // the wall clock runs on the frames
    const int64_t before = wallClockSeconds();
    EXPECT_GE(before, HeadlessBackend::kEpochSeconds);
    // 600 frames at 60 a second make ten virtual seconds, however quickly the test itself runs.
    d.frames(600);
    EXPECT_EQ(wallClockSeconds() - before, 10);
    // Equality at double precision leaves no room for a rounding error that builds up frame by
    // frame.
    EXPECT_DOUBLE_EQ(d.timeMs(), static_cast<double>(runtime::frameCount()) * 1000.0 / 60.0);
}

TEST(Runtime, KeysReachListenersUntilOneConsumesThem)
{
    TestDriver d;
    std::vector<std::string> heard;
    runtime::addKeyListener([&](const KeyEvent& e) {
        heard.push_back("a " + e.keyName + (e.phase == KeyPhase::down ? " down" : " up"));
        // Only "back" is consumed here, so the second listener never hears it, while "escape"
        // passes on to it.
        return e.keyName == "back";
    });
    runtime::addKeyListener([&](const KeyEvent& e) {
        heard.push_back("b " + e.keyName);
        return false;
    });
    d.backend().queueKey("back", KeyPhase::down);
    d.backend().queueKey("escape", KeyPhase::up);
    d.frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"a back down", "a escape up", "b escape"}));
}

TEST(Runtime, ScreensHearKeysBeforeTheDesktopFallback)
{
    TestDriver d;
    std::vector<std::string> heard;
    // The entry point adds its window keys first; a screen added later still hears Escape and back first.
    runtime::addKeyListener(
        [&](const KeyEvent& e) {
            heard.push_back("desktop " + e.keyName);
            // This listener consumes every key. If it ran in the order of adding, the two below
            // would hear nothing; the `true` argument puts it behind them.
            return true;
        },
        true);
    const ListenerId screen = runtime::addKeyListener([&](const KeyEvent& e) {
        heard.push_back("screen " + e.keyName);
        return e.keyName == "back";
    });
    runtime::addKeyListener([&](const KeyEvent& e) {
        heard.push_back("panel " + e.keyName);
        return false;
    });
    d.backend().queueKey("back", KeyPhase::up);
    d.backend().queueKey("escape", KeyPhase::up);
    d.frames(1);
    // With the consuming screen gone, the next "back" travels on to the panel and then to the
    // desktop listener.
    runtime::removeListener(screen);
    d.backend().queueKey("back", KeyPhase::up);
    d.frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"screen back", "screen escape", "panel escape", "desktop escape",
                                               "panel back", "desktop back"}));
}

TEST(Runtime, NamedEventsCarryTheSendersTypedValue)
{
    TestDriver d;
    // The struct holds a shared pointer, which a record cannot carry, so it travels beside the
    // record as a typed value.
    struct Result {
        std::shared_ptr<Group> group;
        std::vector<int> resources;
    };
    auto group = newGroup(&displayRoot());
    std::vector<std::string> heard;
    runtime::addEventListener("showResult", [&](const Record& info) { heard.push_back("record " + info.dump()); });
    runtime::addNamedEventListener("showResult", [&](const runtime::NamedEvent& e) {
        // The pointer form of `any_cast` yields null instead of throwing when the type does not
        // match or nothing was sent, as in the second dispatch, which ends in "none".
        const Result* result = std::any_cast<Result>(&e.data);
        heard.push_back(e.name + " " + e.info.dump() + (result && result->group == group ? " group" : " none") +
                        (result ? " " + std::to_string(result->resources.size()) : ""));
    });
    // One dispatch reaches both kinds of listener, here in the order they were added; the plain
    // one gets only the record.
    runtime::dispatchEvent("showResult", {{"win", true}}, Result{group, {1, 2, 3}});
    runtime::dispatchEvent("showResult", {{"win", false}});
    EXPECT_EQ(heard, (std::vector<std::string>{"record {\"win\":true}", "showResult {\"win\":true} group 3",
                                               "record {\"win\":false}", "showResult {\"win\":false} none"}));
}

TEST(Runtime, OnTheFrameClockGameTimeIsTheTimeFramesTook)
{
    TestDriver d;
    // The clock starts at 5000 rather than 0 to show that only the differences between readings
    // count: the first step of 16 ms gives a game time of 16.
    double clock = 5000;
    runtime::setFrameClock([&] { return clock; });
    std::vector<double> fired;
    // Due at 100, the timer is not ready at 16 and fires on the slow frame, so it records 166, the
    // time of that frame.
    timer::performWithDelay(100, [&](const TimerEvent&) { fired.push_back(runtime::timeMs()); });
    auto box = newRect(&displayRoot(), 0, 0, 10, 10);
    TransitionParams move;
    move.x = 300;
    move.time = 300;
    transition::to(box, move);
    // A frame of 16 ms, a slow one of 150 ms, a stall of 10 s that counts as the longest step, a clock that
    // went back.
    const struct {
        double step;
        double time;
    } frames[] = {{16, 16}, {150, 166}, {10000, 166 + runtime::kMaxFrameStepMs}, {-50, 166 + runtime::kMaxFrameStepMs}};
    for (const auto& f : frames) {
        // The clock moves before the frame runs, so that frame takes in the step. The step of -50
        // counts as zero and game time stands still.
        clock += f.step;
        d.frames(1);
        EXPECT_DOUBLE_EQ(runtime::timeMs(), f.time) << f.step;
    }
    EXPECT_EQ(fired, std::vector<double>{166});
    EXPECT_FLOAT_EQ(box->x, 300);
    // The clock function refers to the local `clock`, so it has to be removed before this test
    // returns.
    runtime::setFrameClock(nullptr);
}
