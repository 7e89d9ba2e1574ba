// The battle scene on the virtual clock with the shipped data: the grid, obstacles, units and ship it draws and
// where, the walk, shot and damage timings it reports back to the rules, status markers, the dialogue's results,
// the back key and the scene's end.
#include "support/BattleScene.hpp"
#include "support/RecordingAudio.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/BattleViewModel/TileDamageData.hpp"
#include "Utils/audio/GameAudio.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/runtime.hpp>
#include <engine/testing.hpp>
#include <engine/timer.hpp>
#include <engine/transition.hpp>

#include <gtest/gtest.h>

namespace {

using battle::UnitOwners;
using engine::Record;

// Stands in for the scenes the battle leads to.
class NextScene : public gameui::SceneScreen {};

// Each test gets a fresh battle on a virtual clock. SetUp fixes the random seed and starts the
// game at home, and TearDown removes the battle scene and resets the game model and globals, so
// nothing a test changes there reaches the next one. Tests advance time only through the driver,
// which makes the millisecond checks repeatable.
class BattleSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed comes before the game starts, so that whatever the start and the battle draw at
        // random comes out the same on each run.
        engine::seedRandom(34);
        ASSERT_TRUE(battlescene::startAtHome());
        engine::modules::registerModule("Tests.Next", [] { return std::make_shared<NextScene>(); });
    }
    void TearDown() override
    {
        // The scene goes first, while the game model it was opened over still exists; only then is
        // the model reset.
        engine::scenes::removeScene(BattleView::kPath);
        GameModel::resetInstance();
        resetGlobals();
    }
    // The home planet's battle, placed and begun.
    std::shared_ptr<BattleView> openHomeBattle(bool place = true)
    {
        // With place false the battle stays in the placement phase, where enemies have no views
        // yet. The checks here are EXPECTs because a function that returns a value cannot use
        // ASSERT, so a caller has to test the returned pointer itself.
        auto [setUp, position] = battlescene::homeBattleCell();
        EXPECT_TRUE(setUp.is_object());
        auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
        EXPECT_TRUE(scene);
        driver.frames(1);
        if (scene && place) {
            battlescene::placeSquad(*scene);
        }
        return scene;
    }
    // Returns the owner's first unit that has a view, in the model's order, or null when none is
    // drawn. For the enemy that means null until the squad is placed, so callers open a placed
    // battle and assert the result.
    static std::shared_ptr<TileUnit> firstUnit(BattleView& scene, int owner)
    {
        for (const auto& unit : scene.model()->getUnits(owner)) {
            if (unit->view) {
                return unit;
            }
        }
        return nullptr;
    }

    engine::testing::TestDriver driver;
};

TEST_F(BattleSceneTest, TheGridItsObstaclesUnitsAndShipStandInTheirLayersAndRows)
{
    auto scene = openHomeBattle(false);
    ASSERT_TRUE(scene);
    // During placement no enemy is drawn.
    for (const auto& enemy : scene->model()->getUnits(UnitOwners::enemy)) {
        EXPECT_FALSE(enemy->view);
    }
    // Columns run from 1 to 6 and rows from 1 to 5, both counted from one, so the names go from
    // "cell_1_1" to "cell_6_5".
    for (int x = 1; x <= 6; ++x) {
        for (int y = 1; y <= 5; ++y) {
            EXPECT_TRUE(driver.find("cell_" + std::to_string(x) + "_" + std::to_string(y))) << x << "," << y;
        }
    }
    // Layers in drawing order right after the background.
    const auto& children = scene->view->children();
    // Index 4 is read below, so five children are needed; a fatal check stops the test before it
    // reads past the end.
    ASSERT_GE(children.size(), 5u);
    EXPECT_EQ(children[1], scene->hudLayer);
    EXPECT_EQ(children[2], scene->tileLayer);
    EXPECT_EQ(children[3], scene->unitLayer);
    EXPECT_EQ(children[4], scene->shipLayer);
    // Plain cells in tier 1, obstacles in tier 2 (or their row with their own picture), containers in tier 3.
    int obstacles = 0;
    for (const auto& [key, cell] : scene->model()->getTileDataArray()) {
        auto* view = dynamic_cast<TileDataView*>(cell->view.get());
        ASSERT_TRUE(view);
        const std::string& name = cell->tileType->name;
        const std::string& group = cell->tileType->group;
        // The order of the cases matters: a container or damage tile with its own picture still
        // belongs in tier 3, because its group is asked before its picture. An obstacle of another
        // group with its own picture at row 4 belongs in tier 4, and without one in tier 2.
        int tier = 2;
        if (name == "grass") {
            tier = 1;
        } else if (group == "kontainer" || group == "damage") {
            tier = 3;
        } else if (cell->customImage) {
            tier = cell->position.y;
        }
        EXPECT_EQ(view->group->parent(), scene->yTileGroup[tier].get()) << key;
        obstacles += name != "grass" ? 1 : 0;
        // A plain grass cell has a view but no picture of a type on it; any other cell must have
        // both.
        EXPECT_EQ(view->typeView != nullptr, name != "grass") << key;
    }
    EXPECT_GT(obstacles, 0);

    battlescene::placeSquad(*scene);
    int drawn = 0;
    for (const auto& unit : scene->model()->getUnits()) {
        // Dead units and those whose position is off the grid have no cell to be compared with, so
        // they are passed over and not counted as drawn.
        if (unit->died || !unit->position.onGrid()) {
            continue;
        }
        auto* view = dynamic_cast<TileUnitView*>(unit->view.get());
        ASSERT_TRUE(view) << unit->uniqId();
        ++drawn;
        // A unit's parent is the group of its row, which is what lets nearer rows be drawn over
        // farther ones.
        EXPECT_EQ(view->group->parent(), scene->yUnitGroup[unit->position.y].get());
        EXPECT_TRUE(driver.find("unit_" + unit->uniqId()));
        const battlegrid::CellGeometry at = scene->geometryOf(unit->position.x, unit->position.y);
        EXPECT_FLOAT_EQ(view->group->x, static_cast<float>(at.x));
        EXPECT_FLOAT_EQ(view->group->xScale, static_cast<float>(at.scale));
        ASSERT_TRUE(view->spineObject);
        if (unit->owner != UnitOwners::unittiles) {
            // Units look towards the middle: columns 1 to 3 need a positive horizontal scale and
            // columns 4 to 6 a negative one, so a unit at column 3 and one at column 4 face each
            // other. Units owned by unittiles are exempt from this rule.
            EXPECT_EQ(view->spineObject->group()->xScale > 0, unit->position.x <= 3) << unit->uniqId();
        }
    }
    // Without a lower bound the loop above would also pass if it had skipped every unit.
    EXPECT_GE(drawn, 4);
    EXPECT_TRUE(driver.find("ship"));
    // A tap on a unit reaches its button, over the cell below it.
    const auto own = firstUnit(*scene, UnitOwners::me);
    ASSERT_TRUE(own);
    EXPECT_TRUE(driver.tap("unit_" + own->uniqId()));
}

