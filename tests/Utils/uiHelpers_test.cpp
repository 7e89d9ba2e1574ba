/*
 * Tests the helpers that turn colour records into fill colours and those that wrap the engine's
 * timers and transitions. The timed tests run on the engine's own clock, which moves only when the
 * fixture steps frames, so delays pass without real waiting. Their callbacks throw on purpose, and
 * a log capture proves that nothing is reported. The last test follows one timer through the
 * registry, a static list shared by the whole program, which is why the fixture empties it after
 * each test.
 */
#include "Utils/uiHelpers.hpp"

#include <engine/log.hpp>
#include <engine/runtime.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(GetColors, GradientsWholeAndListsAsFourNumbers)
{
    // A gradient record is kept whole, with its direction, and is not split into numbers. A plain
    // list always ends up as four numbers, so one of three gets an alpha of 1.
    const Record gradient = {{"type", "gradient"}, {"color1", {1, 0, 0}}, {"color2", {0, 0, 1}}, {"direction", "down"}};
    const FillColors fromGradient = getColors(gradient);
    ASSERT_TRUE(fromGradient.isGradient());
    EXPECT_EQ(*fromGradient.gradient, gradient);

    const FillColors plain = getColors(Record{1, 0, 0, 0.5});
    EXPECT_FALSE(plain.isGradient());
    EXPECT_EQ(plain.rgba, (std::array<double, 4>{1, 0, 0, 0.5}));
    EXPECT_EQ(getColors(Record{0.2, 0.4, 0.6}).rgba, (std::array<double, 4>{0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(getColors(std::array<double, 4>{0, 1, 0, 1}).rgba, (std::array<double, 4>{0, 1, 0, 1}));
}

class TimedHelpers : public testing::Test {
protected:
    void SetUp() override { engine::runtime::resetEngine(); }
    void TearDown() override
    {
        // The registry is static and would carry its handles into the next test, where the reset
        // engine no longer knows them.
        TimedRegistry::timers.clear();
        TimedRegistry::transitions.clear();
        engine::runtime::resetEngine();
    }
    static void advance(double ms)
    {
        const double until = engine::runtime::timeMs() + ms;
        // Time moves in whole frames, so the clock can end slightly past the time asked for. The
        // delays in the tests leave room for that.
        while (engine::runtime::timeMs() < until) {
            engine::runtime::beginFrame();
            engine::runtime::stepFrame();
        }
    }
};

TEST_F(TimedHelpers, AFailingDelayedCallIsDroppedSilentlyAndKeepsRepeating)
{
    engine::LogCapture console;
    int calls = 0;
    const engine::Timer handle = performWithDelay(
        100,
        [&](const engine::TimerEvent&) {
            ++calls;
            throw std::runtime_error("broken callback");
        },
        3);
    EXPECT_TRUE(handle);
    // Ten intervals fit into this time, but the count of 3 ends the timer: a throwing callback
    // neither stops the repeats early nor earns extra ones.
    advance(1000);
    EXPECT_EQ(calls, 3);
    // The text after << is evaluated only when the expectation fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();

    engine::TimerScope scope;
    int scoped = 0;
    performWithDelay(
        scope, 50,
        [&](const engine::TimerEvent&) {
            ++scoped;
            // An int is not a std::exception, so the helper has to catch everything and not only
            // that family.
            throw 42;
        },
        0);
    // A count of 0 repeats without end. Four calls fit into 200 ms, and asking for three leaves
    // room for the frame steps.
    advance(200);
    EXPECT_GE(scoped, 3);
    scope.cancelAll();
    const int afterCancel = scoped;
    advance(200);
    EXPECT_EQ(scoped, afterCancel);
}

TEST_F(TimedHelpers, AFailingTransitionCompletionIsDroppedSilently)
{
    engine::LogCapture console;
    auto rect = std::make_shared<engine::Rect>();
    engine::TransitionParams params;
    params.x = 100;
    params.time = 100;
    int completed = 0;
    params.onComplete = [&](engine::DisplayObject&) {
        ++completed;
        throw std::runtime_error("broken completion");
    };
    EXPECT_TRUE(transitionTo(rect, params));

    auto other = std::make_shared<engine::Rect>();
    engine::TransitionParams back;
    back.alpha = 0;
    back.time = 100;
    transitionFrom(other, back);
    // transitionFrom puts the start value in place at once and then moves back to the value the
    // object had, here from 0 to 1.
    EXPECT_FLOAT_EQ(other->alpha, 0);

    advance(300);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(rect->x, 100);
    EXPECT_FLOAT_EQ(other->alpha, 1);
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();
}

TEST_F(TimedHelpers, TheRegistryActsOnlyOnWhatIsRegistered)
{
    int ticks = 0;
    const engine::Timer running = performWithDelay(
        100, [&](const engine::TimerEvent&) { ++ticks; }, 0);
    // No transition with this id was started, so there is nothing to register and the list stays
    // empty.
    TimedRegistry::add(engine::Transition{7});
    EXPECT_TRUE(TimedRegistry::transitions.empty());
    // Nothing registered: suspend, resume and the removal of the game data leave running timers alone.
    pauseTimers(true);
    cleanTimed();
    // Ticks fall at 100 and 200 ms, and the check at 250 ms stays clear of both.
    advance(250);
    EXPECT_EQ(ticks, 2);

    // The same handle is entered twice, so that the removal further down can show how many entries
    // it takes.
    TimedRegistry::timers = {running, running};
    pauseTimers(true);
    EXPECT_TRUE(engine::timer::isPaused(running));
    advance(300);
    EXPECT_EQ(ticks, 2);
    pauseTimers(false);
    // 100 ms after the resume exactly one more tick has come, so the 300 ms spent paused are not
    // made up for.
    advance(100);
    EXPECT_EQ(ticks, 3);

    removeTimer(running);
    EXPECT_EQ(TimedRegistry::timers.size(), 1u) << "only the first entry goes";
    // This empties the list and also cancels what was still in it, so the timer is no longer
    // active afterwards.
    cleanTimed();
    EXPECT_TRUE(TimedRegistry::timers.empty());
    EXPECT_FALSE(engine::timer::isActive(running));
}

} // namespace
