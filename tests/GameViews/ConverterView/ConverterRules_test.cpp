// The house rules on a fixture stock: the army limit, the crew list, the prices, the implant offers, the stat
// preview, the birth and the revival with what they save, and the missions panel's level rises.
#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/GameObjects/ShipFixture.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/ConverterView/ConverterViewModel.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Record;
using fixture::feature;

// Crew 1 is the unit most tests use, and its armour 30, life 60 and accuracy 70 are the starting
// numbers in their sums. Crew 6 and 7 are there for the revival prices of high generations.
const Record kCrew = Record::parse(R"({"objects": {
    "1": {"generation": 1, "features": {"armor": 30, "life": 60, "response": 5, "accuracy": 70, "intellect": 10,
                                       "medal": 0}},
    "2": {"generation": 2, "features": {"armor": 40, "life": 70, "response": 6, "accuracy": 72, "intellect": 12,
                                       "medal": 0}},
    "6": {"generation": 6, "features": {"armor": 40, "life": 70, "response": 6, "accuracy": 72, "intellect": 12}},
    "7": {"generation": 7, "features": {"armor": 40, "life": 70, "response": 6, "accuracy": 72, "intellect": 12}}}})");

// Embryo 1 names component class 44, which the parts below do not have, so that the offers meet a
// class missing from the catalogue. Its accuracy of 74 is the base for the birth test.
const Record kEmbryos = Record::parse(R"({"objects": {
    "1": {"generation": 1, "features": {"life": 55, "response": 7, "accuracy": 74, "intellect": 15},
          "convertation": {"updateComponents": ["2", "4", "44"]}},
    "2": {"generation": 2, "features": {"life": 65, "response": 8, "accuracy": 75, "intellect": 16},
          "convertation": {"updateComponents": ["2"]}}}})");

// Class 2 lifts life by a percentage, 4 accuracy by a fixed amount, 3 only carries a medal; 9 and 10 fit the
// dead, 7 repairs.
const Record kParts = Record::parse(R"({"objects": {
    "2": {"title": "core", "percent": true, "types": {"1": {"features": {"life": 10}}}},
    "3": {"title": "badge", "types": {"1": {"features": {"medal": 1}}}},
    "4": {"title": "lens", "types": {"1": {"features": {"accuracy": 5}}}},
    "7": {"title": "kit", "types": {"1": {"features": {"armor": 5}}}},
    "9": {"title": "net", "types": {"1": {"features": {"life": 10}}, "2": {"features": {"intellect": 10}}}},
    "10": {"title": "feed", "types": {"1": {"features": {"response": 2}}}}}})");

// house_2 has no next level at all, while house_8 names house_9, which is not in this catalogue.
// The two cover different ways of having no upgrade. The citadel's maxarmy of 5 is the army limit.
const Record kBuildings = Record::parse(R"({"objects": {
    "house_1": {"generation": 1, "features": {"armor": 80}, "nextLevelData": {"nextLevel": "house_2",
                "price": {"metals": -160}}, "viewParams": {"file": "house_1"}},
    "house_2": {"generation": 2, "features": {"armor": 160}, "viewParams": {"file": "house_1"}},
    "house_8": {"generation": 8, "features": {"armor": 160}, "nextLevelData": {"nextLevel": "house_9"},
                "viewParams": {"file": "house_1"}},
    "citadel_1": {"generation": 1, "features": {"armor": 200}, "defaultFeatures": {"maxarmy": 5},
                  "viewParams": {"file": "citadel_1"}}}})");

// The keys of "values" are the levels reached, and the numbers are the counts needed: 50 kills
// give level 2 and 100 give level 3. The highest key, 4, is the top level.
const Record kMissions = Record::parse(R"({
    "killedEnemies": {"values": {"2": 50, "3": 100, "4": 200}, "titles": {"default": "missions.killedEnemies"}},
    "raidTime": {"values": {"2": 50}, "titles": {"default": "missions.raidTime"}}})");