TEST_F(BattleSceneTest, AMapNamingNoPlanetTypeIsDrawnOnBlackWithOneConsoleLine)
{
    auto [setUp, position] = battlescene::homeBattleCell();
    setUp["map"] = "nowhere";
    // The capture has to exist before the scene is opened, because the line it waits for is
    // written during opening.
    engine::LogCapture log;
    auto scene = battlescene::open(battlescene::battleEvent(setUp));
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->planetType);
    EXPECT_FALSE(scene->background);
    int lines = 0;
    for (const std::string& line : log.lines()) {
        lines += line.find("names no planet type") != std::string::npos ? 1 : 0;
    }
    // An exact count catches both a silent fallback and a message repeated for each use of the
    // missing planet type.
    EXPECT_EQ(lines, 1);
    battlescene::placeSquad(*scene);
    // The missing background must not stop the battle: after placement some actor has its turn.
    EXPECT_TRUE(scene->model()->selectedActor());
}

TEST_F(BattleSceneTest, BadEntriesAreLeftOutAndMissingArtStillLetsAnAttackEnd)
{
    auto [setUp, position] = battlescene::homeBattleCell();
    ASSERT_TRUE(setUp.is_object());
    // An own unit of an unknown id, one at no "x,y", one without a skeleton, a tile with a picture nobody made.
    setUp["gen_army"] = Record::parse(R"({
        "gray": [{"id": "999", "params": {"position": "3,4"}}, {"id": "1", "params": {"position": "three"}}],
        "embrions": [{"id": "1", "params": {"position": "3,3"}}]})");
    // The mountain itself is a known tile and only its picture is missing, so the cell must
    // survive while the picture does not.
    setUp["tiles"] =
        Record::parse(R"([{"id": "mountain_0", "params": {"position": "2,5", "customImage": "nowhere"}}])");
    engine::LogCapture log;
    auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
    ASSERT_TRUE(scene);
    driver.frames(1);
    battlescene::placeSquad(*scene);
    // True only when exactly one captured line contains the piece. A missing message and a
    // repeated one both fail, so the check also guards against the same complaint being logged
    // again on later frames.
    const auto saidOnce = [&log](const std::string& piece) {
        int n = 0;
        for (const std::string& line : log.lines()) {
            n += line.find(piece) != std::string::npos ? 1 : 0;
        }
        return n == 1;
    };
    EXPECT_TRUE(saidOnce("nowhere_battle-")) << "the missing tile picture";
    EXPECT_TRUE(saidOnce("has no skeleton")) << "the unit drawn without one";
    EXPECT_TRUE(saidOnce("stands nowhere on the grid")) << "the unit at no cell";
    TileData* obstacle = scene->model()->tileAtPosition({2, 5});
    ASSERT_TRUE(obstacle && obstacle->view);
    // The cast is to a reference, so a view of another type would throw and fail the test instead
    // of passing as a null pointer.
    EXPECT_FALSE(dynamic_cast<TileDataView&>(*obstacle->view).typeView);

    std::shared_ptr<TileUnit> bare;
    for (const auto& unit : scene->model()->getUnits(UnitOwners::me)) {
        // Both bad entries are of race "gray" and no good entry is, so one gray unit on the
        // player's side is enough to show that a bad entry got in.
        EXPECT_NE(unit->raceName(), "gray") << "the unknown unit and the one at no cell are left out";
        // The cell 3,3 is where the set-up puts the embrion, the one entry that is kept although
        // it has no skeleton.
        if (unit->position == GridPosition{3, 3}) {
            bare = unit;
        }
    }
    ASSERT_TRUE(bare && bare->view);
    TileUnitView* view = scene->unitView(*bare);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->spineObject);

    // Its shot and the hit it takes end as those of a unit with every animation would.
    auto target = firstUnit(*scene, UnitOwners::enemy);
    ASSERT_TRUE(target);
    std::vector<std::string> calls;
    // Callbacks must still arrive for a unit that has no animation to wait for; otherwise the
    // rules would wait for this shot forever.
    ShotParams shot = battlescene::shotAt(*bare, *target);
    scene->presenter()->shootFromObjectToObject(
        shot, [&](const ShotParams&) { calls.push_back("hit"); }, [&](const ShotParams&) { calls.push_back("done"); });
    driver.advanceMs(3000);
    EXPECT_EQ(calls, (std::vector<std::string>{"hit", "done"}));
    bool killed = false;
    DamageShowParams kill;
    kill.willDamage = true;
    kill.willKilled = true;
    kill.attackedObject = bare.get();
    scene->presenter()->doDamageToObject(kill, [&] { killed = true; });
    // The extra 50 ms leaves room for the frame on which the pause is noticed to have run out.
    driver.advanceMs(BattlePresenter::kDamagePause + 50);
    EXPECT_TRUE(killed);
    EXPECT_FALSE(bare->view) << "a death without animation removes the view at once";
}

