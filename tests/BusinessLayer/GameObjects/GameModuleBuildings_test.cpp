/*
 * Checks how a ship's buildings module produces, stores, collects, finds and saves. Most
 * production tests call productionTick() with explicit second numbers, so no real time passes; one
 * test drives the timer through a simulated clock instead. A tick raises a building's generated
 * value at multiples of its period, addIdledResources() adds the income of an absence in one step,
 * and collect() moves the result to a stock and lowers the building's store. The ship takes part
 * as a producer too, with bombs as its resource.
 */
#include "BusinessLayer/GameObjects/BuildingFixture.hpp"
#include "GameModel/ManagerTimes.hpp"

#include <engine/prefs.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using engine::Record;

// A one-entry farm catalogue with the given rate, cap and store.
Record producer(const Record& rate, int cap, int store)
{
    // The rate is a Record and not a number, so that a test can also put a text there and see how
    // a rate that is no number behaves.
    return Record{
        {"generation", 1},
        {"defaultFeatures", {{"capacity", {{"food", cap}}}, {"store", store}, {"generate", {{"food", rate}}}}},
        {"viewParams", {{"file", "farm_1"}}}};
}

// Keeps one started ship and a plain pointer to its buildings module. The ship owns the module, so
// whoever replaces the ship must fetch the pointer again.
class GameModuleBuildingsTest : public buildingfixture::BuildingTest {
protected:
    void SetUp() override
    {
        buildingfixture::BuildingTest::SetUp();
        ship = startShip();
        ASSERT_TRUE(ship);
        module = ship->buildings();
        ASSERT_TRUE(module);
    }
    // Places a building of the catalogue on a planet and cell, as the planet scene does.
    std::shared_ptr<GameBuildingHuman> place(const std::string& id, const std::string& planetId,
                                             const std::string& position = "1,1")
    {
        auto built = building(id);
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded here and the null case is handled by hand.
        EXPECT_TRUE(built) << id;
        if (!built) {
            return nullptr;
        }
        built->customParams()["planetId"] = planetId;
        built->customParams()["position"] = position;
        module->addObjectForOption(built, human());
        return built;
    }
    // A catalogue of producers by id, replacing the fixture's.
    void writeProducers(const std::map<std::string, Record>& entries)
    {
        Record catalogue{{"objects", Record::object()}};
        for (const auto& [id, entry] : entries) {
            catalogue["objects"][id] = entry;
        }
        res_.write("initData/Buildings/Human.json", catalogue);
        // The pointer is cleared first because its module goes away with the ship. The object
        // manager is then replaced, and only after that is a ship started, so that the new module
        // builds from the catalogue just written.
        module = nullptr;
        ship.reset();
        model().objects = std::make_shared<ManagerObjects>(model().objectPorts());
        ship = startShip();
        module = ship->buildings();
    }

    std::shared_ptr<GameShip> ship;
    GameModuleBuildings* module = nullptr;
};

