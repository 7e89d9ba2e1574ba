/*
 * Writes a small weapons catalogue into a resource folder, builds live weapons from it through the
 * objects manager and checks their options, flags, limits and damage. A weapon's values come in
 * layers: the catalogue entry, then its type record, then the params given by the owner or taken
 * from a save. Damage is worked out from the hit range, the percentage for the distance and area,
 * and the shares for armor and life. The manager and the folder have to be in place before a
 * weapon is built, and the test that changes the catalogue also replaces the manager.
 */
#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "GameModel/ModelFixture.hpp"

#include <engine/random.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::Record;
using fixture::feature;

// Weapon 1: a gun with two types. Type 1 has its own upgrade time and price for damage and lays its flags and
// distribution over the entry's; type 2 keeps the entry's. Weapon 2 has no title and a special effect.
const Record kCatalogue = Record::parse(R"({
    "updates": {"time": {"times": {"2": 30}},
                "features": {"bombs": {"price": {"prices": {"metals": {"2": 70}}}},
                             "consumption": {"price": {"start": {"energy": 5}, "inc": {"energy": 5}}}}},
    "objects": {
        "1": {"title": "weapon.gun",
              "features": {"armor": 99},
              "info": {"attack": [[100, 50]], "accuracy": [90, 70, 40],
                       "damageDistribution": {"armor": 60, "life": 40},
                       "friendlyFire": false, "damageLifeFirst": true},
              "viewParams": {"image": "entry"},
              "types": {
                  "1": {"features": {"damage": "10~20", "bombs": 1, "consumption": 3},
                        "info": {"friendlyFire": true, "damageDistribution": {"armor": -50, "life": 0, "response": 10}},
                        "viewParams": {"image": "type1"},
                        "updates": {"features": {"damage": {"time": {"times": {"2": 12}},
                                                            "price": {"start": {"metals": 40}}}}}},
                  "2": {"features": {"damage": "4~6"}}}},
        "2": {"info": {"attack": [[100, 80, 60], [50, 25, 10]], "deliveredData": {"option": "paralyzed", "turns": 2}},
              "types": {"3": {"features": {"damage": "10~20"}}}}}})");

class GameWeaponTest : public fixture::ModelTest {
protected:
    void SetUp() override
    {
        // The base class sets up the model first and the folder comes after it; TearDown undoes
        // the two in the opposite order.
        fixture::ModelTest::SetUp();
        res = std::make_unique<fixture::ScopedResourceDir>();
        res->write("initData/Resources/Weapons_v3.json", kCatalogue);
    }
    void TearDown() override
    {
        res.reset();
        fixture::ModelTest::TearDown();
    }
    // Builds one weapon through the same manager call that makes units; the class name is given
    // beside the record, not in it. It reports a failure and returns null when the record does not
    // give exactly one object. ADD_FAILURE is used because gtest's ASSERT macros cannot stand in a
    // function that returns a value.
    std::shared_ptr<GameWeapon> weapon(const Record& record)
    {
        GameUnitsParams params;
        params.objectsData = Record::array({record});
        params.className = "weapons";
        auto built = objects().gameUnits(params);
        if (built.size() != 1) {
            ADD_FAILURE() << "not built: " << record.dump();
            return nullptr;
        }
        auto live = std::dynamic_pointer_cast<GameWeapon>(built.front());
        EXPECT_TRUE(live) << "not a GameWeapon";
        return live;
    }
    // Gives the stored value before it is parsed, so damage compares as text such as "11~21". An
    // option the weapon lacks reads as "missing", which keeps it apart from a real 0 or null.
    static Record raw(GameObject& object, const char* option)
    {
        Resource* current = object.getCurrentObjectForOption(feature(option));
        return current ? current->_data->at("value") : Record("missing");
    }
    std::unique_ptr<fixture::ScopedResourceDir> res;
};

