// What the planet does with a tap on a quest, battle, walls or lake cell, and with what the screens it opened
// hand back when they close.
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/PlanetView.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Confirmation.hpp"
#include "Utils/gameui/Effects.hpp"

#include <engine/log.hpp>

namespace {

constexpr const char* kDialogView = "GameViews.DialogView";
constexpr const char* kBattleView = "GameViews.BattleView";
constexpr const char* kPlitkaView = "GameViews.PlitkaView";

// The pointer form of any_cast gives null instead of throwing when the box is empty or holds
// another type, so a screen that closes without an event comes out as nullptr. The match is on the
// exact type: a shared_ptr to a derived event would not be found.
std::shared_ptr<GameEvent> gameEventOf(const std::any& held)
{
    if (const auto* event = std::any_cast<std::shared_ptr<GameEvent>>(&held)) {
        return *event;
    }
    return nullptr;
}

bool flag(const Record& data, const char* name)
{
    return engine::getBool(data, name);
}

} // namespace

// Puts the event on the manager's list before start() runs, so the start already finds it
// registered. Returns nullptr when there is no game model or event manager, and the callers then
// open no screen.
std::shared_ptr<GameEvent> PlanetView::addStartedEvent(Record data)
{
    GameModel* game = GameModel::existing();
    if (!game || !game->events) {
        return nullptr;
    }
    const std::shared_ptr<GameEvent> event = game->events->newEvent(std::move(data));
    game->events->addEvent(event);
    event->start();
    return event;
}

PlanetTileDataPtr PlanetView::tileDataPtr(GridPosition position) const
{
    const auto found = model_->getTileDataArray().find(positionKey(position));
    return found == model_->getTileDataArray().end() ? nullptr : found->second;
}

// Must run first and once per tap, because it acts as well as answers: the tap is registered, and
// a due home attack opens its dialog inside isStartHomeAttack. True means the attack has taken the
// tap and the caller must stop, or a second screen would open over the dialog.
bool PlanetView::cellActionGate()
{
    touchCell();
    return model_->isStartHomeAttack();
}

void PlanetView::touchCellForQuest(const PlanetCellTouch& touch)
{
    if (cellActionGate() || !touch.tileData) {
        return;
    }
    // a missing book or conversation has been named on the console
    const std::optional<CellQuest> quest = model_->getQuestForCell(touch.questData);
    if (!quest) {
        return;
    }
    // The cell travels in the event as text, because the dialog closes much later and
    // clearQuestCell then has just this event to find the cell by.
    const std::shared_ptr<GameEvent> event =
        addStartedEvent(Record{{"t", "quest"},
                               {"dialogId", quest->questId},
                               {"conversationId", quest->convId},
                               {"cellPosition", positionKey(touch.tileData->position)}});
    if (!event) {
        return;
    }
    gameModelShowView(eventScreen(kDialogView, true, event));
}

void PlanetView::touchCellForBattle(const PlanetCellTouch& touch)
{
    if (cellActionGate() || !touch.tileData) {
        return;
    }
    // Copied out of the touch, since the callback runs after this method has returned and the
    // touch may be gone by then.
    const Record battleData = touch.battleData;
    const GridPosition position = touch.tileData->position;
    gameui::ConfirmationParams confirm;
    confirm.category = "battle";
    confirm.battleData = battleData;
    // The confirmation may still be open when the planet view is gone. The weak pointer tells the
    // callback so, and the captured this is used only after that test.
    std::weak_ptr<ScreenBase> weakSelf = screenSelf();
    confirm.buttonCallback = [weakSelf, this, battleData, position](const gameui::ConfirmationAction& action) {
        if (weakSelf.expired() || action.action != "battle") {
            return;
        }
        startCellBattle(battleData, position);
    };
    gameModelShowView(gameui::confirmationView(std::move(confirm)));
}

void PlanetView::startCellBattle(const Record& battleData, GridPosition position)
{
    const std::shared_ptr<GameEvent> event = addStartedEvent(Record{
        {"t", "battle"}, {"params", battleData}, {"initParams", Record{{"cellPosition", positionKey(position)}}}});
    if (!event) {
        return;
    }
    gameModelShowView(eventScreen(kBattleView, false, event));
}

