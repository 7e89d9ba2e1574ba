#pragma once
// The frame clock and protected calls: what timers, transitions and scenes need of the runtime that drives the
// frames, without the runtime itself.

#include <cstdint>
#include <functional>

namespace engine::runtime {

constexpr double kFrameMs = 1000.0 / 60.0;

// Game time of the current frame in ms: frame x 1000 / 60 on the virtual clock (the headless backend), or the
// time the frame clock has run since the start (the window), so a slow frame does not slow the game down.
double timeMs();
uint64_t frameCount();

// Longest step one frame adds to game time on the frame clock: a stall (a debugger, a dragged window) does not
// fast-forward the game.
constexpr double kMaxFrameStepMs = 250;
// Game time follows this monotonic clock (ms) from the next frame on; nullptr returns to the virtual clock.
void setFrameClock(std::function<double()> monotonicMs);

// Runs fn, catching any exception: prints "<what>: <message>" to the console once and carries on.
void protectedCall(const char* what, const std::function<void()>& fn);

} // namespace engine::runtime
