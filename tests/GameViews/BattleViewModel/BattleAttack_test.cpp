// Movement and targeting, the attack chain and damage: the movement search and the walk, the attack marking and
// its availability, the line of fire, previews, shots with splash, barriers, answers and pre-emptive shots, and
// what a hit does to units and obstacles.

#include "BattleFixture.hpp"

#include "BusinessLayer/BaseObjects/BaseObject.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"

#include <engine/log.hpp>

namespace {

using battle::UnitOwners;
using engine::Record;

// Collects positions into a set, so the result does not depend on the order of the sweep and can
// be compared with a literal set of cells.
std::set<std::pair<int, int>> markedForMovement(const BattleViewModel& battle)
{
    std::set<std::pair<int, int>> marked;
    for (TileData* cell : battle.cellsInOrder()) {
        if (cell->selectedForMovement) {
            marked.insert({cell->position.x, cell->position.y});
        }
    }
    return marked;
}

// Builds one entry for the "tiles" array that open takes. The position is text in the form "x,y",
// not a pair of numbers.
Record tile(const std::string& id, const std::string& position)
{
    return {{"id", id}, {"params", {{"position", position}}}};
}

class BattleAttack : public BattleFixture {
protected:
    // Opens a plain battle for tests that need no obstacles. Tests with their own tiles call open
    // again and add their units after it.
    void SetUp() override
    {
        BattleFixture::SetUp();
        open();
    }
    // A unit with the reach and the standard weapon given (catalogue weapon id, type "1").
    std::shared_ptr<TileUnit> unit(int owner, GridPosition at, double speed = 3, const std::string& weapon = "")
    {
        // Whatever owner is not "me" gets the zavr unit. An empty weapon id leaves the unit with
        // the weapons it was created with, and speed 0, as the shooters below have, leaves it no
        // cell to walk to but its own.
        auto made = add(owner, owner == UnitOwners::me ? "spacesuits" : "zavr", "1", at);
        battletest::setFeature(*made->unit, "speed", speed);
        if (!weapon.empty()) {
            setWeapon(*made, weapon);
        }
        return made;
    }
    void setWeapon(TileUnit& unit, const std::string& id)
    {
        // Exactly one weapon has to come back for the id. The assertion leaves only this helper,
        // so after a failure the unit keeps its old weapon and the test goes on.
        const auto built = GameModel::instance().objects->gameUnits(
            GameUnitsParams{Record::array({{{"id", id}, {"typeId", "1"}}}), "weapons"});
        ASSERT_EQ(built.size(), 1u) << id;
        // Clearing the list destroys the old standard weapons, and the current weapon is handed
        // over as a raw pointer into that list. It therefore has to be set again after the new
        // weapon is stored.
        unit.tileWeaponStandarts.clear();
        unit.tileWeaponStandarts.push_back(
            std::make_unique<TileWeapon>(TileWeapon{&unit, std::dynamic_pointer_cast<GameWeapon>(built.front()), 0}));
        unit.setCurrentWeapon(unit.tileWeaponStandarts.front().get());
    }
    // An absent value means that no number is given for that pool, which is different from a pool
    // standing at 0.
    static HpValues hp(std::optional<double> armor, std::optional<double> life)
    {
        HpValues values;
        values.kHpArmor = armor;
        values.kHpLife = life;
        return values;
    }
};

TEST_F(BattleAttack, TheMovementSearchMarksKingMovesThroughFreeWalkableCells)
{
    auto walker = unit(UnitOwners::me, {3, 3}, 1);
    walker->markPossibleAction(MarkParams::move());
    // A reach of 1 gives the 3 x 3 block around (3, 3), its own cell included; a reach of 2 gives
    // 5 x 5 = 25. At (1, 1) the same reach of 2 keeps only columns and rows 1 to 3, which is 9
    // again.
    EXPECT_EQ(markedForMovement(*battle).size(), 9u);
    // The marks are wiped before each new search, so that the counts cannot include cells left
    // from the previous one.
    battle->clearAllMarks();
    battletest::setFeature(*walker->unit, "speed", 2);
    walker->markPossibleAction(MarkParams::move());
    EXPECT_EQ(markedForMovement(*battle).size(), 25u);
    battle->clearAllMarks();
    walker->setPosition(1, 1);
    walker->markPossibleAction(MarkParams::move());
    EXPECT_EQ(markedForMovement(*battle).size(), 9u) << "clipped at the corner";
    battle->clearAllMarks();
    battletest::setFeature(*walker->unit, "speed", 0);
    walker->markPossibleAction(MarkParams::move());
    EXPECT_EQ(markedForMovement(*battle), (std::set<std::pair<int, int>>{{1, 1}}));
}

TEST_F(BattleAttack, AnEnclosedUnitMarksOnlyItsOwnCell)
{
    // The corner cell (1, 1) has just three neighbours: the mountain at (1, 2), the wall at (2, 2)
    // and the enemy at (2, 1). With all three blocked, a reach of 3 is of no use.
    open({{"tiles", Record::array({tile("mountain_0", "1,2"), tile("wall_0", "2,2")})}});
    auto walker = unit(UnitOwners::me, {1, 1}, 3);
    unit(UnitOwners::enemy, {2, 1});
    walker->markPossibleAction(MarkParams::move());
    EXPECT_EQ(markedForMovement(*battle), (std::set<std::pair<int, int>>{{1, 1}}));
    // A dead unit does not block.
    battle->getUnits(UnitOwners::enemy).front()->died = true;
    battle->clearAllMarks();
    walker->markPossibleAction(MarkParams::move());
    EXPECT_GT(markedForMovement(*battle).size(), 1u);
}

TEST_F(BattleAttack, ACellAtTheReachKeepsTheLastParentANearerOneTheFirst)
{
    auto walker = unit(UnitOwners::me, {3, 3}, 1);
    walker->markPossibleAction(MarkParams::move());
    // Reach 1: (4, 3) is reached from the start only.
    EXPECT_EQ(battle->tileAtPosition({4, 3})->parentTile, battle->tileAtPosition({3, 3}));
    battle->clearAllMarks();
    battletest::setFeature(*walker->unit, "speed", 2);
    walker->markPossibleAction(MarkParams::move());
    // (5, 3) at two steps: expanded neighbours (4, 4), (4, 2) and (4, 3) all reach it; the last in the sweep wins.
    TileData* far = battle->tileAtPosition({5, 3});
    ASSERT_TRUE(far->parentTile);
    // The cell lies two steps away but scores 3, which fits a count that begins with 1 on the
    // unit's own cell.
    EXPECT_EQ(far->getGScore(), 3);
    EXPECT_EQ(far->parentTile->position, (GridPosition{4, 3}));
}

TEST_F(BattleAttack, TheWalkGoesStepByStepAndAPolzunJumps)
{
    open({{"tiles", Record::array({tile("radiation", "2,2")})}});
    auto walker = unit(UnitOwners::me, {1, 1}, 3);
    battle->_selectedUnit = walker;
    walker->markPossibleAction(MarkParams::move());
    // The path leaves out the cell the unit stands on: from (1, 1) to (3, 1) it holds (2, 2) and
    // (3, 1).
    const auto path = walker->calculateMovementPath(*battle->tileAtPosition({3, 1}));
    // The cell at the reach keeps the last cell of the sweep that reached it.
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0]->position, (GridPosition{2, 2}));
    // The move counts as used as soon as the path is worked out, before a single step has been
    // shown.
    EXPECT_TRUE(walker->movedThisTurn);
    const double life = *walker->getHp().kHpLife;
    // With a step delay of 700, each run of 720 lets one step finish and not the next. That is how
    // the test can look at the unit halfway, on the radiation cell.
    view->delays["move"] = 700;
    bool done = false;
    walker->popStepAndAnimate([&] { done = true; });
    EXPECT_TRUE(walker->bIsInAction);
    EXPECT_EQ(walker->position, (GridPosition{1, 1})) << "the position changes only when a step is shown";
    run(720);
    EXPECT_EQ(walker->position, (GridPosition{2, 2}));
    // The loss is checked between the two steps, so it has to be applied on entering the cell and
    // not at the end of the walk.
    EXPECT_EQ(walker->getHp().kHpLife, life - 1) << "radiation at the step onto it";
    run(720);
    EXPECT_TRUE(done);
    EXPECT_FALSE(walker->bIsInAction);
    EXPECT_EQ(walker->position, (GridPosition{3, 1}));

    auto polzun = add(UnitOwners::enemy, "polzun", "1", {6, 5});
    ASSERT_TRUE(polzun);
    battletest::setFeature(*polzun->unit, "speed", 2);
    battle->_selectedUnit = polzun;
    polzun->markPossibleAction(MarkParams::move());
    // The jump is still described by two cells, (5, 5) and (4, 5), just like a walk of that
    // length.
    const auto jump = polzun->calculateMovementPath(*battle->tileAtPosition({4, 5}));
    ASSERT_EQ(jump.size(), 2u);
    EXPECT_EQ(jump[0]->position, (GridPosition{5, 5}));
    view->delays["move"] = 0;
    const size_t before = view->count("moveTileUnitToTileData");
    // With a delay of 0 and no completion callback, both steps are presented inside this one call:
    // the view counts two moves and the unit is at its goal without the clock being run.
    polzun->popStepAndAnimate({});
    EXPECT_EQ(view->count("moveTileUnitToTileData"), before + 2);
    EXPECT_EQ(polzun->position, (GridPosition{4, 5}));
}

