/*
 * Lets a BattleViewModel play a battle without a screen and leaves a trace that a test can read
 * afterwards. `installOn` links model and view both ways, and `attachViews` then hands display
 * objects to the cells and units the model holds at that moment. From there the model drives: an
 * override notes the call, keeps its parameters where a test may want them, and passes a
 * completion to `later`, which runs it inline or through `timers_`. Completions re-enter the
 * model, so with no delays set a whole chain of steps can unfold inside one call.
 */
#pragma once
// A presenter of the battle that shows nothing: it logs every call of the view contract, answers completions at
// once or after set virtual delays (always in the contract's order), gives every grid object a fixed screen
// point, and closes the dialogues the battle opens with the flag a test sets.

#include "GameViews/BattleViewModel.hpp"

#include <engine/timer.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace battletest {

// A display object at a fixed point that remembers the hit points it was told.
class PointView : public BattleObjectView {
public:
    explicit PointView(ScreenPoint at) : at_(at) {}
    // The point stays as constructed: a turn or a hit is only recorded, so a unit that moves to
    // another cell still reports its first position.
    ScreenPoint position() const override { return at_; }
    void updateHp(const HpValues& hp) override { shownHp.push_back(hp); }
    void turnToX(int column) override { turnedTo.push_back(column); }
    void updateResponse(double response) override { shownResponses.push_back(response); }
    void updateTileTypeInfo(bool animated) override { redrawnTypes.push_back(animated); }
    // These lists grow with each update and are not cleared here, so the last element is the
    // latest value shown.
    std::vector<HpValues> shownHp;
    std::vector<int> turnedTo;
    std::vector<double> shownResponses;
    std::vector<bool> redrawnTypes;

private:
    ScreenPoint at_;
};

class RecordingBattleView : public BattleViewContract {
public:
    // Installs itself on the model.
    static std::shared_ptr<RecordingBattleView> installOn(BattleViewModel& model)
    {
        // The back pointer is set before `installView`, so a call the model makes on the view
        // during installation already finds it.
        auto view = std::make_shared<RecordingBattleView>();
        view->model = &model;
        model.installView(view);
        return view;
    }

    // Gives every cell, unit and the ship a display object at its own point.
    void attachViews()
    {
        // Objects that already have a view keep it along with its recorded history, so this can
        // run again after new units appear and fills only the gaps.
        for (const auto& [key, cell] : model->getTileDataArray()) {
            if (!cell->view) {
                cell->view = std::make_shared<PointView>(pointOf(cell->position));
            }
        }
        for (const auto& unit : model->getUnits()) {
            if (!unit->view) {
                unit->view = std::make_shared<PointView>(pointOf(unit->position));
            }
        }
        // The ship gets the origin instead of a point from its cell, unless it already has a view.
        if (model->tileUnitShip && !model->tileUnitShip->view) {
            model->tileUnitShip->view = std::make_shared<PointView>(ScreenPoint{0, 0});
        }
    }
    // Columns are 150 apart and rows 100, starting at (100, 100): cell x 2, y 1 lands at (400,
    // 200).
    static ScreenPoint pointOf(GridPosition p) { return {100.0 + 150.0 * p.x, 100.0 + 100.0 * p.y}; }

    // Milliseconds before a completion of that operation ("shoot", "damage", "move", "dialog", ...); 0 calls back
    // before the operation returns (a dialogue closes on the next frame).
    std::map<std::string, double> delays;
    // The flag the next dialogue closes with; none closes it without one; no close at all while `holdDialogs`.
    std::optional<std::string> dialogFlag = "finish";
    bool holdDialogs = false;

    // Names are added before the operation's completion runs, so calls triggered by an immediate
    // completion stand after the call that caused them.
    std::vector<std::string> calls;
    std::vector<gameui::ShowViewParams> shownViews;
    std::vector<ActionMenuParams> menus;
    std::vector<TopPanelParams> topPanels;
    std::vector<BattleResultParams> results;
    std::vector<TileUnit*> statusRedraws;
    int started = 0;

    // Counts exact matches of the whole name; an unknown name gives 0.
    size_t count(const std::string& name) const
    {
        size_t n = 0;
        for (const std::string& call : calls) {
            n += call == name;
        }
        return n;
    }

