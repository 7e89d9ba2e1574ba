// The battle unit: hit points, statuses and their ageing, critical chances, return fire, slots and walkable cells.

#include "BattleFixture.hpp"

#include "BusinessLayer/GameObjects/GameWeapon.hpp"

namespace {

using battle::UnitOwners;
using engine::Record;

// A pool left as nullopt is not part of the hit, and setHp then leaves the unit's value as it was.
// This differs from passing 0, which empties the pool.
HpValues hp(std::optional<double> armor, std::optional<double> life, std::optional<Record> special = std::nullopt)
{
    HpValues values;
    values.kHpArmor = armor;
    values.kHpLife = life;
    values.kHpSpecial = std::move(special);
    return values;
}

// The values handed to setHp are new totals, not damage. They are rounded and kept at zero or
// more, but not cut at the maximum.
TEST_F(BattleFixture, HitPointsRoundStayAtZeroOrMoreAndAPipeHoldsOne)
{
    open();
    auto crew = add(UnitOwners::me, "spacesuits", "1", {1, 1});
    auto pipe = add(UnitOwners::unittiles, "tiles", "1", {4, 4});
    ASSERT_TRUE(crew && pipe);
    ASSERT_TRUE(BattleViewModel::isTrubaTile(*pipe));
    struct Case {
        HpValues hit;
        std::optional<double> armor, life;
    };
    // All cases hit the same crew member, so each starts from the result before it. Life 12.5
    // rounds to 13 with armour still 35, then -3 becomes 0. Armour 100 is taken although the
    // maximum is 35, with life still 0, and the last hit gives 0 and 2.4 rounded to 2.
    for (const Case& c : {Case{hp(std::nullopt, 12.5), 35, 13}, Case{hp(std::nullopt, -3), 35, 0},
                          Case{hp(100, std::nullopt), 100, 0}, Case{hp(-4, 2.4), 0, 2}}) {
        crew->setHp(c.hit);
        EXPECT_EQ(crew->getHp().kHpArmor, c.armor);
        EXPECT_EQ(crew->getHp().kHpLife, c.life);
    }
    pipe->setHp(hp(-5, std::nullopt));
    EXPECT_EQ(pipe->getHp().kHpArmor, 1);
    // Delivered radiation overrides the floor of one and the values sent with it: 10 and 5 are
    // asked for, and the pipe ends at 0 and 0.
    pipe->setHp(hp(10, 5, Record{{"option", "radiation"}, {"turns", 3}}));
    EXPECT_EQ(pipe->getHp().kHpArmor, 0);
    EXPECT_EQ(pipe->getHp().kHpLife, 0);
    // The live unit keeps its own values.
    EXPECT_EQ(crew->unit->getCurrentObjectForOption(ResourceTypes::type("features", "armor"))->getValue(), 35);
    // A pool the unit lacks takes nothing.
    crew->kHpArmor.reset();
    crew->setHp(hp(40, std::nullopt));
    EXPECT_FALSE(crew->getHp().kHpArmor);
    // The maximum does not depend on the current pool, so it is still 35 after the pool has been
    // removed.
    EXPECT_EQ(crew->maxHp().kHpArmor, 35);
}

// Which pools a delivery changes depends on its option: a paralysing hit also sets the hit points,
// while a cloud or a control leaves them as they are.
TEST_F(BattleFixture, SpecialsOnDeliveryChangeOwnersOrPoolsByWhatTheUnitCarries)
{
    open();
    auto enemy = add(UnitOwners::enemy, "zavr", "1", {5, 1});
    enemy->movedThisTurn = enemy->attackedThisTurn = true;
    enemy->setHp(hp(60, 50, Record{{"option", "paralyzed"}, {"turns", 1}}));
    EXPECT_EQ(enemy->getHp().kHpArmor, 60);
    enemy->setHp(hp(10, 10, Record{{"option", "cloud"}, {"turns", 2}}));
    EXPECT_EQ(enemy->getHp().kHpArmor, 60) << "a cloud keeps the pools";
    // The paralysis and the cloud stay in the list side by side; a new status does not replace an
    // earlier one.
    EXPECT_EQ(enemy->currentTilesDamageData.size(), 2u);
    auto other = add(UnitOwners::enemy, "zavr", "1", {5, 2});
    other->movedThisTurn = true;
    // The pools of 1 and 1 are ignored, so the armour stays 70. The unit changes sides and loses
    // its moved flag, so it can act for the new owner.
    other->setHp(hp(1, 1, Record{{"option", "control"}, {"turns", 1}}));
    EXPECT_EQ(other->owner, UnitOwners::me);
    EXPECT_FALSE(other->movedThisTurn);
    EXPECT_EQ(other->getHp().kHpArmor, 70);
    other->setHp(hp(std::nullopt, std::nullopt, Record{{"option", "telepat"}, {"turns", 1}}));
    // Giving up the selection ends the control: the owner goes back, both statuses are dropped and
    // the turn flags are cleared.
    other->unselectUnit();
    EXPECT_EQ(other->owner, UnitOwners::enemy);
    EXPECT_TRUE(other->currentTilesDamageData.empty());
    EXPECT_FALSE(other->movedThisTurn || other->attackedThisTurn);
}

// Only the front entry is handled at a round start. It is removed once its count has reached its
// turns, otherwise the count goes up by one. Aiming with one turn is seen at 0, then at 1, and is
// gone in the third round.
TEST_F(BattleFixture, OnlyTheFirstStatusAgesAtARoundStart)
{
    open();
    auto unit = add(UnitOwners::me, "spacesuits", "1", {1, 1});
    unit->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 0}});
    unit->addToCurrentTilesDamageData({{"option", "aiming"}, {"turns", 1}});
    // Without a number of turns this entry does not expire in these rounds. Once it reaches the
    // front, only its own count grows, and the invisible status behind it stays at 0.
    unit->addToCurrentTilesDamageData({{"option", "protected"}});
    unit->addToCurrentTilesDamageData({{"option", "invisible"}, {"turns", 0}});
    std::vector<std::vector<std::string>> seen;
    for (int round = 0; round < 4; ++round) {
        unit->startTurn();
        std::vector<std::string> left;
        for (const auto& status : unit->currentTilesDamageData) {
            left.push_back(status->option() + ":" + std::to_string(status->turnsInActive));
        }
        seen.push_back(left);
    }
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"aiming:0", "protected:0", "invisible:0"},
                                                           {"aiming:1", "protected:0", "invisible:0"},
                                                           {"protected:0", "invisible:0"},
                                                           {"protected:1", "invisible:0"}}))
        << "a status without turns keeps the ones behind it from ageing";

    auto guard = add(UnitOwners::enemy, "zavr", "1", {5, 5});
    guard->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 3}});
    guard->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 3}});
    // An empty record still makes a status, and its option reads as "all".
    guard->addToCurrentTilesDamageData(Record::object());
    const size_t redraws = view->statusRedraws.size();
    // Two defense entries match, but one call uses up only one of them, so three statuses become
    // two.
    guard->didTurnTileDamageDataForOption("defense", true);
    EXPECT_EQ(guard->currentTilesDamageData.size(), 2u);
    guard->didTurnTileDamageDataForOption("selfbomb", true);
    EXPECT_EQ(view->statusRedraws.size(), redraws + 1) << "nothing matched, nothing redrawn";
    // The entry with option "all" is in the list, as the next check shows, yet asking for "all"
    // does not report it.
    EXPECT_FALSE(guard->hasTileDamageDataOption("all").value);
    EXPECT_EQ(guard->currentTilesDamageData.back()->option(), "all");
}

