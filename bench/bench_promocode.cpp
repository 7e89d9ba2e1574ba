// Gift codes: a frame of the gift view of two crew units over the home planet, drawn through the GL renderer (the
// CPU column is the game thread, the time column the whole frame with the rasteriser), and the lookup round trip
// to the loopback backend. The lookups need a running backend: CTest's fixture starts one; by hand, run
// scripts/backend.sh start and point VORLUNE_TEST_BACKEND_FILE at its backend.json.
#include "GlBenchWindow.hpp"

#include "support/Backend.hpp"
#include "support/CodesBackend.hpp"
#include "support/DisplaySearch.hpp"
#include "support/ScopedEnv.hpp"
#include "support/ShopGame.hpp"

#include "GameModel/ManagerTimes.hpp"

#include <engine/backend_settings.hpp>
#include <engine/frame_clock.hpp>
#include <engine/http.hpp>
#include <engine/textfield.hpp>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using engine::Record;

// One gift with two groups of one unit each. Both benchmarks use it: the first adds it to the test
// transport, the second stores it in the running backend.
const Record kTwoUnits{{"units", {{"soldiers", {{"id", "34"}}}, {"pandalorec", {{"id", "3"}}}}}};

// Goes the player's way to the gift: opens the shop from the planet, picks the code tile, types
// and submits the code, then waits for the view. Only the finished picture is measured.
void BM_PlanetFrameWithAUnitsGift(benchmark::State& bench)
{
    GlBenchWindow window("shop_promocode_units.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    auto codes = std::make_shared<testsupport::CodesBackend>();
    codes->add("UNITS", kTwoUnits);
    // The transport is global to the process, so every exit below this line sets it back to null;
    // otherwise a later benchmark would still be answered by these codes.
    engine::http::setTransport(codes);
    engine::runtime::setFrameClock(nullptr);
    setScreenMetrics({});
    if (!planetgame::loadBareHome(48)) {
        bench.SkipWithError("no home planet");
        engine::http::setTransport(nullptr);
        return;
    }
    shopgame::registerShop();
    planetgame::showPanels();
    const auto scene = planetgame::enterPlanet();
    stepFrames(20);
    // A null scene gives a null shop and the tile loop is skipped; the failure is then reported by
    // the missing text field below.
    const auto shop = scene ? shopgame::openFrom(*scene, Record{{"selectedShopDetail", {{"key", "mail"}}}}) : nullptr;
    if (shop) {
        for (const ShopTilePtr& tile : shop->view_2->tiles) {
            if (tile->category == "promocode") {
                shop->selectEntry(*tile);
            }
        }
    }
    stepFrames(5);
    auto* field = dynamic_cast<engine::TextField*>(testsupport::childNamed(engine::displayRoot(), "promocodeField"));
    if (!field) {
        bench.SkipWithError("the gift code page could not be opened");
        engine::http::setTransport(nullptr);
        return;
    }
    field->setText("UNITS");
    field->submit();
    // The answer comes first, within five seconds at most, and the 30 frames after it give the
    // gift view time to appear.
    engine::http::waitForAnswers(std::chrono::seconds(5));
    stepFrames(30);
    // Looks for the second name, not the first, so a view that shows only one of the two units
    // counts as a failure.
    if (!testsupport::childNamed(engine::displayRoot(), "promocodeName_2")) {
        bench.SkipWithError("the gift was not shown");
        engine::http::setTransport(nullptr);
        return;
    }
    window.presentAndFinish();
    window.measureFrames(bench);
    planetgame::endGame();
    engine::http::setTransport(nullptr);
}
BENCHMARK(BM_PlanetFrameWithAUnitsGift)->Apply(sceneBenchmarkArgs);

// Stores one code, reads it again and again through the game's own request path, and deletes it at
// the end. Seeding and deleting stay outside the timed loop.
void BM_LoopbackCodeLookup(benchmark::State& bench)
{
    const std::optional<testsupport::LoopbackBackend> backend = testsupport::readLoopbackBackend();
    if (!backend) {
        bench.SkipWithError("no loopback backend runs (scripts/backend.sh start)");
        return;
    }
    std::random_device device;
    // The random number gives each run its own id, so a code left behind by an earlier run is very
    // unlikely to clash with it.
    const std::string code = "bench-" + std::to_string(device());
    // The code itself is the objectId, the same string the lookup asks for. Storing takes the
    // master key, while the client below is given only the REST key.
    const auto seeded =
        testsupport::backendCall(*backend, "POST", "classes/Vorlune2Promocodes", "",
                                 Record{{"objectId", code}, {"presents", kTwoUnits}}, testsupport::BackendKey::master);
    if (seeded.status != 201) {
        bench.SkipWithError("the code could not be seeded");
        engine::http::setTransport(nullptr);
        return;
    }
    // The game's client reads its settings as a player's game does.
    ScopedEnv url("VORLUNE_BACKEND_URL", backend->baseUrl.c_str());
    ScopedEnv app("VORLUNE_BACKEND_APP_ID", backend->appId.c_str());
    ScopedEnv key("VORLUNE_BACKEND_REST_KEY", backend->restKey.c_str());
    // Must follow the three variables above, or the client would keep the settings it read before
    // them.
    engine::reloadBackendSettings();
    ManagerTimes clock;
    for (auto _ : bench) {
        // Starts empty in each iteration, so an answer to the previous lookup cannot end the wait
        // of this one.
        std::optional<ParseRequestResult> found;
        clock.getParseRequest({"Vorlune2Promocodes", code, [&found](const ParseRequestResult& r) { found = r; }});
        testsupport::pumpUntil([&found] { return found.has_value(); });
        // No answer in time and an answer without a value both count as failed. The break, unlike
        // a return, still reaches the deletion below the loop.
        if (!found || !found->value) {
            bench.SkipWithError("a lookup failed");
            break;
        }
    }
    testsupport::backendCall(*backend, "DELETE", "classes/Vorlune2Promocodes/" + code);
    engine::http::setTransport(nullptr);
}
// Most of a round trip is waiting, which costs little CPU time, so the iterations are counted by
// the wall clock.
BENCHMARK(BM_LoopbackCodeLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