// Two steps are walked, the second started from the arrival callback of the first. The arrival
// times are therefore cumulative, and a delay in either step shows up in the last one.
TEST_F(BattleSceneTest, EachWalkStepTakes700AndOnlyTheLastEndsInIdle)
{
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene);
    auto unit = firstUnit(*scene, UnitOwners::me);
    ASSERT_TRUE(unit);
    auto* view = scene->unitView(*unit);
    BattleViewModel& battle = *scene->model();
    // Sideways first, then to a farther row (or a nearer one from the back row).
    const GridPosition at = unit->position;
    // Both offsets are chosen to stay on the grid. From 6,1 the path is 5,1 and then 5,2; from 2,3
    // it is 3,3 and then 3,2.
    const int side = at.x < 6 ? 1 : -1;
    const int away = at.y > 1 ? -1 : 1;
    std::vector<TileData*> path;
    for (GridPosition step : {GridPosition{at.x + side, at.y}, GridPosition{at.x + side, at.y + away}}) {
        TileData* cell = battle.tileAtPosition(step);
        ASSERT_TRUE(cell);
        path.push_back(cell);
    }
    std::vector<double> arrivals;
    std::vector<int> rowsOnArrival;
    const double start = driver.timeMs();
    // A std::function is needed because the lambda calls itself by name. It and the vectors are
    // captured by reference, so they have to stay in scope until the clock has run past the last
    // arrival.
    std::function<void(size_t)> walk = [&](size_t i) {
        // The last field marks the end of the path: with two cells it is false for index 0 and
        // true for index 1.
        MoveStepParams step{unit.get(), path[i], true, false, i + 1 == path.size()};
        scene->presenter()->moveTileUnitToTileData(step, [&, i](TileUnit& u, TileData& cell) {
            arrivals.push_back(driver.timeMs() - start);
            rowsOnArrival.push_back(view->row);
            // The unit's position is written before the next step begins, so the second step sets
            // off from the cell just reached.
            u.setPosition(cell.position.x, cell.position.y);
            if (i + 1 < path.size()) {
                walk(i + 1);
            }
        });
    };
    walk(0);
    // Half of the 700 ms step: the view must have left the first cell and not yet be at the
    // second, which a jump at either end of the step would fail.
    driver.advanceMs(350);
    const float fromX = static_cast<float>(scene->geometryOf(at.x, at.y).x);
    const float toX = static_cast<float>(scene->geometryOf(at.x + side, at.y).x);
    EXPECT_GT(std::abs(view->group->x - fromX), 10.0f);
    EXPECT_GT(std::abs(view->group->x - toX), 10.0f);
    // Together with the 350 ms above this makes 2350 ms, well past the 1400 ms two steps take.
    driver.advanceMs(2000);
    ASSERT_EQ(arrivals.size(), path.size());
    for (size_t i = 0; i < arrivals.size(); ++i) {
        // The expected times are 700 and 1400 ms; the tolerance of 20 ms allows for arrivals being
        // reported on a frame.
        EXPECT_NEAR(arrivals[i], 700.0 * (i + 1), 20) << i;
    }
    // Moving to a nearer row the view changes row before it walks, to a farther one when it arrives.
    EXPECT_EQ(rowsOnArrival.back(), path.back()->position.y);
    EXPECT_EQ(view->group->parent(), scene->yUnitGroup[path.back()->position.y].get());
    // The unit's own background must take on the shape of the cell it now stands on, since cells
    // differ with their place on the grid.
    EXPECT_EQ(view->background->offsets(), dynamic_cast<GridObjectView&>(*path.back()->view).background->offsets());

    // An instant step arrives before it returns.
    bool arrived = false;
    TileData* back = battle.tileAtPosition(at);
    ASSERT_TRUE(back);
    // The third field is false here and true in the walk above: it decides between arriving inside
    // the call and taking the 700 ms. Only one frame of reference is needed, as no clock is
    // advanced before the check.
    scene->presenter()->moveTileUnitToTileData({unit.get(), back, false, false, true},
                                               [&](TileUnit&, TileData&) { arrived = true; });
    EXPECT_TRUE(arrived);
    EXPECT_FLOAT_EQ(view->group->x, static_cast<float>(scene->geometryOf(at.x, at.y).x));
}

