// The shop over the home planet on its robots category: one frame advanced and drawn through the GL renderer (the
// CPU column is the game thread, the time column the whole frame with the rasteriser), and an opening (the shop
// file read and deciphered, the three columns built). Run by hand with VORLUNE_RES_DIR pointing at the build's
// res/ folder.
#include "GlBenchWindow.hpp"

#include "support/ShopGame.hpp"

#include "Utils/Constants.hpp"

#include <engine/frame_clock.hpp>

#include <benchmark/benchmark.h>

namespace {

const engine::Record kRobots{{"selectedShopDetail", {{"key", "machinery"}, {"objects", "robots"}}}};

std::shared_ptr<PlanetView> enterHome()
{
    setScreenMetrics({});
    if (!planetgame::loadBareHome(48)) {
        return nullptr;
    }
    shopgame::registerShop();
    planetgame::showPanels();
    auto scene = planetgame::enterPlanet();
    stepFrames(20);
    return scene;
}

void BM_PlanetFrameWithTheShopOnItsRobots(benchmark::State& bench)
{
    GlBenchWindow window("shop_robots.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    const auto scene = enterHome();
    if (!scene || !shopgame::openFrom(*scene, kRobots)) {
        bench.SkipWithError("the shop could not be opened over the shipped home planet");
        return;
    }
    stepFrames(30);
    window.presentAndFinish();
    window.measureFrames(bench);
    planetgame::endGame();
}
BENCHMARK(BM_PlanetFrameWithTheShopOnItsRobots)->Apply(sceneBenchmarkArgs);

void BM_ShopOpening(benchmark::State& bench)
{
    engine::runtime::setFrameClock(nullptr);
    const auto scene = enterHome();
    if (!scene) {
        bench.SkipWithError("no home planet");
        return;
    }
    for (auto _ : bench) {
        const auto shop = shopgame::openFrom(*scene, kRobots);
        if (!shop) {
            bench.SkipWithError("the shop did not open");
            break;
        }
        bench.PauseTiming();
        shop->closeShop();
        stepFrames(1);
        bench.ResumeTiming();
    }
    planetgame::endGame();
}
BENCHMARK(BM_ShopOpening)->Unit(benchmark::kMillisecond);

} // namespace