TEST_F(BattleAttack, TargetsAreHostileVisibleAndWithoutTheWeaponsStatus)
{
    // The shooter belongs to the enemy side, so the player's units are the hostile ones. The four
    // of them all stand next to it, which leaves their state, and not the distance, to decide who
    // is a target.
    auto shooter = unit(UnitOwners::enemy, {4, 3}, 0, "12");
    auto visible = unit(UnitOwners::me, {5, 3});
    auto hidden = unit(UnitOwners::me, {3, 3});
    hidden->addToCurrentTilesDamageData({{"option", "invisible"}, {"turns", 1}});
    auto stunned = unit(UnitOwners::me, {4, 4});
    stunned->addToCurrentTilesDamageData({{"option", "paralyzed"}, {"turns", 1}});
    auto mom = add(UnitOwners::me, "gray", "1", {4, 2});
    battle->_selectedUnit = shooter;
    const MarkResult found = shooter->markPossibleAction(MarkParams::attack());
    // Membership is checked by pointer in a set, since the order in which the targets are found is
    // not part of the rule.
    std::set<TileUnit*> targets(found.unitsForAttack.begin(), found.unitsForAttack.end());
    EXPECT_TRUE(targets.count(visible.get()));
    EXPECT_FALSE(targets.count(hidden.get())) << "invisible";
    EXPECT_FALSE(targets.count(stunned.get())) << "already paralysed";
    EXPECT_TRUE(targets.count(mom.get())) << "gray 1 is no mother gray";
    EXPECT_TRUE(battle->tileAtPosition({5, 3})->selectedForAttack);
    EXPECT_FALSE(battle->tileAtPosition({3, 3})->selectedForAttack);
}