TEST_F(GameModuleBuildingsTest, EachRateProducesAtItsPeriod)
{
    // rate a minute -> period in seconds: round(60 / rate), halves up.
    const std::vector<std::pair<double, int64_t>> rates = {{1, 60}, {3, 20}, {8, 8}, {24, 3}, {40, 2}, {120, 1}};
    std::map<std::string, Record> entries;
    for (size_t i = 0; i < rates.size(); ++i) {
        // A cap and store of 1000 stay out of reach, since even the fastest rate makes only 120
        // units in this test; the period alone decides the result.
        entries["p" + std::to_string(i)] = producer(rates[i].first, 1000, 1000);
    }
    writeProducers(entries);
    std::vector<std::shared_ptr<GameBuildingHuman>> producers;
    for (size_t i = 0; i < rates.size(); ++i) {
        producers.push_back(place("p" + std::to_string(i), "2"));
    }
    std::vector<std::vector<int64_t>> raisedAt(rates.size());
    // 120 ticks are a multiple of every period in the table, so the counts come out whole. Rate 8
    // gives 60 / 8 = 7.5, rounded to 8 seconds, hence 120 / 8 = 15 units with the first at tick 8;
    // rate 120 gives 0.5, rounded to 1, hence 120 units.
    for (int64_t tick = 1; tick <= 120; ++tick) {
        std::vector<int64_t> before;
        for (const auto& p : producers) {
            before.push_back(p->currentGeneratedValue());
        }
        module->productionTick(tick);
        for (size_t i = 0; i < producers.size(); ++i) {
            if (producers[i]->currentGeneratedValue() != before[i]) {
                raisedAt[i].push_back(tick);
            }
        }
    }
    for (size_t i = 0; i < rates.size(); ++i) {
        const int64_t period = rates[i].second;
        ASSERT_EQ(raisedAt[i].size(), static_cast<size_t>(120 / period)) << "rate " << rates[i].first;
        EXPECT_EQ(raisedAt[i].front(), period) << "rate " << rates[i].first;
        EXPECT_EQ(producers[i]->currentGeneratedValue(), 120 / period);
    }
}

TEST_F(GameModuleBuildingsTest, TheStoreAndTheCapStopProductionButTheHookStillRuns)
{
    // Rate 8, cap 10, store 5.
    auto farm = place("farm_1", "2");
    int hooks = 0;
    farm->resourceUpdatesTimerCallback = [&](const Record& info) {
        EXPECT_EQ(info, Record::object());
        ++hooks;
    };
    std::vector<int64_t> values;
    for (int64_t tick = 1; tick <= 64; ++tick) {
        module->productionTick(tick);
        if (tick % 8 == 0) {
            values.push_back(farm->currentGeneratedValue());
        }
    }
    // The store of 5 is lower than the cap of 10, so production stops at tick 40. The hook still
    // runs at ticks 48, 56 and 64, which makes 8 calls, and production itself takes nothing from
    // the store.
    EXPECT_EQ(values, (std::vector<int64_t>{1, 2, 3, 4, 5, 5, 5, 5}));
    EXPECT_EQ(hooks, 8);
    EXPECT_EQ(farm->currentStoreValue(), 5);
    // A value above a smaller cap (carried to a level with less room) comes down at the next period.
    farm->setCurrentStoreValue(100);
    farm->setCurrentGeneratedValue(30);
    // A tick is judged by its number alone, so passing 8 again counts as the end of a period. With
    // the store at 100 only the cap of 10 limits the value.
    module->productionTick(8);
    EXPECT_EQ(farm->currentGeneratedValue(), 10);
}

TEST_F(GameModuleBuildingsTest, RatesOfZeroOrAboveOneHundredTwentyNeverTickButTheFastOneEarnsIdleIncome)
{
    // Rate 200 means 60 / 200 = 0.3 seconds a unit, which rounds to a period of 0 and so never
    // ticks. Idle income uses the unrounded 0.3 and still pays. A rate of zero or a text earns
    // nothing either way.
    writeProducers(
        {{"still", producer(0, 100, 100)}, {"fast", producer(200, 100, 1000)}, {"text", producer("x", 5, 5)}});
    auto still = place("still", "2");
    auto fast = place("fast", "2");
    auto text = place("text", "2");
    for (int64_t tick = 1; tick <= 300; ++tick) {
        module->productionTick(tick);
    }
    EXPECT_EQ(still->currentGeneratedValue(), 0);
    EXPECT_EQ(fast->currentGeneratedValue(), 0);
    module->addIdledResources(30);
    EXPECT_EQ(still->currentGeneratedValue(), 0);
    EXPECT_EQ(text->currentGeneratedValue(), 0);
    // floor(30 / 0.3) = 100, the cap.
    EXPECT_EQ(fast->currentGeneratedValue(), 100);
}

