// Who acts when: the turn order by response with waits and skips, rounds and their statuses, tile units first,
// broken pipes, controlled units, the bears' heal, radiation ground, the weapon buttons, the pause and the end.

#include "BattleFixture.hpp"

namespace {

using battle::UnitOwners;
using engine::Record;

// Each test labels its units with short names, so an expected order of turns can be written as a
// list of strings. named() registers the label and selected() looks up whoever holds the turn at
// that moment.
class BattleTurns : public BattleFixture {
protected:
    // A battle without anything from the event; the test adds the units.
    void SetUp() override
    {
        // Overriding SetUp replaces the fixture's own, so it has to be called here, ahead of
        // open().
        BattleFixture::SetUp();
        open();
    }
    // The names of the units selected from now on, one per selection.
    std::string selected() const { return battle->_selectedUnit ? names.at(battle->_selectedUnit.get()) : "-"; }
    // The label is only for the test; the battle orders units by the response passed in. Enemies
    // made here also lose their speed.
    std::shared_ptr<TileUnit> named(const std::string& name, int owner, const std::string& family,
                                    const std::string& id, GridPosition at, double response)
    {
        auto unit = add(owner, family, id, at, response);
        names[unit.get()] = name;
        // Enemies stand still and reach nobody: their turns end after the decision's wait.
        if (owner == UnitOwners::enemy) {
            battletest::setFeature(*unit->unit, "speed", 0);
        }
        return unit;
    }
    // Keyed by the unit's address. selected() reads it with at(), which throws for an unregistered
    // unit, so a unit that can get a turn must be made through named().
    std::map<const TileActor*, std::string> names;
};

// The units are added as 9, 5, 7, so the expected 9, 7, 5 can only come from sorting by response,
// not from creation order.
TEST_F(BattleTurns, ThreeUnitsBySpeedWithAWaitThatComesBackOnceAndANewRound)
{
    named("9", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    named("5", UnitOwners::me, "spacesuits", "1", {1, 3}, 5);
    named("7", UnitOwners::me, "spacesuits", "1", {1, 2}, 7);
    named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 1);
    battle->beginGame();
    // The first selection is recorded before the loop, so six steps give seven entries.
    std::vector<std::string> order{selected()};
    for (int i = 0; i < 6; ++i) {
        if (selected() == "E") {
            // 400 ms outlasts the wait before an enemy's decision, and with speed 0 and nobody in
            // reach the turn then passes on.
            run(400);
        } else {
            ASSERT_TRUE(battle->onActionSkipTurn());
        }
        order.push_back(selected());
    }
    // 9 waits, 7 waits, 5 waits, the enemy gives up, then the waiters come back from the top of the list and
    // their second press ends their round, and round 2 starts with 9 again.
    EXPECT_EQ(order, (std::vector<std::string>{"9", "7", "5", "E", "9", "7", "5"}));
    // 9 and 7 have pressed twice by now, but 5 still owes its second press, so round 0 is still
    // open.
    EXPECT_EQ(battle->_turns, 0);
    ASSERT_TRUE(battle->onActionSkipTurn());
    EXPECT_EQ(selected(), "9");
    EXPECT_EQ(battle->_turns, 1);
}

// Unlike the test above, some units finish by acting. A unit that acted is not asked again this
// round, while one that only waited is.
TEST_F(BattleTurns, AWaitDefersTheUnitBehindTheOthersOfTheRound)
{
    auto nine = named("9", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    named("7", UnitOwners::me, "spacesuits", "1", {1, 2}, 7);
    auto five = named("5", UnitOwners::me, "spacesuits", "1", {1, 3}, 5);
    named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 1);
    battle->beginGame();
    // 9 acts (its turn is over), 7 waits, 5 acts, the enemy gives up, 7 comes back and waits again: round 2.
    nine->movedThisTurn = true;
    // With movedThisTurn set, giving up the selection counts as a finished turn, not as a wait.
    battle->unselectUnit();
    EXPECT_EQ(selected(), "7");
    battle->onActionSkipTurn();
    EXPECT_EQ(selected(), "5");
    five->movedThisTurn = true;
    battle->unselectUnit();
    EXPECT_EQ(selected(), "E");
    run(400);
    EXPECT_EQ(selected(), "7");
    // This is 7's second wait. 9 and 5 have acted and the enemy gave up, so nobody is left and the
    // round counter goes from 0 to 1.
    battle->onActionSkipTurn();
    EXPECT_EQ(battle->_turns, 1);
    EXPECT_EQ(selected(), "9");
}

// By response the order is E 10, A 9, B 8, C 7, D 6. D is dead and stands last, so after C the
// search meets only D, and instead of going back to the waiting B it opens a new round.
TEST_F(BattleTurns, TheSearchDoesNotWrapPastADeadLastUnit)
{
    auto a = named("A", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    named("B", UnitOwners::me, "spacesuits", "1", {1, 2}, 8);
    auto c = named("C", UnitOwners::me, "spacesuits", "1", {1, 3}, 7);
    auto d = named("D", UnitOwners::enemy, "zavr", "1", {6, 5}, 6);
    named("E", UnitOwners::enemy, "zavr", "1", {6, 4}, 10);
    d->died = true;
    battle->beginGame();
    EXPECT_EQ(selected(), "E");
    run(400);
    EXPECT_EQ(selected(), "A");
    a->movedThisTurn = true;
    battle->unselectUnit();
    // A's turn has just ended, so this press is B's wait.
    battle->onActionSkipTurn();
    EXPECT_EQ(selected(), "C");
    c->movedThisTurn = true;
    battle->unselectUnit();
    EXPECT_EQ(battle->_turns, 1) << "B waited and gets nothing more this round";
    EXPECT_EQ(selected(), "E");
}

// The tile units have response 1 against 9 and 5 and still come first, so their place does not
// depend on response.
TEST_F(BattleTurns, TileUnitsThatAreNoPipesActFirstEveryRoundInCreationOrder)
{
    named("T1", UnitOwners::unittiles, "tiles", "2", {4, 1}, 1);
    named("T2", UnitOwners::unittiles, "tiles", "2", {4, 5}, 1);
    // P is a whole pipe. It passes its turn at once and therefore never shows up in the recorded
    // order.
    named("P", UnitOwners::unittiles, "tiles", "1", {4, 3}, 1);
    named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 5);
    battle->beginGame();
    std::vector<std::string> order{selected()};
    for (int i = 0; i < 10; ++i) {
        if (selected() == "M") {
            // M ends its turn as one that acted. A plain skip would bring it back later in the
            // same round and change the list.
            battle->_selectedUnit->movedThisTurn = true;
            battle->unselectUnit();
        } else {
            run(400);
        }
        order.push_back(selected());
    }
    // The whole pipe waits at once, without a decision, and the tesla tiles charge at once in odd rounds.
    EXPECT_EQ(order, (std::vector<std::string>{"T1", "T2", "M", "E", "M", "E", "T1", "T2", "M", "E", "M"}));
}

// A pipe that still counts as alive would be given a turn even at one armour point, so this test
// needs the died flag as well.
TEST_F(BattleTurns, APipeThatIsBrokenForGoodTakesNoTurns)
{
    auto pipe = named("P", UnitOwners::unittiles, "tiles", "1", {4, 3}, 1);
    named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 5);
    HpValues broken;
    broken.kHpArmor = 0;
    pipe->setHp(broken);
    // setHp was asked for 0 but keeps a pipe at one armour point. Hit points alone therefore do
    // not mark it as dead, and the flag is set by hand.
    ASSERT_EQ(pipe->getHp().kHpArmor, 1);
    pipe->died = true;
    battle->beginGame();
    EXPECT_EQ(selected(), "M");
    battle->onActionSkipTurn();
    EXPECT_EQ(selected(), "E");
}

