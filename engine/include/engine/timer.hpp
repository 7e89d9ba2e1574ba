#pragma once
// Delayed and repeating calls on the frame clock. A timer fires on the first frame at or past its due time; a
// repeating timer's next due time is the previous one plus its delay, so it never drifts.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct Timer {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Timer&) const = default;
};

struct TimerEvent {
    Timer source;
    // 1 on the first firing
    int count = 0;
    // frame time in ms
    double time = 0;
};

using TimerCallback = std::function<void(const TimerEvent&)>;

namespace timer {

// Calls fn after delayMs, `iterations` times (0 or -1: forever). The callback runs protected.
Timer performWithDelay(double delayMs, TimerCallback fn, int iterations = 1);
// Cancelling an unknown or finished timer does nothing.
void cancel(Timer t);
// Remaining time is kept while paused.
void pause(Timer t);
void resume(Timer t);
bool isActive(Timer t);
bool isPaused(Timer t);
// Runs the timers due at `nowMs` (called by the frame loop).
void runDue(double nowMs);
// Drops every timer (engine reset).
void cancelAll();
size_t count();

} // namespace timer

// A set of timers that dies with its owner (a scene): cancels whatever it started.
class TimerScope {
public:
    TimerScope() = default;
    ~TimerScope() { cancelAll(); }
    TimerScope(const TimerScope&) = delete;
    TimerScope& operator=(const TimerScope&) = delete;

    Timer performWithDelay(double delayMs, TimerCallback fn, int iterations = 1);
    void cancelAll();
    void pauseAll();
    void resumeAll();

private:
    std::vector<Timer> timers_;
};

} // namespace engine
