/*
 * Checks how BaseObject works out the upgrade levels of an option from an entry's own "updates"
 * record and the updates of its file, and how it reads identity, price and the other fields.
 * dataOf packs the input, levelsOf flattens the resulting levels, and numbers picks one column of
 * them, so a test compares a whole row of values, prices or times at once. Later tests cover
 * malformed entries and the UniqIdSet that objects share to keep their ids apart.
 */
#include "BusinessLayer/BaseObjects/BaseObject.hpp"
#include "BusinessLayer/UniqIdSet.hpp"
#include "GameModel/ModelFixture.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Copies the entry into a record of its own, so objects made through separate calls share nothing.
// Tests that need a shared entry fill BaseData themselves.
BaseData dataOf(const Record& entry, const Record& fileUpdates = Record(), std::optional<std::string> id = "7")
{
    BaseData data;
    data.id = std::move(id);
    data.params = std::make_shared<Record>(entry);
    // A null leaves updates unset, while an empty object is passed on as a file that has updates
    // but says nothing in them.
    if (!fileUpdates.is_null()) {
        data.updates = std::make_shared<Record>(fileUpdates);
    }
    return data;
}

// One level reduced to what the tests compare. A member stays null when the level lacks that part,
// which keeps "no price" apart from a price of 0.
struct LevelView {
    Record value;
    Record metals;
    Record time;
};

// Gives an empty list when the object has no levels for the option, so tests that index the result
// check its size first.
std::vector<LevelView> levelsOf(const BaseObject& object, const char* option, const char* group = "features")
{
    std::vector<LevelView> out;
    const auto* levels = object.levelsForOption(group, option);
    if (!levels) {
        return out;
    }
    for (const OptionLevel& level : *levels) {
        LevelView view;
        view.value = level.rawValue();
        // The price may be absent altogether, as on level 1, or present without metals; both leave
        // the member null.
        if (level.priceData && level.priceData->count("metals")) {
            view.metals = level.priceData->at("metals").getValue();
        }
        if (level.timeData) {
            view.time = *level.timeData;
        }
        out.push_back(view);
    }
    return out;
}

// A missing part becomes -1, so a row keeps one number for each level and gaps stay at their
// place. Expected values must not use -1 for anything else.
std::vector<double> numbers(const std::vector<LevelView>& levels, Record LevelView::*member)
{
    std::vector<double> out;
    for (const auto& level : levels) {
        out.push_back((level.*member).is_null() ? -1 : engine::asNumber(level.*member));
    }
    return out;
}

// Level 1 is the plain feature value 10. The count of 3 adds levels worth 15, 20 and 25, and their
// metals prices run 100, 150, 200: "start" is the price of level 2, not of level 1.
const Record kArmorEntry = Record::parse(R"({
    "features": {"armor": 10},
    "updates": {"features": {"armor": {"count": 3, "inc": 5,
        "price": {"start": {"metals": 100}, "inc": {"metals": 50}}}}}})");
// A text step beginning with x multiplies instead of adding: from 60 for level 2 to 120 and 240.
const Record kDoublingTime = Record::parse(R"({"time": {"start": 60, "inc": "x2"}})");

