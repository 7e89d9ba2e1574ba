// The start of a game on the shipped data: the managers, a new game, a saved one, the wipe, the new game that
// keeps the immortal partners, a ship replaced by another model, the Android back key and damaged saves.
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/SkeletonLoader.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerMails.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "GameModel/ModelFixture.hpp"
#include "Utils/Constants.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <engine/clock.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>
#include <engine/runtime.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::Record;

// The fake wall clock counts seconds from here, so the times a test sees do not depend on the
// machine's date.
constexpr int64_t kEpoch = 1'800'000'000;

// Each test gets a fresh model and an empty documents folder. The static helpers go through
// GameModel::instance(), so they follow the model across a restart, while pointers taken from it
// earlier still refer to the old run's objects.
class GameStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model is a singleton shared by the whole test program, so what an earlier test left
        // in it must be dropped first.
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
        // A fixed seed makes the random draws of a new game repeat from run to run.
        engine::seedRandom(5);
        // Preferences are removed key by key, apart from the documents. A value left by an earlier
        // test would otherwise leak into this one.
        for (const char* key : {"suspendTime", "tutfin", "ship", "is_sound_on", "is_music_on"}) {
            engine::prefs::remove("app", key);
        }
        // The driver's milliseconds become whole seconds: with closed at 0, a driver time of 2500
        // ms reads as 1'800'000'002. Time therefore moves only as the driver moves it.
        engine::setWallClock([this] { return kEpoch + closed + static_cast<int64_t>(driver.timeMs() / 1000); });
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
        // The clock's lambda holds a pointer to this fixture, so it must be taken out before the
        // fixture is destroyed.
        engine::resetWallClock();
        // The flag is global and the back key test sets it. Left on, it would turn the tests after
        // it into Android runs.
        platform_android = false;
    }

    static GameModel& model() { return GameModel::instance(); }
    // The cast's result is used without a check, so call this only once a ship is loaded. The
    // reference belongs to the current ship and must not be kept over restart() or changeShip().
    static GameShip& ship() { return *dynamic_cast<GameShip*>(model().getShip().get()); }
    // The lookup uses at(), so the resource must already be loaded. The map is empty until a game
    // has started.
    static double resource(const char* name) { return engine::asNumber(model().mainResources.at(name).getValue()); }
    // Tells only that the file exists, not that its content can be read.
    static bool saved(const std::string& name) { return std::filesystem::exists(engine::documentsDir() / name); }
    // A new game whose tutorial is over, so the ship is saved from now on.
    static void newGameWithoutTutorial()
    {
        // The order matters. The running tutorial holds back the ship's save, so it is finished
        // first, and only then does saveShip() write GameShips.
        model().applicationStart();
        model().startGame({true});
        model().tutorial->finishTutorial();
        model().saveShip();
    }
    // The next run of the program in the same documents folder.
    void restart()
    {
        // Only the memory is dropped; documents and preferences stay. No game is loaded here, so
        // that each test can choose how the next run goes on.
        GameModel::resetInstance();
        model().applicationStart();
    }
    static ObjectList partners()
    {
        // The result is a copy of the list, empty when the stock has no such list. Changing it
        // does not change the stock, though its pointers are the live units.
        const ObjectList* list = ship().stock()->listNamed("partners");
        return list ? *list : ObjectList{};
    }
    static GameObjectPtr buildUnit(const std::string& family, const std::string& id)
    {
        // Builds through the object manager, as a list of one entry that carries just an id.
        // Nothing built gives a null pointer, which callers have to check before they use the
        // unit.
        auto built = model().objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", id}}}), family});
        return built.empty() ? nullptr : built.front();
    }

    engine::testing::TestDriver driver;
    int64_t closed = 0;
};

