#pragma once
// The interface kit's timed and colour helpers: protected delayed calls and transitions, the timer registry, and
// fill colours.

#include <engine/record.hpp>
#include <engine/timer.hpp>
#include <engine/transition.hpp>

#include <array>
#include <optional>
#include <vector>

using engine::Record;

// A fill: either a gradient record (it has a "type"), taken whole, or four fractions red, green, blue, alpha.
struct FillColors {
    std::optional<Record> gradient;
    std::array<double, 4> rgba{0, 0, 0, 1};
    bool isGradient() const { return gradient.has_value(); }
};
FillColors getColors(const Record& color);
FillColors getColors(const std::array<double, 4>& color);

// Delayed calls whose callback runs protected: an exception in it is dropped silently and the later
// repetitions still fire. `iterations` 0 or -1 repeats forever.
engine::Timer performWithDelay(double delayMs, engine::TimerCallback fn, int iterations = 1);
// The same on a scene's timer scope, cancelled with the scene.
engine::Timer performWithDelay(engine::TimerScope& scope, double delayMs, engine::TimerCallback fn, int iterations = 1);
// Transitions whose onComplete runs protected the same way.
engine::Transition transitionTo(const engine::DisplayObjectPtr& object, engine::TransitionParams params);
engine::Transition transitionFrom(const engine::DisplayObjectPtr& object, engine::TransitionParams params);

// Tracked timers and transitions. Nothing puts a handle here: add() keeps nothing, so the operations below
// change nothing today; the clock and the production timer are paused and cancelled by their owners.
struct TimedRegistry {
    static std::vector<engine::Timer> timers;
    static std::vector<engine::Transition> transitions;
    static void add(engine::Transition handle);
};
// Drops the first registered entry of this timer.
void removeTimer(engine::Timer handle);
// Pauses (true) or resumes (false) every registered timer.
void pauseTimers(bool pause);
// Cancels every registered timer and transition and empties the registry.
void cleanTimed();
