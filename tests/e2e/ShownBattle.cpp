/*
 * Answers questions about the battle scene and plays it in plain values, so a caller needs none of
 * the battle's classes. Each query looks the scene up again and gives false, zero, nullptr or
 * nothing when the battle, or the part asked about, is absent. The actions on a running battle
 * pass the scene found here to the battlescene helpers, which do the work. Call await first, since
 * the rest does not wait for the scene to come.
 */
#include "ShownBattle.hpp"

#include "support/BattlePlay.hpp"

#include "GameViews/BattleView/TileViews.hpp"

namespace shownbattle {

namespace {

// The cast gives null both when no scene stands under the path and when one of another type does,
// so every caller tests the result before use.
std::shared_ptr<BattleView> scene()
{
    return std::dynamic_pointer_cast<BattleView>(engine::scenes::getScene(BattleView::kPath));
}

} // namespace

bool await(engine::testing::TestDriver& driver)
{
    return battlescene::awaitBattle(driver) != nullptr;
}

bool placing()
{
    const auto shown = scene();
    return shown && shown->arrangeView;
}

bool hasBackButton()
{
    const auto shown = scene();
    return shown && shown->hud && shown->hud->queueW.backButton;
}

bool resultWindowOpen()
{
    const auto shown = scene();
    return shown && shown->gameResultView;
}

std::optional<std::pair<int, int>> firstRowPosition()
{
    const auto shown = scene();
    if (!shown || !shown->arrangeView || shown->arrangeView->arrangeUnitGroups.empty()) {
        return std::nullopt;
    }
    // A listed unit may not stand on the grid yet; the onGrid check keeps its coordinates from
    // passing for a real cell.
    const GridPosition at = shown->arrangeView->arrangeUnitGroups.front()->unit->position;
    return at.onGrid() ? std::optional(std::pair{at.x, at.y}) : std::nullopt;
}

int waitedUnits()
{
    const auto shown = scene();
    if (!shown) {
        return 0;
    }
    int waited = 0;
    for (const auto& unit : shown->model()->getUnits(battle::UnitOwners::me)) {
        waited += unit->waitedTurn ? 1 : 0;
    }
    return waited;
}

engine::DisplayObject* cellView(int x, int y)
{
    const auto shown = scene();
    // Each lookup runs only if the one before found something, so a missing battle, cell or view
    // ends as nullptr.
    TileData* cell = shown ? shown->model()->tileAtPosition({x, y}) : nullptr;
    GridObjectView* view = cell ? shown->gridView(*cell) : nullptr;
    return view ? view->background.get() : nullptr;
}

engine::DisplayObject* unitViewAt(int x, int y)
{
    const auto shown = scene();
    TileData* cell = shown ? shown->model()->tileAtPosition({x, y}) : nullptr;
    TileUnit* unit = cell ? shown->model()->otherUnitInTile(*cell) : nullptr;
    TileUnitView* view = unit ? shown->unitView(*unit) : nullptr;
    return view ? view->gameView.get() : nullptr;
}

std::optional<double> poolsAt(int x, int y)
{
    const auto shown = scene();
    TileData* cell = shown ? shown->model()->tileAtPosition({x, y}) : nullptr;
    TileUnit* unit = cell ? shown->model()->otherUnitInTile(*cell) : nullptr;
    if (!unit) {
        return std::nullopt;
    }
    const HpValues hp = unit->getHp();
    // A pool without a value counts as zero: armour 30 and no life value give 30. A result of 0
    // therefore still means that a unit stands there, unlike nothing.
    return hp.kHpArmor.value_or(0) + hp.kHpLife.value_or(0);
}

bool dragSquad(engine::testing::TestDriver& driver)
{
    const auto shown = scene();
    return shown && battlescene::dragSquad(*shown, driver);
}

void weaken(bool playersSide)
{
    // Without a battle this does nothing and reports nothing, so the scene must be up before the
    // call.
    if (const auto shown = scene()) {
        battlescene::weaken(*shown, playersSide ? battle::UnitOwners::me : battle::UnitOwners::enemy);
    }
}

bool playToTheEnd(engine::testing::TestDriver& driver, bool waitOnly)
{
    const auto shown = scene();
    return shown && battlescene::playToTheEnd(*shown, driver,
                                              waitOnly ? battlescene::Play::waitOnly : battlescene::Play::attack);
}

bool closeResult(engine::testing::TestDriver& driver)
{
    const auto shown = scene();
    return shown && battlescene::closeResult(*shown, driver);
}

} // namespace shownbattle
