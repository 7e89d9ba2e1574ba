// The space map's planet bar (texts, trip button, price row, hiding for a flight, its two callbacks) and the
// turning target ring.
#include "KitFixture.hpp"

#include "Utils/gameui/PlanetInfo.hpp"

#include <cmath>
#include <optional>

namespace {

// The type is looked up among the "features" types by name, so a name used here must be one of
// those; the record holds nothing but the value.
Resource amount(const char* name, double value)
{
    return Resource::newWithData(ResourceTypes::type("features", name), engine::Record{{"value", value}});
}

class PlanetBarTest : public KitTest {
protected:
    // Opens a bar in the fixture's root with fixed texts, so a test states only what it varies:
    // the price and the alert. The callback captures the fixture and writes into calls, which
    // therefore has to outlive the bar.
    gameui::PlanetInfoWindowPtr bar(std::optional<std::map<std::string, Resource>> price = std::nullopt,
                                    std::optional<std::string> alert = std::nullopt)
    {
        return gameui::showPlanetInfoWindow({.group = &root(),
                                             .name = "Terra Nova",
                                             .descriptionText = "Earth-like\nrich soil",
                                             .buttontext = "land",
                                             .buttonIcon = "icon-land",
                                             .tripPrice = std::move(price),
                                             .alertEmptyEnemy = std::move(alert),
                                             .onstartfly = [this](std::optional<bool> start) {
                                                 // The argument has three states, and each is kept as
                                                 // its own word: an empty optional becomes "none", so
                                                 // a call without an answer is not mistaken for one
                                                 // with false.
                                                 calls.push_back(start ? (*start ? "true" : "false") : "none");
                                             }});
    }
    std::vector<std::string> calls;
};

} // namespace

