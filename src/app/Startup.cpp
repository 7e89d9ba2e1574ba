#include "app/Startup.hpp"

#include "GameViews/menu.hpp"
#include "Utils/Globals.hpp"
#include "app/Lifecycle.hpp"
#include "app/ScreenProbe.hpp"
#include "app/ScreenRegistry.hpp"

#include <engine/backend.hpp>
#include <engine/clock.hpp>
#include <engine/files.hpp>
#include <engine/headless.hpp>
#include <engine/log.hpp>
#include <engine/native.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/sdl_backend.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

std::atomic<bool> stopRequested{false};

// When the frame before this one was shown; nothing when it was not drawn. Headless frames count as shown now.
using ShownAt = std::function<std::optional<std::chrono::steady_clock::time_point>()>;

// For the start-up benchmark and scripts/measure.sh: with VORLUNE_MENU_PROBE_MS set, the run writes one line when
// the main menu has been shown for the first time (milliseconds since the launch) and leaves that many
// milliseconds later.
void installMenuProbe(std::chrono::steady_clock::time_point launched, ShownAt shownAt)
{
    const char* setting = std::getenv("VORLUNE_MENU_PROBE_MS");
    if (setting == nullptr) {
        return;
    }
    const double stayMs = std::atof(setting);
    struct Probe {
        bool reported = false;
        std::chrono::steady_clock::time_point shown;
    };
    auto probe = std::make_shared<Probe>();
    engine::runtime::addEnterFrame([probe, launched, stayMs, shownAt](const engine::FrameEvent&) {
        if (!probe->reported && engine::scenes::currentSceneName() == kMenuScene) {
            if (const auto shown = shownAt()) {
                probe->reported = true;
                probe->shown = *shown;
                const double ms = std::chrono::duration<double, std::milli>(*shown - launched).count();
                std::fprintf(stderr, "menu drawn after %.1f ms\n", ms);
                std::fflush(stderr);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (probe->reported && std::chrono::duration<double, std::milli>(now - probe->shown).count() >= stayMs) {
            engine::native().exitApp();
        }
    });
}

// The launch: VORLUNE_LAUNCH_NS (wall-clock nanoseconds a script took just before starting the program, so the
// loading of the program counts too), or the start of main.
std::chrono::steady_clock::time_point launchTime()
{
    const auto now = std::chrono::steady_clock::now();
    const char* launch = std::getenv("VORLUNE_LAUNCH_NS");
    if (launch == nullptr) {
        return now;
    }
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const double nowNs = static_cast<double>(wall.tv_sec) * 1e9 + static_cast<double>(wall.tv_nsec);
    const double agoNs = std::max(0.0, nowNs - std::atof(launch));
    return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double, std::nano>(agoNs));
}

// The development switch: the entry script's fresh globals take it (the main menu's debug lists).
bool& debugSwitch()
{
    static bool on = false;
    return on;
}

void loadEntryScriptWithSwitches()
{
    loadEntryScript();
    if (debugSwitch()) {
        GLOBALS.debugMode = true;
    }
}

// Without a window there is no vsync: frames are paced by the clock, and Ctrl+C or a termination signal ends
// the run like closing the window does.
int runHeadless(const engine::BackendConfig& config, std::chrono::steady_clock::time_point launched)
{
    auto backend = engine::makeHeadlessBackend();
    if (!backend->start(config)) {
        engine::logLine("cannot start the headless backend");
        return 1;
    }
    engine::setBackend(backend);
    std::signal(SIGINT, [](int) { stopRequested = true; });
    std::signal(SIGTERM, [](int) { stopRequested = true; });
    loadEntryScriptWithSwitches();
    installMenuProbe(launched, [] { return std::optional(std::chrono::steady_clock::now()); });
    installScreenProbe(nullptr);
    engine::runtime::dispatchSystemEvent("applicationStart");
    auto next = std::chrono::steady_clock::now();
    while (!backend->quitRequested() && !stopRequested) {
        engine::runFrame(*backend);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    endApplication();
    backend->shutdown();
    engine::setBackend(nullptr);
    return 0;
}

} // namespace

int runApplication(int argc, char** argv)
{
    const auto launched = launchTime();
    engine::prepareFiles();
    bool windowed = false;
    const char* backendName = std::getenv("VORLUNE_BACKEND");
    bool headless = backendName != nullptr && std::string(backendName) == "headless";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--windowed") {
            windowed = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--debug") {
            debugSwitch() = true;
        } else {
            engine::logLine("unknown argument: " + arg + " (known: --windowed, --headless, --debug)");
            return 2;
        }
    }
    engine::BackendConfig config;
    config.fullscreen = !windowed;
    // The menu's picture shows as soon as its background is in; its buttons and texts follow a frame later.
    config.firstFrameLoadMs = 5;
    config.firstFrameImages = {MenuScene::kBackground};
    registerScreens();
    if (headless) {
        // A real save is stamped with real times: the clock starts at the launch, then runs on the frames.
        config.wallClockEpoch = engine::wallClockSeconds();
        return runHeadless(config, launched);
    }
    auto backend = std::make_shared<engine::SdlBackend>();
    if (!backend->start(config)) {
        engine::logLine("cannot open the window: " + backend->error());
        return 1;
    }
    engine::setBackend(backend);
    loadEntryScriptWithSwitches();
    engine::SdlBackend* window = backend.get();
    installMenuProbe(launched, [window]() -> std::optional<std::chrono::steady_clock::time_point> {
        if (!window->lastFrame().drawn) {
            return std::nullopt;
        }
        return window->lastFrame().shownAt;
    });
    installScreenProbe([window] { return window->lastFrame().drawn; },
                       [window] { return static_cast<double>(window->lastFrame().imageBytes) / (1 << 20); });
    engine::runtime::dispatchSystemEvent("applicationStart");
    while (!backend->quitRequested()) {
        engine::runFrame(*backend);
    }
    endApplication();
    backend->shutdown();
    engine::setBackend(nullptr);
    return 0;
}