TEST_F(GameStart, ApplicationStartMakesEveryManagerButLoadsNoGame)
{
    model().applicationStart();
    EXPECT_TRUE(model().analytics && model().objects && model().server && model().events && model().mails &&
                model().times && model().ads && model().tutorial && model().video);
    // Ship, galaxy and resources arrive with startGame(), so between the two calls code has to
    // cope with their absence.
    EXPECT_FALSE(model().getShip());
    EXPECT_FALSE(model().getGalaxy());
    EXPECT_TRUE(model().mainResources.empty());
    EXPECT_TRUE(model().isNewGame());
}

// The first ship's skeleton is read once the first screen is out, once however often the game starts, and never
// by a model gone before then.
TEST_F(GameStart, TheFirstShipsSkeletonIsPreloadedAfterTheFirstFrames)
{
    std::vector<std::string> loaded;
    // The global loader is replaced by one that notes the file asked for and returns no skeleton,
    // so the test counts requests and needs no real animation.
    skeletonObjectLoader() = [&](const Record& params, SkeletonAnimationRule) {
        loaded.push_back(engine::getString(params, "jsonFile"));
        return std::shared_ptr<SkeletonObject>();
    };
    model().applicationStart();
    // The second start comes while the first request is still waiting. It must not queue another
    // one.
    model().applicationStart();
    // Stops one frame short of the limit, so that the single frame after it is the one that
    // triggers the load.
    driver.frames(GameModel::kFramesBeforeSkeletonPreload - 1);
    EXPECT_TRUE(loaded.empty()) << "the first frames do not wait for it";
    driver.frames(1);
    EXPECT_EQ(loaded, std::vector<std::string>{"rocket1.json"});
    // Waits the full span again: a request queued by the second start would show up here as a
    // second entry.
    driver.frames(GameModel::kFramesBeforeSkeletonPreload);
    EXPECT_EQ(loaded.size(), 1u);

    model().applicationStart();
    // The model goes away before the wait is over. A pending callback that outlived it would raise
    // the count to 2.
    GameModel::resetInstance();
    driver.frames(GameModel::kFramesBeforeSkeletonPreload);
    // The replacement refers to the local list, so it has to leave the global before this function
    // returns.
    skeletonObjectLoader() = nullptr;
    EXPECT_EQ(loaded.size(), 1u) << "the model that asked for it is gone";
}

// A ships save that holds no game is no game, and the console says so once, however often the menu asks.
TEST_F(GameStart, AShipsSaveOfNoGameIsReportedOnce)
{
    // A number, an empty list and an empty object are all readable records, yet none describes a
    // ship.
    for (const Record& save : {Record(3), Record::array(), Record::object()}) {
        // The report is made once per model, so every shape needs a new one. With a shared model
        // the second shape would log nothing.
        GameModel::resetInstance();
        model().applicationStart();
        fixture::writeSave("GameShips", save);
        // Capturing starts after the model and the save are in place, so just the lines of the two
        // isNewGame() calls are counted.
        engine::LogCapture log;
        EXPECT_TRUE(model().isNewGame()) << save.dump();
        EXPECT_TRUE(model().isNewGame()) << save.dump();
        EXPECT_EQ(log.lines().size(), 1u) << save.dump();
    }
}

