// The settings over the main menu: one frame while the window springs open ("popfrom"), drawn through the GL
// renderer (the game thread beside the whole frame), and the language switch of a loaded game from the
// dialogue's answer to the settings opened again over the relabelled menu. Run by hand with VORLUNE_RES_DIR
// pointing at the build's res/ folder.
#include "GlBenchWindow.hpp"

#include "support/ShippedModel.hpp"

#include "GameViews/Options/OptionsSupport.hpp"
#include "GameViews/Options/OptionsView.hpp"
#include "GameViews/menu.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"

#include <engine/frame_clock.hpp>
#include <engine/prefs.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<OptionsView> settings()
{
    return engine::modules::isLoaded(OptionsView::kPath) ? engine::modules::load<OptionsView>(OptionsView::kPath)
                                                         : nullptr;
}

// The menu with the settings open over it; with a game, the shipped start game at home in planet system 1.
std::shared_ptr<MenuScene> openSettingsOverTheMenu(bool withGame)
{
    setScreenMetrics({});
    GameModel::resetInstance();
    resetGlobals();
    testsupport::clearDocuments();
    localesLanguage = "en";
    if (withGame) {
        if (!testsupport::fillShippedModel()) {
            return nullptr;
        }
        GameModel::instance().setSpaceLocation(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
        GameModel::instance().updateGalaxy();
    } else {
        loadLocales("en");
        GameModel::instance().applicationStart();
    }
    engine::modules::registerModule(MenuScene::kPath, [] { return std::make_shared<MenuScene>(); });
    engine::modules::registerModule(OptionsView::kPath, [] { return std::make_shared<OptionsView>(); });
    engine::modules::registerModule(OptionsSupport::kPath, [] { return std::make_shared<OptionsSupport>(); });
    engine::scenes::gotoScene(MenuScene::kPath);
    stepFrames(40);
    const auto menu = std::dynamic_pointer_cast<MenuScene>(engine::scenes::currentScene());
    if (menu) {
        menu->gameModelShowView({.view = OptionsView::kPath, .isModal = true});
    }
    return menu && settings() ? menu : nullptr;
}

void endGame()
{
    engine::prefs::remove("app", "lang");
    localesLanguage = "en";
    GameModel::resetInstance();
    resetGlobals();
}

void BM_MenuFrameWithTheSettingsSpringingOpen(benchmark::State& bench)
{
    GlBenchWindow window("options_popfrom.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    if (!openSettingsOverTheMenu(false)) {
        bench.SkipWithError("the settings could not be opened over the menu");
        return;
    }
    window.presentAndFinish();
    // The spring takes 30 frames; it starts again before it ends.
    window.measureFrames(bench, [](int64_t frame) {
        if (frame % 25 == 0) {
            settings()->optionsWindow()->show(
                {.animate = "popfrom", .time = 500, .transition = engine::Easing::inQuad});
        }
    });
    endGame();
}
BENCHMARK(BM_MenuFrameWithTheSettingsSpringingOpen)->Apply(sceneBenchmarkArgs);

void BM_LanguageSwitchOfALoadedGameToTheSettingsAgain(benchmark::State& bench)
{
    GlBenchWindow window("options_switch.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    engine::runtime::setFrameClock(nullptr);
    if (!openSettingsOverTheMenu(true)) {
        bench.SkipWithError("the settings could not be opened over the menu of the shipped game");
        return;
    }
    int64_t n = 0;
    for (auto _ : bench) {
        gameui::ViewResult answer;
        answer.fromView = "GameViews.DialogView";
        answer.transitionData = Resource::newWithData(
            nullptr, Record{{++n % 2 == 0 ? "settingsLanguageToEnglish" : "settingsLanguageToRussian", true}});
        settings()->onViewResult(answer);
        stepFrames(1);
        benchmark::DoNotOptimize(settings());
    }
    endGame();
}
BENCHMARK(BM_LanguageSwitchOfALoadedGameToTheSettingsAgain)->Unit(benchmark::kMillisecond);

} // namespace
