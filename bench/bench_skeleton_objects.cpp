// Skeleton objects as the screens use them: 30 shipped unit skeletons advanced and posed in one frame (drawn
// once more through the GL renderer in the second figure; its CPU column is the game thread), and a second,
// cached load of the same skeleton.
#include "GlBenchWindow.hpp"
#include "Utils/gameui/SpineLoader.hpp"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

constexpr int kObjects = 30;

const Record& unitParams()
{
    static const Record params{{"fileName", "GameResources/units/zavr/1/"},
                               {"atlasFile", "ani.atlas"},
                               {"jsonFile", "ani.json"},
                               {"spineVersion", "3.8"}};
    return params;
}

std::vector<SkeletonObjectPtr> thirtyObjects(engine::Group& stage)
{
    std::vector<SkeletonObjectPtr> objects;
    for (int i = 0; i < kObjects; ++i) {
        SkeletonObjectPtr object = gameui::loadSpineObject(unitParams());
        if (!object) {
            return {};
        }
        object->group()->x = 60 + 42.0f * static_cast<float>(i);
        object->group()->y = 300 + 10.0f * static_cast<float>(i % 5);
        object->group()->scale(0.5f, 0.5f);
        stage.insert(object->group());
        object->setAnimationByType({i % 2 == 0 ? "walk" : "attack1", std::nullopt}, true);
        object->onEnterFrame({0, 0});
        objects.push_back(std::move(object));
    }
    return objects;
}

// Runs frames of the 30 objects on the stage; `present` draws each frame when given.
void runFrames(benchmark::State& bench, engine::Group& stage, const std::function<void()>& present)
{
    std::vector<SkeletonObjectPtr> objects = thirtyObjects(stage);
    if (objects.empty()) {
        bench.SkipWithError("the unit skeleton did not load");
        return;
    }
    double time = 0;
    for (auto _ : bench) {
        time += 1000.0 / 60;
        for (const SkeletonObjectPtr& object : objects) {
            object->onEnterFrame({time, 0});
        }
        if (present) {
            present();
        }
    }
}

void BM_ThirtySkeletonObjectsAdvanced(benchmark::State& bench)
{
    auto stage = engine::newGroup();
    runFrames(bench, *stage, nullptr);
}
BENCHMARK(BM_ThirtySkeletonObjectsAdvanced)->Unit(benchmark::kMicrosecond);

void BM_ThirtySkeletonObjectsAdvancedAndDrawn(benchmark::State& bench)
{
    GlBenchWindow window("skeleton_objects.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    runFrames(bench, engine::displayRoot(), [&window] { window.presentAndFinish(); });
}
BENCHMARK(BM_ThirtySkeletonObjectsAdvancedAndDrawn)->Unit(benchmark::kMillisecond);

void BM_CachedSkeletonLoad(benchmark::State& bench)
{
    if (!gameui::loadSpineObject(unitParams())) {
        bench.SkipWithError("the unit skeleton did not load");
        return;
    }
    for (auto _ : bench) {
        SkeletonObjectPtr object = gameui::loadSpineObject(unitParams());
        benchmark::DoNotOptimize(object.get());
    }
}
BENCHMARK(BM_CachedSkeletonLoad)->Unit(benchmark::kMicrosecond);

} // namespace
