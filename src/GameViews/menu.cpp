/*
 * Builds the main menu and turns its buttons, and the results of dialogues opened over it, into
 * starting, resuming or restarting a game. The two free functions hold the decisions without
 * touching the scene: resumeTargetFor picks where a saved game continues, menuActionFor reads what
 * a closed dialogue asks for. newGame never erases an existing save itself outside video mode; it
 * opens a dialogue, and onViewResult carries out the answer. The game must be started before its
 * events and location are read or a game scene is opened.
 */
#include "GameViews/menu.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/SceneSteps.hpp"
#include "Utils/gameui/SupportMail.hpp"

#include <engine/native.hpp>
#include <engine/scene.hpp>
#include <engine/timer.hpp>

namespace {

constexpr const char* kDialogView = "GameViews.DialogView";
constexpr const char* kSpaceScene = "GameViews.SpaceScene";
constexpr const char* kComics = "GameViews.ComicsView";
constexpr const char* kOptions = "GameViews.Options.OptionsView";

bool flag(const Record& data, const char* key)
{
    return engine::getBool(data, key);
}

} // namespace

// The order of the tests matters. A battle with planet, hole and pomp all set goes to the planet
// view, because the hole is tested first; only without a hole does the pomp lead to the battle
// view. A quest with a planet but no hole falls through to the space map without its event.
ResumeTarget resumeTargetFor(const ResumeState& state)
{
    const bool quest = state.activeEventType == "quest";
    const bool battle = state.activeEventType == "battle";
    if ((quest || battle) && state.planet && state.hole) {
        return {"GameViews.PlanetView", true};
    }
    if (battle && state.planet && state.pomp) {
        return {"GameViews.BattleView", true};
    }
    if (state.planet && state.hole) {
        return {"GameViews.PlanetView", false};
    }
    // Also the answer when no planet is set, whatever the active event is.
    return {kSpaceScene, false};
}

// The first match wins, so "shop" outranks every flag, and "finish" outranks the new-game flags: a
// record with both finish and continueStartNewGame only stays in the menu. The name "asteroid"
// counts only when none of these flags is set.
MenuAction menuActionFor(const gameui::ViewResult& result)
{
    // Results of other views are ignored here. The pointer checks also guarantee that onViewResult
    // can read the transition's data for the shop action.
    if (result.fromView != kDialogView || !result.transitionData || !result.transitionData->_data) {
        return MenuAction::none;
    }
    const Resource& transition = *result.transitionData;
    const Record& data = *transition._data;
    if (transition.name() == "shop") {
        return MenuAction::shop;
    }
    if (flag(data, "finish")) {
        return MenuAction::stay;
    }
    if (flag(data, "menuGoToHowToPlay")) {
        return MenuAction::howToPlay;
    }
    if (flag(data, "menuGoToNewGame")) {
        return MenuAction::newGameWithoutComic;
    }
    if (flag(data, "continueStartNewGame")) {
        return MenuAction::continueStartNewGame;
    }
    if (transition.name() == "asteroid") {
        return MenuAction::asteroid;
    }
    return MenuAction::none;
}

