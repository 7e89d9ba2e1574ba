// The automatic turns: target choice, the tiles that fire at their own cell, the self-bomb, telepathy and
// invisibility, weapon switches, heals, the way through a wall, the pause and the watchdog, and turns that must
// end whatever the data.

#include "BattleFixture.hpp"

#include <engine/log.hpp>

#include <stdexcept>

namespace {

using battle::UnitOwners;
using engine::Record;

// Each test hands a single unit its turn and then reads what the recording view saw: shots,
// positions, flags, and whether the battle has moved on to another unit.
class EnemyMoves : public BattleFixture {
protected:
    void SetUp() override
    {
        BattleFixture::SetUp();
        open();
    }
    // A crew member or an enemy (zavr) at the cell, with its speed and weapons.
    std::shared_ptr<TileUnit> crew(GridPosition at, double speed = 3)
    {
        auto made = add(UnitOwners::me, "spacesuits", "1", at, 1);
        battletest::setFeature(*made->unit, "speed", speed);
        return made;
    }
    // Weapons fill the standard slots in the order given, so the first id is slot 1. An empty list
    // leaves the unit with the weapons it came with.
    std::shared_ptr<TileUnit> enemy(GridPosition at, double speed, const std::vector<std::string>& weapons,
                                    const std::string& family = "zavr", const std::string& id = "1")
    {
        auto made = add(UnitOwners::enemy, family, id, at, 9);
        battletest::setFeature(*made->unit, "speed", speed);
        if (!weapons.empty()) {
            arm(*made, weapons);
        }
        return made;
    }
    // Selects the unit as the turn order would and lets its turn play.
    void play(TileUnit& unit, double ms = 2000)
    {
        // selectUnit() is called directly here, so the battle's own pointer has to be set first.
        // Later checks compare this pointer to see whether the turn was passed on.
        battle->_selectedUnit = unit.shared_from_this();
        unit.selectUnit();
        run(ms);
    }
    // Only shots meant to do damage are counted, so heals have to be read from view->shots. The
    // pointers lead into that list; use them before more turns are played.
    std::vector<const ShotParams*> shotsWith(const std::string& weaponId) const
    {
        std::vector<const ShotParams*> found;
        for (const ShotParams& shot : view->shots) {
            if (shot.weapon && shot.weapon->id() == weaponId && shot.willDamage == true) {
                found.push_back(&shot);
            }
        }
        return found;
    }
};

// Distance is compared first, after rounding, and the remaining hit points only break a tie.
TEST_F(EnemyMoves, TheNearestTargetWinsAndEqualRoundedDistancesGoToTheWeakest)
{
    struct Case {
        const char* name;
        GridPosition a;
        double lifeA;
        GridPosition b;
        double lifeB;
        char expected;
    };
    // (4, 1) is 2.83 away from (6, 3) and (3, 3) is 3 away: both round to 3.
    const Case cases[] = {
        {"tie, A weaker", {4, 1}, 10, {3, 3}, 40, 'A'},
        {"tie, B weaker", {4, 1}, 40, {3, 3}, 10, 'B'},
        {"nearer beats weaker", {5, 3}, 50, {3, 3}, 5, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new battle for each case, so neither units nor recorded shots carry over.
        open();
        auto a = crew(c.a);
        auto b = crew(c.b);
        // Armour is 0 for both, which leaves life alone to say who is weaker.
        setPools(*a, 0, c.lifeA);
        setPools(*b, 0, c.lifeB);
        // With speed 0 the shooter cannot walk, so the choice is made from (6, 3).
        auto shooter = enemy({6, 3}, 0, {"23"});
        play(*shooter);
        const auto shots = shotsWith("23");
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->attackedObject, c.expected == 'A' ? a.get() : b.get());
    }
}

// The tile does not aim at a unit: it fires at the cell it stands on, and the blast reaches the
// neighbour at (4, 3).
TEST_F(EnemyMoves, ATeslaTileFiresInEvenRoundsAndChargesInOddOnes)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        open();
        crew({1, 1});
        auto target = crew({4, 3});
        // A living enemy has to be on the field, or the battle would be decided at the next turn's
        // end.
        enemy({6, 5}, 0, {"9"});
        auto tesla = add(UnitOwners::unittiles, "tiles", "2", {3, 3});
        // The round is set by hand, since its parity alone decides between firing and charging.
        battle->_turns = round;
        play(*tesla);
        if (round % 2 == 0) {
            EXPECT_EQ(shotsWith("28").size(), 1u) << "the blast at its own cell";
            EXPECT_TRUE(tesla->attackedThisTurn);
            // A hit may be taken from either pool, so the sum of both is compared with the full
            // sum.
            EXPECT_LT(target->getHp().kHpLife.value_or(0) + target->getHp().kHpArmor.value_or(0), target->totalMaxHp())
                << "the neighbour is hurt";
        } else {
            EXPECT_TRUE(view->shots.empty());
            EXPECT_TRUE(tesla->attackedThisTurn);
            // Charging sets both flags without a shot, so the tile is finished for this round.
            EXPECT_TRUE(tesla->movedThisTurn);
        }
        EXPECT_NE(battle->_selectedUnit, tesla) << "the turn was passed on";
    }
}

