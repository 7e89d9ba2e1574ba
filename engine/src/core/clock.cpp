/*
 * Gives wall time in whole seconds from a replaceable function kept in one function-local static,
 * or from the system clock while that function is empty.
 */
#include <engine/clock.hpp>

#include <ctime>
#include <utility>

namespace engine {

namespace {

std::function<int64_t()>& currentClock()
{
    static std::function<int64_t()> clock;
    return clock;
}

} // namespace

int64_t wallClockSeconds()
{
    if (const auto& clock = currentClock()) {
        return clock();
    }
    return static_cast<int64_t>(std::time(nullptr));
}

void setWallClock(std::function<int64_t()> clock)
{
    currentClock() = std::move(clock);
}

void resetWallClock()
{
    currentClock() = nullptr;
}

} // namespace engine
