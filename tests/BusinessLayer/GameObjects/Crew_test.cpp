/*
 * Checks crew members and workers built from small catalogues: how mission counters earn medals,
 * medals give ranks and ranks raise personal values, and what of this survives a death or a save.
 * The fixture writes the catalogues after the ship fixture's set-up and records the achievement
 * events. A test then drives a unit through its option setters and compares current values,
 * first-level values (the maxima) and announcements. The save tests feed the saved record,
 * sometimes edited, back through the object builders.
 */
#include "BusinessLayer/GameObjects/GameUnitDroidWorker.hpp"
#include "BusinessLayer/GameObjects/GameUnitEmbrion.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/GameObjects/ShipFixture.hpp"

#include <engine/log.hpp>
#include <engine/runtime.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// The name need not be in kCrewMissions: the raidTime checks pass one that it leaves out.
const ResourceType* mission(const char* name)
{
    return ResourceTypes::type("missions", name);
}

// Thresholds 0, 5, 10, 20 for the kills; one level above the start for the containers.
const Record kCrewMissions = Record::parse(R"({
    "killedEnemies": {"values": {"2": 5, "3": 10, "4": 20}},
    "collectContainers": {"values": {"2": 1}}})");

// Both entries start with no medals. Entry 2 also has a life upgrade, so its life has more than
// one level, and the maximum is read from the first.
const Record kCrew = Record::parse(R"({"objects": {
    "1": {"features": {"armor": 30, "life": 60, "response": 5, "accuracy": 70, "intellect": 10, "medal": 0}},
    "2": {"features": {"armor": 40, "life": 70, "response": 6, "accuracy": 72, "intellect": 12, "medal": 0},
          "updates": {"features": {"life": {"count": 1, "inc": 10}}}}}})");

// These four features are the ones that become a newborn's values. Each differs from crew entry 1
// (life 60, response 5, accuracy 70, intellect 10), so a value that was not copied shows up.
const Record kEmbryos = Record::parse(R"({"objects": {
    "1": {"features": {"life": 55, "response": 7, "accuracy": 74, "intellect": 15}}}})");

// The containers are listed as 2, 1, 9, so catalogue order and id order give different results,
// and 9 has no entry in kWorkerContainers.
const Record kWorkers = Record::parse(R"({"objects": {
    "1": {"features": {"armor": 20}, "weaponsStandart": [{"id": "1", "typeId": "1"}],
          "containersStandart": [{"id": "2", "typeId": "1"}, {"id": "1", "typeId": "1"}, {"id": "9", "typeId": "1"}]}}})");

// The capacities 3 and 5 tell the two containers apart. Only container 2 can be upgraded, by one
// step of 5.
const Record kWorkerContainers = Record::parse(R"({"objects": {
    "1": {"types": {"1": {"features": {"capacity": 3, "fullness": 1}}}},
    "2": {"types": {"1": {"features": {"capacity": 5, "fullness": 1},
                          "updates": {"features": {"capacity": {"count": 1, "inc": 5}}}}}}}})");

class CrewTest : public shipfixture::ShipTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so the catalogues below are written after its own.
        ShipTest::SetUp();
        res_.write("initData/Resources/Missions.json", kCrewMissions);
        res_.write("initData/Units/Spacesuits_v4.json", kCrew);
        res_.write("initData/Units/Embrions.json", kEmbryos);
        res_.write("initData/Units/Workers_v3.json", kWorkers);
        res_.write("initData/Resources/Containers.json", kWorkerContainers);
        // The callback holds this fixture's address, so it must not outlive the fixture; TearDown
        // removes it by the id kept here.
        listener_ = engine::runtime::addEventListener("showAchievement",
                                                      [this](const Record& info) { achievements.push_back(info); });
    }
    void TearDown() override
    {
        engine::runtime::removeListener(listener_);
        ShipTest::TearDown();
    }
    // The name is set after building because the rank announcement starts with it and the save
    // must carry it. A failed build comes back as null for the test's own assertion to report.
    std::shared_ptr<GameUnitSpacesuit> crew(const std::string& id = "1")
    {
        auto unit = buildAs<GameUnitSpacesuit>("spacesuits", id);
        if (unit) {
            unit->customParams()["name"] = "e3";
        }
        return unit;
    }
    // Gives -1 for an option the unit lacks, which no value in these catalogues can be.
    static double value(GameObject& unit, const ResourceType* type)
    {
        const Resource* current = unit.getCurrentObjectForOption(type);
        return current ? engine::asNumber(current->getValue()) : -1;
    }
    // Reads the maximum, which is the first level in the unit's base object, and not the current
    // value. The option must exist, since the level list is used without a check.
    static double levelOne(GameObject& unit, const char* name)
    {
        return engine::asNumber(unit.baseObject().levelsForOption("features", name)->front().rawValue());
    }

    // One record for each event, in order of arrival. The test framework makes a new fixture for
    // each test, so the list starts empty.
    std::vector<Record> achievements;
    engine::ListenerId listener_ = 0;
};