// True only when exactly one line holds the piece, so a message logged twice fails just like one
// that is missing.
bool logged(const engine::LogCapture& log, const std::string& piece)
{
    return std::count_if(log.lines().begin(), log.lines().end(),
                         [&](const std::string& line) { return line.find(piece) != std::string::npos; }) == 1;
}

// Puts small catalogues in place of the game's own and starts a ship with one house on planet p1.
// Tests fill the stock through the helpers below and then ask a view model made by rules().
// Numbers expected in the tests come from the records above.
class HouseRules : public shipfixture::ShipTest {
protected:
    void SetUp() override
    {
        ShipTest::SetUp();
        // The catalogues are written before startShip, so the ship and the units built later come
        // from these records.
        res_.write("initData/Units/Spacesuits_v4.json", kCrew);
        res_.write("initData/Units/Embrions.json", kEmbryos);
        res_.write("initData/Resources/Components_v4.json", kParts);
        res_.write("initData/Resources/Missions.json", kMissions);
        res_.write("initData/Buildings/Human.json", kBuildings);
        model().events = std::make_shared<ManagerEvents>();
        model().tutorial = std::make_shared<ManagerTutorial>();
        ship = startShip();
        ASSERT_TRUE(ship);
        objects().ship = ship;
        stock = ship->stock();
        setMainResources(Record{{"metals", 100}, {"food", 100}, {"science", 10}, {"energy", 0}});
        house = building("house_1");
        // Units made by put() stand on p1 by default, so they match this house unless a test says
        // otherwise.
        house->customParams()["planetId"] = "p1";
    }
    GameObjectPtr building(const std::string& id)
    {
        auto built = objects().gameBuildings({Record::array({Record{{"id", id}}}), "human"});
        EXPECT_EQ(built.size(), 1u) << id;
        return built.empty() ? nullptr : built.front();
    }
    // A unit of this house (or of the given planet and house) in the stock list.
    GameObjectPtr put(const std::string& family, const std::string& id, const char* list, const std::string& name = "",
                      const std::string& planet = "p1", const std::string& houseId = "")
    {
        // The returned pointer is the one in the stock list, so a caller can still change the unit
        // afterwards, for example to mark it as an enemy. An empty house id means this house, and
        // an empty name leaves the name unset.
        GameObjectPtr unit = build(family, id);
        EXPECT_TRUE(unit) << family << " " << id;
        unit->customParams()["planetId"] = planet;
        unit->customParams()["houseUniqId"] = houseId.empty() ? house->uniqId() : houseId;
        if (!name.empty()) {
            unit->customParams()["name"] = name;
        }
        stock->listNamed(list)->push_back(unit);
        return unit;
    }
    // A dead member is a spacesuit in the trophies with its current life at 0. Without a bornLife
    // no birth values are stored, which the test of a revival without them relies on.
    GameObjectPtr dead(const std::string& id, const std::string& name, double bornLife = 0)
    {
        GameObjectPtr unit = put("spacesuits", id, "trophies", name);
        unit->setCurrentValueForOption(Record(0), feature("life"));
        if (bornLife > 0) {
            unit->customParams()["bornParams"] = Record{{"life", bornLife}};
        }
        return unit;
    }
    GameObjectPtr part(const std::string& id, const std::string& typeId)
    {
        GameObjectPtr component = build("components", id, typeId);
        EXPECT_TRUE(component) << id << "/" << typeId;
        stock->listNamed("components")->push_back(component);
        return component;
    }
    static double value(GameObject& unit, const char* name)
    {
        // A feature the unit does not have gives -1, so it cannot be mistaken for one that has
        // dropped to 0.
        const Resource* current = unit.getCurrentObjectForOption(feature(name));
        return current ? engine::asNumber(current->getValue()) : -1;
    }
    // The components of the saved ship's stock as "id/typeId".
    static std::vector<std::string> savedComponents()
    {
        std::vector<std::string> found;
        // Reads the written save, not the live stock, so it shows what a reload would find. With
        // no save the result is empty, the same as for a saved stock without components.
        const std::optional<Record> saved = fixture::readSave("GameShips");
        if (!saved) {
            return found;
        }
        const Record& modules =
            engine::field(engine::field(engine::field(engine::field(*saved, "ships"), "1"), "params"), "capacity");
        const Record& stockRecord = engine::field(engine::field(engine::field(modules, "modules"), "stock"), "params");
        for (const Record& entry : engine::getArray(engine::getRecord(stockRecord, "capacity"), "components")) {
            found.push_back(engine::getString(entry, "id") + "/" + engine::getString(entry, "typeId"));
        }
        // Sorted as text so that the stock's order does not matter, which puts "10/1" before "9/1"
        // in the expected lists.
        std::sort(found.begin(), found.end());
        return found;
    }
    // Each call makes a new view model on the current house. Slots and the container live in that
    // object, so a test that sets them has to keep it in a variable.
    ConverterViewModel rules() { return ConverterViewModel(house); }