TEST_F(GameStart, ANewGameStartsTheTutorialWithTheStartResourcesAndAHouse)
{
    model().applicationStart();
    model().startGame({true});
    ASSERT_TRUE(model().getShip());
    // These amounts come from the shipped data, so a change of the start resources there has to be
    // followed here.
    EXPECT_EQ(resource("metals"), 250);
    EXPECT_EQ(resource("energy"), 250);
    EXPECT_EQ(resource("food"), 250);
    EXPECT_EQ(resource("science"), 50);
    EXPECT_EQ(resource("bombs"), 1);
    ASSERT_TRUE(model().tutorial->isActive());
    EXPECT_EQ(model().tutorial->currentId, "c_1");
    GameObjectPtr house = ship().buildings()->getBuilding("house");
    ASSERT_TRUE(house);
    EXPECT_EQ(engine::getString(house->customParams(), "position"), "2,3");
    EXPECT_TRUE(ship().buildings()->timerRunning());
    // The cursor stands in the start system; the tutorial keeps the ship from being saved.
    ASSERT_TRUE(model().getGalaxy());
    EXPECT_EQ(model().galaxyCursorPlanetSystemId(), "1");
    EXPECT_FALSE(saved("GameShips"));
    // Events is already on disk at this point, but a game counts as begun only once GameShips
    // holds one. Quitting during the tutorial therefore leads to a new game.
    EXPECT_TRUE(model().isNewGame());
    EXPECT_TRUE(saved("Events"));
    // Every shop present runs as a mail event.
    EXPECT_FALSE(model().events->dataForView("Mails").lists["mailPresent"].empty());
}

TEST_F(GameStart, StartingALoadedGameOnlyRenewsTheTutorial)
{
    model().applicationStart();
    model().startGame({true});
    // Holding the pointers keeps both objects alive, so equality below really means the same
    // object and not a new one at a reused address.
    const GameObjectPtr before = model().getShip();
    const auto cursor = model().getGalaxy();
    // 7 differs from the start amount of 250, so a second loading of the resources would be
    // noticed.
    model().mainResources.at("food").setValue(numberRecord(7));
    model().startGame({true});
    EXPECT_EQ(model().getShip(), before);
    EXPECT_EQ(model().getGalaxy(), cursor);
    EXPECT_EQ(resource("food"), 7);
    EXPECT_FALSE(model().tutorial->isActive());
}

TEST_F(GameStart, ASavedGameComesBackWithItsShipResourcesEventsAndLocation)
{
    newGameWithoutTutorial();
    // Copied as text, because restart() destroys the model that owns this ship.
    const std::string shipUniq = ship().uniqId();
    model().mainResources.at("metals").setValue(numberRecord(123));
    // Setting the value changes memory alone. Without this save the next run would not find 123.
    model().saveMainResources();
    // The location is part of the events' data and not of the ship's, so it is saved through the
    // event manager.
    model().events->space()["planetId"] = "2";
    model().events->saveEvents();
    // Counted before the restart to compare with afterwards. If loading added the shop presents
    // again, the later count would be higher.
    const size_t mails = model().events->dataForView("Mails").lists["mailPresent"].size();
    EXPECT_FALSE(model().isNewGame());

    restart();
    model().startGame();
    EXPECT_EQ(ship().uniqId(), shipUniq);
    EXPECT_EQ(resource("metals"), 123);
    EXPECT_EQ(engine::getId(model().spaceLocation(), "planetId"), "2");
    // The galaxy is built anew in this run, so its current planet must have been picked from the
    // saved location.
    EXPECT_EQ(model().getGalaxy()->planet->id(), "2");
    EXPECT_FALSE(model().tutorial->isActive());
    EXPECT_TRUE(ship().buildings()->getBuilding("house")) << "no second house, the saved one";
    EXPECT_EQ(ship().buildings()->allBuildings().size(), 1u);
    EXPECT_EQ(model().events->dataForView("Mails").lists["mailPresent"].size(), mails) << "no present twice";
}