TEST_F(BattleSceneTest, ShotsReportTheHitThenTheEndOnceEachOnTheClassesTiming)
{
    // One row of the timing table: the first three fields are the arguments of shotTiming, the
    // last two what it must return. The same class can give both kinds of answer: "22" with "4" is
    // not animated as a splash, but otherwise launches at 0.8 of its animation.
    struct Case {
        const char* c;
        const char* t;
        bool splash;
        bool animated;
        double part;
    };
    const Case cases[] = {
        {"10", "", false, false, 0},  {"15", "", true, false, 0},   {"3", "", true, false, 0},
        {"29", "", true, false, 0},   {"22", "4", true, false, 0},  {"22", "4", false, true, 0.8},
        {"25", "", false, true, 0.3}, {"28", "", false, true, 0.3}, {"1", "", false, true, 0.5},
        {"3", "", false, true, 0.5},
    };
    for (const Case& c : cases) {
        const auto timing = BattlePresenter::shotTiming(c.c, c.t, c.splash);
        EXPECT_EQ(timing.animated, c.animated) << c.c << " " << c.t;
        // The rows that are not animated expect 0, so a launch part left over from another case
        // would be noticed.
        EXPECT_DOUBLE_EQ(timing.launchPart, c.part) << c.c << " " << c.t;
    }

    auto scene = openHomeBattle();
    ASSERT_TRUE(scene);
    auto shooter = firstUnit(*scene, UnitOwners::me);
    auto target = firstUnit(*scene, UnitOwners::enemy);
    ASSERT_TRUE(shooter && target);
    // The unit's own weapon, whatever its class, and a shot without one (a class that draws nothing).
    for (GameWeapon* weapon : {shooter->getCurrentWeapon(), static_cast<GameWeapon*>(nullptr)}) {
        ShotParams shot;
        shot.weapon = weapon;
        shot.unitAttacker = shooter.get();
        shot.attackedObject = target.get();
        shot.coordinatesFrom = shooter->coordinatesView();
        shot.coordinatesTo = target->coordinatesView();
        shot.willDamage = true;
        std::vector<std::string> calls;
        scene->presenter()->shootFromObjectToObject(
            shot, [&](const ShotParams&) { calls.push_back("hit"); },
            [&](const ShotParams&) { calls.push_back("done"); });
        // Neither callback may run inside the call; the rules can finish their own bookkeeping
        // before a report comes back.
        EXPECT_TRUE(calls.empty());
        driver.advanceMs(5000);
        // Comparing the whole list checks the order and the number of calls together: a second
        // "hit" or an early "done" fails as much as a missing one.
        EXPECT_EQ(calls, (std::vector<std::string>{"hit", "done"})) << (weapon ? weapon->id() : "none");
    }
    // The ship has no skeleton: a shot of a class that draws nothing reports both at the first tick.
    ASSERT_TRUE(scene->model()->tileUnitShip);
    ShotParams fromShip;
    fromShip.unitAttacker = scene->model()->tileUnitShip.get();
    fromShip.attackedObject = target.get();
    std::vector<std::string> calls;
    scene->presenter()->shootFromObjectToObject(
        fromShip, [&](const ShotParams&) { calls.push_back("hit"); },
        [&](const ShotParams&) { calls.push_back("done"); });
    // With no animation and no flight to wait for, a single frame has to deliver both reports.
    driver.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"hit", "done"}));
}

// A blast's previews go when it is fired: the ship's as a crew member's.
TEST_F(BattleSceneTest, AShotTakesThePreviewsOfItsWholeBlastAway)
{
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene);
    auto target = firstUnit(*scene, UnitOwners::enemy);
    auto crew = firstUnit(*scene, UnitOwners::me);
    ASSERT_TRUE(target && crew && scene->model()->tileUnitShip);
    // Takes the cell to the left of the target, or to the right when the target is in column 1:
    // column 4 gives 3, column 1 gives 2. Either way the cell is on the grid and is not the
    // target's own.
    TileData* beside = scene->model()->tileAtPosition(target->position.x > 1
                                                          ? GridPosition{target->position.x - 1, target->position.y}
                                                          : GridPosition{target->position.x + 1, target->position.y});
    ASSERT_TRUE(beside);
    for (TileActor* shooter :
         {static_cast<TileActor*>(scene->model()->tileUnitShip.get()), static_cast<TileActor*>(crew.get())}) {
        SCOPED_TRACE(shooter == crew.get() ? "a crew member" : "the ship");
        AttackInfoParams preview;
        preview.show = true;
        preview.toDefender = beside;
        preview.accuracy = 80;
        scene->presenter()->showAttackInfo(preview);
        auto* besideView = dynamic_cast<GridObjectView*>(beside->view.get());
        // The preview must be there before the shot, or the check that it is gone would prove
        // nothing.
        ASSERT_TRUE(besideView && besideView->attackInfoView);
        // The shot itself names only the target. The neighbouring cell is known solely as part of
        // the shooter's blast, so its preview can go only if the list of neighbours is looked at
        // too.
        shooter->neighbours = {NeighbourTarget{beside, 1}};
        ShotParams shot;
        shot.unitAttacker = shooter;
        shot.attackedObject = target.get();
        shot.coordinatesTo = target->coordinatesView();
        scene->presenter()->shootFromObjectToObject(shot, {}, {});
        // Checked before the clock moves, so the preview has to go on firing and not on landing.
        EXPECT_FALSE(besideView->attackInfoView) << "the neighbour's preview is gone";
        shooter->neighbours.clear();
        // Lets the first shooter's shot run out before the second one puts up its preview on the
        // same cell.
        driver.advanceMs(3000);
    }
}