TEST_F(BattleAttack, AHealerMarksOnlyFriendsItCanTreat)
{
    auto medic = unit(UnitOwners::me, {2, 2}, 0, "10");
    auto hurt = unit(UnitOwners::me, {3, 2});
    auto whole = unit(UnitOwners::me, {2, 3});
    // A single point of life makes this friend treatable, while the other one keeps its full
    // values.
    hurt->setHp(hp(std::nullopt, 1));
    battle->_selectedUnit = medic;
    const MarkResult found = medic->markPossibleAction(MarkParams::attack());
    // Comparing the whole list also shows that the unhurt friend and the medic, who is unhurt too,
    // are not offered.
    EXPECT_EQ(found.unitsForAttack, (std::vector<TileUnit*>{hurt.get()}));
    EXPECT_TRUE(battle->tileAtPosition({3, 2})->selectedForHill);
    EXPECT_FALSE(battle->tileAtPosition({2, 3})->selectedForHill);
    // The marking also reports to the menu. Its latest entry must say that the first weapon has
    // somebody to act on; the two assertions guard the access to the last entry and to the
    // optional list.
    ASSERT_FALSE(view->menus.empty());
    ASSERT_TRUE(view->menus.back().weaponsCanShoots);
    EXPECT_TRUE(view->menus.back().weaponsCanShoots->front().avaliableUnitsForAttack);
    (void)whole;
}