TEST_F(GameWeaponTest, TypeRecordGivesTheOptionsAndTheirSecondLevel)
{
    auto gun = weapon(Record{{"id", 1}, {"typeId", 1}});
    ASSERT_TRUE(gun);
    std::set<std::string> options;
    // Neither shootsCount nor attackDistance is written in the catalogue, yet both are among the
    // options: the weapon adds them itself. The entry's armor 99 is gone because the type brings
    // its own features.
    for (const auto& [name, levels] : gun->baseObject().defaultOptions().at("features")) {
        options.insert(name);
    }
    EXPECT_EQ(options, (std::set<std::string>{"attackDistance", "bombs", "consumption", "damage", "shootsCount"}))
        << "the entry's own features are replaced";

    struct LevelCase {
        const char* option;
        size_t levels;
        Record second;
        std::optional<double> time;
        std::map<std::string, double> price;
    };
    // Damage uses the type's own time 12 and price 40. Bombs and consumption fall back to the
    // shared time 30 and the shared prices. A second level adds one, and for a range to both ends:
    // 10~20 becomes 11~21 and 3 becomes 4.
    const std::vector<LevelCase> cases = {
        {"damage", 2, "11~21", 12, {{"metals", 40}}},     {"bombs", 2, 2, 30, {{"metals", 70}}},
        {"consumption", 2, 4, 30, {{"energy", 5}}},       {"shootsCount", 1, nullptr, std::nullopt, {}},
        {"attackDistance", 1, nullptr, std::nullopt, {}},
    };
    for (const LevelCase& c : cases) {
        const auto* levels = gun->baseObject().levelsForOption("features", c.option);
        ASSERT_TRUE(levels) << c.option;
        ASSERT_EQ(levels->size(), c.levels) << c.option;
        // Options with one level have no second one to look at, so the null and empty values in
        // their cases are never compared.
        if (c.levels < 2) {
            continue;
        }
        const OptionLevel& second = levels->at(1);
        EXPECT_EQ(second.rawValue(), c.second) << c.option;
        EXPECT_EQ(second.timeData, c.time) << c.option;
        ASSERT_TRUE(second.priceData) << c.option;
        // The prices are copied into a plain map of numbers so that a whole price list can be
        // compared at once.
        std::map<std::string, double> price;
        for (const auto& [name, amount] : *second.priceData) {
            price[name] = engine::asNumber(amount.getValue());
        }
        EXPECT_EQ(price, c.price) << c.option;
    }
    EXPECT_EQ(raw(*gun, "shootsCount"), 1);
    // The distance is the length of the attack row: [100, 50] reaches 2.
    EXPECT_EQ(raw(*gun, "attackDistance"), 2);
    EXPECT_EQ(gun->viewParams()["image"], "type1");
    EXPECT_EQ(gun->name(), "weapon.gun");
    // Weapon 2 has no title, so its name is put together from the type and then the id.
    EXPECT_EQ(weapon(Record{{"id", 2}, {"typeId", 3}})->name(), "3 2");
}

TEST_F(GameWeaponTest, TypesKeepTheirOwnFlagsWhicheverIsBuiltFirst)
{
    // Both types share one catalogue entry, so laying type 1's flags over it in place would leak
    // them into type 2. Building in both orders catches such a leak whichever comes first.
    for (bool typeOneFirst : {true, false}) {
        auto first = weapon(Record{{"id", 1}, {"typeId", typeOneFirst ? 1 : 2}});
        auto second = weapon(Record{{"id", 1}, {"typeId", typeOneFirst ? 2 : 1}});
        auto& one = typeOneFirst ? first : second;
        auto& two = typeOneFirst ? second : first;
        EXPECT_TRUE(one->friendlyFire());
        EXPECT_FALSE(two->friendlyFire());
        EXPECT_TRUE(one->damageLifeFirst()) << "the entry's flag stays";
        // The shares are laid over one by one: type 1 replaces the entry's armor 60 by -50, and
        // type 2 still sees the 60.
        EXPECT_EQ(one->damageDistribution()["armor"], -50);
        EXPECT_EQ(two->damageDistribution()["armor"], 60);
        EXPECT_EQ(two->viewParams()["image"], "entry");
    }
}

TEST_F(GameWeaponTest, CountsFromTheOwnersParams)
{
    auto plain = weapon(Record{{"id", 1}, {"typeId", 2}});
    EXPECT_EQ(plain->weapon()._shoots, 1);
    // A count of -1 means that the owner gave none, while shots and strikes default to 1.
    EXPECT_EQ(plain->count(), -1);
    EXPECT_EQ(plain->strikes(), 1);
    auto limited = weapon(Record{{"id", 1}, {"typeId", 2}, {"params", {{"shoots", 3}, {"count", 2}, {"strikes", 4}}}});
    EXPECT_EQ(raw(*limited, "shootsCount"), 3);
    EXPECT_EQ(limited->count(), 2);
    EXPECT_EQ(limited->strikes(), 4);

    // The owner rebuilds a saved weapon from its saved params alone: the limits must come back with it.
    auto restored = weapon(Record{{"id", 1}, {"typeId", 2}, {"params", limited->dataForSave()["params"]}});
    // These values exist only in the owner's params and not in the catalogue, so they would fall
    // back to 1, -1 and 1 if the save left them out.
    EXPECT_EQ(raw(*restored, "shootsCount"), 3);
    EXPECT_EQ(restored->count(), 2);
    EXPECT_EQ(restored->strikes(), 4);
}

