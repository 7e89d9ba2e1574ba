// The first game's tutorial on the home planet, on the shipped data through the screen on the headless backend:
// the house, the battle it leads to played through its own steps, the free factory on the cell the battle cleared
// and the last steps, after which the side panel shows and the saved ship holds everything built meanwhile, through
// the real house and factory windows.
#include "ShownBattle.hpp"
#include "support/HouseTutorial.hpp"
#include "support/PlanetGame.hpp"
#include "support/StandInScreen.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GameViews/FactoryView.hpp"
#include "Utils/gameui/ResultPopups.hpp"
#include "app/ScreenRegistry.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Record;

constexpr float kCellHoleY = 375 + 60;
constexpr float kHouseHoleX = 667 - 236, kBattleHoleX = 667 + 236;

class PlanetTutorialRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        planetgame::clearDocuments();
        engine::seedRandom(27);
        // a new game, landed on the home planet as the space map's tutorial leaves it
        GameModel& model = planetgame::startApplication();
        ASSERT_TRUE(model.isNewGame());
        model.startGame({true});
        ASSERT_TRUE(model.tutorial && model.tutorial->isActive());
        model.setSpaceLocation(planetgame::homePlanet());
        model.updateGalaxy();
        model.tutorial->currentId = "c_3";
        engine::modules::registerModule(PlanetView::kPath, [] { return std::make_shared<PlanetView>(); });
        registerBattleScreens();
        standin::reset();
        engine::modules::registerModule(ConverterView::kPath, [] { return std::make_shared<ConverterView>(); });
        engine::modules::registerModule(FactoryView::kPath, [] { return std::make_shared<FactoryView>(); });
        GameModel::instance().analytics->setDesignEventSink(
            [this](const Record& data) { design.push_back(engine::getString(data, "eventId")); });
        planetgame::showPanels();
    }
    void TearDown() override
    {
        engine::scenes::removeScene("GameViews.BattleView");
        standin::reset();
        // the house's hint queued by its close cross would hold the next play's pop-ups
        gameui::resetResultQueues();
        planetgame::endGame();
        planetgame::clearDocuments();
    }
    static ManagerTutorial& tutorial() { return *GameModel::instance().tutorial; }
    void tap(float x, float y)
    {
        driver.tapAt(x, y);
        driver.advanceMs(400);
    }
    void tap(const std::string& name)
    {
        ASSERT_TRUE(driver.tap(name)) << name;
        driver.advanceMs(400);
    }
    // A tap at the centre of what a step asks for, as the player aims at it: the mask above takes it.
    void tapThrough(const std::string& name)
    {
        engine::DisplayObject* target = driver.find(name);
        ASSERT_TRUE(target) << name;
        const engine::Bounds box = target->contentBounds();
        tap((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
    }
    static Record savedBuildingAt(const std::string& position)
    {
        const std::optional<Record> ships = loadObject(LoadObjectParams("GameShips"));
        return ships ? planetgame::findRecord(
                           *ships,
                           [&](const Record& record) {
                               const Record& custom = engine::field(engine::field(record, "params"), "customParams");
                               return record.contains("id") && engine::getString(custom, "position") == position;
                           })
                     : Record();
    }

    static ObjectList& stockList(const std::string& name)
    {
        return *dynamic_cast<GameShip&>(*GameModel::instance().getShip()).stock()->listNamed(name);
    }

    engine::testing::TestDriver driver;
    std::vector<std::string> design;
};

TEST_F(PlanetTutorialRoad, TheHouseThenTheBattleThenTheFactoryAndTheShip)
{
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    driver.advanceMs(800);
    const Record tutorialBattle = engine::field(planetgame::cellAt("4,3")->customParams(), "battleData");
    ASSERT_TRUE(tutorialBattle.is_object()) << "the tutorial's battle waits at 4,3";

    // the house
    tap(kHouseHoleX, kCellHoleY);
    EXPECT_EQ(tutorial().currentId, "c_4");
    // each panel step's hole lies on the button it asks for: the tap lands on the button, through the mask
    driver.advanceMs(400);
    tapThrough("onenterbutton");
    // the house window's own steps end at the battle's
    housetutorial::playHouseSteps(driver);
    driver.advanceMs(400);
    ASSERT_TRUE(scene->tutorialMask) << "the planet shows the battle's step";
    EXPECT_EQ(std::count(design.begin(), design.end(), "tutor:step3"), 1);
    EXPECT_EQ(std::count(design.begin(), design.end(), "tutor:step4"), 1);
    EXPECT_FALSE(loadObject(LoadObjectParams("GameShips"))) << "the house saves nothing during the tutorial";

    // the battle: the tutorial places the first unit, the rest are dragged, the ship's gun fires at the enemy,
    // the ship's step is handed to the player, and the won battle leaves the factory's step
    ManagerEvents& events = *GameModel::instance().events;
    const size_t before = events.events().size();
    tap(kHouseHoleX, kCellHoleY);
    EXPECT_EQ(events.events().size(), before) << "only the battle's hole starts it";
    tap(kBattleHoleX, kCellHoleY);
    EXPECT_EQ(tutorial().currentId, "c_12");
    ASSERT_EQ(events.events().size(), before + 1);
    const Record& battle = events.events().back()->data();
    EXPECT_EQ(engine::getString(battle, "t"), "battle");
    EXPECT_EQ(engine::field(battle, "params"), tutorialBattle);
    EXPECT_EQ(engine::getString(engine::field(battle, "initParams"), "cellPosition"), "4,3");
    scene.reset();
    ASSERT_TRUE(shownbattle::await(driver));
    ASSERT_TRUE(shownbattle::placing());
    driver.advanceMs(1600);
    EXPECT_EQ(shownbattle::firstRowPosition(), (std::pair{2, 3})) << "the tutorial places the first unit";
    ASSERT_TRUE(shownbattle::dragSquad(driver));
    const std::optional<double> untouched = shownbattle::poolsAt(5, 2);
    ASSERT_TRUE(untouched) << "the tutorial's enemy stands on 5,2";
    for (int i = 0; i < 40 && tutorial().currentId != "c_15"; ++i) {
        driver.advanceMs(250);
    }
    EXPECT_LT(shownbattle::poolsAt(5, 2).value_or(0), *untouched) << "the ship's gun hit the enemy";
    ASSERT_EQ(tutorial().currentId, "c_15") << "the ship's step is handed over";
    ASSERT_TRUE(driver.find("battleTutorialMask"));
    ASSERT_TRUE(driver.tap("manual.rect_15"));
    driver.advanceMs(400);
    EXPECT_FALSE(driver.find("battleTutorialMask"));
    shownbattle::weaken(false);
    ASSERT_TRUE(shownbattle::playToTheEnd(driver));
    driver.advanceMs(1000);
    EXPECT_EQ(tutorial().currentId, "c_16");
    ASSERT_TRUE(shownbattle::closeResult(driver));
    for (int i = 0; i < 20 && engine::scenes::currentSceneName() != PlanetView::kPath; ++i) {
        driver.advanceMs(250);
    }
    EXPECT_FALSE(engine::hasField(planetgame::cellAt("4,3")->customParams(), "battleData")) << "the cell is won";
    const double metals = planetgame::balance("metals");
    scene = std::dynamic_pointer_cast<PlanetView>(engine::scenes::getScene(PlanetView::kPath));
    ASSERT_TRUE(scene);
    driver.advanceMs(800);
    tap(kBattleHoleX, kCellHoleY);
    EXPECT_EQ(tutorial().currentId, "c_17");
    tapThrough("buildButton");
    EXPECT_EQ(tutorial().currentId, "c_18");
    driver.advanceMs(1000);
    EXPECT_EQ(planetgame::balance("metals"), metals) << "the tutorial's factory is free";
    ASSERT_EQ(stockList("trophies").size(), 2u) << "the battle left two gray trophies";
    tapThrough("onenterbutton");
    ASSERT_TRUE(engine::modules::isLoaded(FactoryView::kPath)) << "the factory window opens";
    const auto factory = engine::modules::load<FactoryView>(FactoryView::kPath);
    EXPECT_EQ(tutorial().currentId, "c_19");
    ASSERT_TRUE(factory->tutorialMask) << "the factory's step shows";
    EXPECT_EQ(factory->model()->_category, "demount");
    ASSERT_TRUE(factory->model()->_unitdemount) << "the gray group is selected";
    EXPECT_EQ(factory->model()->_unitdemount->id(), "1");
    const double energy = planetgame::balance("energy");
    tapThrough("factoryAction");
    EXPECT_EQ(tutorial().currentId, "c_20");
    EXPECT_EQ(planetgame::balance("energy"), energy) << "the tutorial's dismantling is free";
    ASSERT_TRUE(driver.find("factoryLootTitle")) << "the loot panel shows";
    const size_t components = stockList("components").size();
    tap(100, 700);
    EXPECT_EQ(stockList("trophies").size(), 1u) << "one gray trophy is left";
    EXPECT_GT(stockList("components").size(), components) << "the loot is in the stock";
    EXPECT_FALSE(factory->tutorialMask);
    EXPECT_EQ(std::count(design.begin(), design.end(), "tutor:step9"), 1);
    tap("factoryClose");
    EXPECT_FALSE(engine::modules::isLoaded(FactoryView::kPath));
    EXPECT_EQ(tutorial().currentId, "c_21");
    EXPECT_FALSE(loadObject(LoadObjectParams("GameShips"))) << "nothing saved during the tutorial";

    // the last steps: any tap moves on
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(scene->tutorialMask) << i;
        tap(60.f + 300.f * static_cast<float>(i), 700);
    }
    EXPECT_FALSE(tutorial().isActive());
    driver.advanceMs(600);
    auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
    ASSERT_TRUE(side);
    EXPECT_TRUE(side->isShowed);
    EXPECT_TRUE(driver.find("menu") || !side->buttons.empty());
    const Record factoryRecord = savedBuildingAt("4,3");
    EXPECT_EQ(engine::getString(factoryRecord, "id"), "factory_1") << "the saved ship holds the tutorial's factory";
    EXPECT_FALSE(savedBuildingAt("2,3").is_null()) << "and the first house";
    const std::optional<Record> ships = loadObject(LoadObjectParams("GameShips"));
    ASSERT_TRUE(ships);
    const Record stock =
        planetgame::findRecord(*ships, [](const Record& record) { return record.contains("components"); });
    ASSERT_TRUE(stock.is_object());
    EXPECT_EQ(stock["components"].size(), stockList("components").size()) << "and the loot's components";
    EXPECT_EQ(stock["trophies"].size(), 1u);
}

} // namespace