    std::shared_ptr<GameShip> ship;
    GameModuleStock* stock = nullptr;
    GameObjectPtr house;
};

TEST_F(HouseRules, TheArmyLimitCountsTheLivingTheOwnDeadAndTheBirthsUnderWay)
{
    struct Case {
        const char* what;
        bool tutorial, citadel;
        int living, ownDead, enemyDead, births;
        ArmyLimitInfo expected;
    };
    // The expected values are whether a birth is allowed, the limit, and the number counted.
    // Living, own dead and births under way are added up: 2 + 1 + 1 gives 4 of 5, and one more
    // birth makes 5, which is full. The tutorial row gives its fixed 5 and 3 even with six living.
    const Case cases[] = {
        {"the tutorial allows whatever the stock holds", true, false, 6, 0, 0, 0, {true, 5, 3}},
        {"no citadel, no birth", false, false, 0, 0, 0, 0, {false, 0, 0}},
        {"three living and two own dead elsewhere fill 5", false, true, 3, 2, 0, 0, {false, 5, 5}},
        {"an enemy's body does not count", false, true, 3, 0, 2, 0, {true, 5, 3}},
        {"a birth under way counts", false, true, 2, 1, 0, 1, {true, 5, 4}},
        {"two births under way fill it", false, true, 2, 1, 0, 2, {false, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one ship, so lists, buildings, events and the tutorial are reset first.
        // Otherwise the tutorial started in the first case would allow the births in the later
        // ones.
        for (const char* list : {"spacesuits", "trophies"}) {
            stock->listNamed(list)->clear();
        }
        ship->buildings()->allBuildings().clear();
        model().events->events().clear();
        model().tutorial = std::make_shared<ManagerTutorial>();
        if (c.tutorial) {
            model().tutorial->startWithScript(Record{{"c_1", Record::object()}});
        }
        if (c.citadel) {
            ship->buildings()->allBuildings().push_back(building("citadel_1"));
        }
        for (int i = 0; i < c.living; ++i) {
            put("spacesuits", "1", "spacesuits", "e1");
        }
        // the own dead lie on another planet, of another house
        for (int i = 0; i < c.ownDead; ++i) {
            put("spacesuits", "1", "trophies", "e2", "p9", "other");
        }
        for (int i = 0; i < c.enemyDead; ++i) {
            put("spacesuits", "1", "trophies", "e3")->customParams()["drawAsEnemy"] = true;
        }
        for (int i = 0; i < c.births; ++i) {
            // Only the event's type marks it as a birth here; it carries no unit.
            model().events->events().push_back(model().events->newEvent(Record{{"t", "upgradeConverter"}}));
        }
        EXPECT_EQ(rules().citadelArmyData(), c.expected);
    }
}

TEST_F(HouseRules, TheListHoldsThisHousesEmbryosCrewAndDeadThenTheUpgrade)
{
    // The units go in out of order, mixed with some of another house, another planet and an enemy,
    // so both the filter and the sorting have work to do.
    GameObjectPtr young = put("embrions", "1", "embrions");
    GameObjectPtr older = put("embrions", "2", "embrions");
    put("embrions", "2", "embrions", "", "p1", "another house");
    put("embrions", "2", "embrions", "", "p2");
    GameObjectPtr bob = put("spacesuits", "1", "spacesuits", "e2");
    GameObjectPtr ann = put("spacesuits", "1", "spacesuits", "e1");
    GameObjectPtr veteran = put("spacesuits", "2", "spacesuits", "e9");
    put("spacesuits", "2", "spacesuits", "e4", "p2");
    GameObjectPtr fallenB = dead("1", "e7");
    put("spacesuits", "1", "trophies", "e8")->customParams()["drawAsEnemy"] = true;
    GameObjectPtr fallenA = dead("2", "e6");
    // the names read through the texts: e1..e9 stand for themselves here
    const std::vector<HouseListSection> sections = rules().objects();
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].key, "embrions");
    std::vector<GameObjectPtr> listed;
    for (const HouseListItem& item : sections[0].array) {
        listed.push_back(item.unit);
    }
    // Embryos come first and then the crew, each from the highest generation down, with names
    // deciding between equals: ann is e1 and bob e2. The dead keep their stock order, since e7 of
    // generation 1 stays before e6 of generation 2. The upgrade entry comes last and has no unit.
    const std::vector<GameObjectPtr> expected{older, young, veteran, ann, bob, fallenB, fallenA, nullptr};
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(sections[0].array.back().houseimprove);
    EXPECT_TRUE(ConverterViewModel::objectIsDead(sections[0].array[5]));
    EXPECT_FALSE(ConverterViewModel::objectIsDead(sections[0].array.back()));
    EXPECT_EQ(ConverterViewModel::animationForObject(fallenA), (std::pair<std::string, bool>{"death", false}));
    EXPECT_EQ(ConverterViewModel::animationForObject(ann), (std::pair<std::string, bool>{"idle", true}));

    // the top house has no upgrade entry, nor one whose next level the catalogue lacks (told once)
    for (const char* top : {"house_2", "house_8"}) {
        // The new building owns none of the units added above, so its list is empty unless an
        // upgrade entry appears.
        house = building(top);
        house->customParams()["planetId"] = "p1";
        engine::LogCapture log;
        ConverterViewModel h = rules();
        EXPECT_TRUE(h.objects()[0].array.empty()) << top;
        // The second call checks that the missing next level is not logged again by the same view
        // model.
        EXPECT_TRUE(h.objects()[0].array.empty()) << top;
        EXPECT_EQ(log.lines().size(), std::string(top) == "house_8" ? 1u : 0u) << top;
    }
}

