// The placement window on the shipped data, driven by touches: picking a unit up, releasing it between the drop
// zones or inside one, a cancelled touch, the last unit beginning the fight, the start button with a unit left
// over, the stats block of a row, and the tutorial's demonstration.
#include "support/BattleScene.hpp"

#include "BusinessLayer/BaseObjects/BaseUnitDroidSoldier.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerTutorial.hpp"

#include <engine/random.hpp>
#include <engine/testing.hpp>
#include <engine/touch.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using battle::UnitOwners;

// Plays the placement window through real touch phases at positions read from the screen, and
// collects the ids of the analytics design events in the order they are sent. The tests compare
// the grid, the panel and this list after each touch.
class BattlePlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::seedRandom(135);
        ASSERT_TRUE(battlescene::startAtHome());
        // The sink captures the fixture, so it must not be called after the fixture is gone.
        // TearDown resets the game model before that.
        GameModel::instance().analytics->setDesignEventSink(
            [this](const engine::Record& data) { design.push_back(engine::getString(data, "eventId")); });
    }
    void TearDown() override
    {
        engine::scenes::removeScene(BattleView::kPath);
        GameModel::resetInstance();
        resetGlobals();
    }
    // Unlike a battle with a placed squad, this one stops at the placement window, with the units
    // still off the grid.
    std::shared_ptr<BattleView> openHomeBattle()
    {
        auto [setUp, position] = battlescene::homeBattleCell();
        EXPECT_TRUE(setUp.is_object());
        auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
        driver.frames(2);
        return scene;
    }
    // Uses content bounds, so the result is in the same coordinates that the touches are given in,
    // wherever the object sits in the display tree.
    static engine::Point centreOf(const engine::DisplayObject& object)
    {
        const engine::Bounds b = object.contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    static engine::Point cellCentre(BattleView& scene, TileData& cell)
    {
        return centreOf(*scene.gridView(cell)->background);
    }
    // Where a row's picture is on screen.
    static engine::Point pictureOf(const ArrangeView::Row& row)
    {
        // The point is local to the row and is converted at the time of the call, so it has to be
        // asked for again if the row may have moved.
        return row.group->localToContent(ArrangeView::kPictureSize / 2 + 4, 80);
    }
    // Picks the row's unit up, moves it to (x, y) and lets go (or the system cancels the touch).
    void dragRow(const ArrangeView::Row& row, engine::Point to, bool cancel = false)
    {
        // The touch passes through the half-way point before the target, as a finger would, and
        // then ends or is cancelled at the target itself.
        const engine::Point from = pictureOf(row);
        driver.touch(engine::TouchPhase::began, from.x, from.y);
        driver.touch(engine::TouchPhase::moved, (from.x + to.x) / 2, (from.y + to.y) / 2);
        driver.touch(engine::TouchPhase::moved, to.x, to.y);
        driver.touch(cancel ? engine::TouchPhase::cancelled : engine::TouchPhase::ended, to.x, to.y);
    }
    // Lists the cells that are offered as drop zones at this moment. The list is filled by a press
    // on a row and empty again after the release, so it must be read while the touch is held.
    static std::vector<TileData*> marked(BattleViewModel& battle)
    {
        std::vector<TileData*> cells;
        for (TileData* cell : battle.cellsInOrder()) {
            if (cell->selectedForPlayerArrange) {
                cells.push_back(cell);
            }
        }
        return cells;
    }

    engine::testing::TestDriver driver;
    std::vector<std::string> design;
};

