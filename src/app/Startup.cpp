#include "app/Startup.hpp"

#include "GameModel/GameModel.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/SpineLoader.hpp"
#include "Utils/uiHelpers.hpp"
#include "app/ScreenRegistry.hpp"

#include "app/DemoScreen.hpp"

#include <engine/backend.hpp>
#include <engine/clock.hpp>
#include <engine/files.hpp>
#include <engine/headless.hpp>
#include <engine/log.hpp>
#include <engine/native.hpp>
#include <engine/platform.hpp>
#include <engine/random.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

// Desktop window keys, on release: Escape leaves full screen, F11 enters it, the back key does nothing. They are
// the fallback: a screen's own listener hears Escape and back first.
void installDesktopKeys()
{
    engine::runtime::addKeyListener(
        [](const engine::KeyEvent& event) {
            if (event.phase != engine::KeyPhase::up) {
                return false;
            }
            if (event.keyName == "escape") {
                engine::native().setWindowMode(engine::WindowMode::windowed);
                return true;
            }
            if (event.keyName == "f11") {
                engine::native().setWindowMode(engine::WindowMode::fullscreen);
                return true;
            }
            return event.keyName == "back";
        },
        true);
}

std::atomic<bool> stopRequested{false};

// Without a window there is no vsync: frames are paced by the clock, and Ctrl+C or a termination signal ends
// the run like closing the window does.
int runHeadless(const engine::BackendConfig& config)
{
    auto backend = engine::makeHeadlessBackend();
    if (!backend->start(config)) {
        engine::logLine("cannot start the headless backend");
        return 1;
    }
    engine::setBackend(backend);
    audio::loadAudio();
    std::signal(SIGINT, [](int) { stopRequested = true; });
    std::signal(SIGTERM, [](int) { stopRequested = true; });
    demo::buildDemoScreen(engine::displayRoot(), std::string());
    if (engine::isDesktop()) {
        installDesktopKeys();
    }
    engine::runtime::dispatchSystemEvent("applicationStart");
    auto next = std::chrono::steady_clock::now();
    while (!backend->quitRequested() && !stopRequested) {
        engine::runFrame(*backend);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    engine::runtime::dispatchSystemEvent("applicationExit");
    backend->shutdown();
    engine::setBackend(nullptr);
    return 0;
}

} // namespace

void startGlobals()
{
    resetGlobals();
    loadConstants();
    initLocalesLanguage();
    engine::seedRandom(static_cast<uint64_t>(engine::wallClockSeconds()));
    // The first call reads the interface texts in the language chosen above.
    GameModel::instance().timedCleaner = [] { cleanTimed(); };
    gameui::installSkeletonObjectLoader();
    // every button of the game clicks
    gameui::installKit();
}

int runApplication(int argc, char** argv)
{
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
        } else {
            engine::logLine("unknown argument: " + arg + " (known: --windowed, --headless)");
            return 2;
        }
    }
    engine::BackendConfig config;
    config.fullscreen = !windowed;
    startGlobals();
    registerScreens();
    if (headless) {
        return runHeadless(config);
    }
    auto backend = std::make_shared<engine::SdlBackend>();
    if (!backend->start(config)) {
        engine::logLine("cannot open the window: " + backend->error());
        return 1;
    }
    engine::setBackend(backend);
    // After the backend, whose audio it sets up.
    audio::loadAudio();

    const std::string picture = (std::filesystem::temp_directory_path() / "vorlune-demo-picture.png").string();
    demo::buildDemoScreen(engine::displayRoot(), engine::writeSamplePicture(picture) ? picture : std::string());
    if (engine::isDesktop()) {
        installDesktopKeys();
    }
    const int result = engine::runMainLoop(*backend);
    engine::setBackend(nullptr);
    return result;
}
