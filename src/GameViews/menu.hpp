#pragma once
// The main menu: a new game (through the intro comic, or first a question when a save exists), resuming the
// saved game in the scene it was left in, the settings, the community page and the privacy policy.

#include "Utils/gameui/Overlays.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>
#include <engine/record.hpp>
#include <engine/scroll.hpp>

#include <functional>
#include <vector>

#include <memory>
#include <optional>
#include <string>

class GameEvent;

// The scene a resumed game opens, and whether it is given the running quest or battle.
struct ResumeTarget {
    std::string scene;
    bool withEvent = false;
};

// What the player's position and the running event of a loaded game say about where it resumes.
struct ResumeState {
    // The type of the first unfinished quest or battle ("" for none).
    std::string activeEventType;
    bool planet = false;
    bool hole = false;
    bool pomp = false;
};
ResumeTarget resumeTargetFor(const ResumeState& state);

// What the menu does with a dialogue's result.
enum class MenuAction { none, shop, stay, howToPlay, newGameWithoutComic, continueStartNewGame, asteroid };
MenuAction menuActionFor(const gameui::ViewResult& result);

class MenuScene : public gameui::SceneScreen {
public:
    static constexpr const char* kPath = "GameViews.menu";
    // The picture behind the menu, the first the game shows.
    static constexpr const char* kBackground = "GameResources/interface/mainmenu@2x.jpg";

    void create(const engine::SceneEvent& event) override;
    void show(const engine::SceneEvent& event) override;
    void hide(const engine::SceneEvent& event) override;

    void configurePanels() override;
    std::optional<bool> sceneManualOnPressClose() override;
    void onViewResult(const gameui::ViewResult& result) override;
    // The captions again in the current language, then the settings once more.
    void updateButtonsLocales() override;

    void newGame();
    void resume();

    ui::ButtonPtr startBtn{};
    ui::ButtonPtr resumeBtn{};
    ui::ButtonPtr settingsBtn{};
    ui::ButtonPtr socialBtn{};
    ui::ButtonPtr privacyButton{};

    // Debug mode only (MenuDebugLists.cpp): "BATTLE", "DIALOG" and "Runner", and the list one of them shows.
    std::vector<ui::ButtonPtr> debugButtons{};
    std::shared_ptr<engine::TableView> debugList{};
    void showDebugBattles();
    void showDebugDialogs();
    void openDebugRunner();
    // The battles of the first planet of planet system 1, empty when the file cannot be read.
    static std::vector<engine::Record> debugBattles();
    // The entries of `battles` under the cells of planet "1" of a planet-system file (none without a file).
    static std::vector<engine::Record> battlesOfFirstPlanet(const engine::Record* file);
    // A fresh game at the first planet with the test crew, and one of its battles opened.
    void openDebugBattle(const engine::Record& battle);

private:
    // A quest dialogue; with a cell position the quest is added to the game's events.
    void openDialog(const std::string& dialogId, const std::string& conversationId, bool start,
                    const std::string& cellPosition = {});
    void toSpaceMap();
    void toComic();
    void logDesign(const std::string& eventId);
    void createDebugButtons();
    void showDebugList(const std::vector<std::string>& captions, std::function<void(size_t)> choose);
};