TEST_F(CrewTest, MissionLevelsEarnMedalsAtMostTwoAtOnce)
{
    auto unit = crew();
    ASSERT_TRUE(unit);
    // This points at the unit's own counter state, so its index shows the new level after each
    // call below.
    CurrentOption* kills = unit->missions().at("killedEnemies");
    ASSERT_TRUE(kills);
    // The first threshold above the start is 5, so 4 stays on level 1.
    EXPECT_TRUE(unit->setCurrentValueForOption(4, mission("killedEnemies")));
    EXPECT_EQ(kills->index, 1);
    // From 4 to 12 passes two thresholds: level 3, two medals.
    unit->setCurrentValueForOption(12, mission("killedEnemies"));
    EXPECT_EQ(kills->index, 3);
    EXPECT_EQ(value(*unit, feature("medal")), 2);
    // A counter may fall; it keeps its level.
    unit->incCurrentValueForOption(-1, mission("killedEnemies"));
    EXPECT_EQ(value(*unit, mission("killedEnemies")), 11);
    EXPECT_EQ(kills->index, 3);
    // 25 passes the last threshold, 20: level 4 and one more medal, 2 + 1 = 3. The counter keeps
    // the full 25 and is not cut to 20.
    unit->setCurrentValueForOption(25, mission("killedEnemies"));
    EXPECT_EQ(kills->index, 4);
    EXPECT_EQ(value(*unit, feature("medal")), 3);
    // The last level is the end: the counter stays.
    unit->setCurrentValueForOption(30, mission("killedEnemies"));
    EXPECT_EQ(value(*unit, mission("killedEnemies")), 25);
    EXPECT_EQ(value(*unit, feature("medal")), 3);
    // A mission the crew member lacks still answers true and changes nothing.
    EXPECT_TRUE(unit->setCurrentValueForOption(9, mission("raidTime")));
    EXPECT_FALSE(unit->incCurrentValueForOption(1, mission("raidTime")));
}

TEST_F(CrewTest, RankTable)
{
    auto unit = crew();
    ASSERT_TRUE(unit);
    struct Case {
        double medals;
        const char* rank;
        std::optional<const char*> next;
        double nextMedals;
    };
    // The cases below index into this list and use its last entry, so the size is asserted before
    // them.
    const auto& ranks = ResourceTypes::ranksInOrder();
    ASSERT_EQ(ranks.size(), 8u);
    // Thresholds must rise strictly, or one medal count could match two ranks.
    for (size_t i = 0; i + 1 < ranks.size(); ++i) {
        EXPECT_LT(*ranks[i]->medals, *ranks[i + 1]->medals);
    }
    const double general = *ranks.back()->medals;
    // A rank holds from its own threshold up to one medal below the next. The rows try both edges,
    // and the last rank, which has no next one, both at its threshold and far above it.
    for (const Case c : {Case{0, "recruit", "unter", *ranks[1]->medals},
                         Case{*ranks[1]->medals, "unter", "sergeant", *ranks[2]->medals},
                         Case{*ranks[2]->medals - 1, "unter", "sergeant", *ranks[2]->medals},
                         Case{general - 1, "colonel", "general", general}, Case{general, "general", std::nullopt, 0},
                         Case{general + 40, "general", std::nullopt, 0}}) {
        // Sets the medal count directly, without missions, so each row stands on its own although
        // they share one unit.
        unit->gameUnitSetCurrentValueForOption(c.medals, feature("medal"));
        const RankData data = unit->rankData();
        EXPECT_EQ(data.rankKey, c.rank) << c.medals;
        EXPECT_EQ(data.rank.name(), c.rank);
        // The rank carries the medals held, while maxMedals carries the threshold of the next
        // rank.
        EXPECT_EQ(engine::asNumber(data.rank.getValue()), c.medals);
        ASSERT_EQ(data.maxMedals.has_value(), c.next.has_value()) << c.medals;
        if (c.next) {
            EXPECT_EQ(data.maxMedals->name(), *c.next);
            EXPECT_EQ(engine::asNumber(data.maxMedals->getValue()), c.nextMedals);
        }
    }
}

