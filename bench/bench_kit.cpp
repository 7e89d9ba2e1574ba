// The interface kit: building a captioned window with a price button, and one frame of the resource panel's
// five rolling counters. Run by hand with VORLUNE_RES_DIR pointing at the build's res/ folder.
#include "Utils/Globals.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/backend.hpp>
#include <engine/headless.hpp>
#include <engine/runtime.hpp>

#include <benchmark/benchmark.h>

namespace {

// A headless engine: image sizes and text metrics, no window.
struct KitEngine {
    KitEngine()
    {
        engine::runtime::resetEngine();
        backend = engine::makeHeadlessBackend();
        backend->start({});
        engine::setBackend(backend);
        resetGlobals();
        gameui::installKit();
    }
    ~KitEngine()
    {
        ui::setButtonParamsFilter({});
        resetGlobals();
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
    }
    std::shared_ptr<engine::HeadlessBackend> backend;
};

Resource amount(const char* name, double value)
{
    return Resource::newWithData(ResourceTypes::type("features", name), engine::Record{{"value", value}});
}

void BM_CaptionedWindowWithPriceButton(benchmark::State& state)
{
    KitEngine kit;
    const std::vector<Resource> price = {amount("metals", -150), amount("energy", -20)};
    for (auto _ : state) {
        auto window = gameui::createDefaultWindow({.width = 600,
                                                   .height = 400,
                                                   .x = 667,
                                                   .y = 375,
                                                   .group = &engine::displayRoot(),
                                                   .caption = gameui::WindowCaption{.text = "Factory"}});
        auto button = gameui::createPriceButton(
            {.button = {.y = 100, .group = window->content.get(), .caption = {.text = "Build"}},
             .w = 420,
             .priceData = price});
        benchmark::DoNotOptimize(button);
        window->closeWindow();
    }
}
BENCHMARK(BM_CaptionedWindowWithPriceButton)->Unit(benchmark::kMicrosecond);

void BM_FiveRollingCounters(benchmark::State& state)
{
    KitEngine kit;
    auto panel = gameui::createResourcePanel({.group = &engine::displayRoot()});
    static const char* const names[] = {"energy", "food", "metals", "bombs", "science"};
    int frame = 0;
    double target = 100000;
    for (auto _ : state) {
        // a fresh roll every two seconds of frames, so every counter is always moving
        if (frame++ % 120 == 0) {
            state.PauseTiming();
            target = target > 0 ? 0 : 100000;
            for (const char* name : names) {
                panel->setResourceElement({name, target, target + 500, true});
            }
            state.ResumeTiming();
        }
        panel->updateCounters();
    }
    benchmark::DoNotOptimize(panel->element("energy")->value);
}
BENCHMARK(BM_FiveRollingCounters)->Unit(benchmark::kMicrosecond);

} // namespace