// The percentage is added to the value, the result is rounded and kept at zero or more. 15 at -50
// gives 7.5, which becomes 8; the range "2~4" adds its middle, 3, so 100 becomes 103; 10 at -300
// would be -20 and becomes 0.
TEST(BattleStatus, DamagePercentsChangeValuesAndNeverGoBelowZero)
{
    struct Case {
        Record attack;
        double in;
        double out;
    };
    for (const Case& c : {Case{{{"damage", -50}}, 15, 8}, Case{{{"damage", "2~4"}}, 100, 103},
                          Case{{{"damage", 0}}, 7, 7}, Case{Record(), 9, 9}, Case{{{"damage", -300}}, 10, 0}}) {
        Record delivered = {{"option", "defense"}};
        // A null record stands for a status with no attack entry at all, which must leave the
        // value unchanged.
        if (!c.attack.is_null()) {
            delivered["attack"] = c.attack;
        }
        const TileDamageData status(delivered);
        std::optional<double> armor = c.in;
        std::optional<double> life;
        status.calculateHpValue(armor, life);
        EXPECT_EQ(armor, c.out) << c.attack.dump();
        // A pool the unit lacks stays absent and is not turned into 0.
        EXPECT_FALSE(life);
    }
    std::optional<double> negative = -4;
    std::optional<double> none;
    // The lower bound holds even without an attack entry: -4 still comes out as 0.
    TileDamageData(Record{{"option", "aiming"}}).calculateHpValue(negative, none);
    EXPECT_EQ(negative, 0);
}