// One armour point is the mark of a broken pipe. Above it the pipe only waits; at one it fires its
// radiation at its own cell and dies from it.
TEST_F(EnemyMoves, AWholePipeWaitsAndABrokenOneFinishesItselfWithItsRadiation)
{
    crew({1, 1});
    auto near = crew({4, 3});
    enemy({6, 5}, 0, {"9"});
    auto pipe = add(UnitOwners::unittiles, "tiles", "1", {3, 3});
    ASSERT_TRUE(pipe->specialWeaponForOption("radiation").kHpSpecial);
    setPools(*pipe, 5, std::nullopt);
    play(*pipe);
    EXPECT_TRUE(view->shots.empty());
    EXPECT_TRUE(pipe->movedThisTurn);
    EXPECT_FALSE(pipe->attackedThisTurn);

    setPools(*pipe, 1, std::nullopt);
    // The first turn left the moved flag set, so it is cleared before the second one.
    pipe->movedThisTurn = false;
    play(*pipe);
    ASSERT_EQ(shotsWith("22").size(), 1u);
    EXPECT_EQ(shotsWith("22")[0]->attackedObject, pipe.get()) << "fired at its own cell";
    EXPECT_TRUE(pipe->died);
    EXPECT_TRUE(pipe->attackedThisTurn);
    // The crew member on the next cell is caught by the same radiation.
    EXPECT_LT(near->totalHp(), near->totalMaxHp());
}

// The target is three cells away and already in reach, so walking first is a matter of chance, not
// of need.
TEST_F(EnemyMoves, ATargetInReachIsSometimesApproachedFirstAboutHalfTheTime)
{
    int walkedFirst = 0;
    const int turns = 40;
    for (int seed = 0; seed < turns; ++seed) {
        open();
        // Seeds 100 to 139 make the 40 turns differ from each other but come out the same on every
        // run.
        engine::seedRandom(static_cast<uint32_t>(100 + seed));
        crew({3, 3});
        auto shooter = enemy({6, 3}, 2, {"1"});
        play(*shooter);
        ASSERT_EQ(shotsWith("1").size(), 1u) << "it always shoots in the end";
        walkedFirst += shooter->position == GridPosition{6, 3} ? 0 : 1;
    }
    // Half of 40 is 20; any count from 11 to 29 passes, which leaves room for the luck of these
    // seeds.
    EXPECT_GT(walkedFirst, turns / 4);
    EXPECT_LT(walkedFirst, 3 * turns / 4);
}