TEST(TargetRing, MaskScalesAndTheSmallestSize)
{
    struct Case {
        float asked, drawn, first, second;
    };
    // The first row shows the lower limit: 50 is asked and 96 drawn, while 128 and 200 pass
    // through unchanged. The scales in each row belong to the drawn size, so ringMaskScales has to
    // be given ringSize's result and not the size asked for.
    const Case cases[] = {{50, 96, 0.3683f, 0.3519f}, {128, 128, 0.4830f, 0.4722f}, {200, 200, 0.7382f, 0.7451f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const float r = gameui::ringSize(c.asked);
        EXPECT_FLOAT_EQ(r, c.drawn);
        const gameui::RingMaskScales scales = gameui::ringMaskScales(r);
        // The expected scales are written with four decimals, so half a unit of the last one is
        // the tolerance.
        EXPECT_NEAR(scales.first, c.first, 5e-5);
        EXPECT_NEAR(scales.second, c.second, 5e-5);
    }
}

TEST_F(KitTest, TargetRingImagesMasksAndTurning)
{
    // No x or y is given here, which is why both images are expected at the centre of the content
    // area.
    auto ring = gameui::circleSelect({.r = 50, .alpha = 0.65f, .blend = "add", .group = &root()});
    ASSERT_EQ(ring->parent(), &root());
    ASSERT_EQ(ring->numChildren(), 2u);
    for (const auto& image : {ring->ring1, ring->ring2}) {
        EXPECT_FLOAT_EQ(image->width, 96);
        EXPECT_FLOAT_EQ(image->x, static_cast<float>(centerX));
        EXPECT_FLOAT_EQ(image->y, static_cast<float>(centerY));
        EXPECT_EQ(image->blendMode, engine::BlendMode::add);
        // An assertion and not an expectation, since the mask is dereferenced further down.
        ASSERT_TRUE(image->mask.has_value()) << image->path;
    }
    EXPECT_EQ(pieceName(*ring->ring1), "timer-p1");
    EXPECT_EQ(pieceName(*ring->ring2), "timer-p2");
    EXPECT_NE(ring->ring2->mask->image.find("timer-p2m@2x.png"), std::string::npos);
    EXPECT_NEAR(ring->ring1->mask->xScale, 0.3683f, 5e-5);
    EXPECT_NEAR(ring->ring2->mask->yScale, 0.3519f, 5e-5);
    EXPECT_FLOAT_EQ(ring->ring1->alpha, 0.65f);
    // The second ring gets half the alpha asked for: 0.65 / 2 = 0.325.
    EXPECT_FLOAT_EQ(ring->ring2->alpha, 0.325f);

    // The rings turn in opposite directions at their own speeds. The first makes 360 degrees in
    // 6000 ms, so 3000 ms give 180; the second makes -720 in 14000 ms, so 3000 ms give about
    // -154.3. The tolerance of 1.5 degrees leaves room for time that advances in whole frames.
    driver->advanceMs(3000);
    EXPECT_NEAR(ring->ring1->rotation, 180, 1.5);
    EXPECT_NEAR(ring->ring2->rotation, -720.0 * 3000 / 14000, 1.5);
    // every turn starts again from 0
    driver->advanceMs(4000);
    // 7000 ms have passed in all, 1000 ms into the first ring's second turn: 60 degrees, where a
    // rotation that kept adding up would read 420.
    EXPECT_NEAR(ring->ring1->rotation, 60, 1.5);
    EXPECT_GT(ring->ring1->rotation, 0);
    // Now 15000 ms have passed, 1000 ms into the second ring's next 14000 ms, which gives about
    // -51.4 degrees.
    driver->advanceMs(8000);
    EXPECT_NEAR(ring->ring2->rotation, -720.0 * 1000 / 14000, 1.5);

    // Without a group or a place: the centre of the content area, nothing inserted.
    auto loose = gameui::circleSelect({.x = 100, .y = 40, .alpha = 1});
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_FLOAT_EQ(loose->ring1->x, 100);
    // No r was given, and the ring comes out 128 wide.
    EXPECT_FLOAT_EQ(loose->ring1->width, 128);
    // Nothing is expected after this: the two frames only have to pass although the ring was
    // removed in the middle of its turning.
    ring->removeSelf();
    driver->frames(2);
}

TEST_F(PlanetBarTest, TextsPlaceAndSlideFromBelow)
{
    auto planet = bar();
    EXPECT_EQ(planet->parent(), &root());
    EXPECT_TRUE(planet->isVisible);
    EXPECT_EQ(planet->nameText->getText(), "TERRA NOVA");
    EXPECT_EQ(planet->descriptionText->getText(), "Earth-like\nrich soil");
    EXPECT_FLOAT_EQ(planet->windowHeight, 190);
    EXPECT_FLOAT_EQ(planet->x, static_cast<float>(centerX));
    const float rest = static_cast<float>(screenH - originY) - 78;
    driver->frames(1);
    // 1.25 x 190 is 237.5 below the resting place. One frame covers little of that, so a limit of
    // 150 proves the start from below without fixing the exact curve of the slide.
    EXPECT_GT(planet->y, rest + 150) << "starts 1.25 bar heights below";
    driver->advanceMs(320);
    EXPECT_FLOAT_EQ(planet->y, rest);
    // name and description on the left half, the trip button on the right, the cross in the upper right
    EXPECT_LT(planet->nameText->contentBounds().xMax, centerX);
    EXPECT_LT(planet->nameText->contentBounds().yMax, rest);
    EXPECT_GT(planet->descriptionText->contentBounds().yMin, rest);
    ASSERT_TRUE(planet->tripButton);
    EXPECT_GT(planet->tripButton->contentBounds().xMin, centerX);
    EXPECT_EQ(planet->tripButton->getText(), "LAND");
    ASSERT_TRUE(planet->tripButton->icon);
    EXPECT_FLOAT_EQ(planet->tripButton->icon->tint.r, 0);
    const engine::Bounds cross = planet->closeBtn->contentBounds();
    EXPECT_GT(cross.xMin, screenW - 100);
    EXPECT_LE(cross.xMax, screenW);
    EXPECT_LT(cross.yMin, rest - 60);
}

TEST_F(PlanetBarTest, PriceRowLeavesOutSecondsAndMayBeEmpty)
{
    struct Case {
        const char* what;
        std::optional<std::map<std::string, Resource>> price;
        std::vector<std::string> shown;
    };
    // The seconds entry is dropped from the row, while the other two stay. The names are collected
    // in the order the row's own container yields them, energy before food, which says nothing
    // about their places on the screen.
    const Case cases[] = {
        {"seconds and two resources",
         std::map<std::string, Resource>{
             {"seconds", amount("seconds", 120)}, {"food", amount("food", -100)}, {"energy", amount("energy", -50)}},
         {"energy", "food"}},
        {"no price", std::nullopt, {}},
        {"an empty price", std::map<std::string, Resource>{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto planet = bar(c.price);
        ASSERT_TRUE(planet->tripButton);
        ASSERT_TRUE(planet->tripButton->price) << "a row, empty or not";
        std::vector<std::string> shown;
        for (const auto& [name, item] : planet->tripButton->price->prices) {
            shown.push_back(name);
        }
        EXPECT_EQ(shown, c.shown);
        // The next case opens its bar in the same root, so this one is closed first.
        planet->closeWindow();
    }
}

TEST_F(PlanetBarTest, StartProgressHidesTheBarForGood)
{
    auto planet = bar();
    // The slide is over by now, so a bar that is not visible below was hidden by startProgress and
    // is not merely still on its way.
    driver->advanceMs(400);
    planet->startProgress();
    EXPECT_FALSE(planet->isVisible);
    EXPECT_TRUE(planet->progressStarted());
    planet->updateProgress({.p = 50, .t = 12});
    // Even the last update, at 100 percent with no time left and the prices forced, must not bring
    // the bar back.
    planet->updateProgress({.p = 100, .t = 0, .forcePrices = true});
    driver->advanceMs(400);
    EXPECT_FALSE(planet->isVisible);
    EXPECT_EQ(driver->find("tripButton"), nullptr);
}

TEST_F(PlanetBarTest, TripButtonAndCrossCallOnstartflyOncePerTap)
{
    auto planet = bar();
    driver->advanceMs(400);
    // tap tells whether the button was there to be tapped, not whether its callback ran. That is
    // why the swallowed second tap also returns true and only the number of calls gives it away.
    ASSERT_TRUE(driver->tap("tripButton"));
    EXPECT_EQ(calls, std::vector<std::string>{"true"});
    // a second tap inside the button's 300 ms is swallowed
    ASSERT_TRUE(driver->tap("tripButton"));
    EXPECT_EQ(calls.size(), 1u);
    // 320 ms is just past the 300 ms during which the button ignores another tap.
    driver->advanceMs(320);
    ASSERT_TRUE(driver->tap("tripButton"));
    EXPECT_EQ(calls.size(), 2u);
    ASSERT_TRUE(driver->tap("close"));
    // The cross goes through the same callback as the trip button, but with an empty optional.
    EXPECT_EQ(calls.back(), "none");
    EXPECT_EQ(sounds.back(), gameui::kCloseSound);
}

TEST_F(PlanetBarTest, AlertInPlaceOfTheTripButton)
{
    // With an alert text the button is not built at all, so tripButton stays null and code that
    // uses it has to check first.
    auto planet = bar(std::nullopt, std::string("Nobody to fight here"));
    driver->advanceMs(400);
    EXPECT_EQ(planet->tripButton, nullptr);
    EXPECT_EQ(driver->find("tripButton"), nullptr);
    ASSERT_TRUE(planet->alertText);
    EXPECT_TRUE(driver->isShown("Nobody to fight here"));
    // The text may begin at most 50 left of the centre, which keeps it in the half where the
    // button would stand.
    EXPECT_GT(planet->alertText->contentBounds().xMin, centerX - 50);
    ASSERT_TRUE(driver->tap("close"));
    EXPECT_EQ(calls, std::vector<std::string>{"none"});
}