TEST_F(GameModuleBuildingsTest, TheShipMakesABombEvery240Seconds)
{
    int hooks = 0;
    ship->resourceUpdatesTimerCallback = [&](const Record&) { ++hooks; };
    for (int64_t tick = 1; tick <= 239; ++tick) {
        module->productionTick(tick);
    }
    EXPECT_EQ(ship->currentGeneratedValue(), 0);
    EXPECT_EQ(ship->currentGeneratedSeconds(), 239);
    module->productionTick(240);
    EXPECT_EQ(ship->currentGeneratedValue(), 1);
    EXPECT_EQ(ship->currentGeneratedSeconds(), 240);
    // The ship's hook runs on every tick while a bomb is in the making, not once a period as for a
    // building. When the bomb is ready the calls stop, so ticks 241 to 300 leave the count at 240.
    EXPECT_EQ(hooks, 240);
    for (int64_t tick = 241; tick <= 300; ++tick) {
        module->productionTick(tick);
    }
    EXPECT_EQ(ship->currentGeneratedValue(), 1);
    EXPECT_EQ(hooks, 240);
}

TEST_F(GameModuleBuildingsTest, TheTimerTicksEverySecondFromTheShipsConstructionAndStopsWithTheShip)
{
    engine::testing::TestDriver driver;
    // The ship from SetUp was started before the driver existed. A new one is needed so that its
    // timer runs on the simulated clock.
    ship = startShip();
    module = ship->buildings();
    ASSERT_TRUE(module->timerRunning());
    auto farm = place("farm_1", "2");
    driver.advanceMs(16'000);
    EXPECT_EQ(farm->currentGeneratedValue(), 2);
    EXPECT_EQ(ship->currentGeneratedSeconds(), 16);
    // Starting again restarts the count, so the phase of every period starts there.
    driver.advanceMs(4'000);
    // The restart comes 4 seconds into the third period and throws them away: 7 seconds later
    // there are still 2 units, and the eighth second brings the third.
    module->startTimer();
    driver.advanceMs(7'000);
    EXPECT_EQ(farm->currentGeneratedValue(), 2);
    driver.advanceMs(1'000);
    EXPECT_EQ(farm->currentGeneratedValue(), 3);

    // The module outlives a dropped ship without ticking for it.
    GameObjectPtr kept = ship->modules().at("buildings");
    // The shared pointer above keeps the module alive, as the plain module pointer would otherwise
    // dangle from here on. The module must notice that its ship is gone, stop its timer and answer
    // null for ship().
    ship.reset();
    EXPECT_FALSE(module->timerRunning());
    driver.advanceMs(30'000);
    EXPECT_EQ(farm->currentGeneratedValue(), 3);
    EXPECT_EQ(module->ship(), nullptr);
}

TEST_F(GameModuleBuildingsTest, IdleIncomeOfTheShipAndTheBuildings)
{
    struct Case {
        std::optional<int64_t> seconds;
        int64_t bombs;
        int64_t food;
    };
    // Rate 8 (7.5 s a unit), cap 10, store 5; the ship holds at most one bomb.
    for (const Case& c : {Case{std::nullopt, 0, 0}, Case{0, 0, 0}, Case{-500, 0, 0}, Case{7, 0, 0}, Case{8, 0, 1},
                          Case{119, 0, 5}, Case{120, 1, 5}, Case{3600, 1, 5}}) {
        // One ship serves all the cases, so its bomb is cleared each time. The farm is placed anew
        // and removed at the end, which starts every case from zero food.
        ship->setCurrentGeneratedValue(0);
        auto farm = place("farm_1", "2");
        // At 7.5 s a unit, 7 s give floor(0.93) = 0 food, 8 s give 1, and 119 s give 15, cut to
        // the store of 5. The bomb comes at 120 idle seconds, half of the 240 that live ticks
        // need, while 119 give none. A missing, zero or negative time adds nothing.
        module->addIdledResources(c.seconds);
        EXPECT_EQ(ship->currentGeneratedValue(), c.bombs) << c.seconds.value_or(-1);
        EXPECT_EQ(farm->currentGeneratedValue(), c.food) << c.seconds.value_or(-1);
        if (c.bombs > 0) {
            // An idle bomb leaves the seconds at 240, the same state as a bomb made by ticks.
            EXPECT_EQ(ship->currentGeneratedSeconds(), 240);
        }
        module->removeObject(*farm);
    }
    // 100 s at rate 3 gives floor(100 / 20) = 5 units, here below the cap and the store.
    writeProducers({{"slow", producer(3, 10, 50)}, {"tight", producer(3, 10, 2)}});
    auto slow = place("slow", "2");
    auto tight = place("tight", "2");
    // Both earn 5 units, but the second farm has a store of only 2 and stops there.
    module->addIdledResources(100);
    EXPECT_EQ(slow->currentGeneratedValue(), 5);
    EXPECT_EQ(tight->currentGeneratedValue(), 2);
    // Idle income is added to what is already there: 5 + 5 = 10, exactly the cap.
    module->addIdledResources(100);
    EXPECT_EQ(slow->currentGeneratedValue(), 10);
}

TEST_F(GameModuleBuildingsTest, AFirstStartCountsAnHourAwaySoTheBombIsReady)
{
    // Without the stored suspend time the clock has no earlier session to count from. The hour it
    // then assumes would give 3600 / 7.5 = 480 food, which the store cuts to 5.
    engine::prefs::remove("app", "suspendTime");
    ManagerTimes clock;
    auto farm = place("farm_1", "2");
    module->addIdledResources(clock.secondsFromLastSession());
    EXPECT_EQ(ship->currentGeneratedValue(), 1);
    EXPECT_EQ(farm->currentGeneratedValue(), 5);
}

TEST_F(GameModuleBuildingsTest, CollectingTakesWhatTheStockAccepts)
{
    auto farm = place("farm_1", "2");
    farm->setCurrentGeneratedValue(4);
    int hooks = 0;
    farm->resourceUpdatesTimerCallback = [&](const Record&) { ++hooks; };
    std::vector<std::pair<std::string, int64_t>> asked;
    // The stock takes 3 of the 4.
    auto partly = [&](const std::string& resource, int64_t amount) {
        asked.emplace_back(resource, amount);
        return std::min<int64_t>(amount, 3);
    };
    // collect() offers the whole generated amount and books only what the callback says it took: 4
    // - 3 = 1 stays generated and 5 - 3 = 2 stays in the store. This is where the store shrinks.
    EXPECT_EQ(GameModuleBuildings::collect(*farm, partly), 3);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int64_t>>{{"food", 4}}));
    EXPECT_EQ(farm->currentGeneratedValue(), 1);
    EXPECT_EQ(farm->currentStoreValue(), 2);
    EXPECT_EQ(hooks, 1);
    // A full stock changes nothing.
    EXPECT_EQ(GameModuleBuildings::collect(*farm, [](const std::string&, int64_t) { return int64_t{0}; }), 0);
    EXPECT_EQ(farm->currentGeneratedValue(), 1);
    EXPECT_EQ(hooks, 1);

    // The ship's bomb: collecting it restarts the seconds towards the next one.
    ship->setCurrentGeneratedValue(1);
    // The seconds stand at 240 after a finished bomb. Collecting must set them back to 0 together
    // with the value, so that the next bomb takes its full time.
    ship->setCurrentGeneratedSeconds(240);
    EXPECT_EQ(GameModuleBuildings::collect(*ship,
                                           [](const std::string& resource, int64_t amount) {
                                               EXPECT_EQ(resource, "bombs");
                                               return amount;
                                           }),
              1);
    EXPECT_EQ(ship->currentGeneratedValue(), 0);
    EXPECT_EQ(ship->currentGeneratedSeconds(), 0);
}

TEST_F(GameModuleBuildingsTest, FindingBuildingsByPlanetAndKind)
{
    EXPECT_TRUE(module->allBuildings(BuildingsFilter{"3", std::nullopt}).empty());
    ObjectList& live = module->allBuildings();
    auto farmA = place("farm_1", "2", "1,1");
    auto citadel = place("citadel_1", "5", "2,2");
    auto farmB = place("farm_2", "5", "3,1");
    // The live list shows what was added after it was taken.
    EXPECT_EQ(live.size(), 3u);
    // A filtered result keeps the order in which the buildings were added.
    EXPECT_EQ(module->allBuildings(BuildingsFilter{"5", std::nullopt}), (ObjectList{citadel, farmB}));
    EXPECT_EQ(module->allBuildings(BuildingsFilter{"5", "farm"}), (ObjectList{farmB}));
    // The kind narrows the result only together with a planet. Without one it is not applied, so
    // all three buildings come back, the citadel included.
    EXPECT_EQ(module->allBuildings(BuildingsFilter{std::nullopt, "farm"}).size(), 3u);
    // Two farms match and the first one added is returned; a kind that is not there gives null.
    EXPECT_EQ(module->getBuilding("farm"), farmA);
    EXPECT_EQ(module->getBuilding("citadel"), citadel);
    EXPECT_EQ(module->getBuilding("fort"), nullptr);
}

TEST_F(GameModuleBuildingsTest, EmbryoNamesGoRoundThirty)
{
    struct Case {
        int64_t index;
        const char* next;
        int64_t stored;
    };
    for (const Case& c : {Case{29, "e30", 30}, Case{30, "e1", 1}, Case{1, "e2", 2}}) {
        // The last number used is kept in the module's customParams. It is raised before use and
        // runs from 1 to 30, so 29 gives e30 and 30 wraps to e1, never e0.
        module->customParams()["embriNameIndex"] = c.index;
        EXPECT_EQ(module->generateEmbriName(), c.next);
        EXPECT_EQ(engine::getInt(module->customParams(), "embriNameIndex"), c.stored);
    }
}

TEST_F(GameModuleBuildingsTest, TheFirstHouseStandsAtItsCellOnTheHomePlanetOnce)
{
    // The call adds the house to the module itself as well as returning it, so a caller must not
    // add it again; the list check below would show a second entry.
    GameObjectPtr house = module->generateFirstBuildings({"2"});
    ASSERT_TRUE(house);
    EXPECT_EQ(house->id(), "house_3");
    EXPECT_EQ(engine::getString(house->customParams(), "planetId"), "2");
    EXPECT_EQ(engine::getString(house->customParams(), "position"), "2,3");
    EXPECT_EQ(module->allBuildings(), (ObjectList{house}));
}

TEST_F(GameModuleBuildingsTest, SavedBuildingsComeBackInOrderAndABrokenEntryIsSkipped)
{
    auto farm = place("farm_1", "2", "1,2");
    auto citadel = place("citadel_1", "2", "3,3");
    farm->setCurrentGeneratedValue(4);
    Record saved = ship->saveData();
    // A reference into the saved record, so the insertion below changes what is loaded. The path
    // runs from the ship's capacity to its modules and on to the list of human buildings.
    Record& list = saved["params"]["capacity"]["modules"]["buildings"]["params"]["capacity"]["human"];
    ASSERT_EQ(list.size(), 2u);
    // The unknown id goes between the two good entries, which shows that loading carries on after
    // it and keeps the order of the others.
    list.insert(list.begin() + 1, Record{{"id", "farm_77"}, {"class", "human"}});
    const std::string farmId = farm->uniqId();
    farm.reset();
    citadel.reset();
    ship.reset();

    auto again = reloaded(saved);
    ASSERT_TRUE(again);
    const ObjectList& buildings = again->buildings()->allBuildings();
    ASSERT_EQ(buildings.size(), 2u);
    EXPECT_EQ(buildings[0]->uniqId(), farmId);
    EXPECT_EQ(std::dynamic_pointer_cast<GameBuilding>(buildings[0])->currentGeneratedValue(), 4);
    EXPECT_EQ(buildings[1]->id(), "citadel_1");
}

} // namespace