TEST_F(BattleAttack, BeamsMeetTheObstaclesOnTheirLineRocketsNever)
{
    open({{"tiles", Record::array({tile("mountain_1", "3,1"), tile("mountain_0", "5,1"), tile("mountain_2", "1,3"),
                                   tile("mountain_2", "2,3"), tile("stones_0", "4,1")})}});
    auto shooter = unit(UnitOwners::me, {1, 1}, 0, "1");
    auto target = unit(UnitOwners::enemy, {4, 1});
    // Only the test's own handle is dropped here. The battle keeps the unit, which is why it can
    // still be fetched as the last of the player's units and moved away.
    unit(UnitOwners::me, {2, 1}).reset();
    battle->_selectedUnit = shooter;
    // (2, 1) has the friend; (3, 1) is a free mountain between; (5, 1) lies behind the target.
    battle->getUnits(UnitOwners::me).back()->setPosition(6, 5);
    shooter->calculateBarriers(*target, true);
    // One barrier is expected although three obstacles lie in this row: the stones under the
    // target at (4, 1) and the mountain behind it at (5, 1) do not count.
    ASSERT_EQ(shooter->barriers.size(), 1u);
    EXPECT_EQ(shooter->barriers[0].tileData, battle->tileAtPosition({3, 1}));
    EXPECT_EQ(shooter->barriers[0].chance, 40);
    EXPECT_TRUE(battle->tileAtPosition({3, 1})->selectedForBarrier);
    auto standing = unit(UnitOwners::me, {3, 1});
    shooter->calculateBarriers(*target, true);
    EXPECT_TRUE(shooter->barriers.empty()) << "a mountain with a unit on it is no barrier";
    // Moving the unit off frees the mountain at (3, 1) again. Without this the rocket check at the
    // end would find no barrier for the wrong reason.
    standing->setPosition(6, 4);

    // From (1, 1) to (2, 5) the line climbs four rows over one column, so in row 3 it passes
    // between the two mountains at (1, 3) and (2, 3). Neither may be counted; the loop also passes
    // when there are no barriers at all.
    auto steep = unit(UnitOwners::enemy, {2, 5});
    shooter->calculateBarriers(*steep, false);
    for (const Barrier& barrier : shooter->barriers) {
        EXPECT_FALSE(barrier.tileData->position == (GridPosition{1, 3}) ||
                     barrier.tileData->position == (GridPosition{2, 3}))
            << "one cell per column on a steep line";
    }
    setWeapon(*shooter, "30");
    shooter->calculateBarriers(*target, true);
    EXPECT_TRUE(shooter->barriers.empty()) << "a rocket flies over";
}

TEST_F(BattleAttack, PreviewsCriticalsAndTheSplitBetweenArmourAndLife)
{
    auto shooter = unit(UnitOwners::me, {1, 1}, 0, "1");
    auto target = unit(UnitOwners::enemy, {3, 1});
    // Blaster: 10~20, row 1 {100, 90, 70}, armour 60 %, life 40 %; the target stands at distance 2.
    const AttackOutcome preview = shooter->calculateDamage(*target, 1, true);
    ASSERT_TRUE(preview.toDamageArmor);
    // At distance 2 the row gives 90 %, so 10 and 20 become 9 and 18. Armour's 60 % of those is
    // 5.4 and 10.8, rounded to 5 and 11.
    EXPECT_EQ(*preview.toDamageArmor, (std::pair<double, double>{5, 11}));
    EXPECT_FALSE(preview.isCritical);
    // An accuracy this high lets the test rely on a critical hit without seeding the random
    // numbers. The last argument is now false, which asks for a real hit instead of a preview.
    battletest::setFeature(*shooter->unit, "accuracy", 500);
    const AttackOutcome critical = shooter->calculateDamage(*target, 1, false);
    EXPECT_TRUE(critical.isCritical);
    // A critical takes the maximum, 20: 12 to armour and 8 to life, in the two-number form.
    EXPECT_EQ(critical.kHpArmor, 70 - 12);
    EXPECT_EQ(critical.kHpLife, 70 - 8);
    EXPECT_FALSE(shooter->calculateDamage(*target, 2, false).isCritical) << "splash is never critical";

    target->setHp(hp(10, 30));
    // Twelve to armour and eight to life: the armour's excess also comes off life.
    const AttackOutcome through = shooter->calculateDamage(*target, 1, false);
    // The outcome holds what is left in each pool, not the loss. Armour of 10 stops ten of the
    // twelve points and ends at 0; the other two go to life, 30 - 8 - 2 = 20.
    EXPECT_EQ(through.kHpArmor, 0);
    EXPECT_EQ(through.kHpLife, 30 - 8 - 2);

    target->addToCurrentTilesDamageData({{"option", "protected"}, {"turns", 1}});
    const AttackOutcome shielded = shooter->calculateDamage(*target, 1, false);
    // Under protection the outcome repeats the current values of 10 and 30, which amounts to no
    // loss.
    EXPECT_EQ(shielded.kHpArmor, 10);
    EXPECT_EQ(shielded.kHpLife, 30);
}