TEST_F(CrewTest, NewRankAnnouncesItselfAndRaisesThePersonalValuesOnce)
{
    auto unit = crew();
    ASSERT_TRUE(unit);
    // Unter holds from 2 medals: a double step from 1 reaches it.
    unit->gameUnitSetCurrentValueForOption(1, feature("medal"));
    // Wounded: life 40 of 60.
    unit->setCurrentValueForOption(40, feature("life"));
    // 12 kills pass 5 and 10, so the medals go from 1 to 3. That steps over the threshold of 2,
    // and the rank must still be announced, once.
    unit->setCurrentValueForOption(12, mission("killedEnemies"));
    EXPECT_EQ(unit->rankData().rankKey, "unter");
    ASSERT_EQ(achievements.size(), 1u);
    EXPECT_EQ(achievements[0], Record::array({Record{{"text", "e3 unit.gotRank ranks.unter"}}}));
    // The gain of 10 is added to the current life, 40 + 10 = 50, and the maximum becomes the same
    // 50.
    EXPECT_EQ(value(*unit, feature("life")), 50);
    EXPECT_EQ(levelOne(*unit, "life"), 50);
    // The other gains are 2 for response (5 to 7), 3 for accuracy (70 to 73) and 5 for intellect
    // (10 to 15).
    EXPECT_EQ(value(*unit, feature("response")), 7);
    EXPECT_EQ(value(*unit, feature("accuracy")), 73);
    EXPECT_EQ(value(*unit, feature("intellect")), 15);
    EXPECT_EQ(levelOne(*unit, "intellect"), 15);
    // A medal that changes no rank gives nothing.
    unit->setCurrentValueForOption(1, mission("collectContainers"));
    EXPECT_EQ(achievements.size(), 1u);
    EXPECT_EQ(value(*unit, feature("life")), 50);
}

TEST_F(CrewTest, BornValuesFromAnEmbryoAndBackAfterDeath)
{
    auto embryo = buildAs<GameUnitEmbrion>("embrions", "1");
    auto unit = crew();
    ASSERT_TRUE(embryo && unit);
    // 61 differs from the embryo's catalogue life of 55, which proves that the newborn takes the
    // current value.
    embryo->setCurrentValueForOption(61, feature("life"));
    unit->newBornUnitParamsFromEmbrion(*embryo);
    EXPECT_EQ(unit->customParams()["bornParams"],
              (Record{{"life", 61}, {"response", 7}, {"accuracy", 74}, {"intellect", 15}}));
    EXPECT_EQ(value(*unit, feature("life")), 61);
    EXPECT_EQ(levelOne(*unit, "life"), 61);
    EXPECT_EQ(levelOne(*unit, "accuracy"), 74);

    // A rank and an implant raise the values; death takes them back to the born ones.
    unit->gameUnitSetCurrentValueForOption(*ResourceTypes::ranksInOrder()[1]->medals - 1, feature("medal"));
    // One medal below unter plus the one earned by 5 kills gives the rank, and life goes from 61
    // to 71.
    unit->setCurrentValueForOption(5, mission("killedEnemies"));
    unit->finishUpdateConverter({feature("response"), 20});
    EXPECT_EQ(value(*unit, feature("life")), 71);
    // Restores from the stored bornParams and not from the catalogue: life returns to 61, where
    // the catalogue has 60.
    unit->setBornParams();
    EXPECT_EQ(value(*unit, feature("life")), 61);
    EXPECT_EQ(levelOne(*unit, "life"), 61);
    EXPECT_EQ(value(*unit, feature("response")), 7);
    // Missions and medals stay.
    EXPECT_EQ(unit->missions().at("killedEnemies")->index, 2);
    EXPECT_GE(value(*unit, feature("medal")), 1);
}

TEST_F(CrewTest, RaisedMaximaSurviveASave)
{
    auto unit = crew("2");
    ASSERT_TRUE(unit);
    // The same route to unter as in the test above: entry 2 goes from life 70 to 80 and from
    // intellect 12 to 17.
    unit->gameUnitSetCurrentValueForOption(*ResourceTypes::ranksInOrder()[1]->medals - 1, feature("medal"));
    unit->setCurrentValueForOption(5, mission("killedEnemies"));
    ASSERT_EQ(levelOne(*unit, "life"), 80);
    const Record saved = unit->dataForSave();
    // The raised maxima are not in the catalogue, so the save has to carry them; without them a
    // reload would start again from 70 and 12.
    EXPECT_EQ(saved["params"]["customParams"]["maxLife"], 80);
    EXPECT_EQ(saved["params"]["customParams"]["maxIntellect"], 17);
    auto again = std::dynamic_pointer_cast<GameUnitSpacesuit>(
        objects().gameUnits(GameUnitsParams{Record::array({saved}), ""}).at(0));
    ASSERT_TRUE(again);
    EXPECT_EQ(levelOne(*again, "life"), 80);
    EXPECT_EQ(value(*again, feature("life")), 80);
    EXPECT_EQ(levelOne(*again, "intellect"), 17);
    EXPECT_EQ(again->missions().at("killedEnemies")->index, 2);
    EXPECT_EQ(again->name(), "e3");
}

