// The first game's tutorial on the home planet, on the shipped data through the screen on the headless backend:
// the house, the battle it leads to played through its own steps, the free factory on the cell the battle cleared
// and the last steps, after which the side panel shows and the saved ship holds everything built meanwhile, through
// the real house and factory windows.
#include "TutorialEnd.hpp"
#include "support/HouseTutorial.hpp"
#include "support/PlanetGame.hpp"
#include "support/StandInScreen.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GameViews/FactoryView.hpp"
#include "Utils/Locales.hpp"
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

    engine::testing::TestDriver driver;
    std::vector<std::string> design;
};

TEST_F(PlanetTutorialRoad, TheHouseThenTheBattleThenTheFactoryAndTheShip)
{
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    driver.advanceMs(800);

    // the house
    EXPECT_TRUE(housetutorial::handOnHole(driver, "circle_3"));
    EXPECT_TRUE(housetutorial::holeInside(driver, "circle_3", driver.find("cellButton_2,3")));
    tutorialend::tapAt(driver, tutorialend::kHouseHoleX, tutorialend::kCellHoleY);
    EXPECT_EQ(tutorialend::tutorial().currentId, "c_4");
    // each panel step's hole lies on the button it asks for: the tap lands on the button, through the mask
    driver.advanceMs(400);
    tutorialend::tapThrough(driver, "onenterbutton");
    // the house window's own steps end at the battle's
    housetutorial::playHouseSteps(driver);
    driver.advanceMs(400);
    ASSERT_TRUE(scene->tutorialMask) << "the planet shows the battle's step";
    EXPECT_EQ(std::count(design.begin(), design.end(), "tutor:step3"), 1);
    EXPECT_EQ(std::count(design.begin(), design.end(), "tutor:step4"), 1);
    EXPECT_FALSE(loadObject(LoadObjectParams("GameShips"))) << "the house saves nothing during the tutorial";

    ASSERT_NO_FATAL_FAILURE(tutorialend::playBattleFactoryAndLastSteps(driver, scene));
    EXPECT_EQ(std::count(design.begin(), design.end(), "tutor:step9"), 1);
    const Record factoryRecord = savedBuildingAt("4,3");
    EXPECT_EQ(engine::getString(factoryRecord, "id"), "factory_1") << "the saved ship holds the tutorial's factory";
    EXPECT_FALSE(savedBuildingAt("2,3").is_null()) << "and the first house";
    const std::optional<Record> ships = loadObject(LoadObjectParams("GameShips"));
    ASSERT_TRUE(ships);
    const Record stock =
        planetgame::findRecord(*ships, [](const Record& record) { return record.contains("components"); });
    ASSERT_TRUE(stock.is_object());
    EXPECT_EQ(stock["components"].size(), tutorialend::stockList("components").size()) << "and the loot's components";
    EXPECT_EQ(stock["trophies"].size(), 1u);
}

TEST_F(PlanetTutorialRoad, TheNewGamesLakeLiesOnACellOfItsOwn)
{
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    driver.advanceMs(800);
    PlanetViewModel& model = *scene->model();
    std::vector<PlanetTileData*> lakes;
    for (const auto& [key, cell] : model.getTileDataArray()) {
        if (cell->getTileType()->name == "hole_0") {
            lakes.push_back(cell.get());
        }
    }
    ASSERT_EQ(lakes.size(), 1u) << "the home planet has its lake";
    PlanetTileData& lake = *lakes.front();
    const std::string at = positionKey(lake.position);
    for (const char* content : {"questData", "battleData", "wallsData"}) {
        EXPECT_FALSE(engine::hasField(lake.cellParams(), content)) << content << " on the lake at " << at;
    }
    EXPECT_FALSE(model.otherUnitInTile(lake)) << "a building on the lake at " << at;
    ASSERT_TRUE(model.tileUnitShip);
    EXPECT_NE(model.tileUnitShip->position, lake.position);
    // drawn as water alone: the tile's picture and no marker pole over it
    auto* shown = dynamic_cast<PlanetCellView*>(scene->view->findByName("cell_" + at));
    ASSERT_TRUE(shown && shown->typeView);
    EXPECT_EQ(shown->typeView->numChildren(), 1u);
}

// The house's steps in each language: every title stays inside the window and clear of its close cross.
class HouseStepTitles : public PlanetTutorialRoad, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override
    {
        loadLocales("en");
        PlanetTutorialRoad::TearDown();
    }
    // The titles of the mask on show against the house window's frame and cross.
    void expectTitlesFit(const ConverterView& house, const std::string& step)
    {
        ASSERT_TRUE(house.tutorialMask) << step;
        const engine::Bounds frame = house.pageWindow()->contentBounds();
        const engine::Bounds cross = house.pageWindow()->closeBtn->contentBounds();
        int titles = 0;
        for (size_t i = 0; i < house.tutorialMask->numChildren(); ++i) {
            auto* title = dynamic_cast<ui::TextObject*>(house.tutorialMask->child(i).get());
            if (!title) {
                continue;
            }
            ++titles;
            const engine::Bounds b = title->contentBounds();
            EXPECT_TRUE(b.xMax <= cross.xMin || b.yMin >= cross.yMax)
                << step << ": \"" << title->getText() << "\" runs under the close cross, to x " << b.xMax;
            EXPECT_TRUE(b.xMin >= frame.xMin && b.xMax <= frame.xMax) << step << ": \"" << title->getText() << "\"";
        }
        EXPECT_EQ(titles, 1) << step;
    }
};

TEST_P(HouseStepTitles, FitBesideTheCloseCross)
{
    localesLanguage = GetParam();
    loadLocales(GetParam());
    auto scene = planetgame::enterPlanet();
    ASSERT_TRUE(scene);
    driver.advanceMs(800);
    tutorialend::tapAt(driver, tutorialend::kHouseHoleX, tutorialend::kCellHoleY);
    driver.advanceMs(400);
    tutorialend::tapThrough(driver, "onenterbutton");
    const std::shared_ptr<ConverterView> house = housetutorial::openHouse();
    ASSERT_TRUE(house);
    driver.advanceMs(600);
    for (const char* key : {"rect_5", "rect_6", "rect_7"}) {
        ASSERT_NO_FATAL_FAILURE(expectTitlesFit(*house, housetutorial::currentStep()));
        ASSERT_TRUE(driver.tap(std::string("manual.") + key));
        driver.advanceMs(500);
    }
    ASSERT_NO_FATAL_FAILURE(expectTitlesFit(*house, housetutorial::currentStep()));
    for (int i = 0; i < 40 && house->tutorialMask; ++i) {
        driver.advanceMs(250);
    }
    for (int placed = 0; placed < 3; ++placed) {
        size_t tile = 0;
        while (tile < house->implantTiles().size() && house->implantTiles()[tile].offer.count == 0) {
            ++tile;
        }
        ASSERT_LT(tile, house->implantTiles().size());
        ASSERT_TRUE(driver.tap("houseImplantTap_" + std::to_string(tile + 1)));
        driver.advanceMs(400);
    }
    ASSERT_NO_FATAL_FAILURE(expectTitlesFit(*house, housetutorial::currentStep()));
    ASSERT_TRUE(driver.tap("manual.rect_9"));
    driver.advanceMs(500);
    ASSERT_EQ(housetutorial::currentStep(), "c_10");
    expectTitlesFit(*house, "c_10");
}

INSTANTIATE_TEST_SUITE_P(Languages, HouseStepTitles, ::testing::Values("en", "ru", "de"));

} // namespace