// Changes one step at a time, so value and price are seen to follow their own steps while the time
// row stays the same.
TEST(BaseObjectLevels, WorkedExampleWithAddendsAndMultipliers)
{
    struct Case {
        const char* name;
        Record valueInc;
        Record priceInc;
        std::vector<double> values;
        std::vector<double> prices;
    };
    // In the last case 10 times 1.5 is 15, then 22.5, then 33.75: the values are not rounded
    // between levels. These numbers are exact in binary, so comparing doubles for equality works.
    const std::vector<Case> cases = {
        {"addends", 5, 50, {10, 15, 20, 25}, {-1, 100, 150, 200}},
        {"price multiplier", 5, "x2", {10, 15, 20, 25}, {-1, 100, 200, 400}},
        {"value multiplier", "x1.5", 50, {10, 15, 22.5, 33.75}, {-1, 100, 150, 200}},
    };
    for (const Case& c : cases) {
        // A copy, since the shared entry serves the other tests too.
        Record entry = kArmorEntry;
        entry["updates"]["features"]["armor"]["inc"] = c.valueInc;
        entry["updates"]["features"]["armor"]["price"]["inc"]["metals"] = c.priceInc;
        BaseObject object(dataOf(entry, kDoublingTime));
        const auto levels = levelsOf(object, "armor");
        EXPECT_EQ(numbers(levels, &LevelView::value), c.values) << c.name;
        EXPECT_EQ(numbers(levels, &LevelView::metals), c.prices) << c.name;
        EXPECT_EQ(numbers(levels, &LevelView::time), (std::vector<double>{-1, 60, 120, 240})) << c.name;
        // Level 1 has no price at all, the others always one.
        EXPECT_FALSE(object.levelsForOption("features", "armor")->front().priceData);
        EXPECT_TRUE(object.levelsForOption("features", "armor")->back().priceData);
        EXPECT_EQ(object.levelsForOption("features", "armor")->front().resource._resourceType,
                  fixture::feature("armor"));
    }
}

// The count tells how many upgrades there are beyond the starting level: 0 still gives level 1,
// and 2 gives three levels.
TEST(BaseObjectLevels, CountGivesOneLevelMoreThanItSays)
{
    for (int count : {0, 2}) {
        Record entry = kArmorEntry;
        entry["updates"]["features"]["armor"]["count"] = count;
        BaseObject object(dataOf(entry, kDoublingTime));
        EXPECT_EQ(object.levelsForOption("features", "armor")->size(), static_cast<size_t>(count + 1));
    }
}

// Times come from the file unless the option has its own record. Table keys are level numbers, so
// "2" fills the second place in the row.
TEST(BaseObjectLevels, TimesFromFileStartOrTablesAndOwnTimesWin)
{
    struct Case {
        const char* name;
        Record fileUpdates;
        Record ownTime;
        std::vector<double> times;
    };
    // The third case shows that the own record replaces the file's as a whole: level 3 stays
    // without a time although the file's start and step would give it 90.
    const std::vector<Case> cases = {
        {"file start and addend", Record::parse(R"({"time": {"start": 60, "inc": 30}})"), Record(), {-1, 60, 90, 120}},
        {"file table", Record::parse(R"({"time": {"times": {"2": 5, "4": 7}}})"), Record(), {-1, 5, -1, 7}},
        {"own times lack level 3",
         Record::parse(R"({"time": {"start": 60, "inc": 30}})"),
         Record::parse(R"({"times": {"2": 11, "4": 44}})"),
         {-1, 11, -1, 44}},
        {"no time anywhere", Record::object(), Record(), {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        Record entry = kArmorEntry;
        if (!c.ownTime.is_null()) {
            entry["updates"]["features"]["armor"]["time"] = c.ownTime;
        }
        BaseObject object(dataOf(entry, c.fileUpdates));
        EXPECT_EQ(numbers(levelsOf(object, "armor"), &LevelView::time), c.times) << c.name;
    }
}

TEST(BaseObjectLevels, ValuesTablesPricesTablesAndFileTemplates)
{
    // Own values are stored unchanged (patterns too); without inc or values a level has no value.
    const Record entry = Record::parse(R"({
        "features": {"damage": "10~20", "life": 50, "speed": 3},
        "updates": {"features": {
            "damage": {"count": 2, "values": {"2": "15~30"}, "price": {"prices": {"metals": {"2": 10, "3": 30}}}},
            "life": {"inc": "x2"},
            "speed": {"count": 1}}}})");
    // The templates are keyed by group and option like the entry's own updates. That for life has
    // no step and that for speed has no price, so each level must be put together from both
    // sources.
    const Record fileUpdates = Record::parse(R"({"time": {"start": 60, "inc": 0},
        "features": {"life": {"count": 2, "price": {"start": {"metals": 7}, "inc": {"metals": 1}}},
                     "speed": {"count": 5}}})");
    BaseObject object(dataOf(entry, fileUpdates));

    const auto damage = levelsOf(object, "damage");
    ASSERT_EQ(damage.size(), 3u);
    EXPECT_EQ(damage[1].value, "15~30");
    // The table names only level 2, and there is no step to work level 3 out from, so it has no
    // value. It still has its price of 30.
    EXPECT_TRUE(damage[2].value.is_null());
    EXPECT_EQ(numbers(damage, &LevelView::metals), (std::vector<double>{-1, 10, 30}));

    // The file's template gives count and price where the entry's own record lacks them.
    const auto life = levelsOf(object, "life");
    // The doubling is the entry's own, the count of 2 comes from the template: 50, 100, 200.
    EXPECT_EQ(numbers(life, &LevelView::value), (std::vector<double>{50, 100, 200}));
    // The template's price starts at 7 for level 2 and grows by 1.
    EXPECT_EQ(numbers(life, &LevelView::metals), (std::vector<double>{-1, 7, 8}));

    // The entry's own count wins over the template's.
    const auto speed = levelsOf(object, "speed");
    // The own count of 1 makes two levels; the template's 5 would have made six.
    ASSERT_EQ(speed.size(), 2u);
    EXPECT_TRUE(speed[1].value.is_null());
    // With no price in either place, a level above the first still has a price record, only an
    // empty one. Code that tests priceData alone cannot take it for a cost.
    EXPECT_TRUE(object.levelsForOption("features", "speed")->at(1).priceData->empty());
}