void PlanetView::clearCellAndSave(PlanetTileData& cell)
{
    // A cell on display is cleared through its view, a cell without one directly on its object.
    // The planet is saved either way.
    if (auto* cellView = dynamic_cast<PlanetCellView*>(cell.view.get())) {
        cellView->clearCell();
    } else if (cell.cell) {
        cell.cell->clearCell();
    }
    if (GameModel* game = GameModel::existing()) {
        game->savePlanetSystem();
    }
}

void PlanetView::touchCellForWalls(const PlanetCellTouch& touch)
{
    if (cellActionGate() || !touch.tileData) {
        return;
    }
    PlanetTileData& cell = *touch.tileData;
    // The armor field decides whether this wall can be fired at; how much of it is left is read
    // from the cell's totalHp below.
    if (!engine::readNumber(engine::field(touch.wallsData, "armor"))) {
        engine::logLine("planet: the wall at " + positionKey(cell.position) + " has no armour; nothing to fire at");
        return;
    }
    // a wall left without armour has nothing to break: it goes, rather than asking for no rockets
    if (cell.totalHp() <= 0) {
        clearCellAndSave(cell);
        return;
    }
    // The confirmation gets the shared cell data, but the callback keeps just the position and
    // hitWall looks the cell up anew, as it may have changed while the question stood open.
    const GridPosition position = cell.position;
    gameui::ConfirmationParams confirm;
    confirm.category = "walls";
    confirm.wallsData = touch.wallsData;
    confirm.tileData = tileDataPtr(position);
    std::weak_ptr<ScreenBase> weakSelf = screenSelf();
    confirm.buttonCallback = [weakSelf, this, position](const gameui::ConfirmationAction& action) {
        if (weakSelf.expired() || action.action != "walls") {
            return;
        }
        // An answer without bombs or damage counts as zero, which takes nothing off the wall.
        hitWall(position, static_cast<int64_t>(action.bombs.value_or(0)), action.damage.value_or(0));
    };
    gameModelShowView(gameui::confirmationView(std::move(confirm)));
}

// Runs once the player has confirmed. A cell that has gone, or has no view to aim at, ends the
// method before the wall is touched or the planet saved.
void PlanetView::hitWall(GridPosition position, int64_t bombs, double damage)
{
    PlanetTileData* cell = model_->tileAtPosition(position);
    auto* cellView = cell ? dynamic_cast<PlanetCellView*>(cell->view.get()) : nullptr;
    if (!cellView) {
        return;
    }
    // the bombs were paid: the ship's bubble may change colour
    if (PlanetUnitView* ship = unitViewOf(model_->tileUnitShip)) {
        resourceUpdatesTimerCallback(*ship);
    }
    // the wall takes the damage and the planet is saved now; the rockets only show it
    cell->setHp({cell->totalHp() - damage, std::nullopt});
    // Read back after setHp rather than computed here. A wall of 50 hit for 30 is set to 20 and
    // stands; hit for 50 it is set to 0 and counts as broken.
    const bool broken = cell->totalHp() <= 0;
    // The object is cleared ahead of the save while the view still shows the wall. The view
    // follows in oncomplete, when the volley is over.
    if (broken && cell->cell) {
        cell->cell->clearCell();
    }
    if (GameModel* game = GameModel::existing()) {
        game->savePlanetSystem();
    }
    // The cell's view may be removed while the rockets fly, so the volley holds it weakly and does
    // nothing on arrival if it is gone or has lost its tile data.
    std::weak_ptr<engine::Group> weakCell = std::static_pointer_cast<engine::Group>(cellView->shared_from_this());
    gameui::EffectParams volley;
    volley.group = unitLayer_.get();
    volley.x2 = cellView->x;
    volley.y2 = cellView->y;
    // A negative count is raised to zero before the narrowing to int.
    volley.bombs = static_cast<int>(std::max<int64_t>(bombs, 0));
    volley.oncomplete = [weakCell, broken](engine::DisplayObject*) {
        const auto shown = std::dynamic_pointer_cast<PlanetCellView>(weakCell.lock());
        if (!shown || !shown->tileData) {
            return;
        }
        if (broken) {
            shown->clearCell();
        } else {
            shown->updateHp();
        }
    };
    gameui::createRocketVolley(volley);
}