TEST_F(BattleAttack, DefenseAndAimingChangeDamageTargetFirst)
{
    auto shooter = unit(UnitOwners::me, {1, 1}, 0, "1");
    auto target = unit(UnitOwners::enemy, {2, 1});
    battletest::setFeature(*shooter->unit, "accuracy", 0);
    const AttackOutcome plain = shooter->calculateDamage(*target, 1, true);
    target->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 1}, {"attack", {{"damage", -50}}}});
    shooter->addToCurrentTilesDamageData({{"option", "aiming"}, {"turns", 1}, {"attack", {{"damage", 50}}}});
    const AttackOutcome changed = shooter->calculateDamage(*target, 1, true);
    // Mean 15 at 100 %: armour 9 -> 5 (halved, rounded up) -> 8; life 6 -> 3 -> 5 (4.5 rounded up).
    EXPECT_EQ(plain.kHpArmor, 70 - 9);
    // The armour figure is the one that proves the order. Defence first gives 9 -> 4.5, rounded to
    // 5 -> 7.5, rounded to 8. Aiming first would give 9 -> 13.5, rounded to 14 -> 7. Life comes to
    // 5 either way.
    EXPECT_EQ(changed.kHpArmor, 70 - 8);
    EXPECT_EQ(changed.kHpLife, 70 - 5);
}

