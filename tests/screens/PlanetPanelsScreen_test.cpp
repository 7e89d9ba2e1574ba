// The planet's bottom panels drawn with the shipped data: the build panel with a farm previewed half transparent
// on its yellow cell, and the information panel of a farm with an empty store.
#include "PlanetScreenFixture.hpp"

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

} // namespace
