#pragma once
// The wall clock in whole seconds, replaceable so timed game events can run on a virtual or fixed time.

#include <cstdint>
#include <functional>

namespace engine {

// Seconds since the Unix epoch from the current clock (the system's unless replaced).
int64_t wallClockSeconds();

// Replaces the clock; an empty function restores the system clock.
void setWallClock(std::function<int64_t()> clock);
void resetWallClock();

} // namespace engine
