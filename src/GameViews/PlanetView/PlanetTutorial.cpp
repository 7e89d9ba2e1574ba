// The tutorial's steps on the home planet: the player is led into the house, into the first battle, to build the
// factory on the cleared cell and enter it, and is last shown the ship. Each step shows the mask; a tap on the
// expected hole closes it, does the tap for the player and reports it to the tutorial.
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/PlanetView.hpp"
#include "Utils/Globals.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/ui.hpp"

namespace {

constexpr GridPosition kHouseCell{2, 3};
constexpr GridPosition kBattleCell{4, 3};
// The same cell, 3, 2, is written out in PlanetViewModel::createUnitsPlayer where the ship is
// placed, so the two must change together.
constexpr GridPosition kShipCell{3, 2};

// Null unless a game exists and its tutorial is active, which lets callers drop their step with
// one check. The game model keeps ownership, so the pointer is for use on the spot.
ManagerTutorial* runningTutorial()
{
    GameModel* game = GameModel::existing();
    return game && game->tutorial && game->tutorial->isActive() ? game->tutorial.get() : nullptr;
}

void logDesign(const char* eventId)
{
    GameModel* game = GameModel::existing();
    if (game && game->analytics) {
        game->analytics->logGA({"design", Record{{"eventId", eventId}}});
    }
}

} // namespace

void PlanetView::showTutorialMask(const TutorialStep& step, std::function<void(const std::string& key)> callback,
                                  std::map<std::string, std::weak_ptr<engine::DisplayObject>> targets, bool abovePanels)
{
    // tutorialMask holds a single screen, so the old one is closed properly before the new one
    // takes its place.
    closeTutorialMask();
    gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(step);
    // Steps above the panels go into the global group; when there is none they fall back to the
    // planet's own view, like the ordinary steps.
    params.group = abovePanels && GLOBALS.group ? GLOBALS.group.get() : view.get();
    params.targets = std::move(targets);
    // the mask (and the tap area calling this) may go while the callback runs: it runs from its own copy
    auto held = std::make_shared<std::function<void(const std::string&)>>(std::move(callback));
    params.callback = [held](const std::string& key) {
        const auto keep = held;
        // The key may belong to the mask that the callback closes, so the callback gets a copy
        // that outlives it.
        const std::string tapped = key;
        if (*keep) {
            (*keep)(tapped);
        }
    };
    tutorialMask = gameui::addManualScreen(params);
}

void PlanetView::closeTutorialMask()
{
    if (tutorialMask) {
        // The member is emptied before the close, so a call that comes back here meanwhile finds
        // nothing to close. The local pointer keeps the screen alive until its close returns.
        const gameui::ManualScreenPtr mask = std::move(tutorialMask);
        mask->closeManualScreen();
    }
}

// Tells the tutorial which hole was tapped and returns the step to show next. Nothing comes back
// without a game, without a tutorial or when no step follows, and callers then end their chain.
std::optional<TutorialStep> PlanetView::tutorialReport(const std::string& item)
{
    GameModel* game = GameModel::existing();
    if (!game || !game->tutorial) {
        return std::nullopt;
    }
    return game->tutorial->gotCallback({item}).tutorial;
}

// Looks into the panel that is open at the moment of the call, so it must be asked after the panel
// was opened. The weak pointer does not keep the button alive once the panel goes.
std::weak_ptr<engine::DisplayObject> PlanetView::enterButton() const
{
    engine::DisplayObject* enter = buildingInfoView ? buildingInfoView->findByName("onenterbutton") : nullptr;
    return enter ? enter->shared_from_this() : nullptr;
}

void PlanetView::pressEnterButton()
{
    if (!buildingInfoView) {
        return;
    }
    // The cast gives null both for a missing object and for one that is no button, and then
    // nothing is pressed.
    if (auto* enter = dynamic_cast<ui::Button*>(buildingInfoView->findByName("onenterbutton"))) {
        // its action closes the panel that holds it
        const auto keep = std::static_pointer_cast<ui::Button>(enter->shared_from_this());
        keep->manuallyPress();
    }
}

// Picks up the tutorial where the planet screen can begin it. For a current step other than these
// two it shows nothing; the later steps are started by tutorialHouseReturned and
// tutorialFactoryReturned.
void PlanetView::startTutorialSteps()
{
    ManagerTutorial* tutorial = runningTutorial();
    const std::optional<TutorialStep> step = tutorial ? tutorial->getCurrent() : std::nullopt;
    if (!step) {
        return;
    }
    if (step->id == "c_3") {
        logDesign("tutor:step2");
        tutorialHouseSteps(*step);
    } else if (step->id == "c_16") {
        tutorialFactorySteps(*step);
    }
}