TEST_F(BattleAttack, ALifeFirstWeaponOfTheTwoNumberFormChangesNothing)
{
    // The data check refuses such a weapon; one built by hand must still not break the battle.
    auto data = std::make_shared<BaseData>();
    // The record combines accuracy rows of two numbers with damageLifeFirst, which is the pairing
    // under test. Damage of "6~12" and the 40 to 60 split are otherwise ordinary values.
    data->id = "26";
    data->typeId = "1";
    data->params = std::make_shared<Record>(Record{{"title", "weapon.mindblast"},
                                                   {"info",
                                                    {{"attack", Record::array({Record::array({100, 100})})},
                                                     {"accuracy", Record::array({100, 100})},
                                                     {"damageDistribution", {{"armor", 40}, {"life", 60}}},
                                                     {"damageLifeFirst", true}}}});
    data->typeInfo = std::make_shared<Record>(Record{{"features", {{"damage", "6~12"}}}});
    data->ports = GameModel::instance().objectPorts();
    auto twoNumbers = std::make_shared<GameWeapon>(
        GameObjectInit{std::nullopt, std::make_unique<BaseWeapon>(*data), data, data->ports});
    auto shooter = unit(UnitOwners::enemy, {1, 1}, 0, "1");
    // Only the weapon inside the existing TileWeapon is exchanged. The TileWeapon itself stays, so
    // the unit's pointer to its current weapon remains valid.
    shooter->tileWeaponStandarts.front()->weapon = twoNumbers;
    auto target = unit(UnitOwners::me, {2, 1});
    // Capturing starts right before the call, so the single line expected below comes from the
    // damage calculation and not from the setup.
    engine::LogCapture log;
    const AttackOutcome outcome = shooter->calculateDamage(*target, 1, false);
    // Both pools are absent rather than 0. A 0 would mean an emptied pool, and applying it would
    // kill the target.
    EXPECT_FALSE(outcome.kHpArmor);
    EXPECT_FALSE(outcome.kHpLife);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(BattleAttack, AnAttackWithSplashEndsOnceWhateverOrderTheCallbacksCome)
{
    // The three sets cover callbacks that come back at once, damage shown faster than the shot,
    // and damage shown slower than the shot. The end of the attack must be the same in each.
    for (const auto& delays : {std::map<std::string, double>{},
                               std::map<std::string, double>{{"shoot", 300}, {"damage", 100}, {"neighbourShoot", 200}},
                               std::map<std::string, double>{{"shoot", 100}, {"damage", 400}}}) {
        open();
        view->delays = delays;
        auto shooter = unit(UnitOwners::me, {1, 3}, 0, "7");
        auto target = unit(UnitOwners::enemy, {3, 3});
        auto beside = unit(UnitOwners::enemy, {4, 3});
        auto friendBeside = unit(UnitOwners::me, {3, 4});
        unit(UnitOwners::enemy, {6, 1});
        battle->beginGame();
        ASSERT_EQ(battle->selectedActor(), shooter.get());
        TileData& cell = *battle->tileAtPosition({3, 3});
        ASSERT_TRUE(cell.selectedForAttack);
        // An attack takes two taps on the same cell: the first prepares it and fills the shooter's
        // neighbours, the second fires.
        ASSERT_TRUE(cell.onReleaseTouch());
        EXPECT_TRUE(target->preparedForAttack);
        // The grenade has friendly fire: the friend beside is in the area too.
        EXPECT_EQ(shooter->neighbours.size(), 2u);
        // Life has to be read before the second tap, because with no delays the damage is already
        // dealt when that tap returns.
        const double besideLife = *beside->getHp().kHpLife;
        ASSERT_TRUE(cell.onReleaseTouch());
        EXPECT_EQ(shooter->bIsInAction, !delays.empty()) << "an instant presenter ends the chain at once";
        // The delays of the slowest set add up to 600, so 1500 is enough for the whole chain to
        // finish.
        run(1500);
        EXPECT_FALSE(shooter->bIsInAction);
        EXPECT_TRUE(shooter->attackedThisTurn);
        EXPECT_LT(*beside->getHp().kHpLife, besideLife);
        EXPECT_NE(battle->selectedActor(), shooter.get()) << "the turn is handed on once";
        // The weapon is charged once for the attack, however many hits the splash adds.
        EXPECT_EQ(shooter->tileWeaponStandarts.front()->activatedCount, 1);
        (void)friendBeside;
    }
}

// With a presenter that calls back at once (benchmarks, simulations) a killing splash shot on the last enemy
// decides the battle at the end of its turn, as it does on screen.
TEST_F(BattleAttack, AKillingSplashShotOnTheLastEnemyDecidesTheBattle)
{
    for (const auto& delays : {std::map<std::string, double>{}, std::map<std::string, double>{{"shoot", 300}}}) {
        SCOPED_TRACE(delays.empty() ? "at once" : "on screen");
        open();
        view->delays = delays;
        auto shooter = unit(UnitOwners::me, {1, 3}, 0, "7");
        auto target = unit(UnitOwners::enemy, {3, 3});
        unit(UnitOwners::me, {3, 4});
        battle->beginGame();
        ASSERT_EQ(battle->selectedActor(), shooter.get());
        // With no armour and one point of life left, a single hit is enough to kill. The value is
        // set after the battle has begun, so the start of the game cannot disturb it.
        target->setHp(hp(0, 1));
        TileData& cell = *battle->tileAtPosition({3, 3});
        ASSERT_TRUE(cell.onReleaseTouch());
        // The friend at (3, 4) puts somebody in the splash area, so the shot runs through the
        // splash part of the chain and not just through the hit on the target.
        ASSERT_FALSE(shooter->neighbours.empty()) << "a splash weapon";
        ASSERT_TRUE(cell.onReleaseTouch());
        run(1500);
        EXPECT_TRUE(target->died);
        EXPECT_TRUE(battle->_gameFinished);
    }
}

TEST_F(BattleAttack, ADefenderAnswersOnceAndAnAimingUnitShootsFirst)
{
    auto shooter = unit(UnitOwners::me, {2, 2}, 0, "1");
    auto defender = unit(UnitOwners::enemy, {3, 2});
    unit(UnitOwners::enemy, {6, 5});
    // The state is given for three turns, so its absence after the exchange comes from the answer
    // using it up and not from its turns running out.
    defender->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 3}});
    battle->beginGame();
    const double before = *shooter->getHp().kHpLife + *shooter->getHp().kHpArmor;
    TileData& cell = *battle->tileAtPosition({3, 2});
    cell.onReleaseTouch();
    cell.onReleaseTouch();
    // Both pools are added together because a hit is split between armour and life.
    EXPECT_LT(*shooter->getHp().kHpLife + *shooter->getHp().kHpArmor, before) << "the answer hit";
    EXPECT_FALSE(defender->hasTileDamageDataOption("defense").value);

    open();
    auto attacker = unit(UnitOwners::me, {2, 2}, 0, "1");
    unit(UnitOwners::me, {1, 5}, 0);
    auto sniper = unit(UnitOwners::enemy, {3, 2});
    unit(UnitOwners::enemy, {6, 5});
    sniper->addToCurrentTilesDamageData({{"option", "aiming"}, {"turns", 3}});
    battle->beginGame();
    // One point of life makes the sniper's early shot deadly. The second unit at (1, 5) is there
    // to take over, so the battle does not end with the attacker.
    attacker->setHp(hp(0, 1));
    TileData& aimed = *battle->tileAtPosition({3, 2});
    aimed.onReleaseTouch();
    const double sniperLife = *sniper->getHp().kHpLife;
    aimed.onReleaseTouch();
    EXPECT_TRUE(attacker->died) << "shot first";
    EXPECT_EQ(sniper->getHp().kHpLife, sniperLife) << "the dead attacker's attack never comes";
    EXPECT_FALSE(sniper->hasTileDamageDataOption("aiming").value);
    EXPECT_NE(battle->selectedActor(), attacker.get());
}

