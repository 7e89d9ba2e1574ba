// The confirmation screen drawn over the planet with the shipped data: the improve page of a farm, the destroy page
// of a farm at its top level, and the battle page with its dark green banner and a strip of enemies.
#include "PlanetScreenFixture.hpp"

#include "Utils/Constants.hpp"

namespace {

using namespace screentest;

class ConfirmationScreen : public PlanetScreenTest {
protected:
    void SetUp() override
    {
        PlanetScreenTest::SetUp();
        ASSERT_TRUE(planetgame::loadBareHome(28));
        planetgame::setCell("3,2");
        planetgame::showPanels();
        enter();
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
};

TEST_F(ConfirmationScreen, TheImprovePageOfAFarm)
{
    openFor("improve", planetgame::addBuilding("farm_1", "1,1"));
    draw("confirmation_improve");
    // the green title at the window's top
    auto* title = driver.find("improveTitle");
    ASSERT_TRUE(title);
    const engine::Bounds bounds = title->contentBounds();
    EXPECT_TRUE(anyNear(bounds, rgba(pColor.green)));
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
    EXPECT_TRUE(anyNear(bounds, rgba(pColor.red)));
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
