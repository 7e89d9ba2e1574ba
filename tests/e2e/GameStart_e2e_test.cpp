// A whole game through the model's own operations on the shipped data: a new game, ten minutes of production, a
// suspend, the next run resuming it, and a new game over it that keeps only the immortal partners.
#include "BusinessLayer/GameObjects/GameBuildingHuman.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"

#include <engine/clock.hpp>
#include <engine/files.hpp>
#include <engine/prefs.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::Record;

// Counted in seconds: the clock below adds the driver's milliseconds divided by 1000.
constexpr int64_t kEpoch = 1'800'000'000;

class GameStartRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameModel::resetInstance();
        resetGlobals();
        clearDocuments();
        engine::seedRandom(20);
        // Removed here and in TearDown, so a suspend stored by one test can't count for the next.
        engine::prefs::remove("app", "suspendTime");
        // The function reads closed and the driver at each call. Advancing the driver by 600'000
        // ms moves the wall clock by 600 s, while closed += 300 moves it by 300 s without running
        // a frame. It captures this, so TearDown has to reset the clock before the fixture is
        // gone.
        engine::setWallClock([this] { return kEpoch + closed + static_cast<int64_t>(driver.timeMs() / 1000); });
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        clearDocuments();
        engine::prefs::remove("app", "suspendTime");
        engine::resetWallClock();
    }
    static void clearDocuments()
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir(), ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
    static GameModel& model() { return GameModel::instance(); }
    // Looks the ship up anew on each call, so it follows the model through the reset and the new
    // game. It dereferences the cast directly and needs a started game.
    static GameShip& ship() { return *dynamic_cast<GameShip*>(model().getShip().get()); }
    // Keyed by resource name, the shape that defaultMainResources() is compared with at the end.
    static Record resources()
    {
        Record out = Record::object();
        for (const auto& [name, value] : model().mainResources) {
            out[name] = value.getValue();
        }
        return out;
    }
    // The list keeps the manager's order, so comparing two of them checks the order of the events
    // as well as their types and presents.
    static std::vector<std::string> eventTypes()
    {
        std::vector<std::string> out;
        for (const auto& event : model().events->events()) {
            out.push_back(event->type() + ":" + engine::getId(event->data(), "presentId"));
        }
        return out;
    }
    // The program is suspended as the entry script does it.
    static void suspend()
    {
        model().saveShip();
        model().saveGalaxy();
        model().savePlanetSystem();
        model().events->saveEvents();
        model().times->applicationDidSuspend("applicationSuspend");
    }

    engine::testing::TestDriver driver;
    // Seconds the program counts as shut, added to the wall clock alone.
    int64_t closed = 0;
};

