/*
 * Checks how enemy units are scaled by visits, army level, difficulty and handicaps. A table runs
 * each row on a newly built unit and compares armor, life and weapon damage, both as current
 * values and as maxima. Two more tests cover repeated scaling of one unit and the difficulty
 * factor read from the preferences. The preferences outlive a test, so the fixture removes them
 * afterwards.
 */
#include "BusinessLayer/GameObjects/ShipFixture.hpp"

#include <engine/prefs.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// Gray 1: armor 40, life 100, damage 10~20; gray 2: armor 25; gray 3 has no armor and no weapon; gray 4 has
// damage 3~5 alone.
const Record kWeaponsForScaling = Record::parse(R"({"objects": {
    "1": {"types": {"1": {"features": {"damage": "10~20"}}}},
    "2": {"types": {"1": {"features": {"damage": "3~5"}}}}}})");

// Weapons are named by id and typeId from kWeaponsForScaling. The missing options and weapons are
// deliberate gaps that scaling has to pass over.
const Record kEnemies = Record::parse(R"({"objects": {
    "1": {"features": {"armor": 40, "life": 100}, "weaponsStandart": [{"id": "1", "typeId": "1"}]},
    "2": {"features": {"armor": 25, "life": 10}},
    "3": {"features": {"life": 100}},
    "4": {"features": {"armor": 10}, "weaponsStandart": [{"id": "2", "typeId": "1"}]}}})");

class EnemyScalingTest : public shipfixture::ShipTest {
protected:
    void SetUp() override
    {
        ShipTest::SetUp();
        res_.write("initData/Resources/Weapons_v3.json", kWeaponsForScaling);
        res_.write("initData/Units/Gray_v3.json", kEnemies);
    }
    void TearDown() override
    {
        // Without this a difficulty left on by one test would reach the next, and the factor test
        // expects to start from 1.
        engine::prefs::remove("app", "is_levelslow");
        engine::prefs::remove("app", "is_levelshard");
        ShipTest::TearDown();
    }
    static double value(GameObject& unit, const char* name)
    {
        const Resource* current = unit.getCurrentObjectForOption(feature(name));
        return current ? engine::asNumber(current->getValue()) : -1;
    }
    static Record levelOne(GameObject& unit, const char* name)
    {
        return unit.baseObject().levelsForOption("features", name)->front().rawValue();
    }
};

struct Case {
    const char* id;
    // In order: visits, difficulty factor, handicap keys, army percent. Empty braces leave a value
    // out.
    EnemyScaleParams params;
    // -1 stands for an option the unit lacks, and a null damage for a unit without a weapon.
    double armor;
    double life;
    const char* damage;
};