// Chains two masks: the first stands in for a tap on the house, the second for a tap on the enter
// button of the panel that the first tap opened.
void PlanetView::tutorialHouseSteps(const TutorialStep& step)
{
    showTutorialMask(step, [this](const std::string& key) {
        // A tap with another key leaves the mask up, so the step waits until the expected hole is
        // hit.
        if (key != "circle_3") {
            return;
        }
        closeTutorialMask();
        // the first house stands there: its information panel opens
        if (PlanetTileData* house = model_->tileAtPosition(kHouseCell)) {
            house->onReleaseTouch();
        }
        const std::optional<TutorialStep> next = tutorialReport("circle_3");
        if (!next) {
            return;
        }
        showTutorialMask(*next,
                         [this](const std::string& enter) {
                             if (enter != "rect_4") {
                                 return;
                             }
                             closeTutorialMask();
                             // The report goes before the press, so the tutorial has already moved
                             // on when the button's action runs.
                             tutorialReport("rect_4");
                             pressEnterButton();
                         },
                         {{"rect_4", enterButton()}});
    });
}

void PlanetView::tutorialFactorySteps(const TutorialStep& step)
{
    showTutorialMask(step, [this](const std::string& key) {
        if (key != "circle_16") {
            return;
        }
        closeTutorialMask();
        // the cell the battle cleared: its build panel opens, and the factory is chosen
        if (PlanetTileData* cleared = model_->tileAtPosition(kBattleCell)) {
            cleared->onReleaseTouch();
        }
        const std::optional<TutorialStep> next = tutorialReport("circle_16");
        // Stays null with fewer than two groups, and tutorialFactoryBuilt then merely closes the
        // build panel. The next mask's callback captures it, which keeps the chosen unit alive
        // until the tap.
        GameObjectPtr factory;
        // The factory is picked by its place as the second group, so a change in the order of the
        // offered buildings changes what the tutorial builds.
        if (arrangeUnitGroups.size() >= 2) {
            factory = arrangeUnitGroups[1].unit;
            // The local pointer keeps the button alive through its own press, even if the press
            // changes arrangeUnitGroups.
            const ui::ButtonPtr choose = arrangeUnitGroups[1].onavatarbutton;
            choose->manuallyPress();
        }
        if (!next) {
            return;
        }
        logDesign("tutor:step8");
        // Searched after the press, so it sees the description view as the choice left it. Without
        // the button the mask still shows, with an empty target for rect_17.
        engine::DisplayObject* build = unitDescriptionView ? unitDescriptionView->findByName("buildButton") : nullptr;
        showTutorialMask(*next,
                         [this, factory](const std::string& tapped) {
                             if (tapped != "rect_17") {
                                 return;
                             }
                             closeTutorialMask();
                             tutorialReport("rect_17");
                             tutorialFactoryBuilt(factory);
                         },
                         {{"rect_17", build ? build->shared_from_this() : nullptr}});
    });
}

// Places the factory through the model, plays the building animation over it and, when that ends,
// opens its panel and puts the mask on the enter button. A missing unit or cell just closes the
// build panel.
void PlanetView::tutorialFactoryBuilt(const GameObjectPtr& unit)
{
    PlanetTileData* cell = model_->tileAtPosition(kBattleCell);
    if (!unit || !cell) {
        showArrangeView(false);
        return;
    }
    // the tutorial's factory is free
    removeArrangePreview();
    // With oldUnit null this is a new building that takes over no id and no generated amount. The
    // call also saves the ship, so the factory is kept even if the animation never ends.
    const PlanetTileUnitPtr built =
        model_->addUnitPlayer({.unit = unit, .player = planetOwners::me, .tileData = cell, .oldUnit = nullptr});
    const PlanetUnitViewPtr shown = built ? addUnitView(built) : nullptr;
    showArrangeView(false);
    if (!shown) {
        return;
    }
    // The finished building stays hidden while the animation plays; the callback below shows it
    // again.
    shown->gameView->isVisible = false;
    // The animation must not keep the view alive: if the unit's view has gone by the end, the lock
    // fails and the tutorial step is not shown.
    std::weak_ptr<PlanetUnitView> weakView = shown;
    buildAnimationTileData(built,
                           [this, weakView] {
                               const PlanetUnitViewPtr view = weakView.lock();
                               if (!view) {
                                   return;
                               }
                               view->gameView->isVisible = true;
                               // The cell is looked up again instead of captured, since
                               // createTileMap may have replaced the tile records while the
                               // animation ran.
                               if (PlanetTileData* factoryCell = model_->tileAtPosition(kBattleCell)) {
                                   factoryCell->onReleaseTouch();
                               }
                               // The answer to the rect_17 report was not passed on to here, so
                               // the step is read from the tutorial itself.
                               ManagerTutorial* tutorial = runningTutorial();
                               const std::optional<TutorialStep> step =
                                   tutorial ? tutorial->getCurrent() : std::nullopt;
                               if (!step) {
                                   return;
                               }
                               showTutorialMask(*step,
                                                [this](const std::string& enter) {
                                                    if (enter != "rect_18") {
                                                        return;
                                                    }
                                                    closeTutorialMask();
                                                    tutorialReport("rect_18");
                                                    pressEnterButton();
                                                },
                                                {{"rect_18", enterButton()}});
                           },
                           {});
}

