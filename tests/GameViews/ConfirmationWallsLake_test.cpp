// The rules of the walls and lake pages: how many rockets a wall takes and the bar and caption they give, the
// lake's setting and price, which crew member dives, and how the two draws of a dive decide its end.
#include "support/PlanetGame.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GameViews/ConfirmationView/ConfirmationWallsLake.hpp"

#include <engine/random.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Replaces the armour lookup with a fixed number, so each case can set the armour directly and the
// rest of the rocket arithmetic runs as it stands.
class Wall : public ConfirmationWallsLake {
public:
    explicit Wall(double armor) : armor_(armor) {}
    double wallArmor() const override { return armor_; }

private:
    double armor_;
};

// Costs are stored as negative amounts. A missing name gives 0, so a 0 from here cannot tell an
// absent entry from a free one.
double costOf(const std::map<std::string, Resource>& price, const std::string& name)
{
    const auto found = price.find(name);
    return found == price.end() ? 0 : engine::asNumber(found->second.getValue());
}

// The shipped texts and resource types, dropped again at the end.
class WallRockets : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, but TearDown still runs and resets the
    // globals for the next test.
    void SetUp() override { ASSERT_TRUE(planetgame::loadGame()); }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
    }
};
using LakeChance = WallRockets;

TEST_F(WallRockets, TheCountStartsAtTheMostNeededAndStaysWithinOneAndThat)
{
    // One rocket does 1000 to 2000 damage. For 2001 armour that means 2 rockets at best (2001 /
    // 2000 rounded up) and 3 at worst (2001 / 1000 rounded up), so the need is {2, 3}. Progress is
    // the chosen count over the worst case: 2 of 3 gives 66.67, and 1 of 5 gives 20.
    struct Case {
        double armor;
        RocketsRange need;
        // presses of "-" (negative) or "+" after the first plan
        int64_t presses;
        int64_t count;
        RocketsRange damage;
        double progress;
    };
    const std::vector<Case> cases{
        {5000, {3, 5}, 0, 5, {5000, 10000}, 100},
        {5000, {3, 5}, -4, 1, {1000, 2000}, 20},
        {5000, {3, 5}, -9, 1, {1000, 2000}, 20},
        {5000, {3, 5}, 7, 5, {5000, 10000}, 100},
        {1000, {1, 1}, 3, 1, {1000, 2000}, 100},
        {1000, {1, 1}, -3, 1, {1000, 2000}, 100},
        {2001, {2, 3}, -1, 2, {2000, 4000}, 66.666666666666671},
    };
    for (const Case& c : cases) {
        Wall wall(c.armor);
        // The first plan sets the count to the worst-case need. The presses have to come after it,
        // because they move the count from that starting point.
        wall.calculateRocketsBang();
        for (int64_t i = 0; i < std::abs(c.presses); ++i) {
            // One step per press, so -9 from 5 runs into the lower limit of 1 many times and must
            // stay there.
            wall.incPowerValue(c.presses > 0 ? 1 : -1);
        }
        const RocketsPlan plan = wall.calculateRocketsBang();
        const std::string label = std::to_string(c.armor) + " after " + std::to_string(c.presses);
        EXPECT_EQ(plan.howManyRocketsNeed, c.need) << label;
        EXPECT_EQ(plan.currentRocketsCount, c.count) << label;
        EXPECT_EQ(plan.howManyDamage, c.damage) << label;
        EXPECT_DOUBLE_EQ(plan.progress, c.progress) << label;
        // The price follows the same count as the plan, one bomb per rocket, and is negative
        // because it is taken from the player.
        EXPECT_EQ(costOf(wall.wallsPrice(), "bombs"), -static_cast<double>(c.count)) << label;
    }
}

TEST_F(WallRockets, TheCaptionNamesOneRocketOrManyFromFive)
{
    Wall wall(5000);
    EXPECT_EQ(ConfirmationWallsLake::rocketsCaption(wall.calculateRocketsBang()),
              "     5 " + LOC("rockets.progresspanel") + " 5000-10000)");
    // One press takes the count from 5 to 4. That changes the text key, and the damage range falls
    // to 4 x 1000 and 4 x 2000.
    wall.incPowerValue(-1);
    EXPECT_EQ(ConfirmationWallsLake::rocketsCaption(wall.calculateRocketsBang()),
              "     4 " + LOC("rocket.progresspanel") + " 4000-8000)");
    // If both keys gave the same text, the two checks above could not show which key was chosen.
    EXPECT_NE(LOC("rocket.progresspanel"), LOC("rockets.progresspanel"));
}

TEST_F(WallRockets, AWallWithoutArmourNeedsNoRocketsAndDividesByNothing)
{
    Wall wall(0);
    // With a need of 0, dividing count by need in floating point would give NaN. NaN never equals
    // 0, so the progress check below would catch it.
    const RocketsPlan plan = wall.calculateRocketsBang();
    EXPECT_EQ(plan.howManyRocketsNeed, (RocketsRange{0, 0}));
    EXPECT_EQ(plan.progress, 0);
}

