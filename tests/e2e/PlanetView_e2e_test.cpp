// The planet on the shipped data, through the screen on the headless backend: a saved game opened on the home
// planet as the main menu's "continue" does, a farm's harvest collected with a tap, the full stock's message, and
// a quest dialogue over the planet that gives the panels back when it ends.
#include "support/PlanetGame.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::Record;

// Opens a resumed game on the planet and checks what taps, passing time and events do to the scene
// and to the model beneath it. SetUp saves two farms and a plant and continues from that save, so
// the tests work on buildings read back from it. A test then enters the planet, with a game event
// in the scene's parameters if it needs one, and moves time only through the driver. The model,
// the globals, the scenes and the saved documents are shared by the whole process, so TearDown
// resets them.
class PlanetRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        planetgame::clearDocuments();
        // A fixed seed keeps the random choices of a run repeatable.
        engine::seedRandom(26);
        ASSERT_TRUE(planetgame::loadGame());
        // a saved game with a farm, a plant and a second farm on the home planet
        planetgame::ship()->buildings()->allBuildings().clear();
        ASSERT_TRUE(planetgame::addBuilding("farm_1", "1,2"));
        ASSERT_TRUE(planetgame::addBuilding("plant_1", "4,3"));
        ASSERT_TRUE(planetgame::addBuilding("farm_1", "5,1"));
        planetgame::saveGame();
        // a new run resumes it
        ASSERT_TRUE(planetgame::continueGame());
        planetgame::showPanels();
    }
    void TearDown() override
    {
        // The scene is removed while the model and the globals it works with still exist; they are
        // reset after it.
        engine::scenes::removeScene(PlanetView::kPath);
        GameModel::resetInstance();
        resetGlobals();
        planetgame::clearDocuments();
    }
    // Finds a building of any kind by its cell, so the plant is fetched through it too. Gives null
    // when the cell has no building, which callers check before use.
    std::shared_ptr<GameBuilding> farmAt(const std::string& position)
    {
        for (const GameObjectPtr& building : planetgame::ship()->buildings()->allBuildings()) {
            if (engine::getString(building->customParams(), "position") == position) {
                return std::dynamic_pointer_cast<GameBuilding>(building);
            }
        }
        return nullptr;
    }
    // False means either no bubble or no such unit on the planet, so a test that expects false
    // should first make sure that the unit is there.
    static bool bubbleShown(const PlanetView& scene, const std::string& unitName)
    {
        auto* view = dynamic_cast<PlanetUnitView*>(scene.view->findByName(unitName));
        return view && view->resourceUpdatesView;
    }

    engine::testing::TestDriver driver;
};

