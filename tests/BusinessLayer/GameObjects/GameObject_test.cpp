/*
 * Checks the base game object: how catalogue values and a saved record combine, how current values
 * are set and increased, and what the save record contains. make() builds an object from a small
 * catalogue entry, optionally with saved params laid over it, and the tests compare either raw
 * option values or whole records. Levels count from 1, and a level's maximum is kept apart from
 * the current value, which may lie above it. Setting a main resource also reaches the shared game
 * model and its panel.
 */
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "GameModel/ModelFixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// armor has three levels (10, 15, 20), life one level (50), damage one level holding a range.
const Record kEntry = Record::parse(R"({
    "features": {"armor": 10, "life": 50, "damage": "10~20", "metals": 5},
    "updates": {"features": {"armor": {"count": 2, "inc": 5, "price": {"start": {"metals": 1}}}}}})");
const Record kFileUpdates = Record::parse(R"({"time": {"start": 10, "inc": 10}})");

class GameObjectTest : public fixture::ModelTest {
protected:
    // Each object gets its own copy of the entry and of the updates, so one test object cannot
    // change another's catalogue. The saved params go in twice, into the base data and into the
    // constructor arguments.
    GameObjectPtr make(std::optional<Record> saved = std::nullopt, Record entry = kEntry, std::string id = "12")
    {
        auto data = std::make_shared<BaseData>();
        data->id = id;
        data->params = std::make_shared<Record>(std::move(entry));
        data->updates = std::make_shared<Record>(kFileUpdates);
        data->currentParams = saved;
        data->ports = fixture::currentPorts();
        return GameObject::newWithData({saved, std::make_unique<BaseObject>(*data), data, data->ports});
    }
    static Record value(GameObject& object, const char* option)
    {
        // Returns the stored value as it is, so a range can be compared as text. An option the
        // object lacks gives the text "missing", which makes a failed comparison readable without
        // touching a null pointer.
        Resource* current = object.getCurrentObjectForOption(feature(option));
        return current ? current->_data->at("value") : Record("missing");
    }
};

// A kind with a name, so the save record carries `class`.
class NamedObject : public GameObject {
public:
    using GameObject::GameObject;
    // The name of this type is what dataForSave() writes as class; a plain GameObject writes none.
    const ResourceType* unitType() const override { return ResourceTypes::type("units", "gray"); }
};

TEST_F(GameObjectTest, NewObjectStandsAtLevelOneWithCatalogueValues)
{
    auto object = make();
    for (const char* option : {"armor", "life", "damage"}) {
        // Indexes start at 1, which leaves 0 free to mean that the object has no such option.
        EXPECT_EQ(object->defaultOptionsIndexForOption(feature(option)), 1) << option;
    }
    EXPECT_EQ(value(*object, "armor"), 10);
    EXPECT_EQ(value(*object, "damage"), "10~20");
    EXPECT_EQ(object->_customParams, Record::object());
    EXPECT_EQ(object->totalLevelsInDefaultOption(feature("armor")), 3);
    EXPECT_EQ(object->getMaxObjectForOption(feature("armor"))->getValue(), 10);
    EXPECT_EQ(object->name(), "12");
    // The room left is the maximum minus the current value, 10 - 10 here. It is an optional, empty
    // for an option the object lacks.
    EXPECT_EQ(*object->avaliableIncrementValueForOption(feature("armor")), 0);
}

