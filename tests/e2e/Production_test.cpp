// The first road a player feels, on the shipped data: a farm on the start ship's home planet produces while the
// game runs, its harvest is collected into the stock, and the time the game was closed is paid when the ship is
// read back from its save.
#include "BusinessLayer/GameObjects/GameBuildingHuman.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/clock.hpp>
#include <engine/prefs.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Record;

// Follows one farm through production, collection, a save and a two hour absence, and compares
// each amount with one worked out from the farm's own data. Two sources of time meet in the wall
// clock: the driver's time stands for play, and closedSeconds for the time the game is closed. The
// steps build on each other, since the store left after the harvest limits what the absence can
// pay. This constant is the clock's starting second, fixed so that runs do not depend on the real
// date.
constexpr int64_t kEpoch = 1'800'000'000;

class ProductionRoad : public testing::Test {
protected:
    void SetUp() override
    {
        GameModel::resetInstance();
        engine::seedRandom(11);
        // Raising closedSeconds moves the wall clock without running any timers. After ten minutes
        // of play and two hours closed it reads 1800000000 + 7200 + 600. The function holds a
        // pointer to this fixture, so TearDown must put the real clock back before the fixture is
        // destroyed.
        engine::setWallClock([this] { return kEpoch + closedSeconds + static_cast<int64_t>(driver.timeMs() / 1000); });
        // A suspend time left by an earlier run would count as a previous session, so it is
        // removed before the time manager is made.
        engine::prefs::remove("app", "suspendTime");
        model().objects = std::make_shared<ManagerObjects>(model().objectPorts());
        model().times = std::make_shared<ManagerTimes>();
        model().mainResources.clear();
        const Record start = ManagerObjects::defaultMainResources();
        for (const auto& [name, value] : start.items()) {
            model().mainResources[name] =
                Resource::newWithData(ResourceTypes::type("features", name), Record{{"value", value}});
        }
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        engine::prefs::remove("app", "suspendTime");
        engine::resetWallClock();
    }

    static GameModel& model() { return GameModel::instance(); }
    // Reads the ships again and makes the current one the model's ship, so it serves both the
    // first start and the return from the save. Gives null when the current id is not among the
    // ships.
    std::shared_ptr<GameShip> loadShip()
    {
        GameShipsData ships = model().objects->gameShips();
        auto ship = ships.ships.count(ships.currentId)
                        ? std::dynamic_pointer_cast<GameShip>(ships.ships.at(ships.currentId))
                        : nullptr;
        model().objects->ship = ship;
        return ship;
    }
    static std::shared_ptr<GameBuildingHuman> farmOf(const GameShip& ship)
    {
        return std::dynamic_pointer_cast<GameBuildingHuman>(ship.buildings()->getBuilding("farm"));
    }
    double food() { return engine::asNumber(model().mainResources.at("food").getValue()); }

    engine::testing::TestDriver driver;
    int64_t closedSeconds = 0;
};