// A soldier with two guns fires its second beam from its second fire point.
TEST_F(BattleSceneTest, TheSecondBeamOfATwoGunSoldierLeavesFromItsSecondFirePoint)
{
    auto [setUp, position] = battlescene::homeBattleCell();
    ASSERT_TRUE(setUp.is_object());
    // Replaces the whole generated army, so the soldier under test stands at a known cell.
    setUp["gen_army"] = Record::parse(R"({"soldiers": [{"id": "34", "params": {"position": "3,3"}}]})");
    auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
    ASSERT_TRUE(scene);
    driver.frames(1);
    battlescene::placeSquad(*scene);
    std::shared_ptr<TileUnit> soldier;
    for (const auto& unit : scene->model()->getUnits(UnitOwners::me)) {
        if (unit->raceName() == "soldiers" && unit->catalogueId() == "34") {
            soldier = unit;
        }
    }
    auto target = firstUnit(*scene, UnitOwners::enemy);
    ASSERT_TRUE(soldier && target && soldier->getCurrentWeapon());
    // The test rests on this soldier carrying weapon "23" in the shipped data; a changed catalogue
    // should stop it here and not as a puzzling wrong position below.
    ASSERT_EQ(soldier->getCurrentWeapon()->id(), "23");
    TileUnitView* view = scene->unitView(*soldier);
    ASSERT_TRUE(view);
    const Record names = soldier->gameUnit()->spineSlotFirePointNames();
    ASSERT_EQ(names.size(), 2u);
    ShotParams shot = battlescene::shotAt(*soldier, *target);
    scene->presenter()->shootFromObjectToObject(shot, {}, {});
    std::vector<engine::DisplayObject*> beams;
    // Steps one frame at a time, because the beams start at different moments and do not stay for
    // good. The list is rebuilt on each frame so that it holds only beams still on the scene, and
    // the loop stops on the first frame that shows both; 300 frames bound the wait.
    for (int frame = 0; frame < 300 && beams.size() < 2; ++frame) {
        driver.frames(1);
        beams.clear();
        for (const auto& child : scene->view->children()) {
            if (child->name == "beam") {
                beams.push_back(child.get());
            }
        }
    }
    ASSERT_EQ(beams.size(), 2u);
    // The offset is relative to the unit, so it is added to the point the shot starts from to give
    // a place on the scene. No frame runs after the loop, which keeps the raw beam pointers valid
    // here.
    const ScreenPoint second = view->slotOffset(names[1].get<std::string>());
    EXPECT_FLOAT_EQ(beams[1]->x, static_cast<float>(shot.coordinatesFrom.x + second.x));
    EXPECT_FLOAT_EQ(beams[1]->y, static_cast<float>(shot.coordinatesFrom.y + second.y));
    driver.advanceMs(3000);
}

TEST_F(BattleSceneTest, DamageWaitsForTheAnimationOrHalfASecondAndAKillRemovesTheView)
{
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene);
    auto target = firstUnit(*scene, UnitOwners::enemy);
    ASSERT_TRUE(target);
    int done = 0;
    // No damage: at once, before returning.
    DamageShowParams miss;
    miss.willDamage = false;
    miss.attackedObject = target.get();
    scene->presenter()->doDamageToObject(miss, [&] { ++done; });
    EXPECT_EQ(done, 1);

    auto* view = scene->unitView(*target);
    ASSERT_TRUE(view && view->spineObject);
    // The shipped skeleton may or may not have this animation, and the timing differs, so the
    // exact checks below apply only to the case without it.
    const bool hasDamage = view->spineObject->hasAnimationByName("damage");
    const double start = driver.timeMs();
    // A negative value stands for "not called yet", since a measured time cannot fall below zero.
    double doneAt = -1;
    DamageShowParams kill;
    kill.willDamage = true;
    kill.willKilled = true;
    kill.attackedObject = target.get();
    scene->presenter()->doDamageToObject(kill, [&] { doneAt = driver.timeMs() - start; });
    // Just short of the pause: a unit without the animation must not have reported yet.
    driver.advanceMs(450);
    if (!hasDamage) {
        EXPECT_LT(doneAt, 0);
    }
    driver.advanceMs(6000);
    ASSERT_GE(doneAt, 0);
    if (!hasDamage) {
        EXPECT_NEAR(doneAt, BattlePresenter::kDamagePause, 20);
    }
    // After the death (and its fade) the unit has no view any more.
    EXPECT_FALSE(target->view);
    EXPECT_FALSE(driver.find("unit_" + target->uniqId()));

    // An obstacle destroyed: no pause, its picture goes.
    TileData* obstacle = nullptr;
    // Any cell that shows a picture will do as the obstacle; the first in the model's order is
    // taken.
    for (TileData* cell : scene->model()->cellsInOrder()) {
        auto* cellView = dynamic_cast<TileDataView*>(cell->view.get());
        if (cellView && cellView->typeView) {
            obstacle = cell;
            break;
        }
    }
    ASSERT_TRUE(obstacle);
    bool cellDone = false;
    DamageShowParams breakIt;
    breakIt.willDamage = true;
    breakIt.willKilled = true;
    breakIt.attackedObject = obstacle;
    scene->presenter()->doDamageToObject(breakIt, [&] { cellDone = true; });
    driver.frames(1);
    EXPECT_TRUE(cellDone);
    EXPECT_FALSE(dynamic_cast<TileDataView&>(*obstacle->view).typeView);
}

// The battle sound file that the object's sound record names under the key.
std::string soundFile(const GameObject& object, const char* key)
{
    // Gives the sound folder, "battle/", the recorded name and the extension. A record without the
    // key yields a text that matches no played file, so a check that expects a sound fails clearly
    // instead of looking for a file with an empty name.
    const std::string name = engine::getString(object.soundParams(), key);
    return name.empty() ? std::string("(no sound)") : audio::soundFolder() + "battle/" + name + audio::soundExtension();
}