// The mean of 10~20 is 15, and the step of 5 makes level 2 a plain 20. Level 1 keeps its pattern
// untouched.
TEST(BaseObjectLevels, RangeIsSteppedFromItsMeanAndProductionLevelsAreFeatureTyped)
{
    const Record entry = Record::parse(R"({
        "features": {"damage": "10~20"},
        "production": {"metals": 4},
        "updates": {"features": {"damage": {"count": 1, "inc": 5}},
                    "production": {"metals": {"count": 1, "inc": 2}}}})");
    BaseObject object(dataOf(entry, Record::parse(R"({"time": {"start": 1, "inc": 1}})")));
    const auto damage = levelsOf(object, "damage");
    ASSERT_EQ(damage.size(), 2u);
    EXPECT_EQ(damage[0].value, "10~20");
    EXPECT_EQ(damage[1].value, 20);
    EXPECT_EQ(numbers(levelsOf(object, "metals", "production"), &LevelView::value), (std::vector<double>{4, 6}));
    // The levels of a production option carry the feature type of the same name, so they compare
    // equal to the feature metals.
    EXPECT_EQ(object.levelsForOption("production", "metals")->at(1).resource._resourceType, fixture::feature("metals"));
}

// With neither id nor params the object still gets an id, "1", and a drawn unique id; the rest
// answers empty.
TEST(BaseObjectIdentity, IdentityOnlyWithoutParams)
{
    engine::seedRandom(3);
    BaseData data;
    BaseObject object(data);
    EXPECT_EQ(object.id(), "1");
    // The unique id is text, so it is read back as a number before its range is checked.
    const auto uniq = engine::textToNumber(object.uniqId());
    ASSERT_TRUE(uniq);
    EXPECT_GE(*uniq, 1);
    EXPECT_LE(*uniq, 30000);
    EXPECT_TRUE(object.defaultOptions().empty());
    EXPECT_FALSE(object.hasDefaultOption(fixture::feature("armor")));
    // Asking about no type is allowed and answers false.
    EXPECT_FALSE(object.hasDefaultOption(nullptr));
    // Missing sound data reads as an empty object, missing view data as null; callers have to tell
    // them apart.
    EXPECT_EQ(object.soundParams(), Record::object());
    EXPECT_TRUE(object.viewParams().is_null());
    EXPECT_FALSE(object.typeId());

    // Ids that are already given are taken over as they are, with no fresh draw. No id set is
    // attached here, so an object must work without one.
    BaseData restored;
    restored.id = "12";
    restored.typeId = "3";
    restored.uniqId = "777";
    BaseObject again(restored);
    EXPECT_EQ(again.id(), "12");
    EXPECT_EQ(again.typeId(), "3");
    EXPECT_EQ(again.uniqId(), "777");
}

