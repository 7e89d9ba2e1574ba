/*
 * Keeps timers in a map by id and fires the due ones when runDue is given the frame's time. runDue
 * collects the due ids first and looks each one up again before its call, so callbacks can cancel,
 * pause or add timers meanwhile. A handle carries just the id; once its timer is gone, cancel,
 * pause and resume do nothing with it. TimerScope remembers the handles it made and acts on them
 * as a group.
 */
#include <engine/frame_clock.hpp>
#include <engine/timer.hpp>

#include <algorithm>
#include <map>
#include <memory>

namespace engine {

namespace {

// frame times are whole-frame fractions; a due time that equals a frame's time must count as reached
constexpr double kEpsilon = 1e-6;

struct TimerRec {
    double delay = 0;
    double due = 0;
    int iterations = 1;
    int count = 0;
    bool paused = false;
    // Milliseconds left, meaningful only while paused; resume computes a new due time from it.
    double remaining = 0;
    std::shared_ptr<TimerCallback> fn;
};

struct TimerState {
    uint64_t nextId = 1;
    std::map<uint64_t, TimerRec> timers;
    std::vector<std::pair<double, uint64_t>> due;
};

TimerState& ts()
{
    // Never destroyed: objects torn down among the statics at exit still unregister here.
    static TimerState& s = *new TimerState();
    return s;
}

} // namespace

namespace timer {

Timer performWithDelay(double delayMs, TimerCallback fn, int iterations)
{
    TimerState& s = ts();
    TimerRec r;
    r.delay = std::max(0.0, delayMs);
    r.due = runtime::timeMs() + r.delay;
    r.iterations = iterations;
    // Shared, so runDue can hold on to the callback after the record is erased.
    r.fn = std::make_shared<TimerCallback>(std::move(fn));
    const uint64_t id = s.nextId++;
    s.timers.emplace(id, std::move(r));
    return Timer{id};
}

void cancel(Timer t)
{
    ts().timers.erase(t.id);
}

void pause(Timer t)
{
    auto it = ts().timers.find(t.id);
    if (it != ts().timers.end() && !it->second.paused) {
        it->second.paused = true;
        // An overdue timer is stored with 0 left, so it is due as soon as it is resumed.
        it->second.remaining = std::max(0.0, it->second.due - runtime::timeMs());
    }
}

void resume(Timer t)
{
    auto it = ts().timers.find(t.id);
    if (it != ts().timers.end() && it->second.paused) {
        it->second.paused = false;
        it->second.due = runtime::timeMs() + it->second.remaining;
    }
}

bool isActive(Timer t)
{
    return ts().timers.count(t.id) != 0;
}

bool isPaused(Timer t)
{
    auto it = ts().timers.find(t.id);
    return it != ts().timers.end() && it->second.paused;
}

void runDue(double nowMs)
{
    TimerState& s = ts();
    s.due.clear();
    for (const auto& [id, r] : s.timers) {
        if (!r.paused && r.due <= nowMs + kEpsilon) {
            s.due.emplace_back(r.due, id);
        }
    }
    // earliest due first, then the order they were made in
    std::sort(s.due.begin(), s.due.end());
    for (size_t k = 0; k < s.due.size(); ++k) {
        const uint64_t id = s.due[k].second;
        auto it = s.timers.find(id);
        // cancelled or paused by an earlier callback of this frame
        if (it == s.timers.end() || it->second.paused) {
            continue;
        }
        TimerRec& r = it->second;
        ++r.count;
        const TimerEvent ev{Timer{id}, r.count, nowMs};
        std::shared_ptr<TimerCallback> fn = r.fn;
        const bool forever = r.iterations <= 0;
        if (forever || r.count < r.iterations) {
            // Counted from the old due time, so late frames don't add up: a 100 ms timer due at
            // 100 and fired at 116 is next due at 200. It fires once per call at most; missed
            // rounds are caught up in later calls.
            r.due += r.delay;
        } else {
            // Erased before the last call, so the callback sees its timer as inactive. From here r
            // is dangling; only ev and fn may be used.
            s.timers.erase(it);
        }
        if (fn && *fn) {
            runtime::protectedCall("timer", [&] { (*fn)(ev); });
        }
    }
}

void cancelAll()
{
    ts().timers.clear();
}

size_t count()
{
    return ts().timers.size();
}

} // namespace timer

Timer TimerScope::performWithDelay(double delayMs, TimerCallback fn, int iterations)
{
    // Forget timers that have ended, or the list would grow with each timer made.
    std::erase_if(timers_, [](Timer t) { return !timer::isActive(t); });
    Timer t = timer::performWithDelay(delayMs, std::move(fn), iterations);
    timers_.push_back(t);
    return t;
}

void TimerScope::cancelAll()
{
    for (Timer t : timers_) {
        timer::cancel(t);
    }
    timers_.clear();
}

void TimerScope::pauseAll()
{
    for (Timer t : timers_) {
        timer::pause(t);
    }
}

void TimerScope::resumeAll()
{
    for (Timer t : timers_) {
        timer::resume(t);
    }
}

} // namespace engine