void MenuScene::create(const engine::SceneEvent&)
{
    engine::Group* root = view.get();
    // the picture fills the whole visible area, letterbox margins included
    ui::createImageRect({.image = kBackground,
                         .width = static_cast<float>(screenW - 2 * originX),
                         .height = static_cast<float>(screenH - 2 * originY),
                         .group = root,
                         .x = static_cast<float>(centerX),
                         .y = static_cast<float>(centerY)});

    // Handlers hold the scene weakly: the scene owns the buttons and the buttons own their
    // handlers, so a strong pointer would keep all of them alive.
    std::weak_ptr<MenuScene> weak = std::dynamic_pointer_cast<MenuScene>(screenSelf());
    // Wraps a member function as a button handler that does nothing once the scene is gone.
    auto act = [weak](void (MenuScene::*step)()) {
        return [weak, step](ui::Button*) {
            if (const auto self = weak.lock()) {
                ((*self).*step)();
            }
        };
    };
    startBtn = gameui::createDefaultButton({.x = static_cast<float>(centerX),
                                            .y = static_cast<float>(centerY) + 20,
                                            .group = root,
                                            .orange = true,
                                            .caption = {.text = LOC("menu.newGame")},
                                            .onpress = act(&MenuScene::newGame)});
    startBtn->name = "startBtn";
    resumeBtn = gameui::createDefaultButton({.x = static_cast<float>(centerX),
                                             .y = static_cast<float>(centerY) + 150,
                                             .group = root,
                                             .caption = {.text = LOC("menu.resumeGame")},
                                             .onpress = act(&MenuScene::resume)});
    resumeBtn->name = "resumeBtn";
    // Set before show switches the button by the save state, so without a save it appears at half
    // opacity.
    resumeBtn->params.disabled_alpha = 0.5f;

    settingsBtn = gameui::createOvalButton({.x = static_cast<float>(originX) + 70,
                                            .y = static_cast<float>(originY) + 60,
                                            .group = root,
                                            .onpress =
                                                [weak](ui::Button*) {
                                                    if (const auto self = weak.lock()) {
                                                        self->gameModelShowView({.view = kOptions, .isModal = true});
                                                    }
                                                },
                                            .icon = "icon-settings"});
    settingsBtn->name = "settingsBtn";

    // With a negative originY this lies below screenH: an origin of -40 puts the bottom edge 40
    // units further down, and the corner buttons follow it.
    const float bottom = static_cast<float>(screenH - originY);
    if (platform_android) {
        socialBtn =
            gameui::createOvalButton({.x = static_cast<float>(originX) + 70,
                                      .y = bottom - 60,
                                      .group = root,
                                      .onpress = [](ui::Button*) { gameui::openSupportMail(gameui::kGameMailSubject); },
                                      .icon = "icon-mail"});
        socialBtn->name = "supportBtn";
    } else {
        socialBtn =
            ui::createButton({.image_default = gameui::interfaceImage("mainmenu-logo"),
                              .width = 150,
                              .height = 90,
                              .x = static_cast<float>(originX) + 100,
                              .y = bottom - 65,
                              .group = root,
                              .onpress = [](ui::Button*) {
                                  // The language is read at the press, not when the button is
                                  // built, so a change made in the options takes effect without
                                  // rebuilding it.
                                  engine::native().openUrl(localesLanguage == "ru" ? vkSupportString : fbSupportString);
                              }});
        socialBtn->name = "socialBtn";
    }
    createDebugButtons();
}

void MenuScene::show(const engine::SceneEvent& event)
{
    // Done before the scene becomes visible, so the player does not see the buttons change.
    if (event.phase == "will") {
        configurePanels();
        const bool saved = !GameModel::instance().isNewGame();
        resumeBtn->enabled(saved);
        // The privacy link belongs to a menu without a save. Testing the pointer as well keeps
        // repeated shows from stacking a second button, and the other branch takes it away once a
        // save exists.
        if (!saved && !privacyButton) {
            privacyButton =
                ui::createButton({.width = 420,
                                  .height = 36,
                                  .x = static_cast<float>(centerX),
                                  .y = static_cast<float>(screenH - originY) - 30,
                                  .group = view.get(),
                                  .caption = {.text = LOC("menu.privacypolicytext"), .size = 15, .color = pColor.white},
                                  .onpress = [](ui::Button*) { engine::native().openUrl(privacyPolicyUrl); }});
            privacyButton->name = "privacyButton";
        } else if (saved && privacyButton) {
            privacyButton->removeSelf();
            privacyButton.reset();
        }
    } else if (event.phase == "did") {
        audio::playMusic(audio::sounds.entry("music", "gameMusic_1"));
    }
}

void MenuScene::hide(const engine::SceneEvent& event)
{
    if (event.phase == "did") {
        // Built afresh at the next visit, with the save state and language of then.
        gameui::removeSceneAfterHide(kPath);
    }
}

void MenuScene::configurePanels()
{
    configurePanelsAs(kPath);
}

std::optional<bool> MenuScene::sceneManualOnPressClose()
{
    return gameui::androidBackLeavesGame();
}

void MenuScene::logDesign(const std::string& eventId)
{
    GameModel& model = GameModel::instance();
    if (model.analytics) {
        model.analytics->logGA({"design", Record{{"eventId", eventId}}});
    }
}

void MenuScene::toSpaceMap()
{
    gameui::ShowViewParams params{.view = kSpaceScene};
    params.data.record = Record{{"planetSystemId", "current"}};
    params.time = 500;
    gameModelShowView(std::move(params));
}

void MenuScene::toComic()
{
    engine::SceneOptions options;
    options.effect = "fade";
    options.time = 500;
    engine::scenes::gotoScene(kComics, options);
}