TEST_F(PlanetRoad, ASavedGameOpensOnTheHomePlanetAndATapCollectsEveryFarm)
{
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    driver.advanceMs(300);
    EXPECT_EQ(engine::scenes::currentSceneName(), PlanetView::kPath);
    ASSERT_TRUE(driver.find("unit_1,2")) << "the saved farm stands on its cell";
    ASSERT_TRUE(driver.find("unit_4,3"));
    ASSERT_TRUE(driver.find("ship"));
    auto farm = farmAt("1,2");
    auto other = farmAt("5,1");
    auto plant = farmAt("4,3");
    ASSERT_TRUE(farm && other && plant);
    // The farm may or may not have produced enough by the time the scene opens, so the bubble is
    // compared with its threshold of 4 units instead of a fixed answer.
    EXPECT_EQ(bubbleShown(*scene, "unit_1,2"), farm->currentGeneratedValue() >= 4);

    // Ten minutes of play.
    driver.advanceMs(600'000);
    const int64_t produced = farm->currentGeneratedValue();
    ASSERT_GE(produced, 4);
    EXPECT_TRUE(bubbleShown(*scene, "unit_1,2"));
    // These amounts are read before the tap, which sets both farms back to zero.
    const int64_t otherProduced = other->currentGeneratedValue();
    const int64_t plantProduced = plant->currentGeneratedValue();
    const int64_t store = farm->currentStoreValue();

    const double food = planetgame::balance("food");
    ASSERT_TRUE(driver.tap("unitButton_1,2"));
    // The exact sum holds only while the stock has room for both harvests; at capacity the tap
    // collects nothing, as the next test shows.
    EXPECT_EQ(planetgame::balance("food"), food + static_cast<double>(produced + otherProduced))
        << "a tap on one farm collects both farms";
    EXPECT_TRUE(driver.find("flyingBubble")) << "the harvest flies to the resource panel";
    EXPECT_EQ(farm->currentGeneratedValue(), 0);
    // The store is a supply that collecting uses up: it falls by the harvested amount and not when
    // the units are produced.
    EXPECT_EQ(farm->currentStoreValue(), store - produced);
    EXPECT_EQ(other->currentGeneratedValue(), 0);
    EXPECT_EQ(plant->currentGeneratedValue(), plantProduced) << "the plant is not a farm";
    // Nothing here asks for a save, so the document can match the balance only if the tap itself
    // wrote it.
    const std::optional<Record> saved = loadObject(LoadObjectParams("MainResources"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(engine::getNumber(*saved, "food"), planetgame::balance("food"));
    EXPECT_FALSE(bubbleShown(*scene, "unit_1,2")) << "the bubble goes";
}

TEST_F(PlanetRoad, AtFoodCapacityTheTapTellsTheStockIsFull)
{
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    driver.advanceMs(600'000);
    const ResourceType* food = ResourceTypes::type("features", "food");
    const double capacity = GameModel::instance().mainResourceCapacity(food);
    // The stock is filled after the ten minutes and just before the tap, so it stands exactly at
    // capacity when the harvest is tried.
    GameModel::instance().mainResources.at("food").setValue(capacity);
    auto farm = farmAt("1,2");
    const int64_t produced = farm->currentGeneratedValue();
    // The bubble must be there, since a tap on a farm without one opens its information panel
    // instead of collecting.
    ASSERT_TRUE(bubbleShown(*scene, "unit_1,2"));
    ASSERT_TRUE(driver.tap("unitButton_1,2"));
    driver.frames(30);
    EXPECT_TRUE(driver.isShown(LOC("alert.incmaks")));
    EXPECT_EQ(planetgame::balance("food"), capacity);
    EXPECT_EQ(farm->currentGeneratedValue(), produced) << "nothing is lowered";
}

TEST_F(PlanetRoad, AQuestOverThePlanetGivesThePanelsBackWhenItEnds)
{
    // the running quest of the events list, as the main menu resumes it
    auto event = GameModel::instance().events->addEvent(
        GameModel::instance().events->newEvent(Record{{"t", "quest"}, {"dialogId", "1"}, {"conversationId", "20"}}));
    gameui::SceneParams params;
    params.objects["gameEvent"] = event;
    auto scene = planetgame::enterPlanet(params);
    ASSERT_TRUE(scene);
    driver.advanceMs(1300);
    auto* panel = dynamic_cast<gameui::ResourcePanelView*>(GLOBALS.panel.get());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(engine::modules::isLoaded(DialogView::kPath)) << "the quest opens over the planet";
    EXPECT_FALSE(panel->isShowed) << "the dialogue hides the panels";
    // In this conversation the second answer ends the dialogue, which finishes the event and lets
    // the planet show the panels again.
    ASSERT_TRUE(driver.tap("answer_2"));
    driver.frames(3);
    EXPECT_TRUE(event->finished());
    EXPECT_TRUE(panel->isShowed) << "the planet's result handler restores them";
    EXPECT_EQ(engine::scenes::currentSceneName(), PlanetView::kPath);
}

TEST_F(PlanetRoad, ABattleEventGoesToTheBattleAtOnceWhichDoesNotExistYet)
{
    // The capture must exist before the planet is entered, because the jump to the battle follows
    // from the entry itself.
    engine::LogCapture log;
    gameui::SceneParams params;
    params.objects["gameEvent"] = GameModel::instance().events->newEvent(Record{{"t", "battle"}});
    ASSERT_TRUE(planetgame::enterPlanet(params));
    driver.advanceMs(400);
    bool named = false;
    for (const std::string& line : log.lines()) {
        named = named || line.find("GameViews.BattleView") != std::string::npos;
    }
    EXPECT_TRUE(named) << "the unknown scene is named on the console";
    EXPECT_EQ(engine::scenes::currentSceneName(), PlanetView::kPath);
}

TEST_F(PlanetRoad, AfterHideNoHookStaysOnABuildingOrTheShip)
{
    ASSERT_TRUE(planetgame::enterPlanet());
    driver.advanceMs(300);
    // An empty screen serves as the destination, so whatever changes on the buildings comes from
    // the planet being hidden.
    engine::modules::registerModule("Tests.Elsewhere", [] { return std::make_shared<gameui::SceneScreen>(); });
    ASSERT_TRUE(engine::scenes::gotoScene("Tests.Elsewhere"));
    driver.frames(2);
    EXPECT_FALSE(engine::scenes::getScene(PlanetView::kPath)) << "the planet removes itself";
    for (const GameObjectPtr& building : planetgame::ship()->buildings()->allBuildings()) {
        // The buildings and the ship belong to the model and outlive the scene, so a callback left
        // on them would reach into views that are gone. The cast to a reference throws if a
        // building is of another type.
        EXPECT_FALSE(dynamic_cast<GameBuilding&>(*building).resourceUpdatesTimerCallback) << building->id();
    }
    EXPECT_FALSE(planetgame::ship()->resourceUpdatesTimerCallback);
    // the production timer keeps running without drawing
    driver.advanceMs(5000);
}

} // namespace