// In these cases the bomb goes off when it would hit at least one crew member and no more of the
// bomber's own side than crew. One against one is enough, one against two is not, and an empty
// blast is not worth it.
TEST_F(EnemyMoves, ALowBomberWeighsWhoTheBlastWouldHit)
{
    struct Case {
        const char* name;
        std::vector<GridPosition> crewAt;
        std::vector<GridPosition> othersAt;
        bool goesOff;
    };
    const Case cases[] = {
        {"two crew, one of its own", {{2, 3}, {4, 3}}, {{3, 4}}, true},
        {"one crew, one of its own", {{2, 3}}, {{3, 4}}, true},
        {"one crew, two of its own", {{2, 3}}, {{3, 4}, {4, 4}}, false},
        {"nobody", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Out of the blast's two rows.
        crew({6, 1});
        for (const GridPosition& at : c.crewAt) {
            crew(at);
        }
        for (const GridPosition& at : c.othersAt) {
            enemy(at, 0, {"9"});
        }
        auto bomber = enemy({3, 3}, 0, {"9"});
        addSpecial(*bomber, "29");
        setPools(*bomber, 5, 5);
        // The bomb is only considered at low life, so the case would prove nothing if the bomber
        // were above 25 percent.
        ASSERT_LT(bomber->hpPercent(), 25);
        play(*bomber);
        EXPECT_EQ(shotsWith("29").size(), c.goesOff ? 1u : 0u);
        EXPECT_EQ(bomber->died, c.goesOff);
        if (!c.goesOff) {
            EXPECT_EQ(bomber->currentWeaponIndex(), 1) << "withdrawn, the standard weapon is back";
        }
    }
}

// Round 0 divides by four as well, but telepathy is not used there.
TEST_F(EnemyMoves, TelepathyComesInRoundsFourEightAndTwelveAtTheFirstLivingCrewMember)
{
    struct Case {
        int round;
        bool alreadyTelepat;
        bool expected;
    };
    const Case cases[] = {{0, false, false}, {2, false, false}, {4, false, true},
                          {8, false, true},  {12, false, true}, {4, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round);
        open();
        // The dead member is created first, so picking simply the first of the list would give the
        // wrong target.
        auto dead = crew({1, 1});
        dead->died = true;
        auto victim = crew({1, 5});
        crew({2, 5});
        if (c.alreadyTelepat) {
            // A crew member already under telepathy stops the attack altogether; it does not pass
            // to the other living one at (2, 5).
            victim->addToCurrentTilesDamageData({{"option", "telepat"}, {"turns", 1}});
        }
        auto gray = enemy({6, 1}, 0, {"9"}, "gray", "1");
        // The unit's own specials are removed, so the telepathy added next is its only one.
        gray->tileWeaponSpecials.clear();
        addSpecial(*gray, "26");
        battle->_turns = c.round;
        play(*gray);
        const auto shots = shotsWith("26");
        ASSERT_EQ(shots.size(), c.expected ? 1u : 0u);
        if (c.expected) {
            EXPECT_EQ(shots[0]->attackedObject, victim.get()) << "beyond any reach, still the first living one";
        }
    }
}

// Both conditions are needed, having been attacked and having another enemy on the field, and the
// cases leave out one at a time.
TEST_F(EnemyMoves, OnlyAHitEnemyWithACompanionTurnsInvisible)
{
    struct Case {
        const char* name;
        bool hit;
        bool companion;
        bool expected;
    };
    const Case cases[] = {
        {"hit, with a companion", true, true, true},
        {"hit, alone", true, false, false},
        {"never hit", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        auto m = crew({1, 1});
        if (c.companion) {
            enemy({6, 5}, 0, {"9"});
        }
        auto gray = enemy({6, 1}, 0, {"9"}, "gray", "1");
        ASSERT_TRUE(gray->specialWeaponForOption("invisible").kHpSpecial);
        if (c.hit) {
            // A recorded attacker is all that marks the unit as hit; it has lost no hit points
            // here.
            gray->attackStatistic.from.attacker = m.get();
        }
        play(*gray);
        EXPECT_EQ(gray->hasTileDamageDataOption("invisible").value, c.expected);
        // With or without the cloak, the turn must be passed on.
        EXPECT_NE(battle->_selectedUnit, gray);
    }
}

TEST_F(EnemyMoves, WeaponSwitchesBeforeGivingUpAndThePandalorecBeforeItWalks)
{
    // The medkit finds nobody to heal anywhere; the blaster is tried next.
    crew({1, 1});
    auto medic = enemy({6, 5}, 1, {"10", "1"});
    // Trying the second slot takes another decision with its own wait, hence more time than play()
    // gives by default.
    play(*medic, 4000);
    EXPECT_EQ(medic->currentWeaponIndex(), 2);
    EXPECT_NE(battle->_selectedUnit, medic);

    // The claw reaches nothing; the cannon does from where it stands.
    open();
    crew({2, 3});
    // The target is four cells away and the unit could walk three, yet it takes the second slot
    // first and fires without moving.
    auto panda = enemy({6, 3}, 3, {"9", "23"}, "pandalorec", "4");
    play(*panda, 4000);
    EXPECT_EQ(shotsWith("23").size(), 1u);
    EXPECT_TRUE(shotsWith("9").empty());
}

// Nearness decides, not need: the unit at (6, 5) has fewer points left, but the one at (5, 3)
// stands next to the healer and is mended.
TEST_F(EnemyMoves, AHealerMendsTheNearestWoundedOfItsOwnSideItselfIncluded)
{
    crew({1, 1});
    auto medic = enemy({4, 3}, 0, {"10"});
    auto hurt = enemy({5, 3}, 0, {"9"});
    auto far = enemy({6, 5}, 0, {"9"});
    setPools(*hurt, 10, 10);
    setPools(*far, 5, 5);
    play(*medic);
    ASSERT_EQ(view->shots.size(), 1u);
    EXPECT_EQ(view->shots[0].attackedObject, hurt.get());
    EXPECT_GT(hurt->getHp().kHpLife.value_or(0), 10);

    open();
    crew({1, 1});
    // The healer is the only one of its side here, so the wounded unit it finds is itself.
    auto self = enemy({4, 3}, 0, {"10"});
    setPools(*self, 10, 10);
    play(*self);
    ASSERT_EQ(view->shots.size(), 1u);
    EXPECT_EQ(view->shots[0].attackedObject, self.get());
}

// The three mountains close off the corner at (1, 1), so no path leads to the crew member and an
// obstacle has to be struck instead.
TEST_F(EnemyMoves, AWalledInTargetIsReachedThroughTheFirstReachableObstacle)
{
    open({{"tiles", Record::array({{{"id", "mountain_0"}, {"params", {{"position", "2,1"}}}},
                                   {{"id", "mountain_0"}, {"params", {{"position", "1,2"}}}},
                                   {{"id", "mountain_0"}, {"params", {{"position", "2,2"}}}}})}});
    crew({1, 1});
    auto digger = enemy({5, 3}, 2, {"9"});
    // The fixed seed keeps the random parts of the turn the same on every run.
    engine::seedRandom(4);
    play(*digger, 3000);
    const auto shots = shotsWith("9");
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0]->attackedObject, battle->tileAtPosition({2, 2})) << "first of the neighbour order";
    // A distance of exactly 1 means the digger has walked up to a side of the obstacle, not to its
    // corner.
    EXPECT_EQ(BattleViewModel::getDistanceFromPointToPoint(digger->position, {2, 2}), 1);
    // The obstacle chosen for the walk is forgotten after the strike, so it cannot steer a later
    // turn.
    EXPECT_FALSE(digger->tilePositionForCustomAttack);

    // Standing next to the obstacle already, it strikes at once.
    open({{"tiles", Record::array({{{"id", "mountain_0"}, {"params", {{"position", "2,1"}}}},
                                   {{"id", "mountain_0"}, {"params", {{"position", "1,2"}}}},
                                   {{"id", "mountain_0"}, {"params", {{"position", "2,2"}}}}})}});
    crew({1, 1});
    // (3, 3) touches (2, 2) only at the corner, 1.41 away, and that is close enough to strike
    // without a step.
    auto close = enemy({3, 3}, 2, {"9"});
    play(*close, 3000);
    ASSERT_FALSE(shotsWith("9").empty());
    EXPECT_EQ(shotsWith("9")[0]->attackedObject, battle->tileAtPosition({2, 2}));
    EXPECT_EQ(close->position, (GridPosition{3, 3}));
}