// Each visit after the first adds 10 percent, up to 100, and a handicap takes its percent of the
// starting value off that sum. The army percent is added for the damage only, and the difficulty
// multiplies last. For visits 3, hard, armor -10, army 25: armor 40 x (1.2 - 0.1) x 2 = 88, life
// 100 x 1.2 x 2 = 240, damage 10 x (1.2 + 0.25) x 2 = 29 and 20 x 1.45 x 2 = 58.
TEST_F(EnemyScalingTest, ScalesByVisitsArmyLevelAndDifficultyLessTheHandicaps)
{
    const Record armor10 = Record{{"enemy_armor_-10", true}};
    const Record armor20 = Record{{"enemy_armor_-20", true}};
    const Record beyond = Record{{"enemy_armor_-80", true}, {"enemy_turrel_-1", true}};
    const Record life30 = Record{{"enemy_life_-30", true}};
    // In the capped rows with armor -20, 40 x (2 - 0.2) = 72, and the slow factor makes it 36.
    // Both ends of a damage range are rounded separately: 3~5 with army 75 gives 5.25 and 8.75, so
    // 5~9.
    const Case cases[] = {
        // Nothing asked: unchanged.
        {"1", {}, 40, 100, "10~20"},
        {"1", {1, 1.0, Record::object(), 0}, 40, 100, "10~20"},
        {"1", {2, {}, {}, {}}, 44, 110, "11~22"},
        // The worked example: visits 3, hard, armor -10, army 25.
        {"1", {3, 2.0, armor10, 25}, 88, 240, "29~58"},
        // Visits 11 and more reach the cap of twice the value.
        {"1", {11, {}, {}, {}}, 80, 200, "20~40"},
        {"1", {40, {}, {}, {}}, 80, 200, "20~40"},
        // The handicap comes off after the cap; the slow difficulty halves.
        {"1", {16, {}, armor20, {}}, 72, 200, "20~40"},
        {"1", {16, 0.5, armor20, {}}, 36, 100, "10~20"},
        // A handicap alone leaves the damage; keys beyond -70 and other keys are ignored.
        {"1", {{}, {}, life30, {}}, 40, 70, "10~20"},
        {"1", {{}, {}, beyond, {}}, 40, 100, "10~20"},
        // The army percent alone changes the damage only.
        {"1", {{}, {}, {}, 50}, 40, 100, "15~30"},
        // 27.5 rounds up to 28.
        {"2", {2, {}, {}, {}}, 28, 11, nullptr},
        // No armor option, no weapon: only the life changes.
        {"3", {2, {}, {}, {}}, -1, 110, nullptr},
        {"4", {1, {}, {}, 100}, 10, -1, "6~10"},
        {"4", {1, {}, {}, 75}, 10, -1, "5~9"},
    };
    for (const Case& c : cases) {
        // A new unit for each row, because scaling changes the unit and a second call would build
        // on the first.
        auto unit = buildAs<GameUnit>("gray", c.id);
        ASSERT_TRUE(unit);
        unit->incUnitFeatures(c.params);
        // Names the failing row. Values left out are printed as 0 visits and factor 1.
        const std::string where = std::string("gray ") + c.id + " visits " +
                                  std::to_string(c.params.visits.value_or(0)) + " k " +
                                  std::to_string(c.params.levelKoef.value_or(1));
        EXPECT_EQ(value(*unit, "armor"), c.armor) << where;
        EXPECT_EQ(value(*unit, "life"), c.life) << where;
        // The scaled values are the maxima too.
        if (c.armor >= 0) {
            // levelOne needs the option to exist, so rows marked -1 skip it.
            EXPECT_EQ(levelOne(*unit, "armor"), c.armor) << where;
        }
        if (c.life >= 0) {
            EXPECT_EQ(levelOne(*unit, "life"), c.life) << where;
        }
        GameWeapon* weapon = unit->weaponStandart(1);
        // Stops the test if a weapon is present where none is expected, or the other way round,
        // before the damage text is compared.
        ASSERT_EQ(weapon != nullptr, c.damage != nullptr) << where;
        if (weapon) {
            EXPECT_EQ(shipfixture::raw(weapon), c.damage) << where;
            EXPECT_EQ(levelOne(*weapon, "damage"), c.damage) << where;
        }
    }
}

// The second call starts from the rounded result of the first: armor 40 to 44, then 48.4, rounded
// to 48; damage 10~20 to 11~22, then 12.1 and 24.2, rounded to 12~24.
TEST_F(EnemyScalingTest, EachCallScalesFromTheValuesThenCurrent)
{
    auto unit = buildAs<GameUnit>("gray", "1");
    ASSERT_TRUE(unit);
    unit->incUnitFeatures({2, {}, {}, {}});
    unit->incUnitFeatures({2, {}, {}, {}});
    EXPECT_EQ(value(*unit, "armor"), 48);
    EXPECT_EQ(shipfixture::raw(unit->weaponStandart(1)), "12~24");
}

TEST_F(EnemyScalingTest, DifficultyFactorFromThePreferences)
{
    EXPECT_EQ(levelKoefficient(), 1);
    engine::prefs::setString("app", "is_levelslow", "on");
    EXPECT_EQ(levelKoefficient(), 0.5);
    engine::prefs::setString("app", "is_levelshard", "on");
    // Slow is still on here, so with both set the hard factor wins; the two are not multiplied to
    // 1.
    EXPECT_EQ(levelKoefficient(), 2);
    engine::prefs::setString("app", "is_levelslow", "off");
    EXPECT_EQ(levelKoefficient(), 2);
    engine::prefs::setString("app", "is_levelshard", "off");
    // Both keys exist but hold "off", which counts the same as not being set.
    EXPECT_EQ(levelKoefficient(), 1);
}

} // namespace