// Shows the step that is current on coming back from the house. Its tap leads straight into the
// battle on kBattleCell, and a cell without battleData starts it with an empty record.
void PlanetView::tutorialHouseReturned()
{
    ManagerTutorial* tutorial = runningTutorial();
    const std::optional<TutorialStep> step = tutorial ? tutorial->getCurrent() : std::nullopt;
    if (!step) {
        return;
    }
    showTutorialMask(*step, [this](const std::string& key) {
        if (key != "circle_11") {
            return;
        }
        closeTutorialMask();
        tutorialReport("circle_11");
        // the tutorial's battle starts without asking
        PlanetTileData* cell = model_->tileAtPosition(kBattleCell);
        const Record* battle = cell ? engine::findField(cell->cellParams(), "battleData") : nullptr;
        startCellBattle(battle ? *battle : Record::object(), kBattleCell);
    });
}

// Shows four masks in turn, for the resources, the top corners, the ship and the ship's panel,
// each opened from the callback of the one before. If a report brings no next step, the chain
// stops there and finishTutorial is not reached.
void PlanetView::tutorialFactoryReturned()
{
    ManagerTutorial* tutorial = runningTutorial();
    if (!tutorial) {
        return;
    }
    // The step is set directly, not reached by a report, so getCurrent answers for c_21 whatever
    // step was current before.
    tutorial->currentId = "c_21";
    const std::optional<TutorialStep> first = tutorial->getCurrent();
    if (!first) {
        return;
    }
    // the resources' step lies over the resource panel, its hole on the first counter
    std::map<std::string, std::weak_ptr<engine::DisplayObject>> onResources;
    // Either lookup may fail, with no panel or no energy counter; the step is then shown without a
    // target for circle_21.
    auto* panel = dynamic_cast<gameui::ResourcePanelView*>(GLOBALS.panel.get());
    if (gameui::ResourceElement* energy = panel ? panel->element("energy") : nullptr) {
        onResources["circle_21"] = energy->group;
    }
    // from here every tap moves on, wherever it lands
    showTutorialMask(
        *first,
        [this](const std::string&) {
            closeTutorialMask();
            const std::optional<TutorialStep> second = tutorialReport("circle_21");
            if (!second) {
                return;
            }
            // the side menu's step circles the top corners, where the resource bar lies over the screen
            showTutorialMask(
                *second,
                [this](const std::string&) {
                    closeTutorialMask();
                    const std::optional<TutorialStep> third = tutorialReport("circle_22");
                    if (!third) {
                        return;
                    }
                    const PlanetTileUnitPtr& shown = model_->tileUnitShip;
                    std::map<std::string, std::weak_ptr<engine::DisplayObject>> onShip;
                    if (shown && shown->view) {
                        onShip["circle_23"] = shown->view;
                    }
                    showTutorialMask(
                        *third,
                        [this](const std::string&) {
                            closeTutorialMask();
                            // Asked for again at the tap, since the ship's unit may have been
                            // replaced while the mask was up. Without one the panel is opened for
                            // kShipCell.
                            const PlanetTileUnitPtr& ship = model_->tileUnitShip;
                            // The panel is opened before the last mask is made, because that mask
                            // takes buildingInfoView as its target.
                            showBuildingInfoView(true, ship, model_->tileAtPosition(ship ? ship->position : kShipCell));
                            const std::optional<TutorialStep> last = tutorialReport("circle_23");
                            if (!last) {
                                return;
                            }
                            // the last step's hole shows the ship's panel whole
                            std::map<std::string, std::weak_ptr<engine::DisplayObject>> onPanel;
                            if (buildingInfoView) {
                                onPanel["rect_24"] = buildingInfoView;
                            }
                            showTutorialMask(
                                *last,
                                [this](const std::string&) {
                                    closeTutorialMask();
                                    showBuildingInfoView(false, nullptr, nullptr);
                                    GameModel* game = GameModel::existing();
                                    if (!game) {
                                        return;
                                    }
                                    // The tutorial is told to end before the panels are set up and
                                    // the ship is saved, so both happen after it.
                                    if (game->tutorial) {
                                        game->tutorial->finishTutorial();
                                    }
                                    configurePanels();
                                    logDesign("tutor:finish");
                                    game->saveShip();
                                },
                                std::move(onPanel));
                        },
                        std::move(onShip));
                },
                {}, true);
        },
        std::move(onResources), true);
}
