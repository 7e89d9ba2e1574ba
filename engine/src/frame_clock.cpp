/*
 * Keeps the frame count and the game time in milliseconds. Without a clock function the time
 * follows from the count; with one, each advance adds the difference between two readings, so time
 * stands still within a frame.
 */
#include <engine/frame_clock.hpp>
#include <engine/log.hpp>

#include "internal.hpp"

#include <algorithm>
#include <exception>
#include <string>

namespace engine {

namespace {

struct Clock {
    uint64_t frame = 0;
    // game time on the frame clock, and the clock's reading at the last frame
    std::function<double()> clock;
    double clockTime = 0;
    double lastReading = 0;
};

Clock& state()
{
    static Clock s;
    return s;
}

} // namespace

namespace runtime {

double timeMs()
{
    const Clock& s = state();
    // Without a clock, frame 90 gives 90 * 1000 / 60 = 1500 ms.
    return s.clock ? s.clockTime : static_cast<double>(s.frame) * 1000.0 / 60.0;
}

uint64_t frameCount()
{
    return state().frame;
}

void setFrameClock(std::function<double()> monotonicMs)
{
    Clock& s = state();
    // the game time goes on from where it stands
    s.clockTime = timeMs();
    s.clock = std::move(monotonicMs);
    if (s.clock) {
        // Without this reading the first step would count time from before the clock was set.
        s.lastReading = s.clock();
    }
}

void protectedCall(const char* what, const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        logLine(std::string("error in ") + what + ": " + e.what());
    } catch (...) {
        logLine(std::string("error in ") + what + ": unknown exception");
    }
}

} // namespace runtime

namespace detail {

void advanceFrameClock()
{
    Clock& s = state();
    ++s.frame;
    if (s.clock) {
        const double reading = s.clock();
        // A clock running backwards adds nothing and a long stall adds at most kMaxFrameStepMs.
        // The rest is dropped, because the full reading is stored next.
        s.clockTime += std::clamp(reading - s.lastReading, 0.0, runtime::kMaxFrameStepMs);
        s.lastReading = reading;
    }
}

void resetFrameClock()
{
    Clock& s = state();
    s.frame = 0;
    s.clockTime = 0;
    if (s.clock) {
        s.lastReading = s.clock();
    }
}

} // namespace detail

} // namespace engine