TEST_F(BattlePlacement, AReleaseBetweenZonesChangesNothingAndOneInsidePlacesGreysAndEnablesStart)
{
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene && scene->arrangeView);
    BattleViewModel& battle = *scene->model();
    ArrangeView& panel = *scene->arrangeView;
    // At least two rows are needed: with a single one, placing its unit would begin the fight and
    // remove the panel that the test goes on reading.
    ASSERT_GE(panel.arrangeUnitGroups.size(), 2u);
    const auto& row = *panel.arrangeUnitGroups.front();
    EXPECT_FALSE(panel.buttonStartBattle->enabled());

    // The press offers the free cells of the three left columns.
    const engine::Point from = pictureOf(row);
    driver.touch(engine::TouchPhase::began, from.x, from.y);
    const std::vector<TileData*> offered = marked(battle);
    ASSERT_GE(offered.size(), 2u);
    EXPECT_TRUE(std::all_of(offered.begin(), offered.end(), [](TileData* c) { return c->position.x <= 3; }));
    EXPECT_TRUE(driver.find("arrangeDrag"));
    // A drag must not scroll the list under the finger. Scrolling comes back on release, even when
    // nothing was placed.
    EXPECT_TRUE(panel.scrollView->verticalScrollDisabled);
    // Half-way between two cells of one column lies outside both zones.
    const engine::Point a = cellCentre(*scene, *offered[0]), b = cellCentre(*scene, *offered[1]);
    const engine::Point between{(a.x + b.x) / 2, (a.y + b.y) / 2};
    driver.touch(engine::TouchPhase::moved, between.x, between.y);
    // The release misses both zones, so everything the press changed is undone: the unit stays off
    // the grid, the row keeps full opacity, the marks and the dragged picture go, and no event is
    // sent.
    driver.touch(engine::TouchPhase::ended, between.x, between.y);
    EXPECT_FALSE(row.unit->position.onGrid());
    EXPECT_FLOAT_EQ(row.group->alpha, 1);
    EXPECT_FALSE(panel.buttonStartBattle->enabled());
    EXPECT_TRUE(marked(battle).empty());
    EXPECT_FALSE(driver.find("arrangeDrag"));
    EXPECT_FALSE(panel.scrollView->verticalScrollDisabled);
    EXPECT_TRUE(design.empty());

    // Inside a zone, a little off the cell's centre.
    TileData* target = offered[1];
    // The release need not hit the centre: 40 to the side and 20 up still falls into the cell's
    // zone.
    dragRow(row, {cellCentre(*scene, *target).x + 40, cellCentre(*scene, *target).y - 20});
    EXPECT_EQ(row.unit->position, target->position);
    EXPECT_TRUE(row.unit->view);
    EXPECT_FLOAT_EQ(row.group->alpha, 0.5f);
    // One placed unit is enough to enable the start button. The others may still be waiting in the
    // panel.
    EXPECT_TRUE(panel.buttonStartBattle->enabled());
    EXPECT_TRUE(marked(battle).empty());
    EXPECT_EQ(design, std::vector<std::string>{"tutor:step5a"});

    // The placed row no longer picks its unit up.
    const engine::Point again = pictureOf(row);
    // The press on a greyed row must offer no cells, otherwise a unit could be placed twice.
    driver.touch(engine::TouchPhase::began, again.x, again.y);
    EXPECT_TRUE(marked(battle).empty());
    driver.touch(engine::TouchPhase::ended, again.x, again.y);
}

TEST_F(BattlePlacement, ACancelledTouchPlacesAndTheLastUnitBeginsTheFightWithTheEnemiesDrawn)
{
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene && scene->arrangeView);
    BattleViewModel& battle = *scene->model();
    // Enemies exist in the model during the placement but have no view yet. They are drawn only
    // when the fight begins.
    for (const auto& enemy : battle.getUnits(UnitOwners::enemy)) {
        EXPECT_FALSE(enemy->view);
    }
    // The list is copied because the last release removes the panel, while the loop still reads
    // that row's unit afterwards.
    const auto rows = scene->arrangeView->arrangeUnitGroups;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = *rows[i];
        const engine::Point from = pictureOf(row);
        driver.touch(engine::TouchPhase::began, from.x, from.y);
        // The offer is read anew for each row, since a cell taken by the previous unit is no
        // longer free.
        const std::vector<TileData*> offered = marked(battle);
        ASSERT_FALSE(offered.empty());
        const engine::Point to = cellCentre(*scene, *offered.front());
        driver.touch(engine::TouchPhase::moved, to.x, to.y);
        // The highlighted cell turns green.
        const engine::Color green = ui::toColor(pColor.green);
        EXPECT_FLOAT_EQ(scene->gridView(*offered.front())->background->tint.g, green.g);
        // The first row ends with a cancelled touch and the rest with a normal one. Both must
        // place the unit, because the finger was over a zone when the touch stopped.
        driver.touch(i == 0 ? engine::TouchPhase::cancelled : engine::TouchPhase::ended, to.x, to.y);
        EXPECT_TRUE(row.unit->position.onGrid()) << i;
    }
    EXPECT_FALSE(scene->arrangeView);
    EXPECT_FALSE(driver.find("arrangeView"));
    int drawn = 0;
    for (const auto& enemy : battle.getUnits(UnitOwners::enemy)) {
        drawn += enemy->view ? 1 : 0;
    }
    EXPECT_GT(drawn, 0);
    EXPECT_TRUE(battle.selectedActor());
    // The event belongs to the first placement only, so it is counted once however many units were
    // placed.
    EXPECT_EQ(std::count(design.begin(), design.end(), "tutor:step5a"), 1);
}

TEST_F(BattlePlacement, TheStartButtonWithTwoOfThreePlacedRemovesTheThirdBeforeTheFight)
{
    GameModel& model = GameModel::instance();
    auto* ship = dynamic_cast<GameShip*>(model.getShip().get());
    // Adds a third unit to the stock before the battle opens, so that the panel has three rows and
    // one can be left over.
    ship->stock()->addObjectForOption(battletest::liveUnit("spacesuits", "3"),
                                      ResourceTypes::type("stock", "spacesuits"));
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene && scene->arrangeView);
    BattleViewModel& battle = *scene->model();
    const auto rows = scene->arrangeView->arrangeUnitGroups;
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        const engine::Point from = pictureOf(*rows[i]);
        driver.touch(engine::TouchPhase::began, from.x, from.y);
        // The cell is taken between the press and the release, the only time when cells are
        // marked.
        const engine::Point to = cellCentre(*scene, *marked(battle).front());
        driver.touch(engine::TouchPhase::moved, to.x, to.y);
        driver.touch(engine::TouchPhase::ended, to.x, to.y);
    }
    ASSERT_TRUE(scene->arrangeView);
    // The pointer serves only to compare identity. The copied rows still refer to the unit after
    // the battle drops it, so its address is not reused.
    const TileUnit* third = rows[2]->unit.get();
    driver.advanceMs(400);
    // Starting with a unit left over removes it from the own side instead of leaving it in the
    // battle without a cell.
    scene->arrangeView->buttonStartBattle->manuallyPress();
    const auto own = battle.getUnits(UnitOwners::me);
    EXPECT_EQ(own.size(), 2u);
    EXPECT_TRUE(std::none_of(own.begin(), own.end(), [third](const auto& unit) { return unit.get() == third; }));
    EXPECT_FALSE(scene->arrangeView);
    EXPECT_TRUE(battle.selectedActor());
}

