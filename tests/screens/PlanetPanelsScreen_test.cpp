// The planet's bottom panels drawn with the shipped data: the build panel with a farm previewed half transparent
// on its yellow cell, the information panel of a farm with an empty store, and a workshop's description under its
// title in every language.
#include "PlanetScreenFixture.hpp"
#include "ScreenShapes.hpp"

#include "GameViews/PlanetView/PlanetGrid.hpp"
#include "Utils/Constants.hpp"

namespace {

using namespace screentest;

class PlanetPanelsScreen : public PlanetScreenTest {
protected:
    void SetUp() override
    {
        PlanetScreenTest::SetUp();
        ASSERT_TRUE(planetgame::loadBareHome(28));
        planetgame::setCell("2,3");
        farm = planetgame::addBuilding("farm_1", "4,3");
        ASSERT_TRUE(farm);
        planetgame::showPanels();
        enter();
    }
    void TearDown() override
    {
        localesLanguage = "en";
        loadLocales("en");
        setScreenMetrics({});
        PlanetScreenTest::TearDown();
    }
    // The bare home planet anew in another language, with the ship on `cell` and `building` (when given) on it.
    bool freshHome(const char* code, const char* cell, const char* building = nullptr)
    {
        scene.reset();
        planetgame::endGame();
        if (!planetgame::loadBareHome(28)) {
            return false;
        }
        localesLanguage = code;
        loadLocales(code);
        planetgame::setCell(cell);
        if (building != nullptr && !planetgame::addBuilding(building, cell)) {
            return false;
        }
        planetgame::showPanels();
        enter();
        return true;
    }
    std::shared_ptr<GameBuilding> farm;
};

TEST_F(PlanetPanelsScreen, TheBuildPanelWithAFarmPreviewedOnItsCell)
{
    ASSERT_TRUE(driver.tap("cellButton_2,3"));
    run(30);
    ASSERT_TRUE(driver.tap("arrange_farm_1"));
    run(5);
    draw("planet_build_panel");
    // the selected cell's yellow beside the preview, just above the panel
    const float cellX = static_cast<float>(centerX - planetgrid::kCellWidth);
    bool yellow = false;
    for (float x = cellX - 130; x < cellX - 60 && !yellow; x += 2) {
        for (float y = 440; y < 485 && !yellow; y += 2) {
            const Rgba p = pixel(x, y);
            yellow = p[0] > p[2] + 80 && p[1] > p[2] + 80;
        }
    }
    EXPECT_TRUE(yellow);
    // the panel covers the screen's bottom
    const Rgba panel = pixel(40, 720);
    const Rgba above = pixel(40, 450);
    EXPECT_FALSE(near(panel, above, 10));
    auto* preview = driver.find("arrangePreview");
    ASSERT_TRUE(preview);
    EXPECT_FLOAT_EQ(preview->alpha, 0.5f);
}

// The chosen building's name stands clear of the ship, of its preview, of the build button and of the panel,
// inside the visible area, for every offered building, on either side of the grid, whatever the screen's shape.
TEST_F(PlanetPanelsScreen, TheChosenBuildingsNameKeepsClearOfTheShipAndThePreview)
{
    for (const char* code : {"en", "ru"}) {
        for (const ScreenShape& shape : kScreenShapes) {
            for (const char* cell : {"2,3", "5,3"}) {
                SCOPED_TRACE(std::string(code) + " " + shape.what + " cell " + cell);
                setScreenMetrics(shape.metrics);
                ASSERT_TRUE(freshHome(code, cell));
                auto* ship = dynamic_cast<PlanetUnitView*>(driver.find("ship"));
                ASSERT_TRUE(ship);
                ASSERT_TRUE(driver.tap(std::string("cellButton_") + cell));
                run(30);
                ASSERT_FALSE(scene->arrangeUnitGroups.empty());
                for (const PlanetView::ArrangeItem& item : scene->arrangeUnitGroups) {
                    ASSERT_TRUE(driver.tap(item.onavatarbutton->name));
                    run(2);
                    auto* title = driver.find("arrangeTitle");
                    auto* preview = driver.find("arrangePreview");
                    auto* build = driver.find("buildButton");
                    ASSERT_TRUE(title && preview && build);
                    const engine::Bounds name = title->contentBounds();
                    const std::string what = static_cast<ui::TextObject*>(title)->getText();
                    EXPECT_FALSE(boxesMeet(name, ship->gameView->contentBounds())) << what;
                    EXPECT_FALSE(boxesMeet(name, static_cast<PlanetUnitView*>(preview)->gameView->contentBounds()))
                        << what;
                    EXPECT_FALSE(boxesMeet(name, build->contentBounds())) << what;
                    // the panel is 260 units high, on the visible bottom
                    EXPECT_LE(name.yMax, screenH - originY - 260) << what;
                    EXPECT_GE(name.xMin, originX) << what;
                    EXPECT_LE(name.xMax, screenW - originX) << what;
                }
                if (std::string(code) == "ru" && &shape == &kScreenShapes[0] && std::string(cell) == "2,3") {
                    draw("planet_build_panel_name_ru");
                }
            }
        }
    }
}

TEST_F(PlanetPanelsScreen, AFarmsInformationPanelWithAnEmptyStore)
{
    farm->setCurrentStoreValue(0);
    ASSERT_TRUE(driver.tap("unitButton_4,3"));
    run(30);
    draw("planet_farm_info");
    auto* store = dynamic_cast<ui::TextObject*>(driver.find("storeValue"));
    ASSERT_TRUE(store);
    // the store's number in red, found where the panel draws it
    const engine::Bounds bounds = store->contentBounds();
    const float x = bounds.xMin, y = (bounds.yMin + bounds.yMax) / 2;
    bool red = false;
    for (float dx = 0; dx < 30 && !red; dx += 1) {
        for (float dy = -8; dy <= 8 && !red; dy += 1) {
            const Rgba p = pixel(x + dx, y + dy);
            red = p[0] > p[1] + 80 && p[0] > p[2] + 80;
        }
    }
    EXPECT_TRUE(red) << "at " << x << "," << y;
    EXPECT_TRUE(driver.find("improveButton"));
}

TEST_F(PlanetPanelsScreen, AWorkshopsDescriptionStaysBetweenItsTitleAndThePanelsBottom)
{
    // the German citadel's and house's texts take four lines
    for (const char* code : {"en", "ru", "de"}) {
        for (const char* id : {"citadel_1", "house_1", "factory_1"}) {
            SCOPED_TRACE(std::string(code) + " " + id);
            ASSERT_TRUE(freshHome(code, "2,3", id));
            ASSERT_TRUE(driver.tap("unitButton_2,3"));
            run(30);
            auto* title = driver.find("infoTitle");
            auto* text = driver.find("infoDescription");
            auto* panel = driver.find("buildingInfoView");
            ASSERT_TRUE(title && text && panel);
            const engine::Bounds box = text->contentBounds();
            EXPECT_GT(box.yMin, title->contentBounds().yMax);
            EXPECT_LE(box.yMax, screenH - originY);
            if (std::string(code) == "de" && std::string(id) == "citadel_1") {
                draw("planet_citadel_info_de");
            }
        }
    }
}

} // namespace
