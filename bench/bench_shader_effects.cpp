// The space map's shader effects on one frame at 1334 x 750: the sun and the flight's star field at their full
// sizes (1.4 x the content area and the content area / 0.65, both drawn clipped) under six planets of the
// largest map size, with the running time moving on every frame (with the GPU's work finished).
#include "GlBenchWindow.hpp"

#include "Utils/Constants.hpp"
#include "Utils/graphics/sh.hpp"
#include "Utils/graphics/sun_shader.hpp"
#include "Utils/graphics/toplanet.hpp"

#include <engine/frame_clock.hpp>

#include <vector>

namespace {

struct SpaceMap {
    GlBenchWindow window{"vorlune-bench-planet.png"};
    double clockMs = 0;
    std::shared_ptr<engine::Rect> sun, stars;
    bool ok = false;

    SpaceMap()
    {
        if (!window.ok) {
            return;
        }
        setScreenMetrics({});
        if (!graphics::sh::registerEffect() || !graphics::sun_shader::registerEffect() ||
            !graphics::toplanet::registerEffect()) {
            return;
        }
        engine::runtime::setFrameClock([this] { return clockMs; });
        engine::Group& root = engine::displayRoot();
        sun = engine::newRect(&root, 667, 375, 1.4f * 1334, 1.4f * 750);
        sun->fill = engine::Paint::effectFill(graphics::sun_shader::kEffectName);
        sun->setEffectParam("mainColor", std::vector<float>{1, 1, 0});
        sun->setEffectParam("secondaryColor", std::vector<float>{1, 0, 0});
        stars = engine::newRect(&root, 667, 375, 1334 / 0.65f, 750 / 0.65f);
        stars->fill = engine::Paint::effectFill(graphics::toplanet::kEffectName);
        stars->setEffectParam("speed", 0.5f);
        // density, shine, light side, turning, drift, cloud height, opacity
        const std::vector<float> visual = {0.6f, 0.2f, 1, 0.5f, 0.5f, 0.3f, 0.8f};
        for (int i = 0; i < 6; ++i) {
            auto planet = engine::newRect(&root, 150 + 205 * static_cast<float>(i), 300 + 60 * (i % 2), 150, 150);
            planet->fill = engine::Paint::compositeFill(window.picture, window.picture);
            planet->fill.effect = graphics::sh::kEffectName;
            planet->setEffectParam("params", visual);
        }
        ok = true;
    }

    ~SpaceMap() { engine::runtime::setFrameClock(nullptr); }
};

SpaceMap& spaceMap()
{
    static SpaceMap s;
    return s;
}

// Arg: which layers show (1 the sun, 2 the star field, 4 the planets).
void BM_SpaceMapFrame(benchmark::State& state)
{
    SpaceMap& s = spaceMap();
    if (!s.ok) {
        state.SkipWithError("no GL window or an effect failed to register");
        return;
    }
    const auto layers = state.range(0);
    s.sun->isVisible = (layers & 1) != 0;
    s.stars->isVisible = (layers & 2) != 0;
    for (size_t i = 2; i < engine::displayRoot().numChildren(); ++i) {
        engine::displayRoot().children()[i]->isVisible = (layers & 4) != 0;
    }
    for (auto _ : state) {
        s.clockMs += engine::runtime::kFrameMs;
        engine::runtime::beginFrame();
        s.window.presentAndFinish();
    }
    state.counters["drawCalls"] = s.window.backend->lastFrame().drawCalls;
}
BENCHMARK(BM_SpaceMapFrame)->ArgName("layers")->Arg(7)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
