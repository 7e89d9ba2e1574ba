// The space map and the landing: one drawn frame of the home system's map (its two suns, every planet's shader,
// the drift, an open bar and ring), one of a flight's zoom (the full-screen star streaks, the zooming target's
// shader, the others drifting), one of the jump's tunnel, one of the landing scene during its descent, and the
// camera's per-frame step over five layers. Run by hand with VORLUNE_RES_DIR pointing at the build's res/ folder.
#include "GlBenchWindow.hpp"

#include "support/SpaceGame.hpp"

#include "GameViews/Runner/Camera.hpp"
#include "Utils/Constants.hpp"

#include <engine/headless.hpp>
#include <engine/scene.hpp>

#include <functional>

namespace {

using engine::Record;

// Draws frames of the home system's map seen from a planet, opened 30 frames before `prepare` sets the frame up;
// `prepare` answers what it misses (the benchmark is skipped with that) or nullptr.
void measureMapFrames(benchmark::State& state, const char* picture, const char* planetId,
                      const std::function<const char*(SpaceScene&)>& prepare)
{
    GlBenchWindow window(picture);
    if (!window.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    setScreenMetrics({});
    if (!spacegame::startGame(Record{{"planetSystemId", "1"}, {"planetId", planetId}}) ||
        !engine::scenes::gotoScene(SpaceScene::kPath)) {
        state.SkipWithError("the space map did not open");
        return;
    }
    stepFrames(30);
    auto scene = std::dynamic_pointer_cast<SpaceScene>(engine::scenes::getScene(SpaceScene::kPath));
    if (!scene || !scene->map()) {
        state.SkipWithError("no map");
        return;
    }
    if (const char* missing = prepare(*scene)) {
        state.SkipWithError(missing);
        return;
    }
    window.measureFrames(state);
    GameModel::resetInstance();
}

void BM_HomeSystemMapFrame(benchmark::State& state)
{
    measureMapFrames(state, "space_bench.png", "2", [](SpaceScene& scene) -> const char* {
        if (scene.map()->spaceBodyViews.size() < 3) {
            return "no map";
        }
        scene.map()->spaceBodyViews[2]->manuallyTapPlanet();
        stepFrames(30);
        return scene.infoWindow ? nullptr : "no bar";
    });
}
BENCHMARK(BM_HomeSystemMapFrame)->Apply(sceneBenchmarkArgs);

// Mid-zoom: 2 s into the presentation of a flight to the home planet (no flight event runs, so it never lands).
void BM_FlightZoomFrame(benchmark::State& state)
{
    measureMapFrames(state, "zoom_bench.png", "3", [](SpaceScene& scene) -> const char* {
        FlyProgressMessage start;
        start.start = Record::object();
        for (const PlanetBodyViewPtr& planetView : scene.map()->spaceBodyViews) {
            if (planetView->spaceBodyID == "2") {
                start.targetObject = planetView->spaceBody;
            }
        }
        scene.spaceSceneModelShowFlyProgress(start);
        stepFrames(120);
        return scene.map()->targetView && scene.map()->sfb->isVisible ? nullptr : "no zoom";
    });
}
BENCHMARK(BM_FlightZoomFrame)->Apply(sceneBenchmarkArgs);

// The jump's tunnel at full strength over the faded map.
void BM_JumpTunnelFrame(benchmark::State& state)
{
    measureMapFrames(state, "tunnel_bench.png", "3", [](SpaceScene& scene) -> const char* {
        FlyProgressMessage start;
        start.start = Record::object();
        start.blackhole = true;
        scene.spaceSceneModelShowFlyProgress(start);
        stepFrames(40);
        return scene.hyperSpaceBlack ? nullptr : "no tunnel";
    });
}
BENCHMARK(BM_JumpTunnelFrame)->Apply(sceneBenchmarkArgs);

void BM_LandingSceneFrame(benchmark::State& state)
{
    GlBenchWindow window("landing_bench.png");
    if (!window.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    setScreenMetrics({});
    if (!spacegame::startGame(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}})) {
        state.SkipWithError("no game");
        return;
    }
    gameui::SceneParams params;
    params.objects["gameEvent"] = GameModel::instance().events->newEvent(Record{{"t", "landing"}});
    params.showLandAnimation = [] {};
    engine::SceneOptions options;
    options.data = params;
    if (!engine::scenes::gotoScene(ShuttleLandingView::kPath, options)) {
        state.SkipWithError("the landing did not open");
        return;
    }
    // Into the descent, once the streaks have faded.
    stepFrames(100);
    window.measureFrames(state);
    GameModel::resetInstance();
}
BENCHMARK(BM_LandingSceneFrame)->Apply(sceneBenchmarkArgs);

// The camera's step with four picture layers, an object and the followed ship, on the headless engine.
void BM_CameraStep(benchmark::State& state)
{
    engine::runtime::resetEngine();
    auto backend = engine::makeHeadlessBackend();
    backend->start({});
    engine::setBackend(backend);
    setScreenMetrics({});
    {
        auto camera = runner::Camera::create();
        engine::displayRoot().insert(camera);
        for (float p : {-0.7f, -0.25f, -0.08f, 1.5f}) {
            camera->insertRepeat("GameResources/planets/rock_runner-sky@2x.jpg", p);
        }
        camera->insertObject(engine::newRect(nullptr, 0, 0, 10, 10), 0, 667, 375);
        auto ship = engine::newRect(nullptr, 0, 0, 10, 10);
        camera->followObject(ship, 667, 450);
        int i = 0;
        for (auto _ : state) {
            // keep the ship away from its target so every step moves everything
            if (i++ % 30 == 0) {
                ship->y -= 500;
            }
            camera->step();
        }
        benchmark::DoNotOptimize(camera->y);
    }
    engine::runtime::resetEngine();
    engine::setBackend(nullptr);
}
BENCHMARK(BM_CameraStep)->Unit(benchmark::kNanosecond);

} // namespace
