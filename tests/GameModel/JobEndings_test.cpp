/*
 * Checks what is left in the ship's stock, the main resources and the pop-ups when a job ends.
 * Each test puts objects straight into the stock's lists, hands an event record to one of the
 * model's doEnd methods and then reads the lists and values back. The event names its object by
 * uniqId, so the record must be made after the object. The fixture writes small data tables before
 * it builds the ship, and the expected numbers follow from them. Posted pop-ups are collected in
 * order through runtime listeners. The last test draws random components and containers instead.
 */
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/GameObjects/ShipFixture.hpp"

#include <engine/runtime.hpp>

#include <engine/log.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// One armor upgrade adds 10, so a unit fresh from this table goes from 30 to 40.
const Record kCrew = Record::parse(R"({"objects": {
    "1": {"features": {"armor": 30, "life": 60, "response": 5, "accuracy": 70, "intellect": 10, "medal": 0},
          "updates": {"features": {"armor": {"count": 1, "inc": 10}}}}}})");

// The values differ from those of the crew table, so a newborn shows which of the two its features
// came from.
const Record kEmbryos = Record::parse(R"({"objects": {
    "2": {"features": {"life": 55, "response": 7, "accuracy": 74, "intellect": 15}}}})");

// Ids other than 1 and 5 do not exist here; the dismantling test relies on that for its unknown
// component.
const Record kParts = Record::parse(R"({"objects": {
    "1": {"title": "plate", "types": {"1": {"features": {"armor": 10}}, "2": {"features": {"armor": 20}}}},
    "5": {"title": "chip", "types": {"1": {"features": {"response": 5}}}}}})");

const Record kBoxes = Record::parse(R"({"objects": {
    "1": {"types": {"1": {"features": {"metals": 30, "food": 5, "fullness": 1}}}},
    "2": {"types": {"1": {"features": {"energy": 10, "fullness": 1}}}}}})");

class JobEndingsTest : public shipfixture::ShipTest {
protected:
    void SetUp() override
    {
        ShipTest::SetUp();
        // The tables must be in place before the ship and the units are built from them.
        res_.write("initData/Units/Spacesuits_v4.json", kCrew);
        res_.write("initData/Units/Embrions.json", kEmbryos);
        res_.write("initData/Resources/Components_v4.json", kParts);
        res_.write("initData/Resources/Containers.json", kBoxes);
        ship = startShip();
        ASSERT_TRUE(ship);
        objects().ship = ship;
        stock = ship->stock();
        ASSERT_TRUE(stock);
        // The fixture ship holds up to 300 metals and 400 food.
        setMainResources(Record{{"metals", 290}, {"food", 100}, {"energy", 0}});
        for (const char* name : {"showResourceResult", "showBattleResult"}) {
            // Both kinds of pop-up go into one list, so the tests can check their order too. The
            // name is a pointer to a string literal and stays valid after the loop.
            listeners.push_back(engine::runtime::addEventListener(name, [this, name](const Record& info) {
                posted.push_back({name, info});
            }));
        }
    }
    void TearDown() override
    {
        // The listeners hold a pointer to this fixture, so none may stay registered after it is
        // gone.
        for (engine::ListenerId id : listeners) {
            engine::runtime::removeListener(id);
        }
        ShipTest::TearDown();
    }
    GameObjectPtr put(const std::string& family, const std::string& id, const char* list,
                      const std::string& typeId = {})
    {
        GameObjectPtr object = build(family, id, typeId);
        EXPECT_TRUE(object) << family << " " << id;
        // Goes directly into the named list, which need not match the object's family: a crew unit
        // can be put among the trophies. The list and the caller share the same object.
        stock->listNamed(list)->push_back(object);
        return object;
    }
    size_t count(const char* list) { return stock->listNamed(list)->size(); }
    static double value(GameObject& object, const ResourceType* type)
    {
        // A missing feature gives -1, so it cannot be mistaken for a feature whose value has
        // dropped to 0.
        const Resource* current = object.getCurrentObjectForOption(type);
        return current ? engine::asNumber(current->getValue()) : -1;
    }

