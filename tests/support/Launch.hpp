#pragma once
// The game as the player starts it, on the headless backend with the shipped data: the entry script, the
// application's start, and what the game logged and asked for on the way.

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "Utils/Constants.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"
#include "app/Lifecycle.hpp"
#include "app/ScreenRegistry.hpp"

#include <engine/audio.hpp>
#include <engine/clock.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>
#include <engine/registry.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace launch {

inline constexpr int64_t kEpoch = 1'800'000'000;

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameModel::resetInstance();
        clearDocuments();
        for (const char* key : {"suspendTime", "tutfin", "lang", "is_sound_on", "is_music_on"}) {
            engine::prefs::remove("app", key);
        }
        engine::setWallClock([this] { return kEpoch + closed + static_cast<int64_t>(driver.timeMs() / 1000); });
        // No track of an earlier test still plays on the silent audio.
        engine::setAudio(nullptr);
        log.emplace();
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
        clearDocuments();
        engine::resetWallClock();
        engine::modules::unregisterAll();
        platform_android = false;
        log.reset();
    }

    static void clearDocuments()
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir(), ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }

    // The program starts: the screens, the entry script, the start event, and the frames of the first fade.
    void launch(bool android = false, bool videoMode = false)
    {
        registerScreens();
        loadEntryScript();
        // The constants read the running platform; a test may stand on another.
        platform_android = android;
        GLOBALS.videoMode = videoMode;
        engine::runtime::dispatchSystemEvent("applicationStart");
        listenToDesignEvents();
        driver.advanceMs(android ? 1800 : 700);
    }
    // A later run of the program in the same documents folder, `away` seconds after this one stopped.
    // `between` runs while the program is not running.
    void relaunch(int64_t away, const std::function<void()>& between = {})
    {
        engine::runtime::dispatchSystemEvent("applicationExit");
        if (between) {
            between();
        }
        GameModel::resetInstance();
        engine::runtime::resetEngine();
        closed += away;
        launch();
    }
    void listenToDesignEvents()
    {
        if (GameModel::instance().analytics) {
            GameModel::instance().analytics->setDesignEventSink(
                [this](const Record& data) { design.push_back(engine::getString(data, "eventId")); });
        }
    }
    size_t designed(const std::string& id) const
    {
        return static_cast<size_t>(std::count(design.begin(), design.end(), id));
    }

    // The scene was opened, or asked for and reported as unknown.
    bool askedFor(const std::string& scene) const
    {
        if (engine::scenes::currentSceneName() == scene) {
            return true;
        }
        return std::any_of(log->lines().begin(), log->lines().end(),
                           [&](const std::string& line) { return line.find(scene) != std::string::npos; });
    }
    std::string current() const { return engine::scenes::currentSceneName(); }
    // Every save file by name with its decoded content.
    static std::map<std::string, Record> saves()
    {
        std::map<std::string, Record> out;
        for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir())) {
            const std::string name = entry.path().filename().string();
            if (auto record = loadObject(LoadObjectParams(name))) {
                out[name] = *record;
            }
        }
        return out;
    }

    engine::testing::TestDriver driver;
    int64_t closed = 0;
    std::vector<std::string> design;
    std::optional<engine::LogCapture> log;
};

} // namespace launch
