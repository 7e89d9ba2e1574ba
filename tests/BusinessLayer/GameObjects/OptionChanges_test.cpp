/*
 * Exercises the ways an object's options change: upgrades, repairs, converter results and
 * implanted components, and then how the values are shown. The helpers assemble objects in memory
 * from a BaseData record instead of going through catalogue files. An option has numbered levels
 * that set its maximum and a separate current value, and the tests check how an operation moves
 * one or both. Damage is a text such as 10~20 and follows rules of its own, including being passed
 * from a unit to its weapon.
 */
#include "BusinessLayer/BaseObjects/BaseComponent.hpp"
#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameModel/ModelFixture.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// armor has three levels (50, 55, 60), life one (100); metals is a main resource with two levels.
const Record kEntry = Record::parse(R"({
    "features": {"armor": 50, "life": 100, "accuracy": 95, "response": 98, "damage": "10~20", "metals": 10},
    "updates": {"features": {"armor": {"count": 2, "inc": 5}, "metals": {"count": 1, "inc": 10}}}})");

// The entry is copied into a record of its own, so changes to one object cannot reach kEntry or
// another object. Saved parameters go in twice, through the data and through the init structure;
// without them the object starts from the catalogue values. The id matters to the converter, which
// treats object 3 differently.
GameObjectPtr makeObject(const Record& entry = kEntry, std::optional<Record> saved = std::nullopt,
                         const std::string& id = "7")
{
    auto data = std::make_shared<BaseData>();
    data->id = id;
    data->params = std::make_shared<Record>(entry);
    data->currentParams = saved;
    data->ports = fixture::currentPorts();
    return GameObject::newWithData({saved, std::make_unique<BaseObject>(*data), data, data->ports});
}

// An absent option gives a text instead of a number, so a comparison with 0 cannot pass by
// accident.
Record valueOf(GameObject& object, const char* option)
{
    Resource* current = object.getCurrentObjectForOption(feature(option));
    return current ? current->getValue() : Record("missing");
}

// Levels count from 1 while the list counts from 0, so level 2 is read at index 1. The option must
// exist in the catalogue, because the list pointer is used without a check.
Record levelValue(GameObject& object, const char* option, size_t level)
{
    return object.baseObject().levelsForOption("features", option)->at(level - 1).resource.getValue();
}

// A unit-like holder: keeps installed details and sends damage to its weapon.
class Holder : public GameObject {
public:
    using GameObject::GameObject;
    // Returning a list lets the test see which components were noted. It starts as an empty array,
    // so its size equals the number of implants.
    Record* installedDetails() override { return &details; }
    // Damage is redirected once a weapon has been set; before that, and for other options, the
    // holder changes itself. The returned pointer is borrowed, and the holder keeps the weapon
    // alive.
    GameObject* selfUpdateObjectForType(const ResourceType* type) override
    {
        return type == feature("damage") && weapon ? weapon.get() : this;
    }
    Record details = Record::array();
    GameObjectPtr weapon;
};

std::shared_ptr<Holder> makeHolder(const Record& entry)
{
    auto data = std::make_shared<BaseData>();
    data->id = "2";
    data->params = std::make_shared<Record>(entry);
    data->ports = fixture::currentPorts();
    return std::make_shared<Holder>(
        GameObjectInit{std::nullopt, std::make_unique<BaseObject>(*data), data, data->ports});
}

// The entry is left empty and the features sit in the type record, so what these tests read from a
// weapon comes from its type.
std::shared_ptr<GameWeapon> makeWeapon(const Record& type, const std::string& id = "1")
{
    auto data = std::make_shared<BaseData>();
    data->id = id;
    data->typeId = "1";
    data->params = std::make_shared<Record>(Record::object());
    data->typeInfo = std::make_shared<Record>(type);
    data->ports = fixture::currentPorts();
    return std::make_shared<GameWeapon>(
        GameObjectInit{std::nullopt, std::make_unique<BaseWeapon>(*data), data, data->ports});
}