TEST_F(GameWeaponTest, AttackDataAndWeaponOptions)
{
    auto gun = weapon(Record{{"id", 1}, {"typeId", 1}});
    auto stunner = weapon(Record{{"id", 2}, {"typeId", 3}});
    EXPECT_EQ(gun->attackArea(), 1);
    // The area is the number of attack rows and the distance is their length: two rows of three
    // give 2 and 3.
    EXPECT_EQ(stunner->attackArea(), 2);
    EXPECT_EQ(stunner->attackDistance(), 3);
    // The table [90, 70, 40] covers distances 1 to 3. Anything below 1, or no distance at all,
    // reads the first entry, and anything beyond 3 reads the last.
    const std::vector<std::pair<std::optional<double>, std::optional<double>>> accuracy = {
        {std::nullopt, 90}, {0, 90}, {-3, 90}, {1, 90}, {2, 70}, {3, 40}, {9, 40}};
    for (const auto& [distance, expected] : accuracy) {
        EXPECT_EQ(gun->accuracyAtDistance(distance), expected) << distance.value_or(-100);
    }
    // Without an accuracy table the answer is empty and not 0, so callers can tell "not known"
    // from "never hits".
    EXPECT_FALSE(stunner->accuracyAtDistance(1));

    // The sign of a share decides what the weapon can do: armor -50 heals armor, life 0 neither
    // heals nor destroys, and any response share turns on the response check.
    const WeaponOptions fixer = gun->weaponOptions();
    EXPECT_TRUE(fixer.canCheckResponse);
    EXPECT_TRUE(fixer.canHillArmor);
    EXPECT_FALSE(fixer.canDestroyArmor);
    EXPECT_FALSE(fixer.canDestroyLife);
    EXPECT_FALSE(fixer.canHillLife);
    EXPECT_FALSE(fixer.specialOption);
    EXPECT_TRUE(gun->canHillOption(feature("armor")));
    EXPECT_FALSE(gun->canDestroyOption(feature("armor")));
    EXPECT_FALSE(gun->canHillOption(feature("life")));

    const WeaponOptions stun = stunner->weaponOptions();
    EXPECT_FALSE(stun.canCheckResponse);
    // The effect comes from the option named in deliveredData, and the response check stays off
    // because weapon 2 has no shares.
    EXPECT_EQ(stun.specialOption, BaseWeapon::specialBaseWeaponOptions.paralyzed);
    EXPECT_EQ(BaseWeapon::specialBaseWeaponOptions.names().size(), 15u);
    EXPECT_EQ(gun->unitType()->name, "weapon");
    EXPECT_EQ(gun->dataForSave()["class"], "weapon");
}

TEST_F(GameWeaponTest, ConsumptionUpgradeRaisesDamageAndBombsOnce)
{
    auto gun = weapon(Record{{"id", 1}, {"typeId", 1}});
    gun->finishUpdateForOptionType(feature("consumption"));
    EXPECT_EQ(raw(*gun, "damage"), "11~21");
    EXPECT_EQ(raw(*gun, "bombs"), 2);
    EXPECT_EQ(raw(*gun, "consumption"), 4);
    // All three options are at their last level after the first call, so another one changes
    // nothing.
    gun->finishUpdateForOptionType(feature("consumption"));
    EXPECT_EQ(raw(*gun, "damage"), "11~21");
    EXPECT_EQ(raw(*gun, "consumption"), 4);

    // Any other option takes the plain upgrade alone.
    auto other = weapon(Record{{"id", 1}, {"typeId", 1}});
    other->finishUpdateForOptionType(feature("damage"));
    EXPECT_EQ(raw(*other, "damage"), "11~21");
    // The link runs one way: consumption carries damage and bombs along, while damage leaves bombs
    // at 1.
    EXPECT_EQ(raw(*other, "bombs"), 1);

    // Saved and restored at level 2.
    auto restored = weapon(Record{{"id", 1}, {"typeId", 1}, {"params", gun->dataForSave()["params"]}});
    // Levels are counted from 1, so 2 is the upgraded one. Damage was raised only through
    // consumption, yet its level is saved as its own.
    EXPECT_EQ(restored->defaultOptionsIndexForOption(feature("damage")), 2);
    EXPECT_EQ(raw(*restored, "damage"), "11~21");
}

// One row of the damage table. typeId joins the weapon's id and type as "id:type". An empty armor
// or life means that the weapon has no share for it, which is not the same as a hit of 0.
// armorPair is the lowest and highest theoretical armor damage.
struct DamageCase {
    const char* what;
    std::string typeId;
    DamageRequest request;
    std::optional<double> armor;
    std::optional<double> life;
    std::optional<std::pair<double, double>> armorPair;
    bool special;
};