TEST_F(BattleSceneTest, WalksShotsHitsAndDeathsPlayTheSoundsTheirRecordsName)
{
    auto recorder = std::make_shared<testsupport::RecordingAudio>();
    // The recorder goes in before the sounds are loaded, so that loading already works against it.
    engine::setAudio(recorder);
    audio::loadAudio();
    // A destructor does the clean-up so that it also happens when a failed ASSERT returns early.
    // The sounds are dropped before the audio they were loaded with is taken away.
    struct Restore {
        ~Restore()
        {
            audio::sounds = {};
            engine::setAudio(nullptr);
        }
    } restore;

    auto scene = openHomeBattle();
    ASSERT_TRUE(scene);
    auto shooter = firstUnit(*scene, UnitOwners::me);
    auto target = firstUnit(*scene, UnitOwners::enemy);
    ASSERT_TRUE(shooter && target && shooter->getCurrentWeapon());
    const GameObject& weapon = *shooter->getCurrentWeapon();
    const std::string hit = soundFile(weapon, "attackHit"), missed = soundFile(weapon, "attackMissed");

    // A walk step plays the walker's own step sound as it sets off.
    const GridPosition at = shooter->position;
    TileData* next = scene->model()->tileAtPosition({at.x < 6 ? at.x + 1 : at.x - 1, at.y});
    ASSERT_TRUE(next);
    recorder->clear();
    scene->presenter()->moveTileUnitToTileData(
        {shooter.get(), next, true, false, true},
        [](TileUnit& u, TileData& cell) { u.setPosition(cell.position.x, cell.position.y); });
    // The whole list is compared, so the step may play this one sound and nothing else.
    EXPECT_EQ(recorder->played, std::vector<std::string>{soundFile(*shooter->unit, "walk")});
    // Longer than the 700 ms step, so the walk is over and the unit stands on its new cell before
    // it shoots.
    driver.advanceMs(1000);

    // A hit sounds as the shot leaves, a miss when it lands; never both.
    for (const bool lands : {true, false}) {
        SCOPED_TRACE(lands ? "a hit" : "a miss");
        recorder->clear();
        ShotParams shot = battlescene::shotAt(*shooter, *target);
        shot.willDamage = lands;
        // The sounds are noted inside the landing callback and not after the shot. A hit's sound
        // must have been heard by then, and a miss's sound must come no later than the report of
        // the landing.
        bool hitPlayed = false, missPlayed = false, arrived = false;
        scene->presenter()->shootFromObjectToObject(shot,
                                                    [&](const ShotParams&) {
                                                        arrived = true;
                                                        hitPlayed = recorder->playedFile(hit);
                                                        missPlayed = recorder->playedFile(missed);
                                                    },
                                                    {});
        driver.advanceMs(5000);
        // If the callback never ran, both flags would still be false and the checks below would
        // mislead.
        ASSERT_TRUE(arrived);
        EXPECT_EQ(hitPlayed, lands);
        EXPECT_EQ(missPlayed, !lands);
    }

    // The damage sound of a unit hit, but not of the unit whose turn it is; the death sound of a kill.
    recorder->clear();
    // Set by hand to make the shooter the unit whose turn it is, the case in which its damage
    // sound is held back.
    scene->model()->_selectedUnit = shooter;
    DamageShowParams own;
    own.willDamage = true;
    own.attackedObject = shooter.get();
    scene->presenter()->doDamageToObject(own, {});
    EXPECT_FALSE(recorder->playedFile(soundFile(*shooter->unit, "damage")));
    DamageShowParams kill;
    kill.willDamage = true;
    kill.willKilled = true;
    kill.attackedObject = target.get();
    scene->presenter()->doDamageToObject(kill, {});
    EXPECT_TRUE(recorder->playedFile(soundFile(*target->unit, "damage")));
    // The damage sound comes at once, but the death sound only after the damage has been shown, so
    // it must still be missing here and present after the pause.
    EXPECT_FALSE(recorder->playedFile(soundFile(*target->unit, "death")));
    driver.advanceMs(BattlePresenter::kDamagePause + 100);
    EXPECT_TRUE(recorder->playedFile(soundFile(*target->unit, "death")));
    driver.advanceMs(6000);

    // A crew member taken into play (past the ship's phase) answers with the tap sound.
    recorder->clear();
    scene->model()->activeMolly = false;
    scene->model()->_selectedUnit = shooter;
    shooter->selectUnit();
    EXPECT_TRUE(recorder->playedFile("battle/tapUnit" + audio::soundExtension()));
}

TEST_F(BattleSceneTest, ARobberysLootGoesIntoTheStockAndIsAnnounced)
{
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene);
    GameModel& game = GameModel::instance();
    GameModuleStock& stock = *dynamic_cast<GameShip&>(*game.getShip()).stock();
    std::vector<std::pair<std::string, Record>> posted;
    // The listeners write to a local vector by reference, so their ids are kept and they are
    // removed before the test ends.
    std::vector<engine::ListenerId> listeners;
    for (const char* name : {"showBattleViewResult", "showResourceResult"}) {
        listeners.push_back(engine::runtime::addEventListener(name, [&posted, name](const Record& info) {
            posted.push_back({name, info});
        }));
    }
    // The stock and the metals may already hold something at the start of a game, so the checks
    // compare with these amounts and not with fixed totals.
    const size_t containers = stock.listNamed("containers")->size();
    const size_t reagents = stock.listNamed("reagents")->size();
    // An amount that cannot be read as a number counts as -1, which makes the sum below fail
    // instead of throwing.
    const auto metalsNow = [&game] {
        return engine::readNumber(game.mainResourceWithType(ResourceTypes::type("features", "metals"))->getValue())
            .value_or(-1);
    };
    const double metals = metalsNow();

    RobberLoot loot;
    loot.container = game.generateContainerWithComponent(Record("1"));
    ASSERT_TRUE(loot.container);
    loot.reagents = game.objects->gameUnits(GameUnitsParams{
        Record::array({Record{{"id", "101"}, {"typeId", "1"}}, Record{{"id", "102"}, {"typeId", "1"}}}), "reagents"});
    ASSERT_EQ(loot.reagents.size(), 2u);
    loot.resources = {Resource::newWithData(ResourceTypes::type("features", "metals"), Record{{"value", 30}})};
    scene->presenter()->collectRobberContainer(loot);
    for (const auto id : listeners) {
        engine::runtime::removeListener(id);
    }

    EXPECT_EQ(stock.listNamed("containers")->size(), containers + 1);
    EXPECT_EQ(stock.listNamed("reagents")->size(), reagents + 2);
    EXPECT_DOUBLE_EQ(metalsNow(), metals + 30);
    // One announcement for each kind of loot, not for each piece: the container, the two reagents
    // together, and the resources.
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].first, "showBattleViewResult");
    EXPECT_EQ(engine::getString(posted[0].second, "title"), LOC("main.container") + " " + LOC("ship.stockAdded"));
    EXPECT_EQ(engine::getString(posted[1].second, "title"), LOC("shop-reagents-bought_dscrp"));
    EXPECT_EQ(posted[2].first, "showResourceResult");
    EXPECT_EQ(posted[2].second["resources"].size(), 1u);
}