// The title and the percent flag belong to the entry and the features to the type, the same split
// as in the component catalogue. The ids are fixed, so two components made here look alike in an
// installed list.
GameObjectPtr makeComponent(const Record& features, bool percent)
{
    auto data = std::make_shared<BaseData>();
    data->id = "4";
    data->typeId = "2";
    data->params = std::make_shared<Record>(Record{{"title", "armorplate"}, {"percent", percent}});
    data->typeInfo = std::make_shared<Record>(Record{{"features", features}});
    data->ports = fixture::currentPorts();
    return std::make_shared<GameComponent>(
        GameObjectInit{std::nullopt, std::make_unique<BaseComponent>(*data), data, data->ports});
}

using OptionChangesTest = fixture::ModelTest;

TEST_F(OptionChangesTest, UpgradeMovesToTheNextLevelUntilTheLast)
{
    auto object = makeObject();
    object->finishUpdateForOptionType(feature("armor"));
    EXPECT_EQ(object->defaultOptionsIndexForOption(feature("armor")), 2);
    EXPECT_EQ(valueOf(*object, "armor"), 55);
    object->finishUpdateForOptionType(feature("armor"));
    // The object is already on level 3 when this second call runs, so armor goes 50, 55, 60 and
    // then stays.
    object->finishUpdateForOptionType(feature("armor"));
    EXPECT_EQ(object->defaultOptionsIndexForOption(feature("armor")), 3);
    EXPECT_EQ(valueOf(*object, "armor"), 60);

    // One level, or an option the object lacks: nothing moves.
    object->finishUpdateForOptionType(feature("life"));
    object->finishUpdateForOptionType(feature("speed"));
    // A null type is accepted and ignored, just like an option the object does not have.
    object->finishUpdateForOptionType(nullptr);
    EXPECT_EQ(object->defaultOptionsIndexForOption(feature("life")), 1);
    EXPECT_EQ(valueOf(*object, "life"), 100);
    EXPECT_FALSE(object->hasCurrentOption(feature("speed")));
}

TEST_F(OptionChangesTest, UpgradeOfAMainResourceOptionRefreshesThePanel)
{
    registerFixtureShips();
    loadShipWithStock(Record{{"metals", 500}});
    setMainResources(Record{{"metals", 5}});
    auto object = makeObject();
    // Preparing the ship and the resources may have refreshed the panel already. Clearing the
    // record leaves just the calls made by the upgrade, which must be a single one for metals.
    panel->calls.clear();
    object->finishUpdateForOptionType(feature("metals"));
    EXPECT_EQ(valueOf(*object, "metals"), 20);
    EXPECT_EQ(panel->names(), std::vector<std::string>{"metals"});
}

// Without a value, a repair fills up to the maximum, so 40 becomes 100. With one, its size is
// added whatever its sign: 40 with -30 gives 70, and 40 with 80 gives 120, past the maximum. An
// explicit 0 adds nothing and is not the same as no value. A current value of 130 is never pulled
// down to 100.
TEST_F(OptionChangesTest, RepairRaisesTowardOrBeyondTheMaximum)
{
    struct Case {
        double current;
        std::optional<double> value;
        double expected;
    };
    // The life maximum is 100.
    const std::vector<Case> cases = {
        {40, std::nullopt, 100},  {40, -30, 70}, {40, 80, 120}, {100, std::nullopt, 100},
        {130, std::nullopt, 130}, {40, 0, 40},
    };
    // A fresh object per case keeps one repair from affecting the next. The -1 in the message
    // merely marks a missing value.
    for (const Case& c : cases) {
        auto object = makeObject();
        object->setCurrentValueForOption(c.current, feature("life"));
        object->finishRepairForOptionType({feature("life"), c.value});
        EXPECT_EQ(valueOf(*object, "life"), c.expected) << c.current << " + " << c.value.value_or(-1);
    }
    auto above = makeObject();
    above->setCurrentValueForOption(120, feature("life"));
    // The room left is the maximum minus the current value, here 100 - 120, and it is not cut off
    // at zero.
    EXPECT_EQ(*above->avaliableIncrementValueForOption(feature("life")), -20);
    // Nothing to repair on an option the object lacks.
    above->finishRepairForOptionType({feature("speed"), std::nullopt});
    above->finishRepairForOptionType({feature("speed"), 10});
    EXPECT_FALSE(above->hasCurrentOption(feature("speed")));
}