TEST_F(HouseRules, PricesOfABirthAndOfARevivalByGeneration)
{
    struct Case {
        const char* family;
        const char* id;
        double science, food;
    };
    // A revival costs 1 science and 10 food at generation 1 and doubles with each generation:
    // generation 6 gives 2^5 = 32 and 320. The generation 2 embryo still costs 10 food and no
    // science, so a birth does not follow that doubling.
    const Case cases[] = {{"embrions", "2", 0, -10},
                          {"spacesuits", "1", -1, -10},
                          {"spacesuits", "6", -32, -320},
                          {"spacesuits", "7", -64, -640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.id);
        GameObjectPtr unit = std::string(c.family) == "embrions" ? put("embrions", c.id, "embrions") : dead(c.id, "e1");
        ConverterViewModel h = rules();
        h.setContainer(unit);
        std::map<std::string, double> price;
        for (const Resource& resource : h.convertationPrice()) {
            price[resource.name()] = engine::asNumber(resource.getValue());
        }
        EXPECT_EQ(price["food"], c.food);
        // The count has to be checked before price["science"] is read, because operator[] on a map
        // adds a missing key with the value 0.
        EXPECT_EQ(price.count("science"), c.science == 0 ? 0u : 1u);
        EXPECT_EQ(price["science"], c.science);
    }
}

