/*
 * Runs the battle scene from its opening to its removal. create sets up the view-model and the
 * presenter, draws ground, cells, units and ship, and then either opens the placement of units or
 * goes straight on with a resumed battle. Placement ends in endPlacement, which starts the fight.
 * The view-model is given drawUnits as a callback, so units made at different moments get their
 * views through the same path. Dialog answers come back through onViewResult, and hiding the scene
 * stops the presenter's timers before the scene removes itself.
 */
#include "GameViews/BattleView.hpp"

#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"
#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/BattleView/BattlePresenter.hpp"
#include "Utils/Constants.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/ui.hpp"

#include <engine/log.hpp>
#include <engine/scene.hpp>

namespace {

constexpr const char* kGraypompGround = "GameResources/planets/graypomp_battle-bg@2x.jpg";

} // namespace

// Left to themselves, members go in reverse order of declaration, which would destroy the
// presenter and the model before the panels. The resets turn that round.
BattleView::~BattleView()
{
    // The panels, then the rules and their views go before the display they stand in.
    arrangeView.reset();
    gameResultView.reset();
    hud.reset();
    model_.reset();
    presenter_.reset();
}

void BattleView::create(const engine::SceneEvent& e)
{
    // The pointer form of any_cast gives null on another type instead of throwing, so a scene
    // opened without such params keeps the empty defaults.
    if (const auto* params = std::any_cast<gameui::SceneParams>(&e.data)) {
        params_ = *params;
    }
    std::shared_ptr<GameEvent> event;
    if (const auto found = params_.objects.find("gameEvent"); found != params_.objects.end()) {
        // The event lies in an any inside the params; if it is absent or of another type, the
        // view-model gets a null event.
        if (const auto* held = std::any_cast<std::shared_ptr<GameEvent>>(&found->second)) {
            event = *held;
        }
    }
    model_ = std::make_unique<BattleViewModel>(event);
    presenter_ = std::make_shared<BattlePresenter>(*this);
    // Installed before any cell or unit is made, so the rules have a presenter from the first
    // thing they report.
    model_->installView(presenter_);

    const engine::Record& battleParams = model_->params();
    map = engine::getString(battleParams, "map");
    GameModel* game = GameModel::existing();
    const std::shared_ptr<GalaxyObjects> galaxy = game ? game->getGalaxy() : nullptr;
    // A named map decides alone: if the galaxy does not know it, planetType stays empty and the
    // current planet is not used instead. Only an empty name takes the type of the planet the
    // galaxy is at.
    if (!map.empty()) {
        if (galaxy && galaxy->galaxy) {
            planetType = galaxy->galaxy->planetTypeForId(map);
        }
    } else if (galaxy) {
        planetType = galaxy->planetType;
    }
    if (!planetType) {
        engine::logLine("BattleView: the map \"" + map +
                        "\" names no planet type; the battle is drawn on black without obstacle pictures");
    }

    // The ground comes first for two reasons: it must lie beneath the layers, and it sets
    // baseline_, from which geometryOf places the cells.
    createBackground();
    createLayers();

    model_->createTileMap();
    // The cells must exist in the model before they can get views, and they get them before any
    // unit is drawn.
    for (TileData* cell : model_->cellsInOrder()) {
        createTileDataView(*cell);
    }
    model_->createUnitsPlayer(battle::UnitOwners::unittiles, [this] { drawUnits(); });
    model_->createUnitsPlayer(battle::UnitOwners::ship, [this] { createTileShipView(); });
    hud = std::make_unique<BattleHud>(*this);

    // In a new battle only units that are alive and not yet on the grid go to the placement panel.
    // The enemies are made here for the robber alone.
    if (!model_->isResumed()) {
        // The robber sees the sleeping enemies and the containers' chances while placing.
        if (model_->_gameType->name == "robberMode") {
            model_->createUnitsPlayer(battle::UnitOwners::enemy, [this] { drawUnits(); });
            model_->updateKontainerResponse();
        }
        model_->createUnitsPlayer(battle::UnitOwners::me, [this] { drawUnits(); });
        std::vector<std::shared_ptr<TileUnit>> placement;
        for (const auto& unit : model_->getUnits(battle::UnitOwners::me)) {
            if (!unit->position.onGrid() && !unit->died) {
                placement.push_back(unit);
            }
        }
        // With nobody left to place, for instance when each own unit already has a cell, the panel
        // would have an empty list, so the fight begins directly.
        if (placement.empty()) {
            endPlacement();
        } else {
            openPlacementPanel(placement);
        }
        return;
    }
    // A resumed battle has its positions already, so both sides are created together and no
    // placement follows.
    model_->createUnitsPlayer(battle::UnitOwners::me, [this] { drawUnits(); });
    model_->createUnitsPlayer(battle::UnitOwners::enemy, [this] { drawUnits(); });
    // A robbery taken up again shows the containers' chances as it did before.
    if (model_->_gameType->name == "robberMode") {
        model_->updateKontainerResponse();
    }
    model_->beginGame();
    for (const auto& unit : model_->getUnits()) {
        if (TileUnitView* view = unitView(*unit); view && unit->position.onGrid()) {
            view->fileIntoRow(unit->position.y);
        }
    }
}

