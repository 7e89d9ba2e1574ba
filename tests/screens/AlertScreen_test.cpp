// The game's alert over the home planet, drawn on offscreen GL with the shipped art: the dimmed planet, the
// window with its picture, its message and its two buttons.
#include "PlanetScreenFixture.hpp"

#include "GameViews/AlertView.hpp"
#include "Utils/Constants.hpp"

#include <engine/registry.hpp>

namespace {

using namespace screentest;

class AlertScreen : public PlanetScreenTest {
protected:
    void SetUp() override
    {
        PlanetScreenTest::SetUp();
        ASSERT_TRUE(planetgame::loadBareHome(47));
        planetgame::showPanels();
        engine::modules::registerModule(AlertView::kPath, [] { return std::make_shared<AlertView>(); });
        enter();
    }
};

TEST_F(AlertScreen, APictureAMessageAndTwoButtonsOverThePlanet)
{
    run(1);
    draw("alert_planet_before");
    const Rgba planetBefore = pixel(100, 200);
    gameui::ShowViewParams params{.view = AlertView::kPath, .isModal = true};
    params.data.record = Record{
        {"imageParams", {{"image", "GameResources/units/spacesuits/14/avatar.png"}, {"width", 200}, {"height", 200}}},
        {"titleParams", {{"title", "A ship answers your call. Will you let it land?"}}},
        {"buttonsParams", Record::array({Record{{"title", "main.alert.exitNo"}, {"action", "no"}},
                                         Record{{"title", "main.alert.exitYes"}, {"action", "yes"}}})}};
    scene->gameModelShowView(std::move(params));
    run(40);
    draw("alert_over_planet");
    auto alert = engine::modules::load<AlertView>(AlertView::kPath);
    ASSERT_TRUE(alert && alert->picture && alert->message);
    ASSERT_EQ(alert->buttons.size(), 2u);
    // The avatar's blue disc above the window's middle, the message's letters below it.
    const engine::Bounds picture = alert->picture->contentBounds();
    EXPECT_LT(picture.yMax, centerY + 0.05 * screenH);
    EXPECT_TRUE(near(pixel(picture.xMin + 20, (picture.yMin + picture.yMax) / 2), {0x2d, 0x88, 0xb8, 255}, 40));
    const engine::Bounds message = alert->message->contentBounds();
    EXPECT_GT(message.yMin, picture.yMax);
    EXPECT_TRUE(anyNear(message, rgba(pColor.main), 20));
    // The two green buttons side by side in the lower part.
    for (const auto& button : alert->buttons) {
        const engine::Bounds box = button->contentBounds();
        EXPECT_NEAR(box.xMax - box.xMin, AlertView::kButtonWidth, 2);
        EXPECT_GT(box.yMin, message.yMax);
        EXPECT_TRUE(anyNear({box.xMax - 80, box.yMin + 20, box.xMax - 30, box.yMax - 20}, {0xb0, 0xc0, 0x58, 255}, 45));
    }
    // The planet beside the window is dimmed.
    const Rgba planetAfter = pixel(100, 200);
    EXPECT_LT(planetAfter[0] + planetAfter[1] + planetAfter[2],
              (planetBefore[0] + planetBefore[1] + planetBefore[2]) / 2);
}

} // namespace