TEST_F(EnemyMoves, APauseBeforeTheDecisionStopsItAndTheResumeStartsAgainWithSlotOne)
{
    crew({1, 3});
    auto shooter = enemy({6, 3}, 0, {"9", "23"});
    view->holdDialogs = true;
    battle->_selectedUnit = shooter;
    // The turn begins with slot 2, the cannon, and the usual wait before the decision.
    shooter->selectUnit({2, std::nullopt});
    // 200 ms is still within that wait, so the pause arrives before anything has been decided.
    run(200);
    ASSERT_TRUE(battle->backButtonTapped());
    run(1000);
    EXPECT_TRUE(view->shots.empty());
    battle->handleViewResult({});
    // Slot 2 was active before the pause; the resume begins the turn afresh and puts slot 1 back.
    EXPECT_EQ(shooter->currentWeaponIndex(), 1);
    run(2000);
    // Slot 1 (a claw) reaches nothing from there: the turn ends with no shot of the cannon.
    EXPECT_TRUE(shotsWith("23").empty());
    EXPECT_NE(battle->_selectedUnit, shooter);
}

// The pause comes while the enemy waits to fire (the back button) or while its shot still flies (the back button
// comes back 200 ms after the ship's phase): either way it fires once and the crew member after it plays its turn.
TEST_F(EnemyMoves, APauseBeforeOrDuringTheShotLetsTheEnemyFireOnceAndTheNextTurnPlay)
{
    for (const bool duringShot : {false, true}) {
        SCOPED_TRACE(duringShot ? "during the shot" : "before the shot");
        open();
        view->holdDialogs = true;
        // A shot of 1000 ms gives the pause time to fall while it is still flying.
        view->delays["shoot"] = 1000;
        auto member = crew({3, 3});
        auto shooter = enemy({6, 3}, 0, {"23"});
        battle->_selectedUnit = shooter;
        shooter->selectUnit();
        // Steps one frame at a time to the wanted moment, the first recorded shot or the prepared
        // action. The limit of 600 frames keeps a failing run from hanging.
        for (int frame = 0; frame < 600; ++frame) {
            if (duringShot ? !view->shots.empty() : battle->enemyUnitDoneAction) {
                break;
            }
            driver.frames(1);
        }
        if (duringShot) {
            ASSERT_EQ(view->shots.size(), 1u);
            ASSERT_TRUE(shooter->bIsInAction);
            // The back button refuses while a unit is in action, so the flag is set directly.
            battle->_gameIsPaused = true;
        } else {
            ASSERT_TRUE(view->shots.empty());
            ASSERT_TRUE(battle->backButtonTapped());
            run(3000);
            EXPECT_TRUE(view->shots.empty()) << "a paused enemy does not fire";
        }
        run(200);
        battle->handleViewResult({});
        // Long enough for a shot still in flight to land and for one that was held back to be
        // fired.
        run(4000);
        EXPECT_EQ(shotsWith("23").size(), 1u);
        EXPECT_EQ(battle->_selectedUnit, member) << "the crew member's turn";
        EXPECT_FALSE(member->attackedThisTurn);
        EXPECT_FALSE(member->movedThisTurn);
    }
}