TEST_F(OptionChangesTest, ConverterValueBecomesTheMaximumAndSurvivesSaving)
{
    auto object = makeObject();
    object->finishUpdateForOptionType(feature("armor"));
    // Armor is on level 2 with 55 at this point. The converter's 60 replaces that level and also
    // the lower one, which was 50, so the levels never fall from one to the next.
    object->finishUpdateConverter({feature("armor"), 60});
    EXPECT_EQ(levelValue(*object, "armor", 2), 60);
    EXPECT_EQ(levelValue(*object, "armor", 1), 60);
    EXPECT_EQ(levelValue(*object, "armor", 3), 60) << "level 3 holds 60 from the catalogue";
    // The new maximum is also noted among the current options, which are saved, because the
    // catalogue does not know it.
    EXPECT_EQ(object->currentOptions()["features"]["armor"].newDefaultValue, 60);
    EXPECT_EQ(valueOf(*object, "armor"), 60);

    const Record saved = object->dataForSave();
    // Just the params part of the save is handed back, together with the unchanged catalogue
    // entry. Level 2 must then read 60 again instead of the catalogue's 55.
    auto restored = makeObject(kEntry, saved["params"]);
    EXPECT_EQ(restored->defaultOptionsIndexForOption(feature("armor")), 2);
    EXPECT_EQ(levelValue(*restored, "armor", 2), 60);
    EXPECT_EQ(valueOf(*restored, "armor"), 60);
    // The catalogue entry itself is untouched.
    EXPECT_EQ(levelValue(*makeObject(), "armor", 2), 55);

    // An option the catalogue lacks: nothing at all changes.
    object->finishUpdateConverter({feature("speed"), 9});
    EXPECT_FALSE(object->hasCurrentOption(feature("speed")));
    EXPECT_FALSE(object->hasDefaultOption(feature("speed")));
}

// One converter calculation: change is the amount reported as added, and result is the text for
// the final value. A parentShoots of 0 means that no parent is passed.
struct ConverterCase {
    const char* option;
    Record base;
    double amount;
    bool percent;
    const char* objectId;
    double parentShoots;
    Record change;
    std::string result;
};