TEST_F(GameStartRoad, ANewGamePlaysIsResumedAndIsStartedAgainKeepingTheImmortals)
{
    model().applicationStart();
    ASSERT_TRUE(model().isNewGame());
    model().startGame({true});
    ASSERT_TRUE(model().tutorial->isActive());
    // The player goes through the tutorial.
    model().tutorial->finishTutorial();

    // The farm is made by the factory and placed by hand, without paying for it. Its planetId "2"
    // is the planet the location names before the suspend.
    auto built = model().objects->gameBuildings(GameUnitsParams{Record::array({Record{{"id", "farm_1"}}}), "human"});
    ASSERT_EQ(built.size(), 1u);
    auto farm = std::dynamic_pointer_cast<GameBuildingHuman>(built.front());
    farm->customParams()["planetId"] = "2";
    farm->customParams()["position"] = "1,2";
    ship().buildings()->addObjectForOption(farm, ResourceTypes::type("buildings", "human"));
    // Two partners of different types go into the stock: the gray one is followed by its uniqId to
    // the last new game, and the soldier gives the filter a second type to judge.
    auto gray = model().objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", "1"}}}), "gray"});
    auto soldier = model().objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", "3"}}}), "soldiers"});
    ASSERT_EQ(gray.size() + soldier.size(), 2u);
    ship().stock()->addObjectForOption(gray.front(), ResourceTypes::type("stock", "partners"));
    ship().stock()->addObjectForOption(soldier.front(), ResourceTypes::type("stock", "partners"));
    // Copied before the vectors are cleared; from then on the test holds no pointer to either unit
    // and knows the gray one only by this id.
    const std::string grayUniq = gray.front()->uniqId();
    gray.clear();
    soldier.clear();

    driver.advanceMs(600'000);
    ASSERT_GT(farm->currentGeneratedValue(), 0) << "ten minutes of production";
    // collect() hands each amount to the callback, which credits it to the main resources and
    // reports what was really added. An empty resultAdded counts as 0, so a refused amount isn't
    // reported as collected.
    const int64_t added = GameModuleBuildings::collect(*farm, [&](const std::string& resource, int64_t amount) {
        const ResourceChangeResult result = model().incMainResources(
            {{Resource::newWithData(ResourceTypes::type("features", resource), Record{{"value", amount}})}, {}});
        return result.resultAdded.empty() ? 0
                                          : static_cast<int64_t>(engine::asNumber(result.resultAdded[0].getValue()));
    });
    EXPECT_GT(added, 0);
    model().setSpaceLocation(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    model().updateGalaxy();
    // Taken after the collection and the move, so the next run has to restore exactly this state.
    const Record before = resources();
    const std::string shipUniq = ship().uniqId();
    const std::vector<std::string> events = eventTypes();
    // Without this, two empty lists would satisfy the comparison after the resume.
    ASSERT_FALSE(events.empty());
    // Lets go of the old game's building before the model is reset, so nothing of it is carried
    // into the next run by the test itself.
    farm.reset();
    suspend();

    // The next run, five minutes later, in the same documents folder.
    GameModel::resetInstance();
    // Only the wall clock moves: to the game these are five minutes away, not five minutes played.
    closed += 300;
    model().applicationStart();
    EXPECT_FALSE(model().isNewGame());
    model().startGame();
    EXPECT_EQ(ship().uniqId(), shipUniq);
    // The time away isn't credited here: the resources are as they were, and the pay shows in the
    // farm's own uncollected value below.
    EXPECT_EQ(resources(), before);
    EXPECT_EQ(eventTypes(), events);
    EXPECT_EQ(engine::getId(model().spaceLocation(), "planetId"), "2");
    ASSERT_TRUE(model().getGalaxy()->planet);
    EXPECT_EQ(model().getGalaxy()->planet->id(), "2");
    auto farmAgain = std::dynamic_pointer_cast<GameBuildingHuman>(ship().buildings()->getBuilding("farm"));
    ASSERT_TRUE(farmAgain);
    EXPECT_GT(farmAgain->currentGeneratedValue(), 0) << "the five minutes away were paid";
    EXPECT_FALSE(model().tutorial->isActive());
    farmAgain.reset();

    // A new game over the saved one.
    model().restoreUnitsForNewgame();
    // The new game starts in the running model, with no reset in between, so these checks see what
    // the restore itself replaced.
    EXPECT_TRUE(model().tutorial->isActive());
    EXPECT_EQ(resources(), ManagerObjects::defaultMainResources());
    EXPECT_FALSE(ship().buildings()->getBuilding("farm"));
    EXPECT_TRUE(ship().buildings()->getBuilding("house"));
    const ObjectList* partners = ship().stock()->listNamed("partners");
    ASSERT_TRUE(partners);
    size_t immortals = 0;
    for (const GameObjectPtr& unit : *partners) {
        EXPECT_TRUE(isUnitImmortal(*unit)) << unit->unitType()->name << " " << unit->id();
        // Counted by uniqId, so a total of 1 means that the same unit was kept, neither dropped
        // nor listed twice.
        immortals += unit->uniqId() == grayUniq ? 1 : 0;
    }
    EXPECT_EQ(immortals, 1u);
    EXPECT_FALSE(engine::hasField(model().spaceLocation(), "planetId"));
    // The old game's files are gone: the kept partner is written at once, tutorial or not.
    EXPECT_FALSE(model().isNewGame());
    const std::optional<Record> saved = loadObject(LoadObjectParams{"GameShips"});
    ASSERT_TRUE(saved);
    // Searches the whole saved text, so the id is found however deep the partner is stored.
    EXPECT_NE(saved->dump().find(grayUniq), std::string::npos);
}

} // namespace