TEST_F(BattleFixture, CriticalChancesAreAccuracyOverResponse)
{
    open();
    auto shooter = add(UnitOwners::me, "spacesuits", "1", {1, 1});
    auto target = add(UnitOwners::enemy, "zavr", "1", {5, 1}, 50);
    battletest::setFeature(*shooter->unit, "accuracy", 40);
    // 40 minus 50 is -10, which is held at 0, so none of the 200 tries below may succeed.
    EXPECT_EQ(shooter->criticalPercent(*target), 0);
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        hits += shooter->canShootCriticalForEnemy(*target);
    }
    EXPECT_EQ(hits, 0);
    battletest::setFeature(*shooter->unit, "accuracy", 120);
    battletest::setFeature(*target->unit, "response", 10);
    // 120 minus 10 gives 110. The percentage is not cut at 100, and such a shot is critical for
    // certain.
    EXPECT_EQ(shooter->criticalPercent(*target), 110);
    EXPECT_TRUE(shooter->canShootCriticalForEnemy(*target));
    // A cell has no response to subtract, so the full accuracy counts.
    EXPECT_EQ(shooter->criticalPercent(*battle->tileAtPosition({3, 3})), 120);
    battletest::setFeature(*shooter->unit, "accuracy", 30);
    hits = 0;
    for (int i = 0; i < 1000; ++i) {
        hits += shooter->canShootCriticalForEnemy(*target);
    }
    // 30 minus 10 is 20 percent, so about 200 of 1000 tries. The spread is roughly 13, which makes
    // a margin of 60 more than four times as wide.
    EXPECT_NEAR(hits, 200, 60);
}

TEST_F(BattleFixture, OnlyAnEnemyUnderDefenseReturnsFireWithinReachOfItsFirstWeapon)
{
    open();
    battle->createUnitsPlayer(UnitOwners::ship);
    auto attacker = add(UnitOwners::me, "spacesuits", "1", {1, 1});
    auto defender = add(UnitOwners::enemy, "zavr", "1", {2, 1});
    ASSERT_TRUE(defender->getCurrentWeapon());
    const double reach = defender->attackRange();
    EXPECT_FALSE(defender->canDoAnsweredAttackToAttacker(*attacker)) << "no defense status";
    defender->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 1}});
    // Two entries are needed because a granted answer uses one up; the second is left for the
    // check out of reach.
    defender->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 1}});
    auto same = add(UnitOwners::enemy, "zavr", "1", {3, 1});
    // A unit of the same side gets no answer, and the refusal costs no status: both entries are
    // still there for the attacker below.
    EXPECT_FALSE(defender->canDoAnsweredAttackToAttacker(*same));
    if (battle->tileUnitShip) {
        EXPECT_FALSE(defender->canDoAnsweredAttackToAttacker(*battle->tileUnitShip));
    }
    EXPECT_TRUE(defender->canDoAnsweredAttackToAttacker(*attacker));
    EXPECT_EQ(defender->currentTilesDamageData.size(), 1u);
    // The column is one beyond the reach, capped at 6, the last one used here. With a reach of 1
    // the attacker goes to (4, 5), about 4.47 away from (2, 1).
    attacker->setPosition(static_cast<int>(2 + reach + 1) > 6 ? 6 : static_cast<int>(2 + reach + 1), 5);
    defender->setCurrentWeapon(nullptr);
    // The cap can leave the attacker within a long reach. With a reach of 6 it stands at (6, 5),
    // only 5.66 away, and the refusal cannot be expected.
    if (BattleViewModel::getDistanceFromPointToPoint(attacker->position, defender->position) > reach) {
        EXPECT_FALSE(defender->canDoAnsweredAttackToAttacker(*attacker));
        EXPECT_EQ(defender->currentTilesDamageData.size(), 1u);
        // The current weapon was null, so the question itself has put the first standard slot back
        // in place.
        EXPECT_EQ(defender->tileWeapon, defender->tileWeaponStandarts.front().get());
    }
    auto player = add(UnitOwners::me, "spacesuits", "1", {2, 2});
    player->addToCurrentTilesDamageData({{"option", "defense"}, {"turns", 1}});
    EXPECT_FALSE(player->canDoAnsweredAttackToAttacker(*defender)) << "the player's units never answer";
}