TEST_F(WallRockets, TheDamageIsDrawnOverTheWholeRangeOfTheCount)
{
    // 3000 armour starts the plan at 3 rockets, so a draw may fall anywhere from 3000 to 6000.
    Wall wall(3000);
    wall.calculateRocketsBang();
    // A fixed seed makes the 2000 draws the same on every run, so the edge checks below cannot
    // fail by chance.
    engine::seedRandom(4);
    int64_t least = 1 << 30, most = 0;
    for (int i = 0; i < 2000; ++i) {
        const int64_t damage = wall.drawWallDamage();
        least = std::min(least, damage);
        most = std::max(most, damage);
    }
    EXPECT_GE(least, 3000);
    EXPECT_LE(most, 6000);
    // The edges must be reached, not just respected. An even draw over 3001 values lands in each
    // outer hundred about 66 times in 2000, while a sum of three separate rolls would crowd around
    // 4500.
    EXPECT_LT(least, 3100);
    EXPECT_GT(most, 5900);
}

TEST_F(LakeChance, TheSettingStaysWithin15And100AndThePriceIsTheShownChance)
{
    ConfirmationWallsLake lake;
    EXPECT_EQ(lake._lakeChanceValue, 50);
    // The shown chance is the setting less 10: 50 gives 40, 15 gives 5 and 100 gives 90. The
    // energy price is that shown chance, not the setting.
    EXPECT_EQ(lake.calculatedLakeChanceValue(), 40);
    // Ten steps of -5 would take 50 down to 0, so the setting has to stop at 15 on the way.
    for (int i = 0; i < 10; ++i) {
        lake.incLakeChanceValue(-5);
    }
    EXPECT_EQ(lake._lakeChanceValue, 15);
    EXPECT_EQ(lake.calculatedLakeChanceValue(), 5);
    EXPECT_EQ(costOf(lake.lakePrice(), "energy"), -5);
    // Twenty steps of 5 from 15 would reach 115, so this passes the upper limit of 100.
    for (int i = 0; i < 20; ++i) {
        lake.incLakeChanceValue(5);
    }
    EXPECT_EQ(lake._lakeChanceValue, 100);
    EXPECT_EQ(costOf(lake.lakePrice(), "energy"), -90);
}

// Works on the real stock of the loaded ship, with the crew list emptied so that each test decides
// who can dive. The stock pointer is borrowed from the ship and must not be used after TearDown
// resets the model.
class LakeDive : public ::testing::Test {
protected:
    void SetUp() override
    {
        planetgame::clearDocuments();
        ASSERT_TRUE(planetgame::loadGame());
        stock = planetgame::ship()->stock();
        ASSERT_TRUE(stock);
        crew()->clear();
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
    }
    ObjectList* crew() { return stock->listNamed("spacesuits"); }
    ObjectList* list(const char* name) { return stock->listNamed(name); }
    // Builds a member from the catalogue through the normal factory and returns the same shared
    // pointer that goes into the list, so tests can compare by identity. ASSERT cannot be used in
    // a function that returns a value, hence the explicit empty check.
    GameObjectPtr addCrew(const std::string& id)
    {
        auto built = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", id}}}), "spacesuits"});
        EXPECT_FALSE(built.empty());
        if (built.empty()) {
            return nullptr;
        }
        crew()->push_back(built.front());
        return built.front();
    }

    GameModuleStock* stock = nullptr;
};

// A crew member whose catalogue id is not a number.
class OddlyNamed : public GameObject {
public:
    // Takes its base data from a real member, so only the id differs from a normal unit.
    OddlyNamed(const GameObject& like, std::string id)
        : GameObject({std::nullopt, std::make_unique<BaseObject>(*like.baseData()), like.baseData()}),
          id_(std::move(id))
    {
    }
    const std::string& id() const override { return id_; }

private:
    std::string id_;
};

TEST_F(LakeDive, TheDiverHasTheLowestNumericIdAndTheStockKeepsThatOrder)
{
    // 12 goes in before 3 on purpose: compared as text, "12" would come first, so only a numeric
    // comparison makes 3 the diver.
    const GameObjectPtr twelve = addCrew("12");
    const GameObjectPtr three = addCrew("3");
    ConfirmationWallsLake lake;
    EXPECT_EQ(lake.lakeGetUnit(), three);
    // Asking for the diver also reorders the crew list in the stock itself, not a copy of it.
    EXPECT_EQ(*crew(), (ObjectList{three, twelve}));
    // chosen once: a later lower id does not change the diver
    addCrew("1");
    EXPECT_EQ(lake.lakeGetUnit(), three);

    crew()->clear();
    auto odd = std::make_shared<OddlyNamed>(*twelve, "boss");
    auto other = std::make_shared<OddlyNamed>(*twelve, "aa");
    *crew() = ObjectList{odd, twelve, other, three};
    // A new lake is needed because the first one keeps the diver it has already chosen.
    ConfirmationWallsLake again;
    EXPECT_EQ(again.lakeGetUnit(), three);
    EXPECT_EQ(*crew(), (ObjectList{three, twelve, odd, other})) << "the others after the numbers, in their old order";
}