TEST_F(ProductionRoad, AFarmProducesCollectsAndEarnsWhileTheGameIsClosed)
{
    auto ship = loadShip();
    ASSERT_TRUE(ship) << "the start ship cannot be built from the shipped data";
    auto built = model().objects->gameBuildings(GameUnitsParams{Record::array({Record{{"id", "farm_1"}}}), "human"});
    ASSERT_EQ(built.size(), 1u);
    auto farm = std::dynamic_pointer_cast<GameBuildingHuman>(built.front());
    ASSERT_TRUE(farm);
    farm->customParams()["planetId"] = "2";
    farm->customParams()["position"] = "1,2";
    ship->buildings()->addObjectForOption(farm, ResourceTypes::type("buildings", "human"));
    const GenerateCapacity capacity = *farm->maxGenerateCapacity();
    const Record rates = engine::getRecord(*farm->defaultFeatures(), "generate");
    const double rate = engine::getNumber(rates, capacity.k);
    const int64_t store = farm->currentStoreValue();
    ASSERT_EQ(capacity.k, "food");
    ASSERT_GT(rate, 0);
    // During play the period is rounded to whole seconds. A rate of 8 a minute gives 7.5, which
    // becomes 8 seconds. The check above keeps the division away from zero.
    const auto period = static_cast<int64_t>(std::floor(60 / rate + 0.5));

    // Ten minutes of play.
    driver.advanceMs(600'000);
    // Three limits apply and the smallest wins: whole periods in 600 seconds, the farm's capacity
    // and what its store still holds. At 8 seconds a period the first is 75.
    const int64_t produced = std::min<int64_t>({600 / period, static_cast<int64_t>(capacity.v), store});
    EXPECT_EQ(farm->currentGeneratedValue(), produced);
    // Ten minutes hold two full spans of 240 seconds, yet the ship stays at one unit with its
    // clock at 240: it makes no more until that one is taken.
    EXPECT_EQ(ship->currentGeneratedValue(), 1);
    EXPECT_EQ(ship->currentGeneratedSeconds(), 240);

    // The harvest goes into the stock.
    const double before = food();
    // The callback returns how much the stock really took, and the farm is lowered by that amount.
    // The sum is returned right after incMainResources, so the result handler must have run by
    // then.
    const int64_t added = GameModuleBuildings::collect(*farm, [&](const std::string& resource, int64_t amount) {
        double gained = 0;
        model().incMainResources(
            {{Resource::newWithData(ResourceTypes::type("features", resource), Record{{"value", amount}})},
             [&](const ResourceChangeResult& result) {
                 for (const Resource& part : result.resultAdded) {
                     gained += engine::asNumber(part.getValue());
                 }
             }});
        return static_cast<int64_t>(gained);
    });
    EXPECT_EQ(added, produced);
    EXPECT_EQ(food(), before + static_cast<double>(added));
    EXPECT_EQ(farm->currentGeneratedValue(), 0);
    EXPECT_EQ(farm->currentStoreValue(), store - added);

    // Saved and closed; two hours later the ship is read back from its save and paid for the time away.
    ASSERT_TRUE(model().objects->saveObject(
        SaveObjectParams{"GameShips", Record{{"currentId", "1"}, {"ships", {{"1", ship->saveData()}}}}, false}));
    // Written before the clock is moved on; the absence is the difference between this moment and
    // the next start.
    model().times->saveSuspendTime();
    const std::string farmId = farm->uniqId();
    // The farm, the model's ship and the local ship are all released, so what comes back can only
    // come from the save. The id is copied first for the comparison.
    farm.reset();
    model().objects->ship.reset();
    ship.reset();
    closedSeconds += 2 * 3600;
    model().times = std::make_shared<ManagerTimes>();

    auto again = loadShip();
    ASSERT_TRUE(again);
    auto restored = farmOf(*again);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->uniqId(), farmId);
    EXPECT_EQ(restored->currentGeneratedValue(), 0);
    EXPECT_EQ(restored->currentStoreValue(), store - added);
    const std::optional<int64_t> away = model().times->secondsFromLastSession();
    ASSERT_EQ(away, 2 * 3600);
    // The ship was saved with one unit waiting. Clearing it makes the later check for 1 prove that
    // the absence produced it.
    again->setCurrentGeneratedValue(0);
    again->buildings()->addIdledResources(away);
    // Time away is paid by the unrounded period, unlike play. At a rate of 8 a minute, 7200 / 7.5
    // gives 960 units, where 8 whole seconds would give 900.
    const auto units = static_cast<int64_t>(std::floor(7200 / (60 / rate)));
    EXPECT_EQ(restored->currentGeneratedValue(),
              std::min<int64_t>({units, static_cast<int64_t>(capacity.v), store - added}));
    // Two hours hold thirty spans of 240 seconds, and the ship still gets one unit, the same limit
    // as in play.
    EXPECT_EQ(again->currentGeneratedValue(), 1);
    EXPECT_EQ(again->currentGeneratedSeconds(), 240);
}

} // namespace