void PlanetView::touchCellForLake(const PlanetCellTouch& touch)
{
    if (cellActionGate() || !touch.tileData) {
        return;
    }
    GameModel* game = GameModel::existing();
    auto* ship = game ? dynamic_cast<GameShip*>(game->getShip().get()) : nullptr;
    GameModuleStock* stock = ship ? ship->stock() : nullptr;
    // A missing link anywhere from the game model down to the list leaves crew null, which is
    // treated like an empty crew: the player gets a notice instead of the confirmation.
    ObjectList* crew = stock ? stock->listNamed("spacesuits") : nullptr;
    if (!crew || crew->empty()) {
        postResultTitle("showBattleResult", LOC("alert.noarmy"));
        return;
    }
    gameui::ConfirmationParams confirm;
    confirm.category = "lake";
    confirm.tileData = tileDataPtr(touch.tileData->position);
    std::weak_ptr<ScreenBase> weakSelf = screenSelf();
    confirm.buttonCallback = [weakSelf, this](const gameui::ConfirmationAction& action) {
        if (weakSelf.expired() || action.action != "lakedied") {
            return;
        }
        // A death at the lake can add a dead crew member to some house, so the house badges are
        // worked out again.
        model_->doAlertHouseWithDead();
    };
    gameModelShowView(gameui::confirmationView(std::move(confirm)));
}

// Goes from the event's text back to the cell, the reverse of what touchCellForQuest wrote. An
// absent event, an unreadable position or an unknown cell leaves the planet unchanged and unsaved.
void PlanetView::clearQuestCell(const std::any& gameEvent)
{
    const std::shared_ptr<GameEvent> event = gameEventOf(gameEvent);
    if (!event) {
        return;
    }
    const std::string text = engine::getString(event->data(), "cellPosition");
    const std::optional<GridPosition> position = PlanetViewModel::readPosition(text, "the quest's cell");
    PlanetTileData* cell = position ? model_->tileAtPosition(*position) : nullptr;
    if (!cell) {
        return;
    }
    clearCellAndSave(*cell);
}

// The flags are tried in order and the first one set wins: a result with both "plitka" and
// "finish" opens the next screen and never reaches the finish branch. A result without transition
// data changes nothing.
void PlanetView::onDialogResult(const gameui::ViewResult& result)
{
    if (!result.transitionData || !result.transitionData->_data) {
        return;
    }
    const Record& data = *result.transitionData->_data;
    if (flag(data, "plitka")) {
        // The next screen receives the same event the dialog had, and the quest's cell is cleared
        // as soon as that screen has been requested, without waiting for its result.
        gameui::ShowViewParams show = eventScreen(kPlitkaView, true, result.gameEvent);
        show.data.record["convertion"] = true;
        gameModelShowView(std::move(show));
        clearQuestCell(result.gameEvent);
    } else if (flag(data, "finish")) {
        const std::shared_ptr<GameEvent> event = gameEventOf(result.gameEvent);
        // Dialogs not opened from a cell end here too. The home-attack dialog, for one, carries no
        // cellPosition, so there is no cell to clear and just the panels are refreshed.
        if (event && engine::hasField(event->data(), "cellPosition")) {
            clearQuestCell(result.gameEvent);
        }
        configurePanels();
    } else if (flag(data, "save")) {
        configurePanels();
    } else if (flag(data, "homeAttackBattle")) {
        startHomeAttackBattle();
    }
}

// Dispatches on the name of the screen that closed, so these strings must match the names the
// screens are opened under. The tutorial flag also proves game and game->tutorial non-null, which
// the branches below rely on.
void PlanetView::onViewResult(const gameui::ViewResult& result)
{
    GameModel* game = GameModel::existing();
    const bool tutorial = game && game->tutorial && game->tutorial->isActive();
    const std::string& from = result.fromView;
    if (from == kDialogView) {
        onDialogResult(result);
    } else if (from == kPlitkaView) {
        configurePanels();
    } else if (from == "GameViews.ConverterView") {
        if (tutorial && game->tutorial->currentId == "c_11") {
            tutorialHouseReturned();
        }
        // Runs during the tutorial as well, unlike the factory branch, where the tutorial step
        // replaces the usual check.
        model_->doAlertHouseWithDead();
    } else if (from == "GameViews.CitadelView") {
        calcCitadelCanUpdateUnits();
    } else if (from == "GameViews.FactoryView") {
        if (tutorial) {
            tutorialFactoryReturned();
        } else {
            calcFactoryCanConvert();
        }
    }
}