// Opens a dialogue on a quest event made for it. The event joins the manager's list only when a
// cell position is given; otherwise it is just handed to the view. Without an events manager the
// event is created directly and is not listed.
void MenuScene::openDialog(const std::string& dialogId, const std::string& conversationId, bool start,
                           const std::string& cellPosition)
{
    GameModel& model = GameModel::instance();
    Record data = {{"t", "quest"}, {"dialogId", dialogId}, {"conversationId", conversationId}};
    if (!cellPosition.empty()) {
        data["cellPosition"] = cellPosition;
    }
    std::shared_ptr<GameEvent> event =
        model.events ? model.events->newEvent(std::move(data)) : GameEvent::newWithData(std::move(data));
    // Tests the parameter rather than the record, which has been moved from by now.
    if (model.events && !cellPosition.empty()) {
        model.events->addEvent(event);
    }
    if (start) {
        // A quest without times does nothing on start; it is neither listed nor saved.
        event->start();
    }
    gameui::ShowViewParams params{.view = kDialogView, .isModal = true};
    params.data.objects["gameEvent"] = event;
    gameModelShowView(std::move(params));
}

// Three cases: video mode wipes and goes straight to the map, even over a save; a first game wipes
// and plays the comic; an existing save is left alone until the dialogue is answered.
void MenuScene::newGame()
{
    GameModel& model = GameModel::instance();
    if (model.video && model.video->isActive()) {
        model.removeGameData({true});
        model.startGame({true});
        toSpaceMap();
    } else if (model.isNewGame()) {
        // A first game left during its tutorial saved no ship but leaves its other files: they go first.
        model.removeGameData({true});
        model.startGame({true});
        logDesign("start:newGame");
        toComic();
    } else {
        openDialog("1", "20", true);
    }
}

// Starts the saved game, then describes its location and running event in a ResumeState for
// resumeTargetFor to judge.
void MenuScene::resume()
{
    GameModel& model = GameModel::instance();
    model.startGame();
    logDesign("start:resumeGame");
    const std::shared_ptr<GameEvent> active =
        model.events ? model.events->dataForView("ShipView").activeEvent : nullptr;
    const auto cursor = model.objects ? model.objects->galaxyObjects : nullptr;
    ResumeState state;
    // No event gives an empty type, which matches neither quest nor battle. A target with
    // withEvent set therefore implies that active is not null.
    state.activeEventType = active ? active->type() : "";
    // The cursor is tested first each time, so without one all three flags are false and the space
    // map opens.
    state.planet = cursor && cursor->planet;
    state.hole = cursor && cursor->hole;
    state.pomp = cursor && cursor->pomp;
    const ResumeTarget target = resumeTargetFor(state);
    gameui::ShowViewParams params{.view = target.scene};
    if (target.withEvent) {
        params.data.objects["gameEvent"] = active;
    }
    params.time = 500;
    gameModelShowView(std::move(params));
}

void MenuScene::onViewResult(const gameui::ViewResult& result)
{
    GameModel& model = GameModel::instance();
    switch (menuActionFor(result)) {
    case MenuAction::shop: {
        gameui::ShowViewParams params{.view = "GameViews.Shop.ShopDetailView", .isModal = true};
        // Only the chosen shop entry is passed on, not the whole transition record.
        params.data.record =
            Record{{"selectedShopDetail", engine::field(*result.transitionData->_data, "selectedShopDetail")}};
        gameModelShowView(std::move(params));
        break;
    }
    case MenuAction::stay:
        // Sets the panels for the menu again after the dialogue, with no change to the game.
        configurePanels();
        break;
    case MenuAction::howToPlay: {
        gameui::ShowViewParams params{.view = "GameViews.Apartments.BooksView", .isModal = true};
        params.data.record = Record{{"bookType", "Manual"}};
        gameModelShowView(std::move(params));
        break;
    }
    case MenuAction::newGameWithoutComic:
        // The old data must go before startGame, or the start would meet the previous save. Unlike
        // the comic route, this one logs no event.
        model.removeGameData({true});
        model.startGame();
        toSpaceMap();
        break;
    case MenuAction::continueStartNewGame:
        // This route does not call removeGameData; the preparation is left to
        // restoreUnitsForNewgame, and the comic follows.
        model.restoreUnitsForNewgame();
        logDesign("start:newGame");
        toComic();
        break;
    case MenuAction::asteroid:
        // The event is passed to the dialogue without being started.
        openDialog("0", "2", false);
        break;
    case MenuAction::none:
        break;
    }
}

// Rewrites the captions in place, so it must run after the language has changed. The privacy
// button may not exist, while the other two always do once create has run. The options are then
// opened again over the menu.
void MenuScene::updateButtonsLocales()
{
    startBtn->setText(LOC("menu.newGame"));
    resumeBtn->setText(LOC("menu.resumeGame"));
    if (privacyButton) {
        privacyButton->setText(LOC("menu.privacypolicytext"));
    }
    gameModelShowView({.view = kOptions, .isModal = true});
}
