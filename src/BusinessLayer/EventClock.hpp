#pragma once
// What timed game events need of the game clock: a call every second. The clock holds its timers weakly, so a
// timer whose owner is gone is never called.

#include <cstdint>
#include <memory>

struct EventTimerArgs {
    // The clock's current time after this tick's increment.
    int64_t currentTime = 0;
};

// Anything the master timer calls once per tick (timed game events, the home-attack counter).
class EventTimer {
public:
    virtual ~EventTimer() = default;
    virtual void performTime(const EventTimerArgs& args) = 0;
};

class EventClock {
public:
    virtual ~EventClock() = default;
    // Appends (duplicates allowed) or removes the first registration of this very timer.
    virtual void addToEventTimers(bool add, const std::shared_ptr<EventTimer>& timer) = 0;
};
