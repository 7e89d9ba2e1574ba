// The shop over the home planet on its robots category, and on the presents with their three boxes, one of them
// opening: one frame advanced and drawn through the GL renderer (the CPU column is the game thread, the time column
// the whole frame with the rasteriser), and an opening (the shop file read and deciphered, the three columns
// built). Run by hand with VORLUNE_RES_DIR pointing at the build's res/ folder.
#include "GlBenchWindow.hpp"

#include "support/ShopGame.hpp"

#include "GameModel/ManagerMails.hpp"
#include "Utils/Constants.hpp"
#include "Utils/ui.hpp"

#include <engine/frame_clock.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>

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

void BM_PlanetFrameWithThePresentsOneOpening(benchmark::State& bench)
{
    GlBenchWindow window("shop_presents.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    const auto scene = enterHome();
    if (!scene) {
        bench.SkipWithError("no home planet");
        return;
    }
    // A first start: present 1 is ready two seconds later, the others wait.
    GameModel::instance().mails = std::make_shared<ManagerMails>();
    GameModel::instance().mails->startGame();
    stepFrames(150);
    const auto shop = shopgame::openFrom(*scene);
    stepFrames(2);
    const auto panels = shop ? shop->page()->panels : std::vector<ShopPagePtr>{};
    ui::Button* get =
        panels.size() == 3 ? dynamic_cast<ui::Button*>(testsupport::childNamed(*panels[0], "presentGet")) : nullptr;
    if (!get || !panels[0]->spineObject) {
        bench.SkipWithError("the presents page has not three boxes, the first ready");
        return;
    }
    get->manuallyPress();
    stepFrames(30);
    window.presentAndFinish();
    // Once the real opening is over the box plays its opening again, so that one box opens in every measured frame.
    const SkeletonObjectPtr box = panels[0]->spineObject;
    const auto* data = box->cacheEntry()->skeletonData.get();
    const auto* open = data ? data->findAnimation("open") : nullptr;
    const int64_t openFrames = open ? std::max<int64_t>(1, static_cast<int64_t>(open->duration() * 2 * 60)) : 1;
    window.measureFrames(bench, [&](int64_t n) {
        if (!shop->boxIsOpening && n % openFrames == 0) {
            box->setTimeScale(0.5);
            box->setAnimationByName(0, "open", false);
        }
    });
    planetgame::endGame();
}
BENCHMARK(BM_PlanetFrameWithThePresentsOneOpening)->Unit(benchmark::kMillisecond);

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
