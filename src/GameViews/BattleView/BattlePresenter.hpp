#pragma once
// The battle scene's half of the battle: every operation the rules call to show a walk step, a shot with the
// effect of its weapon class, a hit, a death, status markers and toasts, each calling back once when it is over.

#include "GameModel/BattleTables.hpp"
#include "GameViews/BattleViewModel/BattleViewContract.hpp"

#include <engine/timer.hpp>

#include <functional>
#include <memory>
#include <string>

class BattleView;
class TileUnitView;
class GridObjectView;

class BattlePresenter : public BattleViewContract {
public:
    explicit BattlePresenter(BattleView& scene) : scene_(&scene) {}

    void gameModelShowView(const gameui::ShowViewParams& params) override;
    void showActionMenuForUnit(const ActionMenuParams& params) override;
    void showAttackInfo(const AttackInfoParams& params) override;
    void moveTileUnitToTileData(const MoveStepParams& params, ArrivedCallback onArrived) override;
    void doDamageToObject(const DamageShowParams& params, std::function<void()> onDone) override;
    void shootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone) override;
    void neighbourShootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone) override;
    void setColorForObject(const PaletteColor& colour, TileObject& object) override;
    void selectUnitForTilesDamageData(TileUnit& unit) override;
    void showBattleResultAlert(const AlertParams& params) override;
    void collectContainer(TileData& tileData) override;
    void showTopPanelView(const TopPanelParams& params) override;
    void battleDidFinishGameWithParams(const BattleResultParams& params) override;
    void gameStarted() override;
    void shootRobber(TileActor& unitAttacker, TileObject& attackedObject, std::function<void()> done) override;
    void collectRobberContainer(const RobberLoot& loot) override;
    void bombRobberContainers(const std::vector<TileData*>& containers, std::function<void()> onComplete) override;

    // The walk of one step takes this long (1000 times the battle speed).
    static double walkTime();
    // A unit hit without a damage animation waits this long.
    static constexpr double kDamagePause = 500;
    // The class and type of a weapon's effect: the attacker's animation length A and the launch delay L.
    struct ShotTiming {
        bool animated = true;
        double launchPart = 0.5;
    };
    static ShotTiming shotTiming(const std::string& weaponClass, const std::string& weaponType, bool splash);

    // The grass cells around the position turn into radiation ground.
    void spreadRadiation(const battle::GridPosition& around);

    engine::TimerScope timers;

private:
    // Launches the effect of the shot; false when the class draws none (the arrival is then reported at once).
    bool launchEffect(const ShotParams& shot, ScreenPoint from, ScreenPoint to, std::function<void()> arrived);
    void shoot(ShotParams shot, ShotCallback onHit, ShotCallback onDone);
    void later(double ms, std::function<void()> fn);

    BattleView* scene_;
};
