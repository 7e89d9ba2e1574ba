// The battle scene's panels: placement before the fight with the tutorial's demonstration, the top panel and the
// action menu during it, the result window after it, and the layer of the damage previews.
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/BattleView.hpp"
#include "Utils/gameui/ManualScreen.hpp"

#include <engine/log.hpp>
#include <engine/transition.hpp>

void BattleView::showActionMenu(const ActionMenuParams& params)
{
    // Without a hud the request is dropped, not kept for later.
    if (hud) {
        hud->showActionMenuForUnit(params);
    }
}

void BattleView::showTopPanel(const TopPanelParams& params)
{
    if (hud) {
        hud->showTopPanelView(params);
    }
}

void BattleView::openResultWindow(const BattleResultParams& params)
{
    showGameResultView(params);
}

void BattleView::showGameResultView(const BattleResultParams& params)
{
    // The old window has to be closed before it is dropped, because the GameResultView destructor
    // only releases the skeletons and does not remove the window. With params.show false the call
    // ends after this, so it doubles as a plain close.
    if (gameResultView) {
        gameResultView->close();
        gameResultView.reset();
    }
    if (!params.show) {
        return;
    }
    BattleResultParams opened = params;
    // The cross closes the window; the rules then leave the scene, so the window is dropped after them.
    opened.onComplete = [this, done = params.onComplete] {
        if (done) {
            done();
        }
    };
    gameResultView = std::make_unique<GameResultView>(*view, opened);
    gameResultView->window->toFront();
}

void BattleView::openPlacementPanel(const std::vector<std::shared_ptr<TileUnit>>& placementList)
{
    showArrangeView(true, placementList);
}

// Works as a toggle: a call with show true while a panel is already open closes that panel and
// does not build a new one.
void BattleView::showArrangeView(bool show, const std::vector<std::shared_ptr<TileUnit>>& units)
{
    if (!show || arrangeView) {
        if (arrangeView) {
            // The panel is moved into a local first, so arrangeView is already null while close()
            // runs, and the local keeps the object alive until close() has returned.
            const std::shared_ptr<ArrangeView> open = std::move(arrangeView);
            arrangeView.reset();
            open->close();
        }
        return;
    }
    if (hud) {
        hud->setBackButtonAlpha(0);
    }
    arrangeView = std::make_shared<ArrangeView>(*this, units);
    // With nobody to place there is nothing to demonstrate, so the battle starts at once, provided
    // the model already counts the squad as placed.
    if (units.empty()) {
        beginGameIfArranged();
        return;
    }
    runPlacementDemonstration();
}

void BattleView::beginGameIfArranged()
{
    if (!model_ || !model_->squadPlaced()) {
        return;
    }
    endPlacement();
}

// Runs only while the tutorial is active on step "c_12" and the panel has at least one row. A copy
// of the first row's picture slides onto the field, and when it arrives the unit is really placed
// and the tutorial is told.
void BattleView::runPlacementDemonstration()
{
    GameModel* game = GameModel::existing();
    if (!game || !game->tutorial || !game->tutorial->isActive() || game->tutorial->currentId != "c_12" ||
        !arrangeView || arrangeView->arrangeUnitGroups.empty()) {
        return;
    }
    const std::optional<TutorialStep> step = game->tutorial->getCurrent();
    if (!step) {
        return;
    }
    if (game->analytics) {
        game->analytics->logGA({"design", engine::Record{{"eventId", "tutor:step5"}}});
    }
    const std::shared_ptr<ArrangeView::Row> row = arrangeView->arrangeUnitGroups.front();
    // The start point is converted out of the row's own coordinates because the flying picture is
    // a child of view, not of the row.
    const engine::Point from = row->group->localToContent(ArrangeView::kPictureSize / 2 + 4, 80);
    demonstration_ = ui::createImageRect({.image = row->unit->avatarPath(),
                                          .width = ArrangeView::kPictureSize,
                                          .height = ArrangeView::kPictureSize,
                                          .group = view.get()});
    demonstration_->x = from.x;
    demonstration_->y = from.y;
    demonstration_->name = "placementDemonstration";

    gameui::ManualScreenParams mask = gameui::ManualScreenParams::fromStep(*step);
    mask.group = view.get();
    // The mask's callback does nothing; the step is reported from the end of the move instead.
    mask.callback = [](const std::string&) {};
    demonstrationMask_ = gameui::addManualScreen(mask);

    const TutorialScreen screen = gameui::tutorialScreen();
    engine::TransitionParams move;
    move.delay = step->hand ? step->hand->delay : 0;
    move.time = 1000;
    move.transition = engine::Easing::inOutQuad;
    // The target is the screen centre plus the offset in pos_2. A step without a hand or without
    // pos_2 sends the picture to the exact centre.
    move.x = static_cast<float>(centerX + (step->hand && step->hand->pos_2 ? step->hand->pos_2->resolveX(screen) : 0));
    move.y = static_cast<float>(centerY + (step->hand && step->hand->pos_2 ? step->hand->pos_2->resolveY(screen) : 0));
    // Held weakly, so the pending move does not keep the row alive. If the row or the panel is
    // gone when the move ends, the picture and the mask are still removed but no unit is placed.
    std::weak_ptr<ArrangeView::Row> weak = row;
    move.onComplete = [this, weak](engine::DisplayObject&) {
        if (demonstration_) {
            demonstration_->removeSelf();
            demonstration_.reset();
        }
        if (demonstrationMask_) {
            const gameui::ManualScreenPtr open = std::move(demonstrationMask_);
            demonstrationMask_ = nullptr;
            open->closeManualScreen();
        }
        const auto placed = weak.lock();
        if (!placed || !arrangeView) {
            return;
        }
        // The position must be set before the view is created, since a TileUnitView reads its row,
        // cell and facing from it during construction.
        placed->unit->setPosition(2, 3);
        createTileUnitView(placed->unit);
        arrangeView->markPlaced(*placed);
        // Looked up again and not captured, because at least a second has passed since the check
        // at the start.
        GameModel* model = GameModel::existing();
        if (model && model->tutorial) {
            model->tutorial->gotCallback({"rect_12"});
        }
    };
    engine::transition::to(demonstration_, move);
}

void BattleView::selectShipWeapon(const std::string& image)
{
    if (model_) {
        model_->selectShipWeapon(image);
    }
}

void BattleView::onActionRobber()
{
    if (model_) {
        model_->onActionRobber();
    }
}

// Creates the layer on first use and again if it was removed from the display. Each call also
// lifts it, so previews cover whatever was added to view since. The caller gets a plain pointer;
// previewLayer_ keeps the ownership.
engine::Group* BattleView::previewLayer()
{
    if (!previewLayer_ || previewLayer_->isRemoved()) {
        previewLayer_ = engine::newGroup(view.get());
        previewLayer_->name = "attackPreviews";
    }
    previewLayer_->toFront();
    return previewLayer_.get();
}

// An active ship takes precedence over the selected unit. No model, no acting object or no weapon
// all give false, and damageRange then adds life and armour damage instead of taking the larger.
bool BattleView::actingWeaponIndependent() const
{
    if (!model_) {
        return false;
    }
    GameWeapon* weapon = nullptr;
    if (model_->activeTileUnitShip && model_->tileUnitShip) {
        weapon = model_->tileUnitShip->getCurrentWeapon();
    } else if (model_->_selectedUnit) {
        weapon = model_->_selectedUnit->getCurrentWeapon();
    }
    return weapon && weapon->damageDistributionIndepended();
}