// Defeat does not need dead units: a side whose only unit is paralysed has nobody left to act.
TEST_F(BattleTurns, ASquadThatIsAllParalysedLosesAtTheNextTurnsEnd)
{
    auto m = named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 5);
    battle->beginGame();
    m->addToCurrentTilesDamageData({{"option", "paralyzed"}, {"turns", 1}});
    // The status by itself decides nothing yet; the check runs when a turn ends, which the skip
    // below brings about.
    EXPECT_FALSE(battle->_gameFinished);
    battle->onActionSkipTurn();
    EXPECT_TRUE(battle->_gameFinished);
    // The finish request follows the decision by half a second, so 600 ms is enough to see it.
    run(600);
    ASSERT_EQ(battle->finishRequests.size(), 1u);
    EXPECT_EQ(battle->finishRequests.front().winner, UnitOwners::enemy);
    EXPECT_EQ(battle->finishRequests.front().endGame, true);
}

TEST_F(BattleTurns, RadiationGroundHurtsAfterEveryTurnAndTwiceAtARoundChange)
{
    // The ground is swapped before the unit is placed on it. The key is the position written as
    // "x,y".
    battle->_tileDataArray["1,1"] = battle->createTileData(*battle::tileType("radiation"), {1, 1});
    auto m = named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 5);
    battle->beginGame();
    const double life = *m->getHp().kHpLife;
    m->movedThisTurn = true;
    battle->unselectUnit();
    // Home system "1": one point a time.
    EXPECT_EQ(m->getHp().kHpLife, life - 1);
    run(400);
    // One point went at M's own turn end, one at the enemy's turn end and one at the round change:
    // life - 1 - 1 - 1.
    EXPECT_EQ(m->getHp().kHpLife, life - 3) << "the enemy's turn end and the round change";
    EXPECT_EQ(battle->_turns, 1);
    HpValues low;
    low.kHpLife = 1;
    low.kHpArmor = 0;
    m->setHp(low);
    // Called directly, so exactly one dose is applied to a unit that has a single life point left.
    battle->manipulateWithTileDataDamages(m.get());
    EXPECT_EQ(m->getHp().kHpLife, 1) << "radiation never kills";
    EXPECT_EQ(m->getHp().kHpArmor, 0);
}