TEST_F(GameObjectTest, SaveRecordKeepsBareValuesForSingleLevelsAndRecordsOtherwise)
{
    auto object = make();
    object->_customParams["planet"] = "3";
    const Record saved = object->dataForSave();
    EXPECT_EQ(saved["id"], "12");
    EXPECT_EQ(saved["uniqId"], object->uniqId());
    EXPECT_FALSE(saved.contains("typeId"));
    EXPECT_FALSE(saved.contains("class"));
    EXPECT_EQ(saved["params"]["customParams"], Record::parse(R"({"planet": "3"})"));
    // An option with one level is saved as its bare value, since its index can only be 1. Armor
    // has three levels and needs the index beside the value.
    EXPECT_EQ(saved["params"]["features"]["life"], 50);
    EXPECT_EQ(saved["params"]["features"]["damage"], "10~20");
    EXPECT_EQ(saved["params"]["features"]["armor"], Record::parse(R"({"index": 1, "value": 10})"));
    EXPECT_FALSE(saved["params"].contains("capacity"));

    // A converter value forces the record form; a numeric text is kept and saved as a number.
    object->currentOptions()["features"]["life"].setNewDefaultValue("60");
    EXPECT_EQ(object->currentOptions()["features"]["life"].newDefaultValue, 60);
    const Record converted = object->dataForSave();
    EXPECT_EQ(converted["params"]["features"]["life"],
              Record::parse(R"({"index": 1, "value": 50, "newDefaultValue": 60})"));
    // Saving only reads: a text put there by hand is saved as a number and stays a text in the object.
    object->currentOptions()["features"]["life"].newDefaultValue = "61";
    EXPECT_EQ(object->dataForSave()["params"]["features"]["life"]["newDefaultValue"], 61);
    EXPECT_EQ(object->currentOptions()["features"]["life"].newDefaultValue, "61");

    // A missing current value leaves a multi-level option out.
    object->setCurrentValueForOption(Record(), feature("armor"));
    // A null value cannot be restored, so the option is left out, and by the rule for missing
    // options it starts fresh from the catalogue on the next load.
    EXPECT_FALSE(object->dataForSave()["params"]["features"].contains("armor"));
}

TEST_F(GameObjectTest, RestoringLaysTheSaveOverTheCatalogue)
{
    const Record saved = Record::parse(R"({
        "customParams": {"name": "n1"},
        "features": {"life": "5~9", "damage": 7,
                     "armor": {"index": 2, "value": 13, "newDefaultValue": 40},
                     "ghost": 3}})");
    auto object = make(saved);
    EXPECT_EQ(object->_customParams, Record::parse(R"({"name": "n1"})"));
    // A bare saved value carries no index and is read as level 1, the counterpart of the short
    // form used when saving.
    EXPECT_EQ(value(*object, "life"), "5~9");
    EXPECT_EQ(object->defaultOptionsIndexForOption(feature("life")), 1);
    EXPECT_EQ(value(*object, "damage"), 7);
    EXPECT_EQ(object->defaultOptionsIndexForOption(feature("armor")), 2);
    EXPECT_EQ(value(*object, "armor"), 13);
    // The saved newDefaultValue of 40 replaces the maximum for this object only. The catalogue
    // level keeps its 10, as the next check shows.
    EXPECT_EQ(object->getMaxObjectForOption(feature("armor"))->getValue(), 40);
    EXPECT_EQ(object->baseObject().levelsForOption("features", "armor")->at(0).rawValue(), 10);
    // Options the catalogue lacks vanish; catalogue options missing from the save start fresh.
    EXPECT_FALSE(object->dataForSave()["params"]["features"].contains("ghost"));
    EXPECT_EQ(value(*object, "metals"), 5);

    // Save, restore, save again: the same record.
    const Record first = object->dataForSave();
    // Only the params part is handed over and the uniqId stands outside it, so the new object has
    // an id of its own. It is copied across before the records are compared.
    auto again = make(first["params"]);
    Record second = again->dataForSave();
    second["uniqId"] = first["uniqId"];
    EXPECT_EQ(second, first);
}

TEST_F(GameObjectTest, SettingAndAddingCurrentValues)
{
    auto object = make();
    struct Case {
        const char* option;
        Record value;
        Record stored;
    };
    const std::vector<Case> cases = {
        {"armor", -5, 0},    // onlyPositive
        {"armor", "-3", 0},  // onlyPositive, number as text
        {"damage", -5, -5},  // no such flag
        {"armor", 500, 500}, // above the level's maximum: unchanged
        {"damage", "30~40", "30~40"},
    };
    for (const Case& c : cases) {
        // The call succeeds even when the value is adjusted: armor may not be negative, so -5 and
        // the text "-3" both store 0 and still return true.
        EXPECT_TRUE(object->setCurrentValueForOption(c.value, feature(c.option)));
        EXPECT_EQ(value(*object, c.option), c.stored) << c.option << " " << c.value;
    }
    // The room can be negative, because the maximum does not limit what is set: 10 - 500 = -490.
    EXPECT_EQ(*object->avaliableIncrementValueForOption(feature("armor")), 10 - 500);

    object->setCurrentValueForOption("10~20", feature("damage"));
    // For adding, a range counts as its middle: (10 + 20) / 2 = 15, and 15 + 3 = 18. The range is
    // replaced by a plain number.
    EXPECT_TRUE(object->incCurrentValueForOption(3, feature("damage")));
    EXPECT_EQ(value(*object, "damage"), 18);
}