TEST_F(BattleSceneTest, TheTutorialsGunStepShowsTwoMasksEachGoingHalfASecondAfterItsHandStops)
{
    ManagerTutorial& tutorial = *GameModel::instance().tutorial;
    tutorial.startGame();
    // The step is set before the battle is opened, because the mask is expected as soon as the
    // scene stands.
    tutorial.currentId = "c_13";
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene && scene->tutorialMask);
    // This pointer keeps the first mask alive after it is replaced, so that it can still be asked
    // whether it has left the scene.
    const auto first = scene->tutorialMask;
    std::shared_ptr<TileUnit> enemy;
    for (const auto& unit : scene->model()->getUnits(UnitOwners::enemy)) {
        if (unit->position == GridPosition{5, 2}) {
            enemy = unit;
        }
    }
    ASSERT_TRUE(enemy) << "the gun's target stands at 5,2";
    const HpValues before = enemy->getHp();
    // Taps on the mask, in its hole too, do nothing.
    driver.tapAt(static_cast<float>(centerX - 150), static_cast<float>(centerY));
    EXPECT_EQ(tutorial.currentId, std::optional<std::string>("c_13"));
    // The hand stops after a second; half a second later the next step's mask replaces this one.
    driver.advanceMs(1400);
    // At 1400 ms the first mask must still be there: the hand's second and the half second after
    // it end at 1500 ms. The next 200 ms cross that moment.
    EXPECT_EQ(scene->tutorialMask, first);
    driver.advanceMs(200);
    ASSERT_TRUE(scene->tutorialMask);
    EXPECT_NE(scene->tutorialMask, first);
    EXPECT_FALSE(first->parent());
    EXPECT_EQ(tutorial.currentId, std::optional<std::string>("c_14"));
    EXPECT_TRUE(scene->model()->activeTileUnitShip) << "the first mask's end picks the ship's gun";
    // The second goes the same way, with the enemy's cell tapped on each side of its closing: aimed, then fired.
    driver.advanceMs(1600);
    // The second mask also lasts 1500 ms, so 1600 ms more are enough to close it, with no third
    // one following.
    EXPECT_FALSE(scene->tutorialMask);
    EXPECT_FALSE(driver.find("manualScreen"));
    driver.advanceMs(3000);
    // Armour and life are added, with a missing value counted as 0, because a shot may be taken by
    // the armour alone and leave life unchanged.
    const HpValues after = enemy->getHp();
    EXPECT_LT(after.kHpArmor.value_or(0) + after.kHpLife.value_or(0),
              before.kHpArmor.value_or(0) + before.kHpLife.value_or(0))
        << "the gun's shot hit the enemy";
}

TEST_F(BattleSceneTest, StatusMarkersStopAtAStoppingOptionAndShowAToastForOthers)
{
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene);
    auto unit = firstUnit(*scene, UnitOwners::me);
    ASSERT_TRUE(unit);
    auto* view = scene->unitView(*unit);
    unit->addToCurrentTilesDamageData({{"option", "aiming"}, {"turns", 2}});
    scene->presenter()->selectUnitForTilesDamageData(*unit);
    ASSERT_TRUE(view->unitSpecialInfo);
    // The aiming option is kept in the marker's list, and the marker stands at a fixed offset from
    // the unit.
    EXPECT_EQ(view->unitSpecialInfoOptions.size(), 1u);
    EXPECT_FLOAT_EQ(view->unitSpecialInfo->x, 82.5f);
    EXPECT_FLOAT_EQ(view->unitSpecialInfo->y, -75.0f);

    // The earlier option has to go first, or the second selection would show it again.
    unit->currentTilesDamageData.clear();
    unit->addToCurrentTilesDamageData({{"option", "radiation"}, {"turns", 2}});
    unit->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 2}});
    scene->presenter()->selectUnitForTilesDamageData(*unit);
    ASSERT_TRUE(view->unitSpecialInfo);
    // With radiation and defense the marker group is still made, but stays empty: neither of them
    // adds an entry or a picture, and the entry from the first selection must not linger.
    EXPECT_TRUE(view->unitSpecialInfoOptions.empty());
    EXPECT_TRUE(view->unitSpecialInfo->children().empty());
}