void BattleView::createBackground()
{
    const bool large = planetType && battlegrid::largeGround(planetType->id());
    // The baseline is counted up from the bottom of the screen: a margin of 100 on a height of 680
    // gives 580. Without a planet type the margin is asked for with an empty id.
    baseline_ = screenH - battlegrid::baseMargin(planetType ? planetType->id() : std::string(), originY);
    std::string image = map == "graypomp_mars" ? std::string(kGraypompGround)
                        : planetType           ? planetType->battleBg()
                                               : std::string();
    // The base size grows by the strips outside the nominal screen: an originX of -50 makes the
    // width 1334 + 100 = 1434. The centre lies 50 below the middle of the screen.
    float w = static_cast<float>(1334 - 2 * originX), h = static_cast<float>(1024 - 2 * originY);
    float y = static_cast<float>(centerY + 50);
    if (large) {
        // Large grounds are scaled by one factor on both sides, so they keep their proportions;
        // with originX at 0 the factor is 1 and the size stays 1334 by 1024. They are centred
        // without the shift of 50.
        const double k = (screenW - 2 * originX) / screenW;
        w = static_cast<float>(1334 * k);
        h = static_cast<float>(1024 * k);
        y = static_cast<float>(centerY);
    }
    if (map == "platform") {
        y -= 100;
    }
    // Asking for the size first tells whether the picture exists, so a missing one leads to the
    // black rectangle below.
    if (!image.empty() && engine::imageSize(image)) {
        background = engine::newImageRect(view.get(), image, w, h);
    }
    if (!background) {
        if (!image.empty()) {
            engine::logLine("BattleView: the battle ground " + image + " cannot be found");
        }
        // The black rectangle is not kept in background, which stays null on this path. Code that
        // uses background has to allow for that.
        auto black = engine::newRect(view.get(), static_cast<float>(centerX), y, w, h);
        black->setFillColor(0, 0, 0);
        black->name = "battleBackground";
        return;
    }
    background->x = static_cast<float>(centerX);
    background->y = y;
    background->name = "battleBackground";
}

void BattleView::createLayers()
{
    // Later groups lie over earlier ones: the tiles cover the hud layer, units cover tiles, and
    // the ship's layer is on top. The row groups follow the same order, so a unit in row 3 is
    // drawn over one in row 2.
    hudLayer = engine::newGroup(view.get());
    tileLayer = engine::newGroup(view.get());
    unitLayer = engine::newGroup(view.get());
    shipLayer = engine::newGroup(view.get());
    for (int row = 1; row <= battle::kMapHeight; ++row) {
        yTileGroup[row] = engine::newGroup(tileLayer.get());
        yUnitGroup[row] = engine::newGroup(unitLayer.get());
    }
}