TEST_F(HouseRules, OffersCountTheStockByClassAndTypeAndKeepToTheUnitsClasses)
{
    // Three equal parts must become one offer with a count of 3, while the other type of class 9
    // gets an offer of its own.
    for (int i = 0; i < 3; ++i) {
        part("9", "1");
    }
    part("9", "2");
    part("7", "1");
    part("10", "1");
    part("2", "1");
    part("4", "1");
    part("4", "1");
    part("3", "1");
    GameObjectPtr fallen = dead("1", "e1");
    ConverterViewModel h = rules();
    EXPECT_TRUE(h.baseReagents({std::nullopt, true}).empty()) << "nothing without a unit's game type";
    h.setContainer(fallen);
    const std::vector<ImplantOffer> revival = h.baseReagents({h._gameType, true});
    std::vector<std::string> shown;
    for (const ImplantOffer& offer : revival) {
        shown.push_back(offer.classId + "/" + offer.typeId + "x" + std::to_string(offer.count));
    }
    // The classes are in numeric order, 9 before 10, where sorting as text would turn them round.
    // The parts of classes 2, 3 and 4 are in the stock too but do not fit the dead.
    EXPECT_EQ(shown, (std::vector<std::string>{"9/1x3", "9/2x1", "10/1x1"})) << "class 7 never revives";
    EXPECT_EQ(revival[1].feature.name(), "intellect");
    EXPECT_EQ(revival[1].unitType()->name, "components");
    EXPECT_EQ(revival[0].fileName, "GameResources/units/components/9/1/avatar@2x.png");

    // an embryo takes its catalogue's classes; the one the catalogue lacks is told once, the medal-only part skipped
    GameObjectPtr embryo = put("embrions", "1", "embrions");
    // The same view model moves from the dead unit to the embryo, so the offers must follow the
    // new container and its game type.
    h.setContainer(embryo);
    engine::LogCapture log;
    const std::vector<ImplantOffer> birth = h.baseReagents({h._gameType, false});
    ASSERT_EQ(birth.size(), 2u);
    EXPECT_EQ(birth[0].classId, "2");
    EXPECT_TRUE(birth[0].calculateWithPercent);
    EXPECT_EQ(birth[1].classId + "x" + std::to_string(birth[1].count), "4x2");
    EXPECT_FALSE(birth[1].calculateWithPercent);
    EXPECT_TRUE(logged(log, "\"44\""));
    EXPECT_EQ(log.lines().size(), 1u);

    // a component in a slot is not offered until it comes back
    std::vector<GameObjectPtr>& lenses = h.components("4");
    // The slot takes its own pointer before the erase, so the component stays alive. The list is a
    // reference into the view model, so erasing here lowers the next offer's count from 2 to 1.
    h._reagent = lenses.front();
    lenses.erase(lenses.begin());
    EXPECT_EQ(h.baseReagents({h._gameType, false})[1].count, 1);
    EXPECT_TRUE(h.components("99").empty());
}

TEST_F(HouseRules, ThePreviewAddsPercentAndFixedImplantsToTheShownUnit)
{
    GameObjectPtr crew = put("spacesuits", "1", "spacesuits", "e1");
    ConverterViewModel h = rules();
    GameObject& unit = *crew;
    // Slots are filled directly, without a container. The preview works from the unit passed in
    // and the three slots.
    h._reagent = part("2", "1");
    h._reagent_2 = part("4", "1");
    h._reagent_3 = part("4", "1");
    struct Case {
        const char* option;
        double expected;
    };
    // life 60 with 10 % of its maximum 60; accuracy 70 with two fixed 5s; response untouched
    const Case cases[] = {{"life", 66}, {"accuracy", 80}, {"response", 5}, {"intellect", 10}};
    // The percentage implant adds 10 % of 60, so life goes from 60 to 66. The two lenses each add
    // 5, so accuracy goes from 70 to 80, which shows that equal implants add up.
    for (const Case& c : cases) {
        EXPECT_EQ(h.calculateHpUpdate({feature(c.option), &unit, false}), c.expected) << c.option;
    }
    unit.customParams()["bornParams"] = Record{{"life", 40}};
    // The start is now the born life of 40, but the percentage is still taken from the maximum of
    // 60: 40 + 6 = 46. Ten per cent of the born value would have given 44.
    EXPECT_EQ(h.calculateHpUpdate({feature("life"), &unit, true}), 46) << "from the born life";
}