    std::shared_ptr<GameShip> ship;
    // Not owned: it points into the ship above, which has to stay alive as long as this is used.
    GameModuleStock* stock = nullptr;
    std::vector<std::pair<std::string, Record>> posted;
    std::vector<engine::ListenerId> listeners;
};

TEST_F(JobEndingsTest, OpeningAContainerReportsWhatTheStockTook)
{
    GameObjectPtr box = put("containers", "1", "containers", "1");
    Record data{{"uniqId", box->uniqId()},
                {"unitType", "containers"},
                {"results", {{"resources", {{{"t", "metals"}, {"value", 30}}, {{"t", "food"}, {"value", 5}}}}}}};
    model().doEndContainerConverterEventData(data);
    EXPECT_EQ(count("containers"), 0u);
    // 30 metals were offered, only 10 fitted below the cap of 300: the pop-up says 10.
    EXPECT_EQ(mainValue("metals"), 300);
    EXPECT_EQ(mainValue("food"), 105);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, "showResourceResult");
    EXPECT_EQ(posted[0].second["resources"],
              Record::parse(R"([{"parentType": "features", "name": "metals", "value": 10},
                                {"parentType": "features", "name": "food", "value": 5}])"));

    // A full stock takes nothing: the container still goes, no pop-up claims a gain.
    GameObjectPtr second = put("containers", "1", "containers", "1");
    // The event is used again, so it must name the new container; the first one has already left
    // the stock.
    data["uniqId"] = second->uniqId();
    data["results"]["resources"] = Record::array({{{"t", "metals"}, {"value", 30}}});
    model().doEndContainerConverterEventData(data);
    EXPECT_EQ(count("containers"), 0u);
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(JobEndingsTest, AnEndedJobWhoseObjectIsGoneChangesNothing)
{
    GameObjectPtr box = put("containers", "1", "containers", "1");
    GameObjectPtr trophy = put("spacesuits", "1", "trophies");
    // No object has this uniqId, so the repair, demount and container endings below must give up
    // before they pay out the 5 metals.
    Record missing{{"uniqId", "nobody"},
                   {"unitType", "containers"},
                   {"results", {{"resources", {{{"t", "metals"}, {"value", 5}}}}}}};
    model().doEndContainerConverterEventData(missing);
    Record nameless = missing;
    // The reverse case: the object exists, but the event does not say which category to look in.
    nameless.erase("unitType");
    nameless["uniqId"] = box->uniqId();
    model().doEndContainerConverterEventData(nameless);
    model().doEndRepairConverterEventData(missing);
    model().doEndDemountConverterEventData(missing);
    // The trophy exists, but the unit to be born has an id missing from the crew table. The trophy
    // must not be used up when nothing can take its place.
    Record unborn{{"uniqId", trophy->uniqId()},
                  {"unitType", "trophies"},
                  {"results", {{"born", {{"id", "99"}, {"unitType", "spacesuits"}}}}}};
    model().doEndUpgradeConverterEventData(unborn);
    EXPECT_EQ(count("containers"), 1u);
    EXPECT_EQ(count("trophies"), 1u);
    EXPECT_EQ(count("spacesuits"), 0u);
    EXPECT_EQ(mainValue("metals"), 290);
    EXPECT_TRUE(posted.empty());
}

