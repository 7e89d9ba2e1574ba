// The confirmation screen drawn over the planet with the shipped data: the improve page of a farm, the destroy page
// of a farm at its top level, and the battle page with its dark green banner and a strip of enemies.
#include "ScreenFixture.hpp"

#include "support/PlanetGame.hpp"

#include "Utils/Constants.hpp"

#include <engine/frame_clock.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

namespace {

using namespace screentest;

class ConfirmationScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        engine::runtime::setFrameClock(nullptr);
        planetgame::clearDocuments();
        engine::seedRandom(28);
        setScreenMetrics({});
        ASSERT_TRUE(planetgame::loadGame());
        planetgame::ship()->buildings()->allBuildings().clear();
        planetgame::setCell("3,2");
        planetgame::showPanels();
        scene = planetgame::enterPlanet();
        ASSERT_TRUE(scene);
        run(30);
    }
    void TearDown() override
    {
        scene.reset();
        engine::scenes::removeScene(PlanetView::kPath);
        GameModel::resetInstance();
        resetGlobals();
        ScreenTest::TearDown();
    }
    void open(gameui::ConfirmationParams params)
    {
        gameui::ShowViewParams show = gameui::confirmationView(std::move(params));
        show.data.parentView = scene->screenSelf();
        ASSERT_TRUE(gameui::showOverlay(show.view, {true, show.data}));
        run(40);
    }
    void openFor(const std::string& category, const GameObjectPtr& unit)
    {
        gameui::ConfirmationParams params;
        params.category = category;
        params.tileUnit = std::make_shared<planetgame::TileUnitOf>(unit);
        open(std::move(params));
    }
    // Some pixel of the box is near the colour.
    bool anyNear(float x0, float y0, float x1, float y1, const Rgba& want, int tolerance = 40) const
    {
        for (float x = x0; x < x1; x += 2) {
            for (float y = y0; y < y1; y += 2) {
                if (near(pixel(x, y), want, tolerance)) {
                    return true;
                }
            }
        }
        return false;
    }
    static Rgba rgba(const PaletteColor& colour)
    {
        return {static_cast<uint8_t>(colour[0] * 255), static_cast<uint8_t>(colour[1] * 255),
                static_cast<uint8_t>(colour[2] * 255), 255};
    }
    std::shared_ptr<PlanetView> scene;
    engine::testing::TestDriver driver;
};

TEST_F(ConfirmationScreen, TheImprovePageOfAFarm)
{
    openFor("improve", planetgame::addBuilding("farm_1", "1,1"));
    draw("confirmation_improve");
    // the green title at the window's top
    auto* title = driver.find("improveTitle");
    ASSERT_TRUE(title);
    const engine::Bounds bounds = title->contentBounds();
    EXPECT_TRUE(anyNear(bounds.xMin, bounds.yMin, bounds.xMax, bounds.yMax, rgba(pColor.green)));
    EXPECT_TRUE(driver.find("improveButton"));
    EXPECT_TRUE(driver.find("nextLevelInfo"));
}

TEST_F(ConfirmationScreen, TheDestroyPageOfAFarmAtItsTopLevel)
{
    openFor("destroy", planetgame::addBuilding("farm_4", "1,1"));
    draw("confirmation_destroy");
    auto* title = driver.find("destroyTitle");
    ASSERT_TRUE(title);
    const engine::Bounds bounds = title->contentBounds();
    EXPECT_TRUE(anyNear(bounds.xMin, bounds.yMin, bounds.xMax, bounds.yMax, rgba(pColor.red)));
    // the burst in the window's middle is bright
    const Rgba burst = pixel(centerX, centerY + 0.05 * screenH - 70);
    EXPECT_GT(burst[0], 200);
}

TEST_F(ConfirmationScreen, TheBattlePageWithItsBannerAndEnemies)
{
    gameui::ConfirmationParams params;
    params.category = "battle";
    params.battleData = Record{{"text", "The gray keep the valley. Will you fight them?"},
                               {"enemies", Record{{"gray", Record::array({Record{{"id", "1"}}, Record{{"id", "2"}}})},
                                                  {"soldiers", Record::array({Record{{"id", "1"}}})}}}};
    open(std::move(params));
    draw("confirmation_battle");
    auto* banner = driver.find("banner");
    ASSERT_TRUE(banner);
    const engine::Bounds bounds = banner->contentBounds();
    // the banner's dark green beside its text
    EXPECT_TRUE(near(pixel(bounds.xMin + 12, (bounds.yMin + bounds.yMax) / 2), rgba(pColor.darkgreen), 12));
    EXPECT_TRUE(driver.find("toBattleButton"));
}

} // namespace