TEST_F(HouseRules, ARevivalRebuildsLifeFromBirthWithFullArmourAndSavesTheStockWithoutItsImplant)
{
    ship->buildings()->allBuildings().push_back(building("citadel_1"));
    GameObjectPtr fallen = dead("1", "e1", 40);
    // ranks raised its maximum life to 60 since its birth at 40
    fallen->setCurrentValueForOption(Record(3), feature("armor"));
    part("9", "1");
    part("9", "1");
    part("10", "1");
    ConverterViewModel h = rules();
    h.setContainer(fallen);
    h._reagent = h.components("9").front();
    // The used component leaves the view model's list as it enters the slot. The second 9/1 stays
    // behind and must still be in the save.
    h.components("9").erase(h.components("9").begin());
    bool heard = false;
    h.doConvert([&](const ConvertDone& done) { heard = done.needUpdate; });
    EXPECT_TRUE(heard);
    EXPECT_TRUE(h._didUsedConverter);
    EXPECT_EQ(h.filledSlots(), 0);
    // Born life 40 plus the fixed 10 of implant 9/1 gives 50. The current value and the maximum
    // both become 50, so the earlier maximum of 60 is not kept.
    EXPECT_EQ(value(*fallen, "life"), 50);
    EXPECT_EQ(engine::asNumber(fallen->getMaxObjectForOption(feature("life"))->getValue()), 50);
    EXPECT_EQ(value(*fallen, "armor"), 30) << "armour full again";
    EXPECT_EQ(stock->listNamed("trophies")->size(), 0u);
    ASSERT_EQ(stock->listNamed("spacesuits")->size(), 1u);
    // The unit that moves from the trophies to the crew is the same object, not a newly built one.
    EXPECT_EQ(stock->listNamed("spacesuits")->front(), fallen);
    EXPECT_EQ(savedComponents(), (std::vector<std::string>{"10/1", "9/1"})) << "the used one left, once";
    EXPECT_TRUE(model().events->events().empty()) << "a revival never enters the list";
}

TEST_F(HouseRules, ABirthSavesTheNewbornWithItsImplantsAndTheStockWithoutThemBeforeItEnds)
{
    GameObjectPtr embryo = put("embrions", "1", "embrions", "e5");
    GameObjectPtr core = part("2", "1");
    GameObjectPtr lens = part("4", "1");
    part("4", "1");
    ConverterViewModel h = rules();
    h.setContainer(embryo);
    // The first and third slots are filled and the second is left empty, so the birth must also
    // cope with a gap between implants.
    h._reagent = core;
    h._reagent_3 = lens;
    std::vector<std::string> savedWhenDone;
    // The save is read inside the callback, because a later save could hide an order in which the
    // implants were still in the stock when the birth ended.
    h.doConvert([&](const ConvertDone&) { savedWhenDone = savedComponents(); });
    // the job's own ending wrote the ship: the implants must have left the stock by then
    EXPECT_EQ(savedWhenDone, (std::vector<std::string>{"4/1"}));
    EXPECT_EQ(savedComponents(), (std::vector<std::string>{"4/1"}));
    EXPECT_TRUE(stock->listNamed("embrions")->empty());
    ASSERT_EQ(stock->listNamed("spacesuits")->size(), 1u);
    // Unlike a revival, a birth is looked up in the crew list, because the newborn is a spacesuit
    // built from the embryo. The name and the house must have been carried over to it.
    GameObjectPtr born = stock->listNamed("spacesuits")->front();
    EXPECT_EQ(engine::getString(born->customParams(), "name"), "e5");
    EXPECT_EQ(engine::getString(born->customParams(), "houseUniqId"), h._house->uniqId());
    EXPECT_EQ(born->installedDetails()->size(), 2u);
    // The embryo's accuracy of 74 plus 5 from the lens gives 79, so the newborn starts from the
    // embryo's values and not from the 70 of crew 1.
    EXPECT_EQ(value(*born, "accuracy"), 79);
    EXPECT_TRUE(model().events->events().empty()) << "the birth's job leaves the list";
    h.setContainer(nullptr);
    // Nothing is checked after this call. It only has to return normally with no container and an
    // empty event list.
    h.checkForActiveProgressEvent();
}