TEST(BaseObjectEntry, PriceViewSoundAndWorkshopData)
{
    const Record entry = Record::parse(R"({
        "price": {"metals": 30, "food": "5"},
        "viewParams": {"file": "a", "position": [10, 20]},
        "soundParams": {"shot": "s1"},
        "drawParams": {"slots": ["x"]},
        "convertation": {"repairResources": {"metals": 2}, "lootResources": {"food": 3, "energy": 1},
                         "lootComponents": [1, 2], "medals": {"a": 1}}})");
    BaseObject object(dataOf(entry));
    ASSERT_EQ(object.price().size(), 2u);
    EXPECT_EQ(object.price().at("metals")._resourceType, fixture::feature("metals"));
    // A price written as the text "5" reads as the number 5.
    EXPECT_EQ(object.price().at("food").getValue(), 5);
    ASSERT_TRUE(object._coordinates);
    EXPECT_EQ(object._coordinates->x(), 10);
    EXPECT_EQ(object._coordinates->y(), 20);
    EXPECT_EQ(object._coordinates->d(), 100);
    EXPECT_EQ(object.soundParams(), Record::parse(R"({"shot": "s1"})"));
    EXPECT_EQ(object._drawParams, Record::parse(R"({"slots": ["x"]})"));
    ASSERT_TRUE(object.convertationData);
    ASSERT_EQ(object.convertationData->repairResources.size(), 1u);
    EXPECT_EQ(object.convertationData->repairResources[0].name(), "metals");
    EXPECT_EQ(object.convertationData->lootResources.size(), 2u);
    // Medals stay a raw record, while the repair and loot resources become typed lists.
    EXPECT_EQ(object.convertationData->medals, Record::parse(R"({"a": 1})"));
    // The components are kept on the object itself, not inside convertationData.
    EXPECT_EQ(object.convertationDataLootComponents, Record::parse("[1, 2]"));
}

// Both objects hold the same params and updates pointers. Levels must therefore be built into each
// object, or an upgrade to one would change its twin.
TEST(BaseObjectEntry, ObjectsFromOneEntryHaveIndependentLevels)
{
    auto shared = std::make_shared<Record>(kArmorEntry);
    BaseData data;
    data.params = shared;
    data.updates = std::make_shared<Record>(kDoublingTime);
    BaseObject first(data);
    BaseObject second(data);
    // Index 1 is level 2, worth 15 and priced at 100 before the change; the second object must
    // still show those numbers.
    first.levelsForOption("features", "armor")->at(1).resource.setValue(99);
    first.levelsForOption("features", "armor")->at(1).priceData->at("metals").setValue(1);
    EXPECT_EQ(second.levelsForOption("features", "armor")->at(1).rawValue(), 15);
    EXPECT_EQ(second.levelsForOption("features", "armor")->at(1).priceData->at("metals").getValue(), 100);
    // The shared entry has to come out unchanged as well, since further objects will be built from
    // it.
    EXPECT_EQ(*shared, kArmorEntry);
}

