// The ship's phase: its prices, the gun's and the control shot's marks and toggles, payment, the salvo, the
// hand-over after a control shot, the tutorial's breaking shot, the repair and heal, and the skip.

#include "BattleFixture.hpp"

#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/Locales.hpp"

#include <engine/runtime.hpp>

#include <set>

namespace {

using battle::UnitOwners;
using engine::Record;

// Each shot of the ship ends 300 ms after the one before, so effects finish one by one.
class StaggeredShots : public battletest::RecordingBattleView {
public:
    // Records the shot as the call is made, but reports hit and end together from a timer. Three
    // shots fired at once end after 300, 600 and 900 ms, which lets a test look at the battle
    // between two hits.
    void shootFromObjectToObject(const ShotParams& shot, ShotCallback onHit, ShotCallback onDone) override
    {
        calls.push_back("shootFromObjectToObject");
        shots.push_back(shot);
        // The delay grows with the shots still pending, so once all have ended the next one takes
        // 300 ms again.
        const double delay = 300.0 * static_cast<double>(++pending_);
        timers_.performWithDelay(delay, [this, shot, onHit, onDone](const engine::TimerEvent&) {
            // Lowered before the callbacks run, so a shot fired from inside one of them does not
            // count the shot that has just ended.
            --pending_;
            if (onHit) {
                onHit(shot);
            }
            if (onDone) {
                onDone(shot);
            }
        });
    }

private:
    int pending_ = 0;
    engine::TimerScope timers_;
};

// Base for the tests of the ship's phase. Besides opening a battle it listens for
// showBattleViewResult and gathers each ResultInfo in unpaid, where the tests read which resource
// was lacking. begin leaves the battle inside the ship's phase, with the crew member waiting.
class ShipSupport : public BattleFixture {
protected:
    void SetUp() override
    {
        BattleFixture::SetUp();
        open();
        listener_ = engine::runtime::addNamedEventListener("showBattleViewResult", [this](const auto& event) {
            // The pointer form of any_cast gives null for other data, so such events are passed
            // over instead of throwing.
            if (const auto* info = std::any_cast<ResultInfo>(&event.data)) {
                unpaid.push_back(*info);
            }
        });
    }
    void TearDown() override
    {
        // The listener holds a pointer to this fixture, so it must be gone before the fixture is.
        engine::runtime::removeListener(listener_);
        BattleFixture::TearDown();
    }
    // A battle with the ship, a crew member first in the round and the enemies given.
    std::shared_ptr<TileUnit> begin(const std::vector<GridPosition>& enemies)
    {
        battle->createUnitsPlayer(UnitOwners::ship);
        auto first = add(UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
        // Enemies are added in the order given, and the tests take the front of the enemy list to
        // be the first position passed in.
        for (const GridPosition& at : enemies) {
            add(UnitOwners::enemy, "zavr", "1", at, 1);
        }
        battle->beginGame();
        return first;
    }
    static double resource(const char* name)
    {
        // An unreadable value shows up as -1, which no test expects; a resource missing from the
        // map makes at throw.
        return engine::readNumber(GameModel::instance().mainResources.at(name).getValue()).value_or(-1);
    }
    static void setResource(const char* name, double value)
    {
        GameModel::instance().mainResources[name] =
            Resource::newWithData(ResourceTypes::type("features", name), Record{{"value", value}});
    }
    std::set<std::pair<int, int>> marked() const
    {
        // Being a set of column and row pairs, the result compares equal whatever the order in
        // which cells are visited.
        std::set<std::pair<int, int>> cells;
        for (TileData* cell : battle->cellsInOrder()) {
            if (cell->selectedForAttack) {
                cells.insert({cell->position.x, cell->position.y});
            }
        }
        return cells;
    }
    std::vector<ResultInfo> unpaid;

private:
    uint64_t listener_ = 0;
};

TEST_F(ShipSupport, ThePhaseShowsItsPricesAndHoldsTheFirstUnit)
{
    struct Case {
        const char* name;
        std::vector<GridPosition> enemies;
        std::optional<double> hurtArmor;
        double repair;
        double control;
    };
    // A crew member of generation 1 gets at most 5 a pool.
    const Case cases[] = {
        {"a whole squad", {{6, 5}, {6, 4}}, std::nullopt, 0, -1},
        {"the last enemy", {{6, 5}}, std::nullopt, 0, 0},
        {"worn armour", {{6, 5}, {6, 4}}, 3, -5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        battle->createUnitsPlayer(UnitOwners::ship);
        auto first = add(UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
        if (c.hurtArmor) {
            // The pools must be set before beginGame, since that is when the panel gets its
            // prices; begin leaves no room for this step, so the units are placed by hand.
            setPools(*first, *c.hurtArmor, std::nullopt);
        }
        for (const GridPosition& at : c.enemies) {
            add(UnitOwners::enemy, "zavr", "1", at, 1);
        }
        battle->beginGame();
        ASSERT_FALSE(view->topPanels.empty());
        EXPECT_TRUE(view->topPanels.back().show);
        EXPECT_EQ(view->topPanels.back().repair, c.repair);
        // Healing is 0 in every case, because the table only ever lowers armour.
        EXPECT_EQ(view->topPanels.back().hill, 0);
        EXPECT_EQ(view->topPanels.back().control, c.control);
        EXPECT_TRUE(battle->activeMolly);
        EXPECT_EQ(battle->_selectedUnit, first);
        EXPECT_EQ(view->menus.back().unit, battle->tileUnitShip.get()) << "the ship's menu, not the unit's";
    }
    open({{"gameType", "multy"}});
    battle->createUnitsPlayer(UnitOwners::ship);
    EXPECT_FALSE(battle->startMollyTurn());
}

TEST_F(ShipSupport, TheGunReachesItsDistanceFromTheCornerAndButtonsToggle)
{
    begin({{3, 3}, {4, 3}, {2, 1}});
    // A gun of distance 3 marks columns and rows 1 to 3 only.
    battle->tileUnitShip->tileWeaponStandarts[0]->weapon = weapon("1", "1");
    ASSERT_TRUE(battle->selectShipGun());
    EXPECT_TRUE(battle->activeTileUnitShip);
    EXPECT_EQ(marked(), (std::set<std::pair<int, int>>{{3, 3}, {2, 1}}));
    // This distance is the straight line, the root of 16 + 9. The gun's reach does not go by it:
    // 3,3 lies about 4.24 from the corner and is still marked at distance 3.
    EXPECT_EQ(BattleViewModel::getDistanceFromPointToPoint({0, 0}, {4, 3}), 5);
    // Control while the gun is active only puts the gun away; the next press selects control.
    ASSERT_TRUE(battle->selectShipWeapon("control"));
    EXPECT_FALSE(battle->activeTileUnitShip);
    EXPECT_TRUE(marked().empty());
    ASSERT_TRUE(battle->selectShipWeapon("control"));
    EXPECT_TRUE(battle->activeTileUnitShip);
    EXPECT_EQ(battle->tileUnitShip->getCurrentWeapon()->id(), "27");
    // Control has no such limit, so the enemy in column 4 is marked as well.
    EXPECT_EQ(marked(), (std::set<std::pair<int, int>>{{3, 3}, {4, 3}, {2, 1}}));
    EXPECT_TRUE(battle->activeMolly) << "toggling keeps the phase";
    // A busy ship refuses the gun, the other weapons and the skip alike.
    battle->tileUnitShip->bIsInAction = true;
    EXPECT_FALSE(battle->selectShipGun());
    EXPECT_FALSE(battle->selectShipWeapon("control"));
    EXPECT_FALSE(battle->onActionSkipTurn());
}

TEST_F(ShipSupport, AGunShotIsPreviewedPaidInBombsAndThenTheWaitingUnitActs)
{
    auto first = begin({{3, 3}, {6, 5}});
    TileUnit* target = battle->getUnits(UnitOwners::enemy).front().get();
    setResource("bombs", 4);
    ASSERT_TRUE(battle->selectShipGun());
    TileData& cell = *battle->tileAtPosition({3, 3});
    ASSERT_TRUE(cell.selectedForAttack);
    // The first touch on a marked cell only prepares the target; the second touch on the same cell
    // pays and fires.
    battle->onCellReleaseTouch(cell);
    EXPECT_TRUE(target->preparedForAttack);
    EXPECT_EQ(resource("bombs"), 4) << "a preview costs nothing";
    const double before = target->totalHp();
    battle->onCellReleaseTouch(cell);
    EXPECT_EQ(battle->tileUnitShip->gunPrice(), 1) << "the start ship's gun";
    EXPECT_EQ(resource("bombs"), 3);
    // No time is run after the touch, so the hit, the end of the phase and the hand-over to the
    // crew member all happen within it.
    EXPECT_LT(target->totalHp(), before);
    EXPECT_FALSE(battle->activeMolly);
    EXPECT_FALSE(battle->activeTileUnitShip);
    EXPECT_FALSE(view->topPanels.back().show);
    EXPECT_EQ(battle->_selectedUnit, first);
    EXPECT_EQ(view->menus.back().unit, first.get());
}

TEST_F(ShipSupport, AnUnpaidPriceChangesNothingAndNamesTheResource)
{
    begin({{3, 3}, {6, 5}});
    setResource("bombs", 0);
    battle->selectShipGun();
    TileData& cell = *battle->tileAtPosition({3, 3});
    // The preview works without any bombs; the price is asked for only when the second touch
    // fires.
    battle->onCellReleaseTouch(cell);
    const double before = battle->getUnits(UnitOwners::enemy).front()->totalHp();
    battle->onCellReleaseTouch(cell);
    ASSERT_EQ(unpaid.size(), 1u);
    EXPECT_EQ(unpaid[0].title, LOC("main.notEnoughtResource"));
    ASSERT_EQ(unpaid[0].resources.size(), 1u);
    EXPECT_EQ(unpaid[0].resources[0]._resourceType->name, "bombs");
    EXPECT_EQ(battle->getUnits(UnitOwners::enemy).front()->totalHp(), before);
    EXPECT_TRUE(cell.selectedForAttack) << "the marks stay";
    EXPECT_TRUE(battle->activeTileUnitShip);

    setResource("metals", 0);
    // Armour has to be missing for the repair to cost something. Unlike the gun, the repair is
    // paid on the press itself, so the refusal comes from selectShipWeapon.
    setPools(*battle->getUnits(UnitOwners::me).front(), 1, std::nullopt);
    EXPECT_FALSE(battle->selectShipWeapon("repair"));
    EXPECT_EQ(unpaid.back().resources[0]._resourceType->name, "metals");
    EXPECT_TRUE(battle->activeMolly);
}

TEST_F(ShipSupport, ASalvoCostsOnePriceAndEndsThePhaseAfterItsLastHit)
{
    auto staggered = std::make_shared<StaggeredShots>();
    staggered->model = battle.get();
    // Installed before begin, so that the phase runs on this view from its start. From here on the
    // shots are in staggered, not in the fixture's view.
    battle->installView(staggered);
    begin({{2, 2}, {3, 3}, {4, 1}});
    battle->tileUnitShip->tileWeaponStandarts[0]->weapon = weapon("21");
    setResource("bombs", 5);
    ASSERT_TRUE(battle->selectShipGun());
    EXPECT_EQ(marked().size(), 3u);
    TileData& cell = *battle->tileAtPosition({3, 3});
    battle->onCellReleaseTouch(cell);
    for (const auto& enemy : battle->getUnits(UnitOwners::enemy)) {
        EXPECT_TRUE(enemy->preparedForAttack) << "every marked enemy is prepared";
    }
    battle->onCellReleaseTouch(cell);
    EXPECT_EQ(resource("bombs"), 5 - 3) << "one price for the whole salvo";
    EXPECT_EQ(staggered->shots.size(), 3u);
    // The hits fall at 300, 600 and 900 ms: at 650 two are done and the ship is still busy, at 950
    // the last one has closed the phase.
    run(650);
    EXPECT_TRUE(battle->activeMolly) << "two of three hits are done";
    EXPECT_TRUE(battle->tileUnitShip->bIsInAction);
    run(300);
    EXPECT_FALSE(battle->activeMolly);
    EXPECT_FALSE(battle->tileUnitShip->bIsInAction);
}

TEST_F(ShipSupport, AControlledEnemyActsBeforeTheWaitingUnit)
{
    auto first = begin({{3, 3}, {6, 5}});
    TileUnit* target = battle->getUnits(UnitOwners::enemy).front().get();
    setResource("science", 5);
    ASSERT_TRUE(battle->selectShipWeapon("control"));
    TileData& cell = *battle->tileAtPosition({3, 3});
    battle->onCellReleaseTouch(cell);
    battle->onCellReleaseTouch(cell);
    EXPECT_EQ(resource("science"), 4);
    EXPECT_EQ(target->owner, UnitOwners::me);
    EXPECT_EQ(battle->_selectedUnit.get(), target) << "the controlled enemy first";
    EXPECT_FALSE(first->movedThisTurn);
    // Skipping uses up the one action that control grants, and the enemy changes back at once. The
    // crew member has not lost its turn to it.
    battle->onActionSkipTurn();
    EXPECT_EQ(target->owner, UnitOwners::enemy);
}

// Control lasts one action: after its attack on its own side the enemy is back on its side, targetable, and the
// battle is not won while it stands.
TEST_F(ShipSupport, AControlledEnemyIsBackOnItsSideAfterItsOneActionForTheRestOfTheBattle)
{
    auto first = begin({{3, 3}, {4, 3}});
    // The list is copied before control changes an owner, and the copy keeps both enemies alive,
    // so the plain pointers stay readable even after a unit dies.
    const auto enemies = battle->getUnits(UnitOwners::enemy);
    ASSERT_EQ(enemies.size(), 2u);
    TileUnit* target = enemies[0].get();
    TileUnit* other = enemies[1].get();
    setResource("science", 5);
    ASSERT_TRUE(battle->selectShipWeapon("control"));
    TileData& cell = *battle->tileAtPosition(target->position);
    battle->onCellReleaseTouch(cell);
    battle->onCellReleaseTouch(cell);
    ASSERT_EQ(battle->_selectedUnit.get(), target);
    ASSERT_EQ(target->owner, UnitOwners::me);
    TileData& otherCell = *battle->tileAtPosition(other->position);
    ASSERT_TRUE(otherCell.selectedForAttack) << "its neighbour is in reach";
    battle->onCellReleaseTouch(otherCell);
    battle->onCellReleaseTouch(otherCell);
    run(300);
    EXPECT_EQ(target->owner, UnitOwners::enemy);
    EXPECT_FALSE(target->hasTileDamageDataOption("control").value);
    // Rounds later, whatever the enemies did, it still fights for its side.
    for (int step = 0; step < 40 && !battle->_gameFinished; ++step) {
        if (battle->_selectedUnit && battle->_selectedUnit->owner == UnitOwners::me) {
            EXPECT_NE(battle->_selectedUnit.get(), target) << "step " << step;
            // A skip in the ship's phase ends just that phase, so a second one is needed below to
            // pass the unit's turn.
            if (battle->activeMolly) {
                battle->onActionSkipTurn();
            }
            if (!target->died && battle->_selectedUnit.get() == first.get()) {
                EXPECT_EQ(target->owner, UnitOwners::enemy) << "step " << step;
            }
            battle->onActionSkipTurn();
        }
        run(500);
    }
    // A finished battle with the crew member alive is a win, which requires both enemies dead; if
    // the crew member fell, nothing is claimed.
    if (battle->_gameFinished && !first->died) {
        EXPECT_TRUE(target->died && other->died) << "no win while an enemy stands";
    }
}

// The ship's shots come from above their target; the salvo and the rocket from the left end of the top edge.
TEST_F(ShipSupport, TheSalvoAndTheRocketComeInFromTheLeftEndOfTheTopEdge)
{
    begin({{3, 3}});
    TileUnitShip& ship = *battle->tileUnitShip;
    TileWeapon* before = ship.tileWeapon;
    const TileUnit& target = *battle->getUnits(UnitOwners::enemy).front();
    for (const auto& [id, fromTheEdge] : {std::pair{"2", false}, std::pair{"21", true}, std::pair{"30", true}}) {
        // The slot lives for one pass of the loop, so the ship's former weapon is put back before
        // it goes out of scope.
        TileWeapon slot{&ship, weapon(id), 0};
        ship.setCurrentWeapon(&slot);
        const ScreenPoint from = ship.coordinatesViewFor(&target);
        EXPECT_DOUBLE_EQ(from.x, fromTheEdge ? 0.0 : target.coordinatesView().x) << id;
        EXPECT_DOUBLE_EQ(from.y, originY) << id;
        ship.setCurrentWeapon(before);
    }
}

TEST_F(ShipSupport, TheTutorialsShipStepBreaksTheArmourOfAnyShot)
{
    begin({{3, 3}, {6, 5}});
    TileUnit& target = *battle->getUnits(UnitOwners::enemy).front();
    ManagerTutorial& tutorial = *GameModel::instance().tutorial;
    // The outcome is worked out directly from the ship, without a shot, so its weapon must be
    // chosen by hand first.
    battle->tileUnitShip->setCurrentWeapon(battle->tileUnitShip->tileWeaponStandarts[0].get());
    tutorial.currentId = "c_14";
    ASSERT_TRUE(tutorial.isActive());
    const AttackOutcome broken = battle->tileUnitShip->calculateDamage(target, 1, false, 4);
    EXPECT_EQ(broken.kHpArmor, 0);
    // A missing life value becomes 1 and fails this check, just as missing armour becomes 0 and
    // fails the last one.
    EXPECT_LE(broken.kHpLife.value_or(1), 0) << "the armour's excess comes off life";
    EXPECT_FALSE(broken.isCritical);
    tutorial.currentId = "c_13";
    EXPECT_GT(battle->tileUnitShip->calculateDamage(target, 1, false, 4).kHpArmor.value_or(0), 0) << "other steps";
}

TEST_F(ShipSupport, ARepairEndsThePhaseAtItsFirstEffectAndEveryUnitGetsItsShare)
{
    auto staggered = std::make_shared<StaggeredShots>();
    staggered->model = battle.get();
    battle->installView(staggered);
    battle->createUnitsPlayer(UnitOwners::ship);
    auto first = add(UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    auto second = add(UnitOwners::me, "spacesuits", "1", {1, 2}, 8);
    add(UnitOwners::enemy, "zavr", "1", {6, 5}, 1);
    add(UnitOwners::enemy, "zavr", "1", {6, 4}, 1);
    const double max = *first->maxHp().kHpArmor;
    // The first unit lacks 3 and the second 10, of which 5 can be restored, so the whole repair
    // costs 3 + 5 = 8 metals.
    setPools(*first, max - 3, std::nullopt);
    setPools(*second, max - 10, std::nullopt);
    battle->beginGame();
    ASSERT_FALSE(staggered->topPanels.empty());
    EXPECT_EQ(staggered->topPanels.back().repair, -8) << "3, and 10 capped at 5";
    setResource("metals", 100);
    ASSERT_TRUE(battle->selectShipWeapon("repair"));
    EXPECT_EQ(resource("metals"), 92);
    EXPECT_TRUE(battle->tileUnitShip->bIsInAction);
    EXPECT_FALSE(battle->selectShipWeapon("repair")) << "busy: no second payment";
    // The two effects end at 300 and 600 ms, so at 320 only the first unit is mended although the
    // phase is already over. The second still gets its 5 later and remains 5 short of full.
    run(320);
    EXPECT_EQ(first->getHp().kHpArmor, max);
    EXPECT_EQ(second->getHp().kHpArmor, max - 10);
    EXPECT_FALSE(battle->activeMolly) << "the first effect ends the phase";
    EXPECT_EQ(battle->_selectedUnit, first);
    run(300);
    EXPECT_EQ(second->getHp().kHpArmor, max - 5);
    // Nothing to heal: refused, nothing paid, the ship not busy.
    const double food = resource("food");
    EXPECT_FALSE(battle->selectShipWeapon("hill"));
    EXPECT_EQ(resource("food"), food);
    EXPECT_FALSE(battle->tileUnitShip->bIsInAction);
}

TEST_F(ShipSupport, TheSkipEndsThePhaseAndSelectsTheWaitingUnit)
{
    auto first = begin({{3, 3}, {6, 5}});
    // One skip ends the ship's phase and is not passed on to the unit, which therefore has not
    // waited.
    ASSERT_TRUE(battle->onActionSkipTurn());
    EXPECT_FALSE(battle->activeMolly);
    EXPECT_EQ(battle->_selectedUnit, first);
    EXPECT_FALSE(first->waitedTurn) << "the unit's own turn starts, untouched";
}

} // namespace