TEST_F(GameStart, AWipeDeletesTheGameAndEveryVisitedSystemButKeepsTheAccount)
{
    newGameWithoutTutorial();
    // Writes the current system, number 1. The loop below adds stand-alone files for others, which
    // the wipe has to find without their ever having been loaded.
    model().savePlanetSystem();
    for (const char* name : {"GamePlanetSystem_0", "GamePlanetSystem_2", "GamePlanetSystem_3", "user"}) {
        fixture::writeSave(name, Record{{"id", "x"}});
    }
    engine::prefs::setBool("app", "anal_level_firstRaid", true);
    ASSERT_TRUE(saved("GameShips") && saved("GamePlanetSystem_1"));

    // Neither the call without arguments nor an explicit false may delete anything; the wipe needs
    // an explicit true.
    model().removeGameData();
    model().removeGameData({false});
    EXPECT_TRUE(saved("GameShips")) << "only a full removal wipes";

    // The old manager is kept alive on purpose: its address cannot be reused, so a different
    // pointer proves that a new one was made.
    const auto oldObjects = model().objects;
    GameObjectPtr oldShip = model().getShip();
    model().removeGameData({true});
    for (const char* name : {"Events", "UserCircsEvents", "GameShips", "GameGalaxy", "MainResources",
                             "GamePlanetSystem_0", "GamePlanetSystem_1", "GamePlanetSystem_2", "GamePlanetSystem_3"}) {
        EXPECT_FALSE(saved(name)) << name;
    }
    EXPECT_TRUE(saved("user"));
    // Something may still hold the old ship after the wipe, as this test does, so its building
    // timer has to be stopped and not just left to the destructor.
    EXPECT_FALSE(dynamic_cast<GameShip&>(*oldShip).buildings()->timerRunning());
    EXPECT_NE(model().objects, oldObjects);
    EXPECT_FALSE(model().getShip());
    EXPECT_TRUE(model().mainResources.empty());
    // The wipe reaches beyond the documents: the preference set above is cleared as well.
    EXPECT_EQ(engine::prefs::getBool("app", "anal_level_firstRaid"), false);
    EXPECT_EQ(engine::prefs::getString("app", "ship"), "");
    EXPECT_TRUE(model().isNewGame());
}

TEST_F(GameStart, ANewGameKeepsTheImmortalPartnersWithTheirUniqueIds)
{
    newGameWithoutTutorial();
    GameObjectPtr gray = buildUnit("gray", "1");
    GameObjectPtr soldier = buildUnit("soldiers", "3");
    ASSERT_TRUE(gray && soldier);
    // The test means something only if one unit is immortal and the other is not, so this is
    // checked before either goes into the stock.
    ASSERT_TRUE(isUnitImmortal(*gray));
    ASSERT_FALSE(isUnitImmortal(*soldier));
    const auto type = ResourceTypes::type("stock", "partners");
    ship().stock()->addObjectForOption(gray, type);
    ship().stock()->addObjectForOption(soldier, type);
    // The id is kept as text and both pointers are released, so the partner found later can come
    // only from the save.
    const std::string grayUniq = gray->uniqId();
    model().saveShip();
    gray.reset();
    soldier.reset();

    // From the saved game, as the menu does it before any game is loaded.
    restart();
    // Called without startGame(): it has to read the old partners from disk and then begin the new
    // game by itself.
    model().restoreUnitsForNewgame();
    ASSERT_TRUE(model().getShip());
    EXPECT_EQ(ship().id(), "1");
    // Two partners were saved, the gray and the soldier. Just the immortal one passes into the new
    // game.
    ASSERT_EQ(partners().size(), 1u);
    EXPECT_EQ(partners().front()->unitType()->name, "gray");
    EXPECT_EQ(partners().front()->uniqId(), grayUniq);
    EXPECT_TRUE(model().tutorial->isActive());
    EXPECT_EQ(resource("metals"), 250);
}