// Nearly every field is of the wrong kind, yet the object is built from what remains: the feature
// speed and the food price.
TEST(BaseObjectEntry, MalformedFieldsAreDroppedWithOneConsoleLine)
{
    const Record entry = Record::parse(R"({
        "features": {"armor": {"deep": 1}, "life": [1], "speed": 4},
        "production": "lots",
        "price": {"metals": {"x": 1}, "food": 3},
        "viewParams": {"position": "here"},
        "convertation": {"repairResources": [1]},
        "updates": {"features": {"speed": {"count": 1e300, "inc": "fast"}, "ghost": {"count": 2}, "life": 3}}})");
    engine::LogCapture log;
    BaseObject object(dataOf(entry, Record::parse(R"({"time": []})")));
    // All the faults of one entry together give a single line, not one for each field.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(object.hasDefaultOption(fixture::feature("armor")));
    EXPECT_FALSE(object.hasDefaultOption(fixture::feature("life")));
    ASSERT_TRUE(object.hasDefaultOption(fixture::feature("speed")));
    // A count too large is capped; a step that reads as nothing leaves the levels without a value.
    EXPECT_EQ(object.levelsForOption("features", "speed")->size(), 1000u);
    EXPECT_TRUE(object.levelsForOption("features", "speed")->at(1).rawValue().is_null());
    // Food is kept although metals next to it is unreadable.
    EXPECT_EQ(object.price().size(), 1u);
    EXPECT_FALSE(object._coordinates);

    // Emptied so that the next count belongs to the second object alone.
    log.clear();
    BaseObject notARecord(dataOf(Record::array()));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(notARecord.defaultOptions().empty());
}

// Follows an id through its life in the shared set: drawn, held twice, given back and exchanged.
TEST(UniqIds, FreshDrawsNeverCollideAndSavedIdsAreCounted)
{
    engine::seedRandom(11);
    auto ids = std::make_shared<UniqIdSet>();
    // The objects have to stay alive during the loop, because a destroyed object gives its id back
    // and the next draw could take it again.
    std::vector<std::unique_ptr<BaseObject>> live;
    BaseData data;
    data.uniqIds = ids;
    // With 5000 draws from 30000 numbers, repeats would be all but certain if a draw did not look
    // at the ids in use.
    for (int i = 0; i < 5000; ++i) {
        live.push_back(std::make_unique<BaseObject>(data));
    }
    EXPECT_EQ(ids->size(), 5000u);

    // An id read from a save is kept as it is, even when another object holds it.
    BaseData restored = data;
    restored.uniqId = live.front()->uniqId();
    auto twin = std::make_unique<BaseObject>(restored);
    EXPECT_EQ(twin->uniqId(), live.front()->uniqId());
    // The set counts holders for each id, so a copy from a save adds a second claim instead of
    // failing.
    EXPECT_EQ(ids->count(twin->uniqId()), 2u);

    // The id is free only when its last holder is gone.
    const std::string id = twin->uniqId();
    // Destroying one of the two holders takes back one claim only; the id must not be given out
    // while the other lives.
    twin.reset();
    EXPECT_EQ(ids->count(id), 1u);
    live.front().reset();
    EXPECT_EQ(ids->count(id), 0u);

    BaseObject renamed(data);
    const std::string before = renamed.uniqId();
    // Renaming gives up the old claim and takes a new one in the same call. The new id need not be
    // a number.
    renamed.setUniqId("abc");
    EXPECT_EQ(ids->count(before), 0u);
    EXPECT_EQ(ids->count("abc"), 1u);
}

// With one number left, picking at random would mostly miss, so the draw must be sure to reach the
// gap.
TEST(UniqIds, AFullSetStillFindsTheLastFreeId)
{
    UniqIdSet ids;
    for (int64_t n = 1; n <= UniqIdSet::kMaxId; ++n) {
        if (n != 4242) {
            ids.claim(engine::numberToText(n));
        }
    }
    // The draw also claims what it returns, which leaves the set full for the next one.
    EXPECT_EQ(ids.drawFresh(), "4242");
    engine::LogCapture log;
    // A draw from a full set still answers: it gives an id that is already held, now counted
    // twice, and logs one line. The capture starts after the first draw, so only this one is
    // counted.
    const std::string shared = ids.drawFresh();
    EXPECT_EQ(ids.count(shared), 2u);
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