TEST_F(GameWeaponTest, DamageOfOneHit)
{
    // Weapon 1 type 2: 4~6, row (100, 50), armor 60 / life 40. Weapon 2: 10~20, rows (100,80,60) and (50,25,10),
    // no distribution, a special effect.
    res->write("initData/Resources/Weapons_v3.json", [] {
        // The cases run on a changed copy: weapon 1 type 2 hits for 10~20 here, and weapon 2 puts
        // its whole hit on armor.
        Record catalogue = kCatalogue;
        catalogue["objects"]["1"]["types"]["2"]["features"]["damage"] = "10~20";
        catalogue["objects"]["2"]["info"]["damageDistribution"] = {{"armor", 100}};
        return catalogue;
    }());
    // A new manager takes the place of the old one so that the weapons below are built from the
    // catalogue just written.
    model().objects = std::make_shared<ManagerObjects>(model().objectPorts());
    // The theoretical hit is the middle, 15. At distance 2 the row gives 50 percent: 15 * 0.5 *
    // 0.6 = 4.5 armor and 15 * 0.5 * 0.4 = 3 life, with a pair of 3 to 6. A critical hit takes the
    // top 20 without the row's percentage, so armor gets 12, while the pair stays as it was.
    // Distances and areas outside the table use its nearest edge, and the effect comes in area 1
    // only.
    const std::vector<DamageCase> cases = {
        {"theoretical at distance 2", "1:2", {2, 1, true, 1, false}, 4.5, 3, std::pair{3.0, 6.0}, false},
        {"two shots scale the pair only", "1:2", {2, 1, true, 2, false}, 4.5, 3, std::pair{6.0, 12.0}, false},
        {"distance beyond the row", "1:2", {5, 1, true, 1, false}, 4.5, 3, std::pair{3.0, 6.0}, false},
        {"distance and area below 1", "1:2", {0, -2, true, 1, false}, 9, 6, std::pair{6.0, 12.0}, false},
        {"critical takes the top", "1:2", {2, 1, false, 1, true}, 12, 8, std::pair{3.0, 6.0}, false},
        {"critical in area 2", "2:3", {3, 2, false, 1, true}, 20, std::nullopt, std::pair{1.0, 2.0}, false},
        {"area 3 uses row 2, no effect", "2:3", {1, 3, true, 1, false}, 7.5, std::nullopt, std::pair{5.0, 10.0}, false},
        {"area 1 delivers the effect", "2:3", {3, 1, true, 1, false}, 9, std::nullopt, std::pair{6.0, 12.0}, true},
    };
    for (const DamageCase& c : cases) {
        const auto colon = c.typeId.find(':');
        auto w = weapon(Record{{"id", c.typeId.substr(0, colon)}, {"typeId", c.typeId.substr(colon + 1)}});
        const DamageResult result = w->calculateDamage(c.request);
        EXPECT_EQ(result.kHpArmor, c.armor) << c.what;
        EXPECT_EQ(result.kHpLife, c.life) << c.what;
        EXPECT_EQ(result.theoreticalAttackInfo.kHpArmor, c.armorPair) << c.what;
        EXPECT_EQ(result.kHpSpecial.has_value(), c.special) << c.what;
        if (c.special) {
            EXPECT_EQ((*result.kHpSpecial)["turns"], 2);
        }
        // Without a life share the theoretical range for life has to be absent too.
        if (!c.life) {
            EXPECT_FALSE(result.theoreticalAttackInfo.kHpLife) << c.what;
        }
    }
}

TEST_F(GameWeaponTest, RandomHitsStayInsideTheRangeAndRepairsAreNegative)
{
    // A fixed seed makes the 200 draws the same on each run, so the check that all hits occur
    // cannot fail by chance.
    engine::seedRandom(11);
    auto fixer = weapon(Record{{"id", 1}, {"typeId", 1}});
    std::set<double> seen;
    for (int i = 0; i < 200; ++i) {
        const DamageResult result = fixer->calculateDamage({1, 1, false, 1, false});
        ASSERT_TRUE(result.kHpArmor);
        // armor share -50: hit x -0.5 for hits 10..20.
        EXPECT_LE(*result.kHpArmor, -5);
        EXPECT_GE(*result.kHpArmor, -10);
        // A share of 0 gives a present 0, unlike a missing share, which gives no value.
        EXPECT_EQ(*result.kHpLife, 0);
        seen.insert(*result.kHpArmor);
    }
    // Halved hits run from -5 to -10 in steps of 0.5, which makes eleven values. Rounding the
    // result would merge some of them and lower the count.
    EXPECT_EQ(seen.size(), 11u) << "every whole hit from 10 to 20 is drawn";

    GameModel::instance().video = std::make_shared<ManagerVideo>();
    GLOBALS.videoMode = true;
    // In video mode fixed numbers replace the calculation: both come out positive although this
    // weapon's armor share is negative and its life share is 0.
    const DamageResult video = fixer->calculateDamage({1, 1, true, 1, false});
    EXPECT_EQ(video.kHpArmor, 200);
    EXPECT_EQ(video.kHpLife, 100);
}

} // namespace