TEST_F(BattleTurns, AControlledEnemyGoesBackAndActsAgainForItsSide)
{
    named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    auto e = named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 5);
    named("F", UnitOwners::enemy, "zavr", "1", {6, 4}, 4);
    battle->beginGame();
    HpValues controlled;
    // Only the special is filled in, so the hit changes the owner and leaves the pools alone.
    controlled.kHpSpecial = Record{{"option", "control"}, {"turns", 1}};
    e->setHp(controlled);
    battle->_selectedUnit->movedThisTurn = true;
    battle->unselectUnit();
    EXPECT_EQ(selected(), "E") << "a controlled unit is picked ahead of the order";
    EXPECT_EQ(e->owner, UnitOwners::me);
    // Ending the borrowed turn releases the unit. Its flags are cleared as well, which is why it
    // is selected a second time.
    battle->onActionSkipTurn();
    EXPECT_EQ(e->owner, UnitOwners::enemy);
    EXPECT_EQ(selected(), "E") << "released, it acts again for its own side";
    run(400);
    EXPECT_EQ(selected(), "F");
}

TEST_F(BattleTurns, ABearHealsItselfWithAShotBeforeItsTurnButNotAtFullLife)
{
    named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    auto bear = named("B", UnitOwners::enemy, "bears", "1", {6, 5}, 5);
    // The extra slot shares the weapon of the first standard slot and starts with no uses, which
    // gives the bear a special to heal with.
    bear->tileWeaponSpecials.push_back(
        std::make_unique<TileWeapon>(TileWeapon{bear.get(), bear->tileWeaponStandarts.front()->weapon, 0}));
    battle->beginGame();
    battle->_selectedUnit->movedThisTurn = true;
    battle->unselectUnit();
    EXPECT_EQ(view->shots.size(), 0u) << "full life: no shot";
    EXPECT_EQ(selected(), "B");
    run(400);
    EXPECT_EQ(selected(), "M");
    const double max = *bear->maxHp().kHpLife;
    HpValues hurt;
    hurt.kHpLife = max - 3;
    bear->setHp(hurt);
    // The shot now takes 300 ms, which makes the moment between firing and healing visible to the
    // checks below.
    view->delays["shoot"] = 300;
    battle->_selectedUnit->movedThisTurn = true;
    battle->unselectUnit();
    ASSERT_EQ(view->shots.size(), 1u);
    // A heal travels as a shot too; these two flags tell it apart from an attack.
    EXPECT_EQ(view->shots[0].forHill, true);
    EXPECT_EQ(view->shots[0].willDamage, false);
    EXPECT_EQ(bear->getHp().kHpLife, max - 3) << "healed when the shot ends";
    EXPECT_EQ(selected(), "B") << "while its heal plays the crew member has no turn";
    run(320);
    EXPECT_EQ(bear->getHp().kHpLife, max);
    EXPECT_EQ(selected(), "B");
    auto* shown = dynamic_cast<battletest::PointView*>(bear->view.get());
    EXPECT_TRUE(!shown || !shown->shownHp.empty());
}