// A presenter whose preview fails once, as a broken scene would.
class FailingPreview : public battletest::RecordingBattleView {
public:
    void showAttackInfo(const AttackInfoParams& params) override
    {
        // Only calls that show the preview can fail; calls that hide it go through.
        if (failures > 0 && params.show) {
            --failures;
            throw std::runtime_error("preview failed");
        }
        RecordingBattleView::showAttackInfo(params);
    }
    // How many showing calls still throw. With one, a single decision breaks off and later units
    // are not disturbed.
    int failures = 1;
};

TEST_F(EnemyMoves, TheWatchdogEndsADecisionThatBrokeOffAfterEightSeconds)
{
    auto failing = std::make_shared<FailingPreview>();
    // This view takes the place of the fixture's own, so it is given its battle by hand before it
    // is installed.
    failing->model = battle.get();
    battle->installView(failing);
    crew({1, 3});
    crew({1, 1});
    auto shooter = enemy({5, 3}, 0, {"23"});
    battle->_selectedUnit = shooter;
    engine::LogCapture log;
    shooter->selectUnit();
    // The watchdog has not fired after 8000 ms and has by 8500 ms, so these two runs enclose it.
    run(8000);
    EXPECT_EQ(battle->_selectedUnit, shooter) << "stuck until the watchdog";
    run(500);
    EXPECT_NE(battle->_selectedUnit, shooter);
    // The watchdog sets both flags, which leaves the unit nothing more to do this round.
    EXPECT_TRUE(shooter->movedThisTurn);
    EXPECT_TRUE(shooter->attackedThisTurn);
}