// Valid only after createBackground has set baseline_; before that it would work with the default
// of 580.
battlegrid::CellGeometry BattleView::geometryOf(int column, int row) const
{
    return battlegrid::cellGeometry(column, row, centerX, baseline_);
}

// Null when the unit has no view yet or one of another kind, so callers test the result before
// using it.
TileUnitView* BattleView::unitView(const TileUnit& unit) const
{
    return dynamic_cast<TileUnitView*>(unit.view.get());
}

GridObjectView* BattleView::gridView(const TileObject& object) const
{
    return dynamic_cast<GridObjectView*>(object.view.get());
}

void BattleView::createTileDataView(TileData& cell)
{
    auto cellView = std::make_shared<TileDataView>(*this, cell);
    cell.view = cellView;
}

// Replaces any view the unit already has. The test for an existing view is made in drawUnits, not
// here.
void BattleView::createTileUnitView(const std::shared_ptr<TileUnit>& unit)
{
    if (!unit || unit->died) {
        return;
    }
    unit->view = std::make_shared<TileUnitView>(*this, unit);
}

void BattleView::createTileShipView()
{
    if (model_->tileUnitShip && !model_->tileUnitShip->view) {
        model_->tileUnitShip->view = std::make_shared<TileShipView>(*this, *model_->tileUnitShip);
    }
}

// Can be called any number of times, since units with a view are passed over. That is why it can
// serve as the callback for each group of units.
void BattleView::drawUnits()
{
    for (const auto& unit : model_->getUnits()) {
        if (!unit->view && !unit->died && unit->position.onGrid()) {
            createTileUnitView(unit);
        }
    }
}

// The window goes first, then the units placed so far are drawn; the callback draws those that
// beginFight adds.
void BattleView::endPlacement()
{
    showArrangeView(false);
    drawUnits();
    model_->beginFight([this] { drawUnits(); });
}

void BattleView::show(const engine::SceneEvent& e)
{
    if (e.phase == "will") {
        configurePanels();
    }
}

void BattleView::hide(const engine::SceneEvent& e)
{
    if (e.phase == "will") {
        // What the presenter still waits for would show on views that go now.
        if (presenter_) {
            presenter_->timers.cancelAll();
        }
        if (!model_) {
            return;
        }
        for (const auto& unit : model_->getUnits()) {
            if (TileUnitView* unitDisplay = unitView(*unit)) {
                unitDisplay->onDied();
            }
        }
        return;
    }
    // The scene is removed only once it is off the screen. leaving_ is set before the removal, so
    // a further hide cannot remove it or restart the music a second time.
    if (e.phase == "did" && !leaving_) {
        leaving_ = true;
        audio::playMusic(audio::sounds.entry("music", "gameMusic_1"));
        engine::scenes::removeScene(kPath);
    }
}

void BattleView::configurePanels()
{
    configurePanelsAs(kPath);
}

std::optional<bool> BattleView::sceneManualOnPressClose()
{
    // Without the back button fully shown the back key asks whether to quit.
    if (!platform_android || !hud || !hud->backButtonShown() || !model_) {
        return false;
    }
    // The key takes the same way through the rules as the back button; true reports the press as
    // handled.
    model_->backButtonTapped();
    return true;
}

void BattleView::onViewResult(const gameui::ViewResult& result)
{
    if (result.fromView != "GameViews.DialogView" || !model_) {
        return;
    }
    // A result without data leaves flags null. Each flagged call then gives false, and the result
    // falls to the last branch.
    const engine::Record* flags = result.transitionData ? result.transitionData->_data.get() : nullptr;
    const auto flagged = [flags](const char* name) { return flags && engine::getBool(*flags, name); };
    // The flags are tested in order and the first one set decides. Despite its name, "finish"
    // resumes the battle; the two battleFinish flags are the ones that end it, each passing its
    // own name on as the reason.
    if (flagged("finish")) {
        model_->resumeGame();
        configurePanels();
    } else if (flagged("battleFinishPanic")) {
        model_->finishGameWithParams({std::nullopt, std::nullopt, "battleFinishPanic"});
    } else if (flagged("battleFinishDeviation")) {
        model_->finishGameWithParams({std::nullopt, std::nullopt, "battleFinishDeviation"});
    } else {
        // A close without a flag: the rules make sure the battle does not stay paused.
        model_->handleViewResult(result);
        configurePanels();
    }
}