TEST_F(BattleTurns, TheActiveWeaponsButtonTogglesItsTargets)
{
    auto m = named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 5);
    battle->beginGame();
    // The target mark is set by hand, as if the targets of slot 1 were already shown. The first
    // press then clears it and returns false, the second shows targets again and returns true.
    battle->tileAtPosition({6, 5})->selectedForAttack = true;
    EXPECT_FALSE(battle->onActionAttack(1));
    EXPECT_FALSE(battle->tileAtPosition({6, 5})->selectedForAttack);
    EXPECT_TRUE(battle->onActionAttack(1));
    // While a unit is in action the weapon, skip and back buttons all refuse.
    m->bIsInAction = true;
    EXPECT_FALSE(battle->onActionAttack(1));
    EXPECT_FALSE(battle->onActionSkipTurn());
    EXPECT_FALSE(battle->backButtonTapped());
}

TEST_F(BattleTurns, APausedEnemyWaitsAndTheResumeStartsItsTurnAgain)
{
    named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 5);
    // The dialog stays open until the test itself delivers its result, so the pause lasts as long
    // as needed.
    view->holdDialogs = true;
    battle->beginGame();
    battle->onActionSkipTurn();
    EXPECT_EQ(selected(), "E");
    ASSERT_TRUE(battle->backButtonTapped());
    ASSERT_EQ(view->shownViews.size(), 1u);
    EXPECT_EQ(view->shownViews[0].view, "GameViews.DialogView");
    EXPECT_EQ(view->shownViews[0].isModal, true);
    run(1000);
    EXPECT_EQ(selected(), "E") << "paused: the enemy's step does nothing";
    gameui::ViewResult closed;
    closed.fromView = "GameViews.DialogView";
    battle->handleViewResult(closed);
    EXPECT_FALSE(battle->_gameIsPaused);
    // The resume starts the decision's wait from the beginning: after 200 ms the enemy still holds
    // the turn, after 400 ms it has passed on.
    run(200);
    EXPECT_EQ(selected(), "E");
    run(200);
    EXPECT_EQ(selected(), "M");
    // The player's own unit: the resume changes nothing but the flag.
    battle->_gameIsPaused = true;
    battle->resumeGame();
    EXPECT_EQ(selected(), "M");
}

TEST_F(BattleTurns, TheLastEnemysDeathEndsTheBattleHalfASecondAfterTheTurn)
{
    named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    auto e = named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 5);
    battle->beginGame();
    e->died = true;
    battle->onActionSkipTurn();
    EXPECT_TRUE(battle->_gameFinished);
    const size_t menus = view->menus.size();
    // 450 ms is just short of the half second and the next 100 ms cross it, so the two checks
    // enclose the delay from both sides.
    run(450);
    EXPECT_TRUE(battle->finishRequests.empty());
    run(100);
    ASSERT_EQ(battle->finishRequests.size(), 1u);
    EXPECT_EQ(battle->finishRequests[0].winner, UnitOwners::me);
    EXPECT_EQ(view->menus.size(), menus) << "no unit is selected after the deciding turn";
}

TEST_F(BattleTurns, TapsInTheHalfSecondAfterTheBattleIsDecidedDoNothing)
{
    auto m = named("M", UnitOwners::me, "spacesuits", "1", {1, 1}, 9);
    auto e = named("E", UnitOwners::enemy, "zavr", "1", {6, 5}, 5);
    battle->beginGame();
    ASSERT_EQ(selected(), "M");
    // The last enemy dies by the unit's own hand; its turn is not over yet when the taps come.
    e->died = true;
    battle->_gameFinished = true;
    const size_t moves = view->count("moveTileUnitToTileData");
    // The loop covers every cell, the enemy's included, so neither a walk nor a shot may start
    // from any of them.
    for (const auto& [key, cell] : battle->getTileDataArray()) {
        EXPECT_FALSE(cell->onReleaseTouch()) << key;
    }
    EXPECT_FALSE(m->onReleaseTouch());
    EXPECT_EQ(view->count("moveTileUnitToTileData"), moves);
    EXPECT_EQ(view->count("shootFromObjectToObject"), 0u);
    EXPECT_FALSE(m->movedThisTurn);
}

} // namespace