TEST_F(BattleAttack, ABarrierTakesTheShotAndObstaclesBreakIntoContainers)
{
    open({{"tiles", Record::array({tile("kontainer_1", "2,1")})}});
    auto shooter = unit(UnitOwners::me, {1, 1}, 0, "1");
    auto target = unit(UnitOwners::enemy, {3, 1});
    unit(UnitOwners::enemy, {6, 5});
    battle->beginGame();
    TileData& box = *battle->tileAtPosition({2, 1});
    ASSERT_TRUE(box.selectedForAttack);
    // The container has an armour pool and no life pool, so bringing armour down from 1 is all it
    // takes to break it.
    box.setHp(hp(1, std::nullopt));
    const double targetArmor = *target->getHp().kHpArmor;
    box.onReleaseTouch();
    box.onReleaseTouch();
    // A broken obstacle keeps its cell: the TileData stays in place, its type turns to grass and
    // it is flagged as dead.
    EXPECT_EQ(box.tileType->name, "grass");
    EXPECT_TRUE(box.died);
    ASSERT_EQ(battle->_collectedContainers.size(), 1u);
    EXPECT_EQ(target->getHp().kHpArmor, targetArmor);
    // The collected container is credited to the unit that fired, in its own mission counter.
    EXPECT_EQ(
        shooter->unit->getCurrentObjectForOption(ResourceTypes::type("missions", "collectContainers"))->getValue(), 1);
}

// The rules without a scene (benchmarks, simulations) still collect what the scene would hand back.
TEST_F(BattleAttack, WithoutASceneABrokenContainerIsStillCollected)
{
    open({{"tiles", Record::array({tile("kontainer_1", "2,1")})}});
    // The view is removed before the units are added and the game begins, so the battle runs from
    // its first turn without one. No clock is run either: the second tap has to complete
    // everything itself.
    battle->installView(nullptr);
    unit(UnitOwners::me, {1, 1}, 0, "1");
    unit(UnitOwners::enemy, {3, 1});
    unit(UnitOwners::enemy, {6, 5});
    battle->beginGame();
    TileData& box = *battle->tileAtPosition({2, 1});
    ASSERT_TRUE(box.selectedForAttack);
    box.setHp(hp(1, std::nullopt));
    box.onReleaseTouch();
    box.onReleaseTouch();
    EXPECT_TRUE(box.died);
    EXPECT_EQ(battle->_collectedContainers.size(), 1u);
}

TEST_F(BattleAttack, ALeechGainsHalfTheLossAndCrewCountersRise)
{
    auto polzun = add(UnitOwners::enemy, "polzun", "1", {1, 1});
    auto victim = unit(UnitOwners::me, {2, 1});
    // Life is set to 1 so that the gain is visible. The victim loses 9 armour and 4 life, 13
    // together; half is 6.5, rounded to 7, and 1 + 7 = 8.
    polzun->setHp(hp(polzun->getHp().kHpArmor, 1));
    AttackOutcome outcome;
    outcome.kHpArmor = *victim->getHp().kHpArmor - 9;
    outcome.kHpLife = *victim->getHp().kHpLife - 4;
    bool survived = false;
    victim->dealWithDamageData(outcome, polzun.get(), [&](std::optional<bool> alive) { survived = alive == true; });
    EXPECT_TRUE(survived);
    EXPECT_EQ(polzun->getHp().kHpLife, 8) << "13 / 2 rounds to 7";
    ASSERT_GE(view->alerts.size(), 2u);
    // The counter goes up by one for the hit, not by the 13 points lost.
    EXPECT_EQ(victim->unit->getCurrentObjectForOption(ResourceTypes::type("missions", "gotDamage"))->getValue(), 1);
    AttackOutcome killing;
    killing.kHpLife = 0;
    killing.kHpArmor = 0;
    // The flag is still true from the first hit, so it can turn false only if the callback really
    // runs. An empty answer would count as not alive.
    victim->dealWithDamageData(killing, polzun.get(), [&](std::optional<bool> alive) { survived = alive == true; });
    EXPECT_FALSE(survived);
    EXPECT_TRUE(victim->died);
}

} // namespace