void BattleView::prepareShowView(const gameui::ShowViewParams&) {}

// Plays only at tutorial step c_13 and chains two masks: the first over the gun button, the second
// over the enemy at column 5, row 2. Each mask's callback takes the action itself, so the player
// need not tap.
void BattleView::runShipGunDemonstration()
{
    GameModel* game = GameModel::existing();
    ManagerTutorial* tutorial = game ? game->tutorial.get() : nullptr;
    if (!tutorial || !tutorial->isActive() || tutorial->currentId != std::optional<std::string>("c_13")) {
        return;
    }
    const std::optional<TutorialStep> step = tutorial->getCurrent();
    if (!step) {
        return;
    }
    std::map<std::string, std::weak_ptr<engine::DisplayObject>> onGun;
    if (hud && hud->queueW.gunButton) {
        onGun["rect_13"] = hud->queueW.gunButton;
    }
    showTutorialMask(
        *step,
        [this, tutorial] {
            closeTutorialMask();
            selectShipGun();
            // The gun is picked before the tutorial is told, and the answer holds the next step.
            // Without one the demonstration ends here, with the gun selected.
            const std::optional<TutorialStep> next = tutorial->gotCallback({"rect_13"}).tutorial;
            if (!next) {
                return;
            }
            // the shot's step lies on the enemy standing on the cell the gun fires at, and on its cell
            std::map<std::string, std::weak_ptr<engine::DisplayObject>> onEnemy;
            TileData* aimed = model_ ? model_->tileAtPosition({5, 2}) : nullptr;
            TileUnit* enemy = aimed ? model_->otherUnitInTile(*aimed) : nullptr;
            if (TileUnitView* shown = enemy ? unitView(*enemy) : nullptr) {
                onEnemy["rect_14"] = shown->group;
            }
            // The cell is looked up again when this callback runs, because time has passed since
            // the mask was opened.
            showTutorialMask(
                *next,
                [this] {
                    // With the gun picked the first tap aims at the enemy's cell and the second fires.
                    TileData* target = model_ ? model_->tileAtPosition({5, 2}) : nullptr;
                    if (target) {
                        target->onReleaseTouch();
                    }
                    closeTutorialMask();
                    if (target) {
                        target->onReleaseTouch();
                    }
                },
                std::move(onEnemy));
        },
        std::move(onGun));
}

void BattleView::showTutorialMask(const TutorialStep& step, std::function<void()> arrived,
                                  std::map<std::string, std::weak_ptr<engine::DisplayObject>> targets)
{
    // One mask at a time: the old one goes before the new one is stored in the same member.
    closeTutorialMask();
    gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(step);
    params.group = view.get();
    params.targets = std::move(targets);
    params.callback = [](const std::string&) {};
    params.onComplete = [this, arrived = std::move(arrived)] {
        // The delay runs on the presenter's timers, so the cancelAll in hide stops it too and
        // arrived does not run on a scene that is leaving.
        presenter_->timers.performWithDelay(500, [arrived](const engine::TimerEvent&) { arrived(); });
    };
    tutorialMask = gameui::addManualScreen(params);
}

void BattleView::closeTutorialMask()
{
    if (tutorialMask) {
        // Moved to a local and cleared before closing, so a call that comes back here during the
        // close finds no mask and does not close it twice.
        const gameui::ManualScreenPtr open = std::move(tutorialMask);
        tutorialMask = nullptr;
        open->closeManualScreen();
    }
}

void BattleView::selectShipGun()
{
    if (model_) {
        model_->selectShipGun();
    }
}