TEST_F(GameStart, ChangingTheShipKeepsStockBuildingsAndTheBomb)
{
    newGameWithoutTutorial();
    GameObjectPtr gray = buildUnit("gray", "1");
    ship().stock()->addObjectForOption(gray, ResourceTypes::type("stock", "partners"));
    ship().setCurrentGeneratedValue(1);
    GameObjectPtr house = ship().buildings()->getBuilding("house");
    const GameObjectPtr old = model().getShip();
    GameObjectPtr model2 = buildUnit("shopships", "2");
    ASSERT_TRUE(model2);

    // The second argument is the shop's object for the new model. The ship's own contents are
    // moved over, while its features come from that object.
    model().changeShip({"2", model2});
    ASSERT_NE(model().getShip(), old);
    EXPECT_EQ(ship().id(), "2");
    // Both ships now refer to the same house, so the old timer has to stop when the new one runs.
    EXPECT_FALSE(dynamic_cast<GameShip&>(*old).buildings()->timerRunning());
    EXPECT_TRUE(ship().buildings()->timerRunning());
    EXPECT_EQ(ship().buildings()->getBuilding("house"), house) << "the live building itself";
    EXPECT_EQ(ship().currentGeneratedValue(), 1);
    ASSERT_EQ(partners().size(), 1u);
    EXPECT_EQ(partners().front()->uniqId(), gray->uniqId());
    auto* shopStock = dynamic_cast<GameShipBase&>(*model2).moduleWithType(ResourceTypes::type("ship", "stock"));
    const auto energy = ResourceTypes::type("features", "energy");
    ASSERT_TRUE(shopStock);
    // The contents of the stock moved over, but its energy is that of the shop's model and not the
    // old ship's.
    EXPECT_EQ(ship().stock()->getCurrentObjectForOption(energy)->getValue(),
              shopStock->getCurrentObjectForOption(energy)->getValue());
    // The save keeps the ship under its old key "1" and changes the id inside the entry to "2".
    // Key and model id are therefore different things.
    EXPECT_EQ(fixture::readSave("GameShips")->at("ships")["1"]["id"], "2");
}

TEST_F(GameStart, ChangingTheShipDuringTheTutorialChangesNothing)
{
    model().applicationStart();
    model().startGame({true});
    const GameObjectPtr old = model().getShip();
    model().changeShip({"2", buildUnit("shopships", "2")});
    EXPECT_EQ(model().getShip(), old);
    EXPECT_FALSE(saved("GameShips"));
}

TEST_F(GameStart, ChangingTheShipOverASaveOfAnotherShapeKeepsTheShipWithOneLine)
{
    // From the outside in, each shape breaks at a deeper level: ships as a list, a ship as text,
    // params as a list, and a plain number as a module's entry.
    const Record shapes[] = {
        Record{{"currentId", "1"}, {"ships", Record::array({1, 2})}},
        Record{{"currentId", "1"}, {"ships", {{"1", "a ship"}}}},
        Record{{"currentId", "1"}, {"ships", {{"1", {{"id", "1"}, {"params", Record::array()}}}}}},
        Record{{"currentId", "1"}, {"ships", {{"1", {{"id", "1"}, {"params", {{"capacity", 7}}}}}}}},
    };
    for (const Record& shape : shapes) {
        GameModel::resetInstance();
        fixture::clearDocuments();
        // During the tutorial the ship's own save writes nothing: the file stays as another version left it.
        model().applicationStart();
        model().startGame({true});
        const GameObjectPtr old = model().getShip();
        saveObject(SaveObjectParams{"GameShips", shape});
        // Starting the game may log lines of its own, so capturing begins just before the call
        // under test.
        engine::LogCapture log;
        model().changeShip({"2", buildUnit("shopships", "2")});
        EXPECT_EQ(model().getShip(), old) << shape.dump();
        EXPECT_EQ(log.lines().size(), 1u) << shape.dump();
    }
}