    void gameModelShowView(const gameui::ShowViewParams& params) override
    {
        calls.push_back("gameModelShowView");
        shownViews.push_back(params);
        // Other views are only recorded and get no result. A held dialogue is recorded too, but
        // the test must then deliver its result to the model itself.
        if (params.view != "GameViews.DialogView" || holdDialogs) {
            return;
        }
        // The flag is copied when the dialogue opens, so changing `dialogFlag` while it is pending
        // affects only later dialogues.
        std::optional<std::string> flag = dialogFlag;
        later(
            "dialog",
            [this, flag] {
                gameui::ViewResult result;
                result.fromView = "GameViews.DialogView";
                result.dialogId = "1";
                // With the flag "finish" the record becomes value 0 and finish true; without a
                // flag only value 0 is sent.
                engine::Record flags = {{"value", 0}};
                if (flag) {
                    flags[*flag] = true;
                }
                result.transitionData = Resource::newWithData(nullptr, flags);
                // The result goes through a timer even at zero delay, so the model finishes the
                // call that opened the dialogue before it handles the close.
                model->handleViewResult(result);
            },
            true);
    }
    void showActionMenuForUnit(const ActionMenuParams& params) override
    {
        calls.push_back("showActionMenuForUnit");
        menus.push_back(params);
    }
    void showAttackInfo(const AttackInfoParams&) override { calls.push_back("showAttackInfo"); }
    void moveTileUnitToTileData(const MoveStepParams& params, ArrivedCallback onArrived) override
    {
        calls.push_back("moveTileUnitToTileData");
        // Only the pointers are kept, so the unit and the cell must outlive a delayed move. If
        // either is null, the arrival is never reported.
        TileUnit* unit = params.tileUnit;
        TileData* cell = params.tileData;
        later("move", [onArrived, unit, cell] {
            if (onArrived && unit && cell) {
                onArrived(*unit, *cell);
            }
        });
    }
    void doDamageToObject(const DamageShowParams& params, std::function<void()> onDone) override
    {
        calls.push_back("doDamageToObject");
        // Anything but an explicit true completes at once and ignores the "damage" delay.
        if (params.willDamage != true) {
            if (onDone) {
                onDone();
            }
            return;
        }
        later("damage", [onDone] {
            if (onDone) {
                onDone();
            }
        });
    }
    void shootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone) override
    {
        calls.push_back("shootFromObjectToObject");
        shots.push_back(shot);
        // Neighbour shots have a delay key of their own, "neighbourShoot", so the two kinds can be
        // timed apart.
        shoot("shoot", shot, std::move(onHit), std::move(onDone));
    }
    void neighbourShootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone) override
    {
        calls.push_back("neighbourShootFromObjectToObject");
        shots.push_back(shot);
        shoot("neighbourShoot", shot, std::move(onHit), std::move(onDone));
    }
    // Adds nothing to `calls`; a repeated colouring of the same object overwrites the earlier one,
    // so only its latest colour can be checked.
    void setColorForObject(const PaletteColor& colour, TileObject& object) override { colours[&object] = colour; }
    void selectUnitForTilesDamageData(TileUnit& unit) override
    {
        calls.push_back("selectUnitForTilesDamageData");
        statusRedraws.push_back(&unit);
    }
    void showBattleResultAlert(const AlertParams& params) override
    {
        calls.push_back("showBattleResultAlert");
        alerts.push_back(params);
    }
    void collectContainer(TileData& tileData) override
    {
        calls.push_back("collectContainer");
        // The container is collected at once, inside this call, whatever `delays` holds.
        model->collectContainerOf(tileData);
    }
    void showTopPanelView(const TopPanelParams& params) override
    {
        calls.push_back("showTopPanelView");
        topPanels.push_back(params);
    }
    void battleDidFinishGameWithParams(const BattleResultParams& params) override
    {
        calls.push_back("battleDidFinishGameWithParams");
        results.push_back(params);
    }
    void gameStarted() override
    {
        calls.push_back("gameStarted");
        ++started;
    }
    void shootRobber(TileActor&, TileObject&, std::function<void()> done) override
    {
        calls.push_back("shootRobber");
        // The delay key here is "robber", not the method's name.
        later("robber", [done] {
            if (done) {
                done();
            }
        });
    }
    void collectRobberContainer(const RobberLoot& loot) override
    {
        calls.push_back("collectRobberContainer");
        loots.push_back(loot);
        // The loot is recorded first and then stored in the model at once, with no delay.
        model->storeRobberLoot(loot);
    }
    void bombRobberContainers(const std::vector<TileData*>&, std::function<void()> onComplete) override
    {
        calls.push_back("bombRobberContainers");
        // One completion under the key "bomb" covers the whole list of cells, even an empty one.
        later("bomb", [onComplete] {
            if (onComplete) {
                onComplete();
            }
        });
    }

    // Not owned, and null until `installOn` sets it. Dialogue results, container pickups and
    // `attachViews` use it unchecked, so the model must outlive any pending dialogue.
    BattleViewModel* model = nullptr;
    std::vector<ShotParams> shots;
    std::vector<AlertParams> alerts;
    std::vector<RobberLoot> loots;
    // Keyed by address, so look an object up while it is still alive.
    std::map<const TileObject*, PaletteColor> colours;

private:
    void shoot(const std::string& kind, const ShotParams& shot, ShotCallback onHit, ShotCallback onDone)
    {
        // Hit and done share one delay and run back to back, hit first: with "shoot" at 300 both
        // come at 300 ms. The shot is captured by copy because the caller's reference may be gone
        // by then.
        later(kind, [shot, onHit, onDone] {
            if (onHit) {
                onHit(shot);
            }
            if (onDone) {
                onDone(shot);
            }
        });
    }
    // Runs at once without a delay (or on the next frame when `timed`), else after the delay.
    void later(const std::string& kind, std::function<void()> fn, bool timed = false)
    {
        // Looked up with `find` so that reading an unset kind does not add an entry. The delay is
        // fixed here, and later changes to `delays` do not move a pending completion.
        const auto found = delays.find(kind);
        const double delay = found == delays.end() ? 0 : found->second;
        // A missing, zero or negative delay runs `fn` before the operation returns, unless `timed`
        // asks for the timer. With "move" at 250 the arrival waits for the engine's timers to
        // advance that far.
        if (delay <= 0 && !timed) {
            fn();
            return;
        }
        timers_.performWithDelay(delay, [fn](const engine::TimerEvent&) { fn(); });
    }

    engine::TimerScope timers_;
};

} // namespace battletest