TEST_F(HouseRules, AReviveWithoutBornValuesStartsFromTheFirstLevelsLifeWithOneLine)
{
    GameObjectPtr fallen = dead("1", "e1");
    ConverterViewModel h = rules();
    h.setContainer(fallen);
    engine::LogCapture log;
    // The unit's current life is 0 and it has no birth values, so 60 can only come from the
    // catalogue. No slot is filled, so nothing is added to it.
    EXPECT_EQ(h.calculateHpUpdate({feature("life"), fallen.get(), true}), 60);
    EXPECT_TRUE(logged(log, fallen->uniqId()));
}

TEST_F(HouseRules, TheMissionsPanelRaisesAMissionThatReachedItsThresholdOnce)
{
    struct Case {
        double count;
        int64_t levelAfter;
        double medalsAfter;
    };
    // 130 over 50 and 100 jumps two levels; 50 over 50 one; 49 none
    const Case cases[] = {{130, 3, 2}, {50, 2, 1}, {49, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Saves are cleared for each case, so a save found later was written by this case and not
        // by the one before.
        fixture::clearDocuments();
        stock->listNamed("spacesuits")->clear();
        auto crew = std::dynamic_pointer_cast<GameUnitSpacesuit>(put("spacesuits", "1", "spacesuits", "e1"));
        ASSERT_TRUE(crew);
        // Points into the crew member's own missions, so it shows changes made by the view model
        // and is valid only while the member lives.
        CurrentOption* kills = crew->missions().at("killedEnemies");
        kills->resource.setValue(Record(c.count));
        ConverterViewModel h = rules();
        h.personalsItemsView_2(crew);
        // Building the panel also raises the level. The returned record still shows level 1 and
        // its target of 50, while kills->index has already moved on.
        const CrewMissionsInfo first = h.personalsMissions();
        const auto shown = std::find_if(first.missions.begin(), first.missions.end(),
                                        [](const MissionProgress& m) { return m.mission.name() == "killedEnemies"; });
        ASSERT_NE(shown, first.missions.end());
        EXPECT_EQ(shown->currentLevel, 1) << "the record was built before the rise";
        EXPECT_EQ(engine::asNumber(shown->to.getValue()), 50);
        EXPECT_EQ(shown->maxLevel, 4);
        EXPECT_EQ(kills->index, c.levelAfter);
        EXPECT_EQ(value(*crew, "medal"), c.medalsAfter);
        // The case with 49 kills reaches no threshold, so merely opening the panel must not write
        // a save.
        EXPECT_EQ(fixture::readSave("GameShips").has_value(), c.levelAfter > 1) << "a rise is saved";
        // the next build shows the new level and raises nothing more
        const CrewMissionsInfo second = h.personalsMissions();
        EXPECT_EQ(kills->index, c.levelAfter);
        EXPECT_EQ(value(*crew, "medal"), c.medalsAfter);
        EXPECT_EQ(std::find_if(second.missions.begin(), second.missions.end(),
                               [](const MissionProgress& m) { return m.mission.name() == "killedEnemies"; })
                      ->currentLevel,
                  c.levelAfter);
    }
}

} // namespace
