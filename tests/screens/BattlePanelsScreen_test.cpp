// The battle's panels drawn on offscreen GL with the shipped data: the ship phase's top panel, a turn with the
// wait button and a three-weapon picker, placement with a unit dragged over a green cell, a win's and a lost home
// attack's result window, and the hit-point badges with each kind of preview.
#include "BattleScreenFixture.hpp"

#include "BusinessLayer/GameObjects/GameUnit.hpp"

#include <engine/random.hpp>
#include <engine/touch.hpp>

namespace {

using namespace screentest;
using battle::UnitOwners;

// Puts the battle's panels into chosen states and checks the result mostly by counting pixels of a
// known colour inside a view's bounds. A test opens the battle with openHome, sets the state
// directly through the scene, its model, its presenter or touches, and runs some frames before
// calling draw. The pixel and count checks then read that picture, so a state changed after draw
// needs another draw before its pixels are checked. Checks on buttons, texts and views look at the
// live objects instead.
const Rgba kGreen = {177, 225, 95, 255};
const Rgba kRed = {255, 64, 32, 255};

class BattlePanelsScreen : public BattleScreenTest {
protected:
    // The base class seeds the random generator with 35 before the game starts, so the random
    // choices repeat from run to run; another seed may give a different battle.
    BattlePanelsScreen() : BattleScreenTest(35) {}
    // Returns the first unit of the player that has at least this many weapons and a view on the
    // scene, or null when none fits, so callers assert on the result before using it.
    static std::shared_ptr<TileUnit> ownUnit(BattleView& scene, size_t weapons)
    {
        for (const auto& unit : scene.model()->getUnits(UnitOwners::me)) {
            if (unit->tileWeaponStandarts.size() >= weapons && unit->view) {
                return unit;
            }
        }
        return nullptr;
    }
    static engine::Bounds boundsOf(const engine::DisplayObject& object) { return object.contentBounds(); }
    // Clips the bounds to the 1334 by 750 window before counting, so a view that hangs over an
    // edge is judged by its visible part. Fractions are cut off: a left edge at 10.7 counts from
    // 10.
    int countIn(const Rgba& colour, const engine::Bounds& b, int tolerance = 6) const
    {
        return count(colour, std::max(0, static_cast<int>(b.xMin)), std::max(0, static_cast<int>(b.yMin)),
                     std::min(1334, static_cast<int>(b.xMax)), std::min(750, static_cast<int>(b.yMax)), tolerance);
    }
};

TEST_F(BattlePanelsScreen, TheShipPhasePanelWithItsPricesAndADimmedRepair)
{
    auto scene = openHome();
    ASSERT_TRUE(scene);
    // This stock returns in the last check: the gun's label shows the price, a slash and the bombs
    // held, so a price of 10 must read 10/150.
    spacegame::setResource("bombs", 150);
    spacegame::setResource("metals", 35);
    scene->showTopPanel({true, 0, -10, -1});
    ActionMenuParams menu;
    menu.show = true;
    menu.unit = scene->model()->tileUnitShip.get();
    scene->showActionMenu(menu);
    run(20);
    draw("battle_ship_phase_panel");
    BattleHud& hud = *scene->hud;
    EXPECT_FALSE(hud.queueW.buttons["repair"]->enabled());
    EXPECT_GT(countIn(kGreen, boundsOf(*hud.queueW.raundText)), 20);
    // The hud holds the gun button under a more general type; the cast gives null if it is no
    // PriceButton, and the assert below stops the test before the price is read.
    auto* gun = dynamic_cast<gameui::PriceButton*>(hud.queueW.gunButton.get());
    ASSERT_TRUE(gun && gun->price);
    EXPECT_EQ(gun->price->prices.begin()->second.text->getText(), engine::numberToText(hud.gunPrice()) + "/150");
}

TEST_F(BattlePanelsScreen, AUnitsTurnWithTheWaitButtonAndAThreeWeaponPicker)
{
    // A crew member with three weapons joins the squad.
    battlescene::addToStock(battlescene::crewWithWeapons("1", {"3", "10"}));
    // The stock is filled before this call because openHome both opens the battle and places the
    // squad.
    auto scene = openHome();
    ASSERT_TRUE(scene);
    auto unit = ownUnit(*scene, 3);
    ASSERT_TRUE(unit);
    // Its turn: the rules select it and show its menu; an automatic step still pending goes stale.
    BattleViewModel& battle = *scene->model();
    // The first round's ship phase is skipped before.
    if (battle.activeMolly) {
        battle.onActionSkipTurn();
    }
    battle.countSelection();
    // The selection is written into the model by hand before selectUnit, so the unit whose turn
    // begins is also the one the model holds as selected.
    battle._selectedUnit = unit;
    unit->selectUnit({1, std::nullopt});
    run(30);
    draw("battle_turn_picker");
    ASSERT_TRUE(scene->hud->actionMenu && scene->hud->actionMenu->spacesuitview);
    EXPECT_EQ(scene->hud->actionMenu->pickerButtons.size(), 3u);
    // The window and its round buttons are drawn at the bottom centre.
    const engine::Bounds picker = boundsOf(*scene->hud->actionMenu->spacesuitview);
    EXPECT_GT(picker.yMin, 500);
    // 667 is half the window's width of 1334, so these two checks make the picker straddle the
    // middle without demanding exact centring.
    EXPECT_LT(picker.xMin, 667);
    EXPECT_GT(picker.xMax, 667);
    // The middle weapon button's round picture (its light green) is drawn.
    const engine::Bounds middle = boundsOf(*scene->hud->actionMenu->pickerButtons[1]);
    EXPECT_GT(countIn({201, 214, 107, 255}, middle, 40), 100);
}

TEST_F(BattlePanelsScreen, PlacementWithAUnitDraggedOverAGreenCell)
{
    // The empty first argument leaves the set-up unchanged, and false skips placing the squad, so
    // the arrange view is still open with units to drag.
    auto scene = openHome({}, false);
    ASSERT_TRUE(scene && scene->arrangeView);
    const auto& row = *scene->arrangeView->arrangeUnitGroups.front();
    // Touches are given in window coordinates, so the point inside the row's group is converted
    // first.
    const engine::Point from = row.group->localToContent(ArrangeView::kPictureSize / 2 + 4, 80);
    engine::input::touch(engine::TouchPhase::began, from.x, from.y);
    TileData* target = nullptr;
    // There is no break, so the last marked cell in cellsInOrder's order becomes the target.
    for (TileData* cell : scene->model()->cellsInOrder()) {
        if (cell->selectedForPlayerArrange) {
            target = cell;
        }
    }
    ASSERT_TRUE(target);
    const engine::Bounds cell = boundsOf(*scene->gridView(*target)->background);
    // The finger is held 10 pixels below the cell's centre and stays down through the run and the
    // draw, so the dragged picture is still there to be checked; the touch ends after the checks.
    engine::input::touch(engine::TouchPhase::moved, (cell.xMin + cell.xMax) / 2, (cell.yMin + cell.yMax) / 2 + 10);
    run(10);
    draw("battle_placement_drag");
    // The highlighted cell shows the green around the dragged picture.
    EXPECT_GT(countIn(kGreen, cell, 30), 200);
    EXPECT_TRUE(scene->view->findByName("arrangeDrag"));
    engine::input::touch(engine::TouchPhase::ended, (cell.xMin + cell.xMax) / 2, (cell.yMin + cell.yMax) / 2);
}

TEST_F(BattlePanelsScreen, AWinsWindowWithTheDeadMidDeathAndAContainer)
{
    auto scene = openHome();
    ASSERT_TRUE(scene);
    BattleResultParams params;
    params.title = LOC("battle.win");
    for (const auto& enemy : scene->model()->getUnits(UnitOwners::enemy)) {
        params.resultItems.push_back(enemy->unit);
    }
    params.resultItems.push_back(GameModel::instance().generateContainerWithComponent(engine::Record(1)));
    // The result goes straight to the battle's contract, so the window can be tested without
    // playing the battle to its end.
    scene->model()->contract().battleDidFinishGameWithParams(params);
    run(40);
    draw("battle_result_win");
    ASSERT_TRUE(scene->gameResultView);
    // Outside the window the veils darken the battle.
    const Rgba corner = pixel(20, 20);
    // The three channels add up to 765 for white, so a sum under 200 means an average below 67 per
    // channel.
    EXPECT_LT(corner[0] + corner[1] + corner[2], 200);
    // The strip shows something in its first item's place.
    const engine::Bounds first = boundsOf(*scene->gameResultView->viewItems.front().group);
    EXPECT_GT(first.width(), 10);
}

TEST_F(BattlePanelsScreen, ALostHomeAttacksWindowWithRedLosses)
{
    auto scene = openHome();
    ASSERT_TRUE(scene);
    BattleResultParams params;
    params.title = LOC("battle.homelose");
    params.resultResources = {Resource::newWithData(ResourceTypes::type("features", "metals"), {{"value", -120}}),
                              Resource::newWithData(ResourceTypes::type("features", "food"), {{"value", -75}})};
    auto built = GameModel::instance().objects->gameBuildings(
        GameUnitsParams{engine::Record::array({engine::Record{{"id", "farm_2"}}}), "human"});
    // If the data gives no such building, the window is still tested with the two resource losses.
    if (!built.empty()) {
        params.resultBuildings = {built.front()};
    }
    scene->model()->contract().battleDidFinishGameWithParams(params);
    run(40);
    draw("battle_result_homelose");
    ASSERT_TRUE(scene->gameResultView);
    const engine::Bounds loss = boundsOf(*scene->gameResultView->viewItems.front().group);
    EXPECT_GT(countIn(kRed, loss, 12), 50);
}

TEST_F(BattlePanelsScreen, BadgesAndEachKindOfPreview)
{
    auto scene = openHome();
    ASSERT_TRUE(scene);
    std::vector<std::shared_ptr<TileUnit>> enemies;
    for (const auto& enemy : scene->model()->getUnits(UnitOwners::enemy)) {
        // The previews are later looked up through the unit's place on the grid, so enemies
        // without a view are passed over.
        if (enemy->view) {
            enemies.push_back(enemy);
        }
    }
    // The damage and barrier previews go to different enemies, and the repair to a unit of the
    // player, so all three stand in one picture.
    ASSERT_GE(enemies.size(), 2u);
    AttackOutcome hit;
    hit.kHpArmor = 10;
    hit.kHpLife = 20;
    hit.toDamageLife = std::pair{5.0, 10.0};
    AttackInfoParams damage;
    damage.show = true;
    damage.damageData = hit;
    damage.critical = 25;
    damage.toDefender = enemies[0].get();
    scene->presenter()->showAttackInfo(damage);
    AttackInfoParams barrier;
    barrier.show = true;
    barrier.accuracy = 40;
    barrier.barriers = true;
    barrier.toDefender = enemies[1].get();
    scene->presenter()->showAttackInfo(barrier);
    auto own = ownUnit(*scene, 1);
    ASSERT_TRUE(own);
    AttackOutcome repair;
    repair.kHpArmor = 5;
    // The sign makes this a repair: minus 20 to minus 10 gives armour back, while the hit above
    // takes 5 to 10 from life.
    repair.toDamageArmor = std::pair{-20.0, -10.0};
    AttackInfoParams heal;
    heal.show = true;
    heal.damageData = repair;
    heal.toDefender = own.get();
    scene->presenter()->showAttackInfo(heal);
    run(5);
    draw("battle_badges_previews");
    auto* barrierView = scene->gridView(*enemies[1])->attackInfoView.get();
    ASSERT_TRUE(barrierView);
    EXPECT_GT(countIn(kRed, boundsOf(*barrierView), 12), 8);
    auto* repairView = scene->gridView(*own)->attackInfoView.get();
    ASSERT_TRUE(repairView);
    // The repair's plate is the green one.
    const engine::Bounds plate = boundsOf(*repairView);
    EXPECT_GT(count({63, 122, 46, 255}, static_cast<int>(plate.xMin), static_cast<int>(plate.yMin),
                    static_cast<int>(plate.xMax), static_cast<int>(plate.yMax), 30),
              20);
    // Every unit carries its badge.
    EXPECT_TRUE(scene->gridView(*enemies[0])->unitInfo);
}

} // namespace