TEST_F(EnemyMoves, AWatchdogBelongsToItsDecisionAndSparesTheUnitsNextTurn)
{
    crew({1, 3});
    auto shooter = enemy({5, 3}, 0, {"23"});
    engine::LogCapture log;
    play(*shooter);
    ASSERT_TRUE(shooter->attackedThisTurn);
    ASSERT_NE(battle->_selectedUnit, shooter) << "the shot ended the turn";
    // A short next round begins with the same unit, whose decision waits past the first turn's watchdog.
    shooter->startTurn();
    battle->_selectedUnit = shooter;
    // The decision waits 9000 ms. The first turn began 2000 ms ago, so its watchdog would come due
    // between 6000 and 6500 ms into the next run, well inside the 8900 ms.
    shooter->selectUnit({1, 9000});
    run(8900);
    EXPECT_EQ(battle->_selectedUnit, shooter);
    // The message is only built when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(EnemyMoves, EveryTurnEndsWhateverTheUnitLacks)
{
    struct Case {
        const char* name;
        // A function and not a finished unit, because each unit must be created in the battle
        // opened for its own case.
        std::function<std::shared_ptr<TileUnit>()> make;
    };
    const Case cases[] = {
        {"a cloak it may not use under a status",
         [this] {
             auto gray = enemy({6, 1}, 0, {"9"}, "gray", "1");
             // The unit is its own attacker, which is enough to count as hit and want the cloak,
             // while the defense status forbids it any special.
             gray->attackStatistic.from.attacker = gray.get();
             gray->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 2}});
             return gray;
         }},
        {"no standard weapon",
         [this] {
             return enemy({6, 1}, 2, {}, "zavr", "1");
         }},
        {"a neutral unit without specials",
         [this] {
             auto tile = add(UnitOwners::unittiles, "tiles", "1", {4, 4});
             tile->tileWeaponSpecials.clear();
             return tile;
         }},
        {"a tesla tile whose special is no blast",
         [this] {
             auto tile = add(UnitOwners::unittiles, "tiles", "2", {4, 4});
             tile->tileWeaponSpecials.clear();
             // The first special is no blast and the real one comes second. The round is 0, an
             // even one, in which the tile should fire.
             addSpecial(*tile, "31");
             addSpecial(*tile, "28");
             return tile;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        crew({1, 1});
        enemy({6, 5}, 0, {"9"});
        auto unit = c.make();
        // The name is a plain character pointer, so the std::string makes this compare the text
        // and not the addresses.
        if (c.name == std::string("no standard weapon")) {
            unit->tileWeaponStandarts.clear();
            unit->setCurrentWeapon(nullptr);
        }
        battle->_selectedUnit = unit;
        unit->selectUnit();
        // 20 s lies far beyond the watchdog's eight, so a turn that only the watchdog ends passes
        // too.
        run(20000);
        EXPECT_NE(battle->_selectedUnit, unit) << "the turn ended within 20 s";
    }
}

TEST_F(EnemyMoves, APandalorecThatWithdrawsItsBombAtEveryDecisionStillEndsItsTurn)
{
    // Withdrawing the bomb puts slot 1 back, which asks for the switch to slot 2 again and again.
    crew({1, 1});
    // Both slots hold the same claw, so switching between them never brings the crew member at (1,
    // 1) into reach.
    auto panda = enemy({6, 5}, 3, {"9", "9"}, "pandalorec", "4");
    addSpecial(*panda, "29");
    // Low enough to consider the bomb, but nobody stands near enough for it to be worth setting
    // off.
    setPools(*panda, 5, 5);
    battle->_selectedUnit = panda;
    panda->selectUnit();
    // 5000 ms is less than the watchdog needs, so the turn has to come to its end by itself.
    run(5000);
    EXPECT_NE(battle->_selectedUnit, panda);
    EXPECT_TRUE(panda->attackedThisTurn);
    EXPECT_FALSE(panda->died);
}

} // namespace