namespace {

TEST_F(BattleAttack, RadiationTakesTheSystemsNumberAndAnEnemysBrokenContainerIsNotCollected)
{
    battletest::moveTo({{"planetSystemId", "0"}});
    open();
    auto crewUnit = unit(UnitOwners::me, {1, 1});
    const HpValues before = crewUnit->getHp();
    battle->manipulateWithTileDataDamages(crewUnit.get());
    EXPECT_EQ(crewUnit->getHp().kHpLife, before.kHpLife) << "the generated system's radiation takes nothing";
    battletest::moveTo({{"planetSystemId", "3"}});
    // The battle is not opened again after the move to system 3, so the strength of the radiation
    // must be looked up when the damage is applied. It takes 3 from each pool, not 3 in all.
    battle->manipulateWithTileDataDamages(crewUnit.get());
    EXPECT_EQ(crewUnit->getHp().kHpLife, *before.kHpLife - 3);
    EXPECT_EQ(crewUnit->getHp().kHpArmor, *before.kHpArmor - 3);

    open({{"tiles", Record::array({tile("kontainer_2", "3,3")})}});
    auto enemy = unit(UnitOwners::enemy, {4, 3}, 0, "1");
    TileData& box = *battle->tileAtPosition({3, 3});
    AttackOutcome broken;
    broken.kHpArmor = 0;
    box.dealWithDamageData(broken, enemy.get(), {});
    EXPECT_EQ(box.tileType->name, "grass");
    EXPECT_TRUE(battle->_collectedContainers.empty());
    open({{"tiles", Record::array({tile("kontainer_2", "3,3")})}});
    // The same outcome that broke the container for the enemy unit is now dealt by a unit of the
    // neutral side, and the armour stays at 20.
    auto neutral = add(UnitOwners::unittiles, "tiles", "2", {5, 5});
    TileData& spared = *battle->tileAtPosition({3, 3});
    spared.dealWithDamageData(broken, neutral.get(), {});
    EXPECT_EQ(spared.kHpArmor, 20) << "obstacles are immune to neutral units";
}

} // namespace

namespace {

// A first tap left without its second must not fire later: not for the next unit, nor after the weapon button
// took the marks away and gave them back.
TEST_F(BattleAttack, AFirstTapLeftWithoutASecondPreparesNothingLater)
{
    for (const bool sameUnit : {false, true}) {
        SCOPED_TRACE(sameUnit ? "weapon button off and on" : "the turn skipped");
        open({{"tiles", Record::array({tile("kontainer_1", "2,2")})}});
        auto first = unit(UnitOwners::me, {1, 1}, 0, "1");
        auto second = unit(UnitOwners::me, {1, 3}, 0, "1");
        unit(UnitOwners::enemy, {6, 5});
        battle->beginGame();
        ASSERT_EQ(battle->selectedActor(), first.get());
        TileData& box = *battle->tileAtPosition({2, 2});
        ASSERT_TRUE(box.selectedForAttack);
        box.onReleaseTouch();
        ASSERT_TRUE(box.preparedForAttack) << "the preview of the first tap";
        // Time passes after the first tap, so a shot waiting on the clock would have shown itself
        // before the marks are taken away.
        run(1000);
        if (sameUnit) {
            // The same button toggles the marks: the first press takes them away and returns
            // false, the second restores them and returns true.
            EXPECT_FALSE(battle->onActionAttack(1));
            EXPECT_TRUE(battle->onActionAttack(1));
        } else {
            ASSERT_TRUE(battle->onActionSkipTurn());
            ASSERT_EQ(battle->selectedActor(), second.get());
        }
        // The cell can be marked for attack again, but the preparation must be gone; otherwise the
        // next tap would count as the second one and fire.
        EXPECT_FALSE(box.preparedForAttack);
        ASSERT_TRUE(box.selectedForAttack);
        box.onReleaseTouch();
        EXPECT_EQ(view->count("shootFromObjectToObject"), 0u) << "a first tap only previews";
        EXPECT_FALSE(box.died);
        EXPECT_TRUE(box.preparedForAttack);
    }
}

} // namespace
