// A tutorial step drawn over a scene: the dark layer halves the scene's colour outside its two holes and leaves
// it whole inside them; the title and the hand stand over it.
#include "ScreenFixture.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/ManualScreen.hpp"

namespace {

using namespace screentest;

using TutorialMaskScreen = ScreenTest;

TEST_F(TutorialMaskScreen, TwoHolesATitleAndTheHand)
{
    setScreenMetrics({});
    loadLocales("en");
    const std::optional<TutorialStep> step = TutorialStep::fromRecord("shown", Record::parse(R"({
        "titles": [ { "text": "tutorial.c_1", "pos": { "x": 0, "y": -250 } } ],
        "circles": [ { "coord": { "x": -300, "y": 40, "r": 90 }, "callbackKey": "circle_1" } ],
        "rects": [ { "coord": { "x": 250, "y": 60, "w": 260, "h": 160 }, "callbackKey": "rect_1" } ],
        "hand": { "pos_1": { "x": 330, "y": 200 } }
    })"));
    ASSERT_TRUE(step);
    auto scene = engine::newGroup(&engine::displayRoot());
    engine::newRect(scene.get(), 667, 375, 1334, 750)->setFillColor(0.2f, 0.6f, 0.8f);
    gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(*step);
    params.group = scene.get();
    auto mask = gameui::addManualScreen(params);
    ASSERT_NE(mask->hand, nullptr);
    mask->hand->onEnterFrame({1000, 60});
    draw("kit_tutorial_mask");

    const Rgba sceneColour = {51, 153, 204, 255};
    const Rgba halved = {26, 77, 102, 255};
    // Dark outside the holes, the scene's own colour inside them.
    EXPECT_TRUE(near(pixel(100, 650), halved)) << pixel(100, 650)[0];
    EXPECT_TRUE(near(pixel(1300, 20), halved));
    EXPECT_TRUE(near(pixel(667 - 300, 375 + 40), sceneColour));
    EXPECT_TRUE(near(pixel(667 - 300 + 80, 375 + 40), sceneColour));
    // The corner of the circle's square stays dark.
    EXPECT_TRUE(near(pixel(667 - 300 + 80, 375 + 40 + 80), halved));
    EXPECT_TRUE(near(pixel(667 + 250 - 120, 375 + 60 - 70), sceneColour));
    EXPECT_TRUE(near(pixel(667 + 250 - 140, 375 + 60), halved));
    // The title in dark yellow around (667, 125), and the hand's skin around its place.
    const Rgba darkYellow = {static_cast<int>(pColor.darkyellow[0] * 255 + 0.5),
                             static_cast<int>(pColor.darkyellow[1] * 255 + 0.5),
                             static_cast<int>(pColor.darkyellow[2] * 255 + 0.5), 255};
    EXPECT_GT(count(darkYellow, 367, 105, 967, 145, 20), 200);
    EXPECT_GT(count({0xf4, 0xce, 0xac, 255}, 667 + 330 - 60, 375 + 200 - 80, 667 + 330 + 60, 375 + 200 + 20, 30), 100);
}

} // namespace
