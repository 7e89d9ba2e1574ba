// The entry script's answers to the application's events and keys: what a suspend saves, what a resume pays,
// the result pop-ups and the window keys.
#include "support/Launch.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/native.hpp>

namespace {

using engine::Record;
using launch::LaunchTest;

// Drives the launched application with system events, clock steps and key presses, then checks the
// save files, the ship's production and the window. Each test calls launch() first; the suspend
// tests start a game and finish the tutorial before they dispatch anything. Production is checked
// by setting a counter to zero, suspending, letting time pass and resuming, so the value read
// afterwards is what the pause brought.
class Lifecycle : public LaunchTest {
protected:
    static GameModel& model() { return GameModel::instance(); }
    static std::vector<std::string> files()
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir())) {
            // The preferences store lives there too.
            if (entry.path().filename() != "preferences.json") {
                out.push_back(entry.path().filename().string());
            }
        }
        // A directory iterator gives its entries in no fixed order, so the names are sorted before
        // a test compares them with a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Lifecycle, ASuspendBeforeAnyGameWritesNothingAndAResumePaysNothing)
{
    launch();
    engine::runtime::dispatchSystemEvent("applicationSuspend");
    engine::runtime::dispatchSystemEvent("applicationResume");
    engine::runtime::dispatchSystemEvent("applicationExit");
    EXPECT_TRUE(files().empty());
    EXPECT_FALSE(model().getShip());
}

TEST_F(Lifecycle, ASuspendSavesTheGameAndAResumePaysTheTimeAway)
{
    launch();
    model().startGame({true});
    model().tutorial->finishTutorial();
    auto* ship = dynamic_cast<GameShip*>(model().getShip().get());
    ASSERT_TRUE(ship);
    // Starting from zero makes the value after the resume the gain of the pause alone.
    ship->setCurrentGeneratedValue(0);
    engine::runtime::dispatchSystemEvent("applicationSuspend");
    // The expected names stand in the byte order that files() sorts into, so a new save file has
    // to be added at its sorted place.
    EXPECT_EQ(files(), (std::vector<std::string>{"Events", "GameGalaxy", "GamePlanetSystem_1", "GameShips",
                                                 "MainResources", "UserCircsEvents"}));
    EXPECT_TRUE(engine::prefs::getString("app", "suspendTime"));

    // Ten minutes asleep: the bomb generator's four minutes have passed.
    closed += 600;
    engine::runtime::dispatchSystemEvent("applicationResume");
    EXPECT_EQ(ship->currentGeneratedValue(), 1);
}

TEST_F(Lifecycle, TheTimeOfASuspendIsCreditedOnceOnResume)
{
    launch();
    model().startGame({true});
    model().tutorial->finishTutorial();
    auto* ship = dynamic_cast<GameShip*>(model().getShip().get());
    ASSERT_TRUE(ship && ship->buildings());
    auto built = model().objects->gameBuildings(GameUnitsParams{Record::array({Record{{"id", "farm_1"}}}), "human"});
    ASSERT_EQ(built.size(), 1u);
    // This pointer keeps the farm alive for the raw producer pointer taken from it below.
    const GameObjectPtr farm = built.front();
    farm->customParams()["planetId"] = "2";
    farm->customParams()["position"] = "1,2";
    ship->buildings()->addObjectForOption(farm, ResourceTypes::type("buildings", "human"));
    auto* producer = dynamic_cast<GameBuilding*>(farm.get());
    ASSERT_TRUE(producer);

    // What 100 s bring, credited once: the reference of a farm that was never suspended.
    producer->setCurrentGeneratedValue(0);
    ship->buildings()->addIdledResources(100);
    const int64_t once = producer->currentGeneratedValue();
    // With a reference of zero, the comparison after the resume would also pass for a farm that
    // got nothing.
    ASSERT_GT(once, 0);

    // Clears the reference amount, so that a second credit would show as more than once.
    producer->setCurrentGeneratedValue(0);
    engine::runtime::dispatchSystemEvent("applicationSuspend");
    // A minimised window: the frames and the clock go on.
    driver.advanceMs(100'000);
    EXPECT_EQ(producer->currentGeneratedValue(), 0) << "no production while suspended";
    engine::runtime::dispatchSystemEvent("applicationResume");
    EXPECT_EQ(producer->currentGeneratedValue(), once);
    // The credit is checked before the clock moves again, since these three seconds could add
    // ordinary production to it.
    driver.advanceMs(3000);
    EXPECT_TRUE(ship->buildings()->timerRunning()) << "the production goes on after the resume";
}

TEST_F(Lifecycle, TheResultEventsBecomePopUpsAndTheWindowKeysSwitchTheMode)
{
    launch();
    // Results left in the queues by an earlier test could otherwise be shown before this one.
    gameui::resetResultQueues();
    engine::runtime::dispatchEvent("showBattleResult", Record{{"title", "Well done"}});
    driver.frames(2);
    EXPECT_TRUE(driver.isShown("Well done"));

    driver.pressKey("f11");
    EXPECT_EQ(engine::native().windowMode(), engine::WindowMode::fullscreen);
    driver.pressKey("escape");
    EXPECT_EQ(engine::native().windowMode(), engine::WindowMode::windowed);
    // Escape has already left fullscreen, so the back key is tried on a plain window, where it
    // must neither ask nor quit.
    driver.pressKey("back");
    EXPECT_FALSE(driver.openAlert()) << "on desktop the back key does nothing";
    EXPECT_FALSE(driver.quitRequested());
}

} // namespace
