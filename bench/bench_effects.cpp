// Twenty combat effects running at once (beams, rockets and their bangs with flares, EMP strips, flying icons and
// skeleton bangs), each replaced as soon as it completes: the timers, transitions and per-frame listeners of one
// frame on the headless clock.
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/gameui/Effects.hpp"

#include <engine/random.hpp>
#include <engine/runtime.hpp>
#include <engine/testing.hpp>
#include <engine/timer.hpp>
#include <engine/transition.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// The number of effects kept alive at once; the loop tops up to it before each timed frame.
constexpr int kRunning = 20;

// Only beginFrame and stepFrame are timed. Launching replacements happens before the clock is
// read, so the cost of creating an effect stays out of the result.
void BM_TwentyEffectsFrame(benchmark::State& state)
{
    engine::testing::TestDriver driver;
    setScreenMetrics({});
    resetGlobals();
    engine::seedRandom(11);
    auto layer = engine::newGroup(&engine::displayRoot());
    int running = 0;
    int started = 0;
    // The count goes up before the launch and comes down in oncomplete, so it stays right even if
    // an effect were to complete inside launch.
    const std::function<void()> startOne = [&] {
        gameui::EffectParams p;
        p.group = layer.get();
        p.x1 = 40 + static_cast<float>(engine::random(0, 200));
        p.y1 = 100 + static_cast<float>(engine::random(0, 500));
        p.x2 = 900 + static_cast<float>(engine::random(0, 300));
        p.y2 = 100 + static_cast<float>(engine::random(0, 500));
        p.image = "info-energy";
        p.oncomplete = [&running](engine::DisplayObject*) { --running; };
        ++running;
        // The kinds take turns by start order: the first 20 launches give four beams, four rockets
        // and three of each other kind.
        switch (started++ % 6) {
        case 0:
            gameui::createBeam(p)->launch(true);
            break;
        case 1:
            gameui::createRocket(p)->launch(true);
            break;
        case 2:
            gameui::createRocketBang(p)->launch(true);
            break;
        case 3:
            gameui::createEmi(p)->launch(true);
            break;
        case 4:
            gameui::createFlyingBubble(p)->launch(true);
            break;
        default:
            gameui::createTeslaBang(p)->launch(true);
            break;
        }
    };
    size_t transitions = 0;
    for (auto _ : state) {
        // Several effects can complete in one frame, so this refills in a loop; the first pass
        // launches all 20.
        while (running < kRunning) {
            startOne();
        }
        const auto begin = std::chrono::steady_clock::now();
        engine::runtime::beginFrame();
        engine::runtime::stepFrame();
        const auto end = std::chrono::steady_clock::now();
        // UseManualTime takes its time from here, in seconds, whatever the display unit.
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        // The peak over all frames, not an average.
        transitions = std::max(transitions, engine::transition::count());
    }
    state.counters["transitions"] = static_cast<double>(transitions);
    state.counters["effectsStarted"] = started;
}
BENCHMARK(BM_TwentyEffectsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