TEST_F(GameObjectTest, OptionsTheObjectLacksAnswerNothing)
{
    auto object = make();
    // The cast gives both list items one type, without which the loop cannot deduce the list. A
    // null type must behave exactly like an option that is absent.
    for (const ResourceType* type : {feature("speed"), static_cast<const ResourceType*>(nullptr)}) {
        EXPECT_EQ(object->getCurrentObjectForOption(type), nullptr);
        EXPECT_EQ(object->getMaxObjectForOption(type), nullptr);
        EXPECT_EQ(object->defaultOptionsIndexForOption(type), 0);
        EXPECT_EQ(object->totalLevelsInDefaultOption(type), 0);
        EXPECT_FALSE(object->setCurrentValueForOption(1, type));
        EXPECT_FALSE(object->incCurrentValueForOption(1, type));
        EXPECT_FALSE(object->hasCurrentOption(type));
        EXPECT_FALSE(object->hasDefaultOption(type));
        EXPECT_FALSE(object->avaliableIncrementValueForOption(type));
    }
}

TEST_F(GameObjectTest, SettingAMainResourceOptionRefreshesItsPanelCounter)
{
    loadShipWithStock(Record{{"metals", 700}});
    setMainResources(Record{{"metals", 250}, {"energy", 10}});
    auto object = make();
    object->setCurrentValueForOption(9, feature("metals"));
    // One refresh comes from the set call. The panel shows the main resource's 250 with the
    // stock's 700 as maximum, not the 9 just stored in the object, and armor, which is no main
    // resource, causes no refresh.
    ASSERT_EQ(panel->calls.size(), 1u);
    EXPECT_EQ(panel->calls[0].name, "metals");
    EXPECT_EQ(panel->calls[0].value, 250);
    EXPECT_EQ(panel->calls[0].max, 700);
    EXPECT_TRUE(panel->calls[0].animated);
    object->setCurrentValueForOption(9, feature("armor"));
    EXPECT_EQ(panel->calls.size(), 1u);

    // With the game over, setting a value neither refreshes a panel nor brings a new game model to life.
    GameModel::resetInstance();
    EXPECT_TRUE(object->setCurrentValueForOption(11, feature("metals")));
    EXPECT_EQ(value(*object, "metals"), 11);
    EXPECT_EQ(GameModel::existing(), nullptr);
    EXPECT_EQ(panel->calls.size(), 1u);
}

TEST_F(GameObjectTest, KindAndContentsGoIntoTheSaveRecord)
{
    auto data = std::make_shared<BaseData>();
    data->id = "4";
    data->typeId = "2";
    data->params = std::make_shared<Record>(Record::object());
    NamedObject holder({std::nullopt, std::make_unique<BaseObject>(*data), data});
    auto a = make(std::nullopt, kEntry, "1");
    auto b = make(std::nullopt, kEntry, "2");
    // The contents are optional and empty by default, so the map has to be created before entries
    // can be put into it.
    holder._capacity = CapacityMap{};
    (*holder._capacity)["units"] = std::vector<GameObjectPtr>{a, b};
    (*holder._capacity)["holes"] = std::map<std::string, GameObjectPtr>{{"h1", b}};
    // A list is saved as an array in its order and a keyed map as an object with the same keys.
    // Object b stands in both and is written out in each, with the same uniqId.
    const Record saved = holder.dataForSave();
    EXPECT_EQ(saved["class"], "gray");
    EXPECT_EQ(saved["typeId"], "2");
    ASSERT_TRUE(saved["params"]["capacity"]["units"].is_array());
    EXPECT_EQ(saved["params"]["capacity"]["units"][1]["id"], "2");
    EXPECT_EQ(saved["params"]["capacity"]["holes"]["h1"]["uniqId"], b->uniqId());
}

} // namespace