TEST_F(CrewTest, WorkerContainersInCatalogueOrderAndCapacityOnTheFirst)
{
    auto worker = buildAs<GameUnitDroidWorker>("workers", "1");
    ASSERT_TRUE(worker);
    // The unknown container 9 is left out.
    ASSERT_EQ(worker->containersStandart().size(), 2u);
    // Positions count from 1 and the default is the first. A position past the end gives null.
    EXPECT_EQ(worker->containerStandart()->id(), "2");
    EXPECT_EQ(worker->containerStandart(2)->id(), "1");
    EXPECT_FALSE(worker->containerStandart(3));
    // An upgrade goes to the object that owns the option: the first container for capacity, the
    // first weapon for damage, the worker itself for armor.
    EXPECT_EQ(worker->selfUpdateObjectForType(feature("capacity")), worker->containerStandart());
    EXPECT_EQ(worker->selfUpdateObjectForType(feature("damage")), worker->weaponStandart(1));
    EXPECT_EQ(worker->selfUpdateObjectForType(feature("armor")), worker.get());
    EXPECT_EQ(worker->attackAnimationType(1).name, "attack2");
    EXPECT_EQ(worker->attackAnimationType().name, "attack2");

    // A capacity upgrade changes the first container, and a save and load keeps it.
    worker->selfUpdateObjectForType(feature("capacity"))->finishUpdateForOptionType(feature("capacity"));
    EXPECT_EQ(value(*worker->containerStandart(), feature("capacity")), 10);
    const Record saved = worker->dataForSave();
    ASSERT_EQ(saved["params"]["containersStandart"].size(), 2u);
    auto again = std::dynamic_pointer_cast<GameUnitDroidWorker>(
        objects().gameUnits(GameUnitsParams{Record::array({saved}), ""}).at(0));
    ASSERT_TRUE(again);
    EXPECT_EQ(value(*again->containerStandart(), feature("capacity")), 10);
    EXPECT_EQ(value(*again->containerStandart(2), feature("capacity")), 3);

    // A saved worker without containers gets them fresh from the catalogue.
    Record bare = saved;
    // Edits a copy, so the record with the upgrade stays whole. The fresh container is back at 5,
    // not 10.
    bare["params"].erase("containersStandart");
    auto fresh = std::dynamic_pointer_cast<GameUnitDroidWorker>(
        objects().gameUnits(GameUnitsParams{Record::array({bare}), ""}).at(0));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(value(*fresh->containerStandart(), feature("capacity")), 5);
}

} // namespace

namespace {

// One unreadable stock entry must not cost the player the others: it is dropped with a log line,
// and the rest of the list loads.
TEST_F(CrewTest, AStockSaveWithAnUnknownRaceOrEntryKeepsTheRest)
{
    auto ship = startShip();
    ASSERT_TRUE(ship);
    ship->stock()->addObjectForOption(crew(), ResourceTypes::type("stock", "spacesuits"));
    Record saved = ship->dataForSave();
    // A reference into the saved record, so the entries pushed below are part of what is reloaded.
    // The size check confirms that the path leads to the list holding the crew member.
    Record& list = saved["params"]["capacity"]["modules"]["stock"]["params"]["capacity"]["spacesuits"];
    ASSERT_EQ(list.size(), 1u);
    list.push_back({{"class", "martians"}, {"id", "1"}});
    list.push_back({{"class", "spacesuits"}, {"id", "99"}});
    // Capturing has to begin before the reload, which is when the lines are written.
    engine::LogCapture log;
    auto again = reloaded(saved);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->stock()->listNamed("spacesuits")->size(), 1u);
    EXPECT_EQ(again->stock()->listNamed("spacesuits")->front()->name(), "e3");
    size_t martians = 0;
    size_t missing = 0;
    for (const std::string& line : log.lines()) {
        martians += line.find("martians") != std::string::npos;
        missing += line.find("no entry 99") != std::string::npos;
    }
    // Exactly one line for each bad entry: neither silence nor a repeat passes.
    EXPECT_EQ(martians, 1u);
    EXPECT_EQ(missing, 1u);
}

} // namespace
