// The engine's hot paths: a whole frame with many running transitions, and a hit test through a large tree.
#include <engine/runtime.hpp>
#include <engine/testing.hpp>
#include <engine/transition.hpp>

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// groups x perGroup rectangles spread over the screen
void buildTree(int groups, int perGroup)
{
    for (int g = 0; g < groups; ++g) {
        auto group = newGroup(&displayRoot());
        group->x = static_cast<float>(g % 10) * 130;
        group->y = static_cast<float>(g / 10) * 70;
        for (int i = 0; i < perGroup; ++i) {
            newRect(group.get(), static_cast<float>(i % 10) * 12, static_cast<float>(i / 10) * 6, 10, 5);
        }
    }
}

void BM_FrameWithTransitions(benchmark::State& state)
{
    testing::TestDriver driver;
    buildTree(100, 100);
    for (const auto& group : displayRoot().children()) {
        for (const auto& child : static_cast<Group&>(*group).children()) {
            TransitionParams p;
            p.x = child->x + 50;
            p.alpha = 0.2f;
            p.time = 1000;
            p.iterations = -1;
            p.transition = Easing::inOutSine;
            transition::to(child, p);
        }
    }
    driver.frames(2);
    for (auto _ : state) {
        driver.frames(1);
    }
    state.counters["objects"] = static_cast<double>(driver.backend().drawnCount());
}
BENCHMARK(BM_FrameWithTransitions)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state)
{
    testing::TestDriver driver;
    buildTree(50, 100);
    float y = 0;
    for (auto _ : state) {
        // alternate a hit near the bottom of the draw order and a miss that walks everything
        DisplayObject* hit = hitTest(displayRoot(), 3, 1 + y);
        benchmark::DoNotOptimize(hit);
        y = y == 0 ? 740 : 0;
    }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

} // namespace