TEST_F(OptionChangesTest, ConverterResultsFollowTheRules)
{
    // Damage of 10~20 by 50 percent changes by 5~10 and gives 15~30; a parent with 2 shots doubles
    // the result to 30~60 but not the change. On object 3 the low end gains nothing, so the change
    // is 0~10. A damage amount of 0 reports the base as the change but leaves the result as it
    // was. Damage does not drop below 1, and accuracy and response stop at 100 while their change
    // stays uncapped: 98 by 50 percent still reports 49. Fractions round, so 16.5 becomes 17.
    const std::vector<ConverterCase> cases = {
        {"damage", "10~20", 50, true, "7", 0, "5~10", "15~30"},
        {"damage", "10~20", 50, true, "7", 2, "5~10", "30~60"},
        {"damage", "10~20", 50, true, "3", 0, "0~10", "10~30"},
        {"damage", "10~20", 0, true, "7", 0, "10~20", "10~20"},
        // A damage amount is a percentage even when the component says it is not.
        {"damage", "10~20", 50, false, "7", 0, "5~10", "15~30"},
        {"damage", "1~1", -90, true, "7", 0, "-1~-1", "1~1"},
        {"accuracy", 95, 10, false, "7", 0, 10, "100"},
        {"response", 98, 50, true, "7", 0, 49, "100"},
        {"armor", 50, 10, true, "7", 0, 5, "55"},
        {"armor", 50, 0, true, "7", 0, 0, "50"},
        {"armor", 50, 7, false, "7", 0, 7, "57"},
        {"life", 33, 50, true, "7", 0, 17, "50"},
    };
    for (const ConverterCase& c : cases) {
        const std::string what = std::string(c.option) + " " + engine::dumpRecord(c.base) + " by " +
                                 engine::numberToText(c.amount) + " on " + c.objectId;
        auto object = makeObject(Record{{"features", {{c.option, c.base}}}}, std::nullopt, c.objectId);
        // Declared outside the condition because the input holds a plain pointer to it, which must
        // stay valid until the calculation is done.
        GameObjectPtr parent;
        ConverterInput input;
        input.feature = Resource::newWithData(feature(c.option), Record{{"value", c.amount}});
        input.calculateWithPercent = c.percent;
        if (c.parentShoots > 0) {
            parent = makeObject(Record{{"features", {{"shootsCount", c.parentShoots}}}});
            input._parent = parent.get();
        }
        const ConverterResult result = object->createInfoOption(feature(c.option)).converterUpdateValue(input);
        EXPECT_EQ(result.updateValue, c.change) << what;
        EXPECT_EQ(result.updateValueString, c.result) << what;
    }
}

TEST_F(OptionChangesTest, ImplantRaisesTheReceiverAndIsNoted)
{
    auto unit = makeHolder(Record{{"features", {{"armor", 50}, {"response", 40}}}});
    // Ten percent of 50 is 5, and both the maximum and the current value rise by it, so the unit
    // gets the benefit without a repair.
    unit->implementComponent(*makeComponent(Record{{"armor", 10}}, true));
    EXPECT_EQ(unit->getMaxObjectForOption(feature("armor"))->getValue(), 55);
    EXPECT_EQ(valueOf(*unit, "armor"), 55);
    EXPECT_EQ(unit->details, Record::parse(R"([{"id": "4", "typeId": "2"}])"));

    // The medal is passed over; an absolute amount adds as it is.
    unit->implementComponent(*makeComponent(Record{{"medal", 3}, {"response", 5}}, false));
    EXPECT_EQ(valueOf(*unit, "response"), 45);
    // The second component has the same id and type as the first, and it is still listed
    // separately.
    EXPECT_EQ(unit->details.size(), 2u);

    // Damage reaches the unit's weapon.
    unit->weapon = makeWeapon(Record{{"features", {{"damage", "10~20"}}}});
    // The component is marked as not percentual, yet 50 is taken as a percentage: 10~20 gains 5~10
    // and becomes 15~30.
    unit->implementComponent(*makeComponent(Record{{"damage", 50}}, false));
    EXPECT_EQ(unit->weapon->getCurrentObjectForOption(feature("damage"))->_data->at("value"), "15~30");
    EXPECT_EQ(unit->weapon->getMaxObjectForOption(feature("damage"))->_data->at("value"), "15~30");
    // The damage was passed on completely, and the unit must not have gained a damage option of
    // its own.
    EXPECT_FALSE(unit->hasCurrentOption(feature("damage")));
}