TEST_F(BattleSceneTest, TheBackKeyAsksToQuitAndADialoguesResultResumes)
{
    auto scene = openHomeBattle();
    ASSERT_TRUE(scene);
    // The result holds a value, and that value is false; an empty optional would be a different
    // answer and fails the check.
    EXPECT_EQ(scene->sceneManualOnPressClose(), std::optional<bool>(false));
    scene->model()->_gameIsPaused = true;
    gameui::ViewResult other;
    // A result from a view other than the dialogue must leave the pause alone, so a paused battle
    // is first offered one from the shop.
    other.fromView = "GameViews.Shop";
    scene->onViewResult(other);
    EXPECT_TRUE(scene->model()->_gameIsPaused);
    gameui::ViewResult result;
    result.fromView = "GameViews.DialogView";
    // Here the result carries both flags, and the battle must go on: the pause ends and the game
    // is not marked as finished.
    result.transitionData = Resource::newWithData(nullptr, Record{{"finish", true}, {"battleFinishPanic", true}});
    scene->onViewResult(result);
    EXPECT_FALSE(scene->model()->_gameIsPaused);
    EXPECT_FALSE(scene->model()->_gameFinished);
}

TEST_F(BattleSceneTest, LeavingMidShotOpensTheNextSceneAfterHalfASecondAndLeavesNothingRunning)
{
    // Counted before the battle opens, so whatever is left over at the end beyond these numbers
    // belongs to the battle.
    const size_t timersBefore = engine::timer::count();
    const size_t transitionsBefore = engine::transition::count();
    {
        // The inner block drops the test's own pointers to the scene and units before the end is
        // checked, so they cannot keep the battle alive.
        auto scene = openHomeBattle();
        ASSERT_TRUE(scene);
        auto shooter = firstUnit(*scene, UnitOwners::me);
        auto target = firstUnit(*scene, UnitOwners::enemy);
        ShotParams shot = battlescene::shotAt(*shooter, *target);
        scene->presenter()->shootFromObjectToObject(shot, {}, {});
        driver.frames(2);
        gameui::ShowViewParams next;
        next.view = "Tests.Next";
        // Even with a time of 0 the change waits half a second: at 450 ms the battle is still the
        // current scene, and the further 600 ms below pass the moment of change.
        next.time = 0;
        scene->presenter()->gameModelShowView(next);
        driver.advanceMs(450);
        EXPECT_EQ(engine::scenes::currentScene(), scene);
    }
    driver.advanceMs(600);
    EXPECT_TRUE(std::dynamic_pointer_cast<NextScene>(engine::scenes::currentScene()));
    driver.frames(2);
    EXPECT_FALSE(engine::scenes::getScene(BattleView::kPath));
    // At most as many, not exactly as many, because timers running before the battle may have
    // ended in the meantime.
    EXPECT_LE(engine::timer::count(), timersBefore);
    EXPECT_LE(engine::transition::count(), transitionsBefore);
}

} // namespace

namespace {

// Leaves the battle at once, without a fade, the way a scene change at any moment of a shot would.
TEST_F(BattleSceneTest, LeavingAtAnyMomentOfAShotRunsNothingOfTheBattleAfterItIsGone)
{
    // Rockets, EMP strips, the strike and the heal end their flight on effect timers.
    for (const char* weaponClass : {"3", "4", "8", "6"}) {
        // The moments run from the very call to 1700 ms, so that leaving falls before the launch,
        // during the flight and around the landing. With four classes this makes 32 battles.
        for (double leaveAfter : {0.0, 200.0, 400.0, 600.0, 800.0, 1000.0, 1300.0, 1700.0}) {
            auto scene = openHomeBattle();
            ASSERT_TRUE(scene);
            auto shooter = firstUnit(*scene, UnitOwners::me);
            auto target = firstUnit(*scene, UnitOwners::enemy);
            ASSERT_TRUE(shooter && target);
            auto* live = dynamic_cast<GameUnit*>(shooter->unit.get());
            ASSERT_TRUE(live);
            // The weapon is built from the catalogue for the class under test and given to the
            // shot directly, so the shooter's own equipment does not matter.
            const WeaponList weapons = GameUnit::buildWeapons(
                live->ports(), Record::array({Record{{"id", weaponClass}, {"typeId", "1"}}}), nullptr, false);
            ASSERT_EQ(weapons.size(), 1u);
            ShotParams shot = battlescene::shotAt(*shooter, *target);
            // The shot holds a bare pointer into the list above, which lives until the end of the
            // round and so outlasts the 3000 ms run after leaving.
            shot.weapon = dynamic_cast<GameWeapon*>(weapons.front().get());
            ASSERT_TRUE(shot.weapon);
            // Shared and captured by value: a callback that came late, even after this round,
            // would still write to live memory. Calls made before the scene is gone are allowed
            // and add 0.
            auto gone = std::make_shared<bool>(false);
            auto lateCalls = std::make_shared<int>(0);
            const auto note = [gone, lateCalls](const ShotParams&) { *lateCalls += *gone ? 1 : 0; };
            scene->presenter()->shootFromObjectToObject(shot, note, note);
            driver.advanceMs(leaveAfter);
            // The test lets go of the scene and both units before the change, otherwise its own
            // pointers would hold back the destruction it wants to observe.
            scene.reset();
            shooter.reset();
            target.reset();
            ASSERT_TRUE(engine::scenes::gotoScene("Tests.Next"));
            driver.frames(2);
            ASSERT_FALSE(engine::scenes::getScene(BattleView::kPath));
            *gone = true;
            // Long enough for any timer left from the shot to fire and be counted.
            driver.advanceMs(3000);
            EXPECT_EQ(*lateCalls, 0) << "class " << weaponClass << ", left after " << leaveAfter << " ms";
            // The next round opens its own battle and moves to this scene again, so it has to
            // start without the old one.
            engine::scenes::removeScene("Tests.Next");
        }
    }
}

} // namespace
