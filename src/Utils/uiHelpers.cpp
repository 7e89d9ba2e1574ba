/*
 * Starts timers and transitions with callbacks wrapped against exceptions, keeps the timer
 * registry and turns colours into fills. The four starting functions move the callback into a
 * wrapper and pass the engine's handle back to the caller. The registry functions work only on the
 * two static vectors, not on those returned handles.
 */
#include "Utils/uiHelpers.hpp"

#include <algorithm>

namespace {

// The wrapper owns the callback, and an empty one gives a timer that ticks without doing anything.
engine::TimerCallback protectTimer(engine::TimerCallback fn)
{
    return [fn = std::move(fn)](const engine::TimerEvent& event) {
        if (!fn) {
            return;
        }
        try {
            fn(event);
        } catch (...) {
            // dropped on purpose: the timer goes on as if the callback had returned
        }
    };
}

engine::TransitionParams protectCompletion(engine::TransitionParams params)
{
    // An empty onComplete stays empty instead of becoming a wrapper around nothing. The capture
    // moves the old function out before the assignment replaces it.
    if (params.onComplete) {
        params.onComplete = [fn = std::move(params.onComplete)](engine::DisplayObject& object) {
            try {
                fn(object);
            } catch (...) {
            }
        };
    }
    return params;
}

} // namespace

std::vector<engine::Timer> TimedRegistry::timers;
std::vector<engine::Transition> TimedRegistry::transitions;

void TimedRegistry::add(engine::Transition) {}

engine::Timer performWithDelay(double delayMs, engine::TimerCallback fn, int iterations)
{
    return engine::timer::performWithDelay(delayMs, protectTimer(std::move(fn)), iterations);
}

engine::Timer performWithDelay(engine::TimerScope& scope, double delayMs, engine::TimerCallback fn, int iterations)
{
    return scope.performWithDelay(delayMs, protectTimer(std::move(fn)), iterations);
}

engine::Transition transitionTo(const engine::DisplayObjectPtr& object, engine::TransitionParams params)
{
    return engine::transition::to(object, protectCompletion(std::move(params)));
}

engine::Transition transitionFrom(const engine::DisplayObjectPtr& object, engine::TransitionParams params)
{
    return engine::transition::from(object, protectCompletion(std::move(params)));
}

void removeTimer(engine::Timer handle)
{
    auto& timers = TimedRegistry::timers;
    const auto found = std::find(timers.begin(), timers.end(), handle);
    // An unknown handle is ignored. Erasing only forgets the entry; the timer itself is not
    // cancelled here.
    if (found != timers.end()) {
        timers.erase(found);
    }
}

void pauseTimers(bool pause)
{
    for (const engine::Timer handle : TimedRegistry::timers) {
        if (pause) {
            engine::timer::pause(handle);
        } else {
            engine::timer::resume(handle);
        }
    }
}

void cleanTimed()
{
    // Cancelling has to come before the clearing, because the vectors hold the handles it needs.
    for (const engine::Timer handle : TimedRegistry::timers) {
        engine::timer::cancel(handle);
    }
    for (const engine::Transition handle : TimedRegistry::transitions) {
        engine::transition::cancel(handle);
    }
    TimedRegistry::timers.clear();
    TimedRegistry::transitions.clear();
}

FillColors getColors(const Record& color)
{
    FillColors fill;
    // Tested first, so a gradient is returned with rgba left at its default of opaque black.
    if (engine::hasField(color, "type")) {
        fill.gradient = color;
        return fill;
    }
    if (color.is_array()) {
        // Stops at the shorter of the two lengths: [1, 0.5] gives 1, 0.5, 0, 1, and a fifth
        // element is ignored. A value that is neither a gradient nor an array gives opaque black.
        for (size_t i = 0; i < fill.rgba.size() && i < color.size(); ++i) {
            fill.rgba[i] = engine::asNumber(color[i], fill.rgba[i]);
        }
    }
    return fill;
}

FillColors getColors(const std::array<double, 4>& color)
{
    FillColors fill;
    fill.rgba = color;
    return fill;
}
