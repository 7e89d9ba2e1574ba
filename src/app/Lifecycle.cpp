/*
 * Sets the application up, takes it down and turns system events into calls on the model's
 * managers. loadEntryScript prepares the display, sound and interface and registers
 * onApplicationEvent, which passes a start to started(), a resume to resumed() and a suspend or
 * exit to stopped(). Except when Android opens with the video, started() goes on to resumed(), so
 * a start and a return share that work. Managers are tested for null before use.
 */
#include "app/Lifecycle.hpp"
#include "app/LayoutBars.hpp"

#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAds.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/ResultPopups.hpp"
#include "Utils/gameui/SpineLoader.hpp"
#include "Utils/uiHelpers.hpp"

#include <engine/clock.hpp>
#include <engine/native.hpp>
#include <engine/random.hpp>
#include <engine/registry.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>

namespace {

void openScene(const std::string& path, double fadeMs)
{
    engine::SceneOptions options;
    // A time of 0 means no effect at all, so the scene changes at once.
    options.effect = fadeMs > 0 ? "fade" : "";
    options.time = fadeMs;
    engine::scenes::gotoScene(path, options);
}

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

void resumed(const std::string& type)
{
    pauseTimers(false);
    engine::native().setKeepScreenAwake(true);
    GameModel& model = GameModel::instance();
    // The cast gives null both for no ship and for a ship of another type, and the building work
    // is then skipped.
    if (auto* ship = dynamic_cast<GameShip*>(model.getShip().get()); ship && ship->buildings()) {
        if (model.times) {
            // Keep this ahead of times->applicationDidResume below: the idle seconds are read
            // while times still holds what it held before the resume.
            ship->buildings()->addIdledResources(model.times->secondsFromLastSession());
        }
        ship->buildings()->resumeTimer();
    }
    if (model.times) {
        model.times->applicationDidResume(type);
    }
    if (model.analytics) {
        model.analytics->applicationDidResume(type);
    }
    // A first start arrives here as applicationStart, so the server and the ads hear only of a
    // return from suspension.
    if (type == "applicationResume") {
        if (model.server) {
            model.server->applicationDidResume(type);
        }
        if (model.ads) {
            model.ads->startGame({false});
        }
    }
}

void started()
{
    GameModel& model = GameModel::instance();
    model.applicationStart();
    const bool video = model.video && model.video->isActive();
    if (platform_android) {
        if (video) {
            openScene(kVideoScene, 0);
            return;
        }
        // The boot scene opens half a second later, so resumed() below runs before it.
        performWithDelay(500, [](const engine::TimerEvent&) { openScene(kBootScene, 500); });
    } else {
        // The panels are in place before either scene of this branch is opened.
        gameui::createPanels();
        if (video) {
            openScene(kVideoScene, 0);
        } else {
            if (model.analytics) {
                model.analytics->logGA({"design", Record{{"eventId", "start:gameReady"}}});
            }
            openScene(kMenuScene, 500);
        }
    }
    resumed("applicationStart");
}

void stopped(const std::string& type)
{
    pauseTimers(true);
    GameModel& model = GameModel::instance();
    if (auto* ship = dynamic_cast<GameShip*>(model.getShip().get()); ship && ship->buildings()) {
        ship->buildings()->pauseTimer();
    }
    // The three saves depend on objects, so a suspend that comes before it exists does not write
    // ship, galaxy or planet system.
    if (model.objects) {
        model.saveShip();
        model.saveGalaxy();
        model.savePlanetSystem();
    }
    if (model.events) {
        model.events->saveEvents();
    }
    if (model.times) {
        model.times->applicationDidSuspend(type);
    }
    if (model.analytics) {
        model.analytics->applicationDidSuspend();
    }
    engine::native().setKeepScreenAwake(false);
}

} // namespace

void loadEntryScript()
{
    loadConstants();
    initLocalesLanguage();
    resetGlobals();
    gameui::listenForResultEvents();
    engine::runtime::addSystemListener(onApplicationEvent);
    // The clock is cut to whole seconds, so two starts within the same second get the same seed.
    engine::seedRandom(static_cast<uint64_t>(engine::wallClockSeconds()));
    // The first call reads the interface texts in the language chosen above.
    GameModel::instance().timedCleaner = [] { cleanTimed(); };
    // The stage hangs in GLOBALS.group, so when endApplication removes that group the stage leaves
    // the display with it.
    GLOBALS.group->insert(engine::scenes::stagePtr());
    engine::displayRoot().insert(GLOBALS.group);
    // The bars attach to the display root, not to GLOBALS.group, which lets them lie over
    // everything inside that group.
    installLayoutBars();
    audio::loadAudio();
    gameui::installSkeletonObjectLoader();
    // every button of the game clicks
    gameui::installKit();
    if (platform_desktop) {
        installDesktopKeys();
    }
}

void endApplication()
{
    // Sent first, because stopped() saves through the model and that has to happen while the
    // scenes and the model still exist.
    engine::runtime::dispatchSystemEvent("applicationExit");
    // a scene's objects reach the model's tables and the engine's timers as they go
    engine::scenes::removeAllScenes();
    engine::modules::forgetAll();
    removeLayoutBars();
    GLOBALS.group->removeSelf();
    resetGlobals();
    // Comes last, after the saving and the removal of the scenes have made their final use of the
    // model.
    GameModel::resetInstance();
}

void onApplicationEvent(const std::string& type)
{
    if (type == "applicationStart") {
        started();
    } else if (type == "applicationResume") {
        resumed(type);
    } else if (type == "applicationSuspend" || type == "applicationExit") {
        // An exit does the same saving as a suspend, and only the type passed on tells them apart.
        // Other event types are ignored.
        stopped(type);
    }
}