TEST_F(JobEndingsTest, RevivalRestoresTheFeaturesAndReturnsTheUnit)
{
    auto dead = std::dynamic_pointer_cast<GameUnit>(put("spacesuits", "1", "trophies"));
    // Armor and life are set to 0 and the flag to true, so that each change made by the revival
    // can be seen.
    dead->setCurrentValueForOption(0, feature("armor"));
    dead->setCurrentValueForOption(0, feature("life"));
    dead->demounting = true;
    Record data{
        {"uniqId", dead->uniqId()},
        {"unitType", "spacesuits"},
        {"results", {{"resultFeatures", {{{"optionName", "armor"}}, {{"optionName", "life"}, {"updateValue", 45}}}}}}};
    model().doEndRepairConverterEventData(data);
    EXPECT_EQ(count("trophies"), 0u);
    ASSERT_EQ(count("spacesuits"), 1u);
    // The very same object moves from one list to the other, so whatever else it carries is kept.
    EXPECT_EQ(stock->listNamed("spacesuits")->front(), dead);
    // Without a value the maximum is taken, and written into the event's entry.
    EXPECT_EQ(data["results"]["resultFeatures"][0]["updateValue"], 30);
    EXPECT_EQ(value(*dead, feature("armor")), 30);
    // A value given by the event wins over the table: life becomes 45 and not the maximum of 60.
    EXPECT_EQ(value(*dead, feature("life")), 45);
    EXPECT_FALSE(dead->demounting);
}

