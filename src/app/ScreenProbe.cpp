#include "app/ScreenProbe.hpp"

#include "GameModel/GameModel.hpp"
#include "GameViews/BattleView.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/menu.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "app/Lifecycle.hpp"

#include <engine/log.hpp>
#include <engine/native.hpp>
#include <engine/registry.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Time for a screen to open and load before it counts as left alone.
constexpr double kSettleSeconds = 3.0;
// The battle is measured as a fight with this many of the player's units on the field.
constexpr size_t kBattleUnits = 4;

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A line of /proc/self/status in MiB ("VmHWM", "VmRSS"), 0 when it cannot be read.
double statusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::atof(line.c_str() + key.size() + 1) / 1024.0;
        }
    }
    return 0;
}

std::shared_ptr<gameui::SceneScreen> currentScreen()
{
    return std::dynamic_pointer_cast<gameui::SceneScreen>(engine::scenes::currentScene());
}

void ensureGame()
{
    GameModel& model = GameModel::instance();
    if (model.getShip() && !model.isNewGame()) {
        return;
    }
    if (model.isNewGame()) {
        model.removeGameData({true});
        model.startGame({true});
    } else {
        model.startGame();
    }
}

// Opens a screen as the game's own roads open it; false for a name it does not know.
bool openScreen(const std::string& name)
{
    const auto from = currentScreen();
    if (!from) {
        return false;
    }
    GameModel& model = GameModel::instance();
    if (name == "menu") {
        return true;
    }
    if (name == "space") {
        ensureGame();
        gameui::ShowViewParams params{.view = "GameViews.SpaceScene"};
        params.data.record = engine::Record{{"planetSystemId", "current"}};
        params.time = 500;
        from->gameModelShowView(std::move(params));
        return true;
    }
    if (name == "planet") {
        ensureGame();
        model.setSpaceLocation(
            engine::Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", "-1"}, {"holeId", "-1"}});
        model.updateGalaxy();
        gameui::ShowViewParams params{.view = "GameViews.PlanetView"};
        params.time = 500;
        from->gameModelShowView(std::move(params));
        return true;
    }
    if (name == "battle") {
        const auto battles = MenuScene::debugBattles();
        auto menu = engine::modules::load<MenuScene>(MenuScene::kPath);
        if (battles.empty() || !menu) {
            return false;
        }
        menu->openDebugBattle(battles.front());
        return true;
    }
    return false;
}

// Once the battle shows its placement, puts the first units of the squad on cells it offers and starts the fight,
// as a player does; true when the fight has started.
bool startFight()
{
    const auto battle = std::dynamic_pointer_cast<BattleView>(engine::scenes::currentScene());
    if (!battle || !battle->arrangeView || battle->model() == nullptr) {
        return false;
    }
    BattleViewModel& model = *battle->model();
    size_t placed = 0;
    for (const auto& unit : model.getUnits(battle::UnitOwners::me)) {
        if (placed >= kBattleUnits) {
            break;
        }
        if (unit->position.onGrid()) {
            ++placed;
            continue;
        }
        const auto offered = model.selectArrangeTilesForUnit(*unit);
        if (!offered.empty()) {
            model.placeUnit(*unit, *offered.front());
            ++placed;
        }
    }
    battle->endPlacement();
    engine::logLine("measure: the battle starts with " + std::to_string(placed) + " units placed");
    return true;
}

struct Probe {
    std::vector<std::string> screens;
    double seconds = 10;
    std::function<bool()> lastFrameDrawn;
    std::function<double()> imageMiB;
    bool started = false;
    size_t next = 0;
    // the screen on its way: when it was asked for, and what was counted since it settled
    std::chrono::steady_clock::time_point opened;
    bool measuring = false;
    // the battle still waits for its squad to be placed
    bool placing = false;
    std::chrono::steady_clock::time_point start;
    double processStart = 0, threadStart = 0;
    // the game's frames, and those of them that changed the picture and were drawn
    int ticks = 0;
    int frames = 0;
};

void openNext(Probe& p, std::chrono::steady_clock::time_point now)
{
    p.measuring = false;
    p.opened = now;
    p.placing = p.screens[p.next] == "battle";
    if (!openScreen(p.screens[p.next])) {
        engine::logLine("measure: cannot open the screen '" + p.screens[p.next] + "'");
        engine::native().exitApp();
    }
}

void step(Probe& p)
{
    const auto now = std::chrono::steady_clock::now();
    if (!p.started) {
        // the first screen opens once the menu has been shown
        if (engine::scenes::currentSceneName() != kMenuScene || !p.lastFrameDrawn()) {
            return;
        }
        p.started = true;
        openNext(p, now);
        return;
    }
    if (p.placing) {
        if (startFight()) {
            // left alone from the start of the fight on
            p.placing = false;
            p.opened = now;
        }
        return;
    }
    if (!p.measuring) {
        if (std::chrono::duration<double>(now - p.opened).count() >= kSettleSeconds) {
            p.measuring = true;
            p.start = now;
            p.processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            p.threadStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            p.ticks = 0;
            p.frames = 0;
        }
        return;
    }
    ++p.ticks;
    p.frames += p.lastFrameDrawn() ? 1 : 0;
    const double wall = std::chrono::duration<double>(now - p.start).count();
    if (wall < p.seconds) {
        return;
    }
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p.processStart;
    const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - p.threadStart;
    char images[64] = "";
    if (p.imageMiB) {
        std::snprintf(images, sizeof images, ", images %.1f MiB", p.imageMiB());
    }
    std::fprintf(stderr,
                 "screen %s (%s): %.1f fps (%.1f drawn anew), %.2f cores, game thread %.2f cores, peak %.1f MiB, now "
                 "%.1f MiB%s over %.1f s\n",
                 p.screens[p.next].c_str(), engine::scenes::currentSceneName().c_str(), p.ticks / wall, p.frames / wall,
                 process / wall, thread / wall, statusMiB("VmHWM"), statusMiB("VmRSS"), images, wall);
    std::fflush(stderr);
    if (++p.next >= p.screens.size()) {
        engine::native().exitApp();
        return;
    }
    openNext(p, now);
}

} // namespace

void installScreenProbe(std::function<bool()> lastFrameDrawn, std::function<double()> imageMiB)
{
    const char* list = std::getenv("VORLUNE_SCREENS");
    if (list == nullptr || *list == '\0') {
        return;
    }
    auto probe = std::make_shared<Probe>();
    std::stringstream names(list);
    for (std::string name; std::getline(names, name, ',');) {
        if (!name.empty()) {
            probe->screens.push_back(name);
        }
    }
    if (probe->screens.empty()) {
        return;
    }
    if (const char* seconds = std::getenv("VORLUNE_SCREEN_SECONDS")) {
        probe->seconds = std::max(0.5, std::atof(seconds));
    }
    probe->lastFrameDrawn = lastFrameDrawn ? std::move(lastFrameDrawn) : [] { return true; };
    probe->imageMiB = std::move(imageMiB);
    engine::runtime::addEnterFrame([probe](const engine::FrameEvent&) { step(*probe); });
}