TEST_F(LakeDive, NoCrewNoDiverAndNothingHappens)
{
    ConfirmationWallsLake lake;
    EXPECT_FALSE(lake.lakeGetUnit());
    EXPECT_EQ(lake.doDive().res, "res_3");
}

// Both draws are made, death first, and decide the end exactly as the chances say.
TEST_F(LakeDive, TheTwoDrawsDecideTheEnd)
{
    // These settings give shown chances of 5, 20, 40 and 90. Death needs a draw of at most s - 20,
    // so the first two can never kill, while the others kill on 20 and 70 draws in 100.
    for (const int64_t setting : {15, 30, 50, 100}) {
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            crew()->clear();
            // The trophies and components are not emptied between seeds, so the checks compare
            // against the sizes taken just before the dive.
            const size_t trophies = list("trophies")->size();
            const size_t components = list("components")->size();
            const GameObjectPtr diver = addCrew("3");
            ConfirmationWallsLake lake;
            lake._lakeChanceValue = setting;
            const int64_t s = lake.calculatedLakeChanceValue();
            engine::seedRandom(seed);
            const int64_t death = engine::random(1, 100);
            const int64_t find = engine::random(1, 100);
            // Seeding again with the same number makes doDive draw the two values just read. This
            // holds only while the dive makes no other draw before them and keeps their order.
            engine::seedRandom(seed);
            const DiveResult result = lake.doDive();
            const std::string label = "s " + std::to_string(s) + " seed " + std::to_string(seed);
            // Death is looked at first, and a find counts only for a survivor. At s 40, draws of
            // 20 and 5 end in death although 5 would have been a find.
            if (death <= s - 20) {
                ASSERT_EQ(result.res, "res_2") << label;
                EXPECT_TRUE(crew()->empty()) << label;
                ASSERT_EQ(list("trophies")->size(), trophies + 1) << label;
                EXPECT_EQ(list("trophies")->back(), diver) << label;
                for (const char* pool : {"armor", "life"}) {
                    // A pool the diver does not have is skipped; one it has must be at zero.
                    if (const Resource* held =
                            diver->getCurrentObjectForOption(ResourceTypes::type("features", pool))) {
                        EXPECT_EQ(engine::asNumber(held->getValue()), 0) << label << " " << pool;
                    }
                }
            } else if (find <= s) {
                ASSERT_EQ(result.res, "res_1") << label;
                ASSERT_TRUE(result.component) << label;
                ASSERT_EQ(list("components")->size(), components + 1) << label;
                EXPECT_EQ(list("components")->back(), result.component) << label;
                EXPECT_EQ(crew()->size(), 1u) << label;
            } else {
                EXPECT_EQ(result.res, "res_3") << label;
                EXPECT_EQ(crew()->size(), 1u) << label;
                EXPECT_EQ(list("components")->size(), components) << label;
            }
            if (s <= 20) {
                EXPECT_NE(result.res, "res_2") << label << ": no death at 20 or less";
            }
        }
    }
}

TEST_F(LakeDive, FindsComeFromTheListAndTheHeroHeartIsAlwaysOfType2)
{
    const std::vector<int64_t>& ids = ConfirmationWallsLake::lakeComponentIds();
    std::set<std::string> seen;
    bool heart = false;
    engine::seedRandom(15);
    for (int i = 0; i < 400; ++i) {
        crew()->clear();
        addCrew("3");
        ConfirmationWallsLake lake;
        // s 30: never a death, a find 30 times in 100
        lake._lakeChanceValue = 40;
        const DiveResult result = lake.doDive();
        if (result.res != "res_1") {
            continue;
        }
        ASSERT_TRUE(result.component);
        const std::string id = result.component->id();
        // A missing type becomes an empty text, which fails the type check below instead of
        // throwing.
        const std::string type = result.component->typeId().value_or("");
        seen.insert(id);
        EXPECT_NE(std::find(ids.begin(), ids.end(), std::stoll(id)), ids.end()) << id;
        EXPECT_TRUE(type == "1" || type == "2") << id << " " << type;
        if (id == "15") {
            heart = true;
            EXPECT_EQ(type, "2");
        }
    }
    EXPECT_TRUE(heart) << "400 dives find the heart at least once";
    // Each id seen was already checked against the list, so equal sizes mean that no id of the
    // list was left out.
    EXPECT_EQ(seen.size(), ids.size()) << "every id of the list can be found";
}

} // namespace