TEST_F(BattlePlacement, TheStatsBlockListsEightBadgesForACrewMemberWithHillAndAThirdWeaponSixForADroid)
{
    // A crew member with hill among its stats, carrying a second and a third standard weapon.
    GameObjectPtr crew = battlescene::crewWithWeapons("1", {"3", "10"});
    ASSERT_TRUE(crew);
    const auto options = crew->battleArrangeInfoOptions();
    // The hill badge depends on this entry as well as on a second weapon, so without it the count
    // of eight would fail for the wrong reason.
    ASSERT_TRUE(std::any_of(options.begin(), options.end(), [](const ResourceType* t) { return t->name == "hill"; }));
    auto block = ArrangeView::createArrangeInfoView(*crew, "spacesuits");
    ASSERT_EQ(block->numChildren(), 8u);
    // Two columns of four, 30 apart, the second 110 to the right.
    EXPECT_FLOAT_EQ(block->child(3)->y, 90);
    // Children fill the first column from the top before the second begins: index 3 is at 3 * 30 =
    // 90, and index 4 starts over at y 0 with x 110.
    EXPECT_FLOAT_EQ(block->child(4)->x, 110);
    EXPECT_FLOAT_EQ(block->child(4)->y, 0);

    GameObjectPtr droid;
    // Searches by kind instead of naming an id, and stops at the first soldier droid without a
    // second standard weapon. Ids that give no unit are skipped.
    for (int id = 1; id <= 60 && !droid; ++id) {
        auto unit = battletest::liveUnit("soldiers", std::to_string(id));
        if (unit && dynamic_cast<const BaseUnitDroidSoldier*>(&unit->baseObject()) &&
            !dynamic_cast<GameUnit&>(*unit).weaponStandart(2)) {
            droid = unit;
        }
    }
    ASSERT_TRUE(droid) << "the catalogue has a soldier droid with one weapon";
    EXPECT_EQ(ArrangeView::createArrangeInfoView(*droid, "soldiers")->numChildren(), 6u);
    // A hill entry without a second weapon gets no badge.
    EXPECT_EQ(ArrangeView::createArrangeInfoView(*battletest::liveUnit("spacesuits", "1"), "spacesuits")->numChildren(),
              6u);
}

TEST_F(BattlePlacement, TheTutorialPutsTheFirstUnitOnTwoThreeAndTheStartButtonOnlyHints)
{
    GameModel& model = GameModel::instance();
    model.tutorial->startGame();
    // Jumps straight to the placement step. It must be set before the battle opens, since the
    // demonstration is already running once the scene is up.
    model.tutorial->currentId = "c_12";
    // The hint shows on the root group over the scenes.
    spacegame::attachRootGroup();
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene && scene->arrangeView);
    EXPECT_FALSE(scene->hud->queueW.backButton);
    const auto first = scene->arrangeView->arrangeUnitGroups.front();
    EXPECT_TRUE(driver.find("placementDemonstration"));
    EXPECT_EQ(design, std::vector<std::string>{"tutor:step5"});
    // This is long enough for the demonstration to finish. It places the unit by itself, greys its
    // row and moves the tutorial from c_12 to c_13, without a touch.
    driver.advanceMs(1600);
    EXPECT_FALSE(driver.find("placementDemonstration"));
    EXPECT_EQ(first->unit->position, (GridPosition{2, 3}));
    EXPECT_TRUE(first->unit->view);
    EXPECT_FLOAT_EQ(first->group->alpha, 0.5f);
    EXPECT_EQ(model.tutorial->currentId, "c_13");
    // The fight waits for the others; the start button only shows the hint.
    ASSERT_TRUE(scene->arrangeView);
    // The button looks usable because one unit is placed, but during the tutorial a press leaves
    // the panel open and shows a hint instead of starting the fight.
    EXPECT_TRUE(scene->arrangeView->buttonStartBattle->enabled());
    scene->arrangeView->buttonStartBattle->manuallyPress();
    driver.frames(2);
    EXPECT_TRUE(scene->arrangeView);
    EXPECT_TRUE(driver.isShown(LOC("tut_12")));
}

} // namespace