TEST_F(OptionChangesTest, ShownValuesAndIcons)
{
    auto object = makeObject(Record{{"features", {{"armor", 12.6}, {"damage", "10~20"}}}});
    // Shown values are rounded to whole numbers, so 12.6 appears as 13, while a damage range is
    // shown as its text.
    EXPECT_EQ(object->createInfoOption(feature("armor")).currentOptionValue(), 13);
    EXPECT_EQ(object->createInfoOption(feature("armor")).defaultAtCurrentOptionValue(), 13);
    EXPECT_EQ(object->createInfoOption(feature("damage")).defaultAtCurrentOptionValue(), "10~20");
    EXPECT_EQ(object->createInfoOption(feature("damage")).currentOptionValue(), "10~20");
    EXPECT_EQ(object->createInfoOption(feature("speed")).currentOptionValue(), 0);
    EXPECT_EQ(object->createInfoOption(feature("speed")).currentObjectForOption().getValue(), 0);
    // For a missing option the current value reads as 0 but the default reads as null, so callers
    // can still tell that no default exists.
    EXPECT_TRUE(object->createInfoOption(feature("speed")).defaultAtCurrentOptionValue().is_null());
    // A missing option reads as the Resource of 0; a present option without a value gets the defaults.
    EXPECT_EQ(makeObject(Record::object())->createInfoOption(feature("damage")).currentOptionValue(), 0);
    auto blank = makeObject(Record{{"features", {{"armor", 1}, {"damage", "1~3"}}}});
    // The option stays present while its value becomes null. This is a different case from a
    // missing option: damage then shows 1~2 instead of 0, and not the catalogue's 1~3.
    blank->setCurrentValueForOption(Record(), feature("damage"));
    blank->setCurrentValueForOption(Record(), feature("armor"));
    EXPECT_EQ(blank->createInfoOption(feature("damage")).currentOptionValue(), "1~2");
    EXPECT_EQ(blank->createInfoOption(feature("armor")).currentOptionValue(), 0);

    auto parent = makeObject(Record{{"features", {{"shootsCount", 3}}}});
    auto gun = makeWeapon(
        Record{{"features", {{"damage", "10~20"}}}, {"info", {{"damageDistribution", {{"armor", 50}, {"life", 50}}}}}});
    auto healer =
        makeWeapon(Record{{"features", {{"damage", "10~20"}}}, {"info", {{"damageDistribution", {{"life", -100}}}}}});
    auto fixer = makeWeapon(Record{{"features", {{"damage", "10~20"}}},
                                   {"info", {{"damageDistribution", {{"armor", -100}, {"life", -100}}}}}});
    // The parent's 3 shots multiply both ends, 10 * 3 and 20 * 3. The same parent leaves the
    // healing weapon at 10~20.
    EXPECT_EQ(gun->createInfoOption(feature("damage")).currentOptionValue({parent.get()}), "30~60");
    EXPECT_EQ(healer->createInfoOption(feature("damage")).currentOptionValue({parent.get()}), "10~20");

    // blackTint states whether a tint is expected at all; where it is, the colour must be black.
    // The object pointers are borrowed from the shared pointers above, which outlive the table.
    struct IconCase {
        GameObject* object;
        const char* option;
        std::string kind;
        std::string icon;
        bool blackTint;
    };
    // The kind depends on the weapon's distribution: -100 on life alone gives hill, -100 on both
    // armor and life gives repair, and positive shares give an empty text. It applies to the
    // damage option, so the armor of the repairing weapon keeps its ordinary icon. An object that
    // is not a weapon gets the plain damage icon.
    const std::vector<IconCase> icons = {
        {gun.get(), "damage", "", "info-damage", false},        {healer.get(), "damage", "hill", "info-hill", true},
        {fixer.get(), "damage", "repair", "info-repair", true}, {fixer.get(), "armor", "", "info-armor", false},
        {object.get(), "damage", "", "info-damage", false},
    };
    for (const IconCase& c : icons) {
        const InfoOption option = c.object->createInfoOption(feature(c.option));
        EXPECT_EQ(option.weaponRepairOrHill(), c.kind) << c.icon;
        EXPECT_EQ(option.optionIconParams().icon, c.icon);
        EXPECT_EQ(option.optionIconParams().tint.has_value(), c.blackTint) << c.icon;
        if (c.blackTint) {
            EXPECT_EQ(*option.optionIconParams().tint, pColor.black);
        }
    }
    EXPECT_EQ(object->createInfoOption(feature("armor")).currentOptionName(), LOC("features.armor"));
    EXPECT_FALSE(object->checkActiveEvents());
}

} // namespace