TEST_F(JobEndingsTest, ARevivalToAnUnknownCategoryKeepsTheUnitInTheTrophies)
{
    GameObjectPtr dead = put("spacesuits", "1", "trophies");
    // No list of the stock has this name. Taking the unit out before the target is known would
    // lose it.
    Record data{{"uniqId", dead->uniqId()}, {"unitType", "nowhere"}, {"results", Record::object()}};
    engine::LogCapture log;
    model().doEndRepairConverterEventData(data);
    ASSERT_EQ(count("trophies"), 1u);
    EXPECT_EQ(stock->listNamed("trophies")->front(), dead);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(JobEndingsTest, DismantlingGivesResourcesAndComponents)
{
    GameObjectPtr trophy = put("spacesuits", "1", "trophies");
    // The event has no unitType and still works, because dismantling looks among the trophies.
    // Component 77 is not in the table and is left out without stopping the one after it.
    Record data{
        {"uniqId", trophy->uniqId()},
        {"results",
         {{"resources", {{{"key", "metals"}, {"value", 12}}}},
          {"componentsData",
           {{{"id", "1"}, {"typeId", "2"}}, {{"id", "77"}, {"typeId", "1"}}, {{"id", "5"}, {"typeId", "1"}}}}}}};
    model().doEndDemountConverterEventData(data);
    EXPECT_EQ(count("trophies"), 0u);
    // 290 plus 12 would be 302, so the cap of 300 cuts the gain to 10.
    EXPECT_EQ(mainValue("metals"), 300);
    ASSERT_EQ(count("components"), 2u);
    EXPECT_EQ(stock->listNamed("components")->at(0)->typeId(), "2");
    EXPECT_EQ(stock->listNamed("components")->at(1)->id(), "5");
    // Two separate pop-ups are posted, with the one for the components last.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].first, "showBattleResult");
    EXPECT_EQ(posted[1].second["title"], "main.component ship.stockAdded!");
}

TEST_F(JobEndingsTest, BirthTurnsTheEmbryoIntoACrewMemberOfItsHouse)
{
    GameObjectPtr embryo = put("embrions", "2", "embrions");
    // Life is moved off the table's 55, so the test can tell the embryo's current value from its
    // starting one.
    embryo->setCurrentValueForOption(65, feature("life"));
    embryo->customParams() = {{"planetId", "3"}, {"name", "e7"}, {"houseUniqId", "4242"}};
    Record data{
        {"uniqId", embryo->uniqId()},
        {"unitType", "embrions"},
        {"results",
         {{"components", {{{"id", "5"}, {"typeId", "1"}}}}, {"born", {{"id", "1"}, {"unitType", "spacesuits"}}}}}};
    // The event's unitType says where the embryo is, while the one inside born says what it
    // becomes.
    model().doEndUpgradeConverterEventData(data);
    EXPECT_EQ(count("embrions"), 0u);
    ASSERT_EQ(count("spacesuits"), 1u);
    auto crew = std::dynamic_pointer_cast<GameUnitSpacesuit>(stock->listNamed("spacesuits")->front());
    ASSERT_TRUE(crew);
    // Life is the current 65; the other three are the embryo's table values and not the crew's.
    // The chip then adds 5 to the response of 7, which gives the 12 below.
    EXPECT_EQ(crew->customParams()["bornParams"],
              (Record{{"life", 65}, {"response", 7}, {"accuracy", 74}, {"intellect", 15}}));
    EXPECT_EQ(value(*crew, feature("life")), 65);
    // The implant raises the response above the born value, which stays the embryo's.
    EXPECT_EQ(value(*crew, feature("response")), 12);
    EXPECT_EQ(*crew->installedDetails(), Record::array({{{"id", "5"}, {"typeId", "1"}}}));
    // The planet, the house and the name are handed on from the embryo, so the newborn keeps its
    // place in the house.
    EXPECT_EQ(crew->customParams()["planetId"], "3");
    EXPECT_EQ(crew->customParams()["houseUniqId"], "4242");
    EXPECT_EQ(crew->name(), "e7");
}

TEST_F(JobEndingsTest, UpgradeOfAModuleAWeaponOrAStockObject)
{
    // Read first, because the start value comes from the ship fixture's data; the test depends
    // just on the step of 50.
    const double armor = value(*stock, feature("armor"));
    // A module is found by its type alone, so this event needs no uniqId, unlike the one for the
    // crew unit below.
    Record data{{"unitType", "stock"}, {"results", {{"optionName", "armor"}, {"action", "update"}}}};
    model().doEndUpgradeEventData(data);
    EXPECT_EQ(value(*stock, feature("armor")), armor + 50);

    auto crew = put("spacesuits", "1", "spacesuits");
    Record unit{{"uniqId", crew->uniqId()},
                {"unitType", "spacesuits"},
                {"results", {{"optionName", "armor"}, {"action", "update"}}}};
    model().doEndUpgradeEventData(unit);
    EXPECT_EQ(value(*crew, feature("armor")), 40);
    // Another action completes nothing.
    unit["results"]["action"] = "repair";
    model().doEndUpgradeEventData(unit);
    EXPECT_EQ(value(*crew, feature("armor")), 40);
}

TEST_F(JobEndingsTest, RandomComponentsAndContainers)
{
    std::map<int64_t, std::set<int64_t>> types;
    // 25 pairs are possible: 6 ids with 3 types, 3 ids with 2, and 1 id with 1. So many draws let
    // each of them turn up, and the exact comparison of the sets also catches a pair that should
    // not exist.
    for (int i = 0; i < 2000; ++i) {
        const ComponentDraw draw = model().generateComponent();
        types[draw.id].insert(draw.typeId);
    }
    // Has to come before the lookups below, since indexing the map would add any missing id to it.
    EXPECT_EQ(types.size(), 10u);
    for (int64_t id : {1, 2, 3, 4, 5, 6}) {
        EXPECT_EQ(types[id], (std::set<int64_t>{1, 2, 3})) << id;
    }
    for (int64_t id : {9, 10, 11}) {
        EXPECT_EQ(types[id], (std::set<int64_t>{1, 2})) << id;
    }
    EXPECT_EQ(types[15], (std::set<int64_t>{2}));

    GameObjectPtr container = model().generateContainerWithComponent(2);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->id(), "2");
    EXPECT_EQ(container->typeId(), "1");
    const Record held = container->customParams()["componentsData"];
    // The draw gives numbers, but the container stores them as text, the form used for ids in the
    // stock's records.
    EXPECT_TRUE(held["id"].is_string());
    EXPECT_TRUE(held["typeId"].is_string());
    // The container is just made and returned; putting it into the stock is left to the caller.
    EXPECT_EQ(count("containers"), 0u);
}

} // namespace
