/*
 * Checks how a resource turns the raw text or number in its "value" record into what a reading
 * returns, and how writes reach that record. Numbers, multipliers and "~" averages give a fixed
 * result, while ":" ranges and "," lists draw from the global random generator, so the tests built
 * around them seed it first. The later tests cover records shared between resources and the
 * display texts, which read the global locale table.
 */
#include "BusinessLayer/Resource.hpp"

#include "Utils/Locales.hpp"

#include <engine/random.hpp>

#include <gtest/gtest.h>

#include <map>
#include <set>

using engine::Record;

namespace {

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// Wraps the value in a fresh record, so resources made here share nothing with one another.
Resource holding(const Record& value)
{
    return Resource::newWithData(feature("armor"), {{"value", value}});
}

TEST(Resource, FixedValuesAndTexts)
{
    struct Case {
        Record raw;
        Record expected;
    };
    // A "~" pair reads as its average, so "10~15" gives (10 + 15) / 2 = 12.5. Text without a
    // number comes back unchanged, as "~" and "" do, and "1,2:3", which mixes two patterns, is
    // expected to give 3 with no seed set.
    const Case cases[] = {
        {12, 12},       {-3.5, -3.5},    {"12", 12},   {"-3.5", -3.5}, {" 7 ", 7},
        {"10~20", 15},  {"10~15", 12.5}, {"x2", 2},    {"2x", 2},      {"x1.5", 1.5},
        {"abc", "abc"}, {"", ""},        {"1,2:3", 3}, {"~", "~"},     {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holding(c.raw).getValue(), c.expected) << c.raw.dump();
    }
    // With no record at all a reading gives 0. A record that exists but has no "value" gives null,
    // and so does an array.
    EXPECT_EQ(Resource::newWithData(feature("armor")).getValue(), 0);
    EXPECT_EQ(Resource::newWithSharedData(feature("armor"), nullptr).getValue(), 0);
    EXPECT_EQ(Resource::newWithData(feature("armor"), Record::object()).getValue(), nullptr);
    EXPECT_EQ(Resource::newWithData(feature("armor"), Record::array()).getValue(), nullptr);
}

TEST(Resource, ParseValueTellsAMultiplier)
{
    const auto x2 = Resource::parseValue("x2");
    ASSERT_TRUE(x2);
    EXPECT_TRUE(x2->isMultiplier());
    EXPECT_EQ(x2->number, 2);
    EXPECT_TRUE(Resource::parseValue("3x")->isMultiplier());

    // An "x" on either side of the number makes a multiplier; averages and lists carry a number
    // too, but do not multiply.
    for (const Record& raw : {Record(2), Record("2"), Record("10~20"), Record("4,4")}) {
        const auto parsed = Resource::parseValue(raw);
        ASSERT_TRUE(parsed && parsed->number) << raw.dump();
        EXPECT_FALSE(parsed->isMultiplier()) << raw.dump();
    }
    // Plain text still parses, just without a number, whereas null gives no result at all.
    const auto text = Resource::parseValue("abc");
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->number);
    EXPECT_EQ(Resource::parseValue(nullptr), std::nullopt);
}

// The draws of a random pattern over many readings: every value seen, and nothing outside.
std::map<double, int> draws(const Resource& resource, int readings)
{
    std::map<double, int> seen;
    for (int i = 0; i < readings; ++i) {
        // A value seen for the first time starts at 0 here. The resource is read anew in each
        // pass, which is what makes a pattern draw again.
        seen[engine::asNumber(resource.getValue())]++;
    }
    return seen;
}

TEST(Resource, RandomPatternsDrawAtEveryReading)
{
    // The fixed seed makes the outcome repeatable. With at most four possible values per pattern,
    // 400 readings leave next to no chance of missing one.
    engine::seedRandom(42);
    struct Case {
        const char* raw;
        std::set<double> values;
    };
    // Both ends belong to a range, and they may be reversed: "6:3" draws from 3, 4, 5 and 6. A
    // pattern with nothing after its sign gives the number before it.
    const Case cases[] = {
        {"3:5", {3, 4, 5}},
        {"7,9", {7, 9}},
        {"5,10,15", {5, 10, 15}},
        {"-2:1", {-2, -1, 0, 1}},
        {"6:3", {3, 4, 5, 6}},
        {"4:4", {4}},
        {"8:", {8}},
        {"5,", {5}},
    };
    for (const Case& c : cases) {
        const Resource resource = holding(c.raw);
        std::set<double> seen;
        for (const auto& [value, count] : draws(resource, 400)) {
            seen.insert(value);
        }
        EXPECT_EQ(seen, c.values) << c.raw;
        // The raw text is kept; only readings draw.
        EXPECT_EQ((*resource._data)["value"], c.raw);
    }
}

