// The cloud account: a frame of the shop's account page over the home planet, drawn through the GL renderer (the
// CPU column is the game thread, the time column the whole frame with the rasteriser), and the sign-in round
// trips to the loopback backend (by login and password, which the backend checks against its scrypt hash, and by
// record id). The round trips need a running backend: CTest's fixture starts one; by hand, run
// scripts/backend.sh start and point VORLUNE_TEST_BACKEND_FILE at its backend.json.
#include "GlBenchWindow.hpp"

#include "support/Backend.hpp"
#include "support/ShopGame.hpp"

#include "GameModel/ManagerServer.hpp"

#include <engine/frame_clock.hpp>
#include <engine/http.hpp>

#include <benchmark/benchmark.h>

namespace {

const engine::Record kAccount{{"selectedShopDetail", {{"key", "mail"}, {"objects", "registration"}}}};

void BM_PlanetFrameWithTheAccountPage(benchmark::State& bench)
{
    GlBenchWindow window("shop_account.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    setScreenMetrics({});
    if (!planetgame::loadBareHome(48)) {
        bench.SkipWithError("no home planet");
        return;
    }
    shopgame::registerShop();
    planetgame::showPanels();
    const auto scene = planetgame::enterPlanet();
    stepFrames(20);
    if (!scene || !shopgame::openFrom(*scene, kAccount)) {
        bench.SkipWithError("the shop could not be opened on its account page");
        return;
    }
    stepFrames(30);
    window.presentAndFinish();
    window.measureFrames(bench);
    planetgame::endGame();
}
BENCHMARK(BM_PlanetFrameWithTheAccountPage)->Unit(benchmark::kMillisecond);

// Waits for the finish block of one operation of the service.
template <typename Start> std::optional<AccountResult> roundTrip(Start start)
{
    std::optional<AccountResult> result;
    start([&result](const AccountResult& r) { result = r; });
    testsupport::pumpUntil([&result] { return result.has_value(); });
    return result;
}

void signIns(benchmark::State& bench, bool byId)
{
    const std::optional<testsupport::LoopbackBackend> backend = testsupport::readLoopbackBackend();
    if (!backend) {
        bench.SkipWithError("no loopback backend runs (scripts/backend.sh start)");
        return;
    }
    engine::http::setTransport(engine::http::curlTransport());
    ManagerServer server(nullptr, backend->settings());
    const std::string login = testsupport::uniqueLogin("bench");
    const auto made = roundTrip([&](AccountFinish done) { server.doRegistration({login, "bench-pass", done}); });
    if (!made || !made->success) {
        bench.SkipWithError("the account could not be registered");
        engine::http::setTransport(nullptr);
        return;
    }
    const std::string id = server.objectId();
    for (auto _ : bench) {
        const auto signedIn = roundTrip([&](AccountFinish done) {
            if (byId) {
                server.doLogin({id, done});
            } else {
                server.doRegistration({login, "bench-pass", done});
            }
        });
        if (!signedIn || !signedIn->success) {
            bench.SkipWithError("a sign-in failed");
            break;
        }
    }
    std::optional<bool> removed;
    server.removeAccount([&removed](bool ok, const std::string&) { removed = ok; });
    testsupport::pumpUntil([&removed] { return removed.has_value(); });
    engine::http::setTransport(nullptr);
}

void BM_LoopbackSignInByPassword(benchmark::State& bench)
{
    signIns(bench, false);
}
BENCHMARK(BM_LoopbackSignInByPassword)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoopbackSignInById(benchmark::State& bench)
{
    signIns(bench, true);
}
BENCHMARK(BM_LoopbackSignInById)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