TEST_F(GameStart, DamagedSavesReadAsTheirFallbackWithOneLine)
{
    newGameWithoutTutorial();
    // A planet away from the start is saved first. Its absence at the end shows that the location
    // is the fallback and not the old one.
    model().events->space()["planetId"] = "3";
    model().events->saveEvents();
    for (const char* name : {"GameShips", "MainResources", "Events"}) {
        ASSERT_TRUE(engine::writeFileAtomic(engine::documentsDir() / name, "not a save at all").ok);
    }
    restart();
    engine::LogCapture log;
    model().startGame();
    ASSERT_TRUE(model().getShip()) << "the start ship";
    EXPECT_EQ(resource("metals"), 250);
    EXPECT_EQ(engine::getId(model().spaceLocation(), "planetSystemId"), "1");
    EXPECT_FALSE(engine::hasField(model().spaceLocation(), "planetId"));
    // Lines are counted by file name and not in total, so unrelated lines do not matter, but a
    // file reported twice or not at all does.
    for (const char* name : {"GameShips", "MainResources", "Events"}) {
        size_t lines = 0;
        for (const auto& line : log.lines()) {
            lines += line.find(name) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(lines, 1u) << name;
    }
}

// A scene of the back key's tests: an open window or not, and what its own close steps answer.
class BackKeyScene : public PanelsScene {
public:
    bool hasOpenWindow() const override { return window; }
    // Answers true every time, meaning that the window has dealt with the key.
    std::optional<bool> windowManualOnPressClose() override
    {
        ++windowCloses;
        return true;
    }
    std::optional<bool> sceneManualOnPressClose() override
    {
        ++sceneCloses;
        return sceneAnswer;
    }
    bool window = false;
    // Set by each case. Empty stands for a scene that gives no answer, which is different from
    // answering false.
    std::optional<bool> sceneAnswer;
    int windowCloses = 0;
    int sceneCloses = 0;
};

TEST_F(GameStart, TheAndroidBackKeyClosesWhatItMayElseAsksToLeave)
{
    platform_android = true;
    model().applicationStart();
    auto scene = std::make_shared<BackKeyScene>();
    std::string withWindowRow;
    std::string withoutWindowRow;
    // The views are taken from the default configuration and not named here. The last row of each
    // kind wins, and a row without the setting counts as false.
    for (const PanelViewRow& row : PanelsConfig::defaults().views) {
        (row.manualOnPressClose.value_or(false) ? withWindowRow : withoutWindowRow) = row.view;
    }
    ASSERT_FALSE(withWindowRow.empty());
    ASSERT_FALSE(withoutWindowRow.empty());

    struct Case {
        std::string view;
        bool window;
        std::optional<bool> sceneAnswer;
        bool asks;
    };
    // With a window open, the row decides: the first view closes it, the second asks even though
    // its scene would answer true. Without a window the scene decides: true closes, false asks. A
    // view without a row and without an answer asks too.
    const std::vector<Case> cases = {
        {withWindowRow, true, std::nullopt, false},     {withoutWindowRow, true, true, true},
        {withoutWindowRow, false, true, false},         {withoutWindowRow, false, false, true},
        {"GameViews.NoRow", false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        scene->window = c.window;
        scene->sceneAnswer = c.sceneAnswer;
        model().currentActiveViewData = {c.view, scene};
        driver.pressKey("back");
        EXPECT_EQ(driver.openAlert() != nullptr, c.asks) << c.view << " window " << c.window;
        if (driver.openAlert()) {
            EXPECT_EQ(driver.openAlert()->message, LOC("main.alert.exitTitle"));
            ASSERT_EQ(driver.openAlert()->buttons.size(), 2u);
            // Answers count from 1, so this is the second button. It also clears the alert,
            // without which the next case would see the old one.
            driver.answerAlert(2);
        }
    }
    EXPECT_FALSE(driver.quitRequested()) << "the second button stays";
    // With no active view there is nothing to close, so the key goes straight to the question, and
    // the first button quits.
    model().currentActiveViewData = {};
    driver.pressKey("back");
    driver.answerAlert(1);
    EXPECT_TRUE(driver.quitRequested());
}

TEST_F(GameStart, OnDesktopTheModelLeavesTheBackKeyAlone)
{
    // No view is active here, the very state in which Android asks to leave, yet the key opens
    // nothing.
    model().applicationStart();
    driver.pressKey("back");
    EXPECT_FALSE(driver.openAlert());
}

} // namespace