TEST(Resource, SeededGeneratorRepeatsTheDraws)
{
    const Resource resource = holding("1:1000");
    // The generator is global, so the result depends on the seed set just before the call; nothing
    // else may draw in between.
    auto sequence = [&] {
        std::vector<double> values;
        for (int i = 0; i < 20; ++i) {
            values.push_back(engine::asNumber(resource.getValue()));
        }
        return values;
    };
    engine::seedRandom(7);
    const auto first = sequence();
    engine::seedRandom(7);
    EXPECT_EQ(sequence(), first);
    // Two readings of one value may differ.
    EXPECT_GT(std::set<double>(first.begin(), first.end()).size(), 1u);
}

TEST(Resource, HugeRangesDrawWithoutOverflow)
{
    engine::seedRandom(1);
    // These bounds lie beyond a 64-bit integer, so a draw that went through one would overflow.
    // Only the kind of the result is checked, not its place within the bounds.
    for (const char* raw : {"1e300:1e301", "-1e300:1e300", "1e20,1e21"}) {
        const Record value = holding(raw).getValue();
        EXPECT_TRUE(value.is_number()) << raw;
    }
}

TEST(Resource, SetValueKeepsPatternsAndSharesTheRecord)
{
    // Both resources hold this one record, so a write through a shows up in b. setValue stores the
    // raw pattern, not its average, and leaves other keys such as "update" in place.
    auto data = std::make_shared<Record>(Record{{"value", 1}, {"update", true}});
    Resource a = Resource::newWithSharedData(feature("damage"), data);
    const Resource b = Resource::newWithSharedData(feature("damage"), data);
    a.setValue("10~20");
    EXPECT_EQ((*b._data)["value"], "10~20");
    EXPECT_EQ(b.getValue(), 15);
    EXPECT_EQ((*data)["update"], true);

    a.setValue(2.75);
    EXPECT_EQ(b.getValue(), 2.75);

    // A copy made from a record holds its own value.
    const Record source = {{"value", 3}};
    Resource own = Resource::newWithData(feature("damage"), source);
    own.setValue(4);
    EXPECT_EQ(source["value"], 3);

    // A value record that is no object is replaced rather than thrown at.
    Resource odd = Resource::newWithData(feature("damage"), Record::array());
    odd.setValue(5);
    EXPECT_EQ(odd.getValue(), 5);
}

// Puts two texts into the global locale table and empties it afterwards, so they do not leak into
// tests that run later.
class ResourceTextTest : public testing::Test {
protected:
    void SetUp() override { LOCALES_TABLE["Interface"] = {{"features.armor", "Armor"}, {"ranks.captain", "Captain"}}; }
    void TearDown() override { LOCALES_TABLE.clear(); }
};

TEST_F(ResourceTextTest, NamesTitlesAndInfo)
{
    const Resource armor = holding("10~20");
    EXPECT_EQ(armor.name(), "armor");
    EXPECT_EQ(armor.parentType(), "features");
    EXPECT_EQ(armor.title(), "Armor");
    EXPECT_EQ(armor.info(), "Armor = 15");
    EXPECT_EQ(holding("abc").info(), "Armor = abc");
    EXPECT_EQ(holding(0.5).info(), "Armor = 0.5");

    const Resource rank = Resource::newWithData(ResourceTypes::type("ranks", "captain"), {{"value", 17}});
    EXPECT_EQ(rank.title(), "Captain");
    // A key without a text shows the key.
    EXPECT_EQ(Resource::newWithData(ResourceTypes::type("ranks", "major")).title(), "ranks.major");

    // Without a type or a record the getters must still answer, with empty texts and 0.
    const Resource untyped;
    EXPECT_EQ(untyped.name(), "");
    EXPECT_EQ(untyped.parentType(), "");
    EXPECT_EQ(untyped.getValue(), 0);

    // A group stands where only a type's name is read.
    const Resource ship = Resource::newWithData(ResourceTypes::group("ship"));
    EXPECT_EQ(ship.name(), "ship");
}

} // namespace