TEST_F(BattleFixture, SlotsCountTheirUsesAndAUnitWithoutAWeaponReachesNothing)
{
    open();
    auto crew = add(UnitOwners::me, "spacesuits", "3", {1, 1});
    ASSERT_FALSE(crew->tileWeaponSpecials.empty());
    TileWeapon& special = *crew->tileWeaponSpecials.front();
    crew->setCurrentWeapon(&special);
    EXPECT_EQ(crew->currentWeaponIndex(), 1);
    EXPECT_EQ(crew->getCurrentWeapon(), special.weapon.get());
    const int64_t count = special.weapon->count();
    // A slot is spent once its uses equal the weapon's count. A negative count has no such end and
    // is left out here.
    if (count >= 0) {
        special.activatedCount = count;
        EXPECT_FALSE(special.canSelect());
    }
    special.activatedCount = 0;
    EXPECT_EQ(crew->canSelectSpecialWeapon(&special), special.canSelect());
    crew->addToCurrentTilesDamageData({{"option", "aiming"}});
    EXPECT_FALSE(crew->canSelectSpecialWeapon(&special)) << "any status forbids a special";
    TileWeapon limited{crew.get(), special.weapon, 0};
    // An unused slot can be chosen unless its count is 0, so a negative count passes as well.
    EXPECT_EQ(limited.canSelect(), count != 0);

    // With no standard slot there is nothing to fall back to: range drops to 0, while the area
    // still reads 1.
    crew->tileWeaponStandarts.clear();
    crew->setCurrentWeapon(nullptr);
    EXPECT_EQ(crew->getCurrentWeapon(), nullptr);
    EXPECT_EQ(crew->attackRange(), 0);
    EXPECT_EQ(crew->attackArea(), 1);
}

TEST_F(BattleFixture, UnitsWalkGrassRadiationAndTheTileIdsTheyList)
{
    // One cell of each kind is laid out, wall, radiation and stones; cells not listed stay grass.
    open({{"tiles", Record::array({{{"id", "wall_0"}, {"params", {{"position", "2,2"}}}},
                                   {{"id", "radiation"}, {"params", {{"position", "2,3"}}}},
                                   {{"id", "stones_0"}, {"params", {{"position", "2,4"}}}}})}});
    auto crew = add(UnitOwners::me, "spacesuits", "1", {1, 1});
    auto pipe = add(UnitOwners::unittiles, "tiles", "1", {5, 5});
    EXPECT_TRUE(crew->canWalkOverTile(*battle->tileAtPosition({1, 2})));
    EXPECT_TRUE(crew->canWalkOverTile(*battle->tileAtPosition({2, 3})));
    EXPECT_FALSE(crew->canWalkOverTile(*battle->tileAtPosition({2, 2})));
    // The shipped pipe lists tile id 5 (the stones).
    EXPECT_TRUE(pipe->canWalkOverTile(*battle->tileAtPosition({2, 4})));
    // The pipe's list opens the stones to it, but not the wall.
    EXPECT_FALSE(pipe->canWalkOverTile(*battle->tileAtPosition({2, 2})));
}

} // namespace
