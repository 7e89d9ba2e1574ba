// The landing cut-scene on the virtual clock with the shipped ships: when a landing goes on to the planet or
// the battle (big and small ship, the gear's length, an animation the skeleton lacks), the pass-through, and
// the take-off with its continuation.
#include "support/SpaceGame.hpp"

#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "GameViews/ShuttleLandingView.hpp"
#include "GameViews/SpaceScene/SpaceSounds.hpp"

#include <engine/log.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::Record;

// Stands in for the planet and battle scenes: when each was shown and with which event.
class NextScene : public gameui::SceneScreen {
public:
    // Records the "will" phase and skips the others. The pointer form of any_cast gives null on
    // another type instead of throwing, so a scene opened without parameters or without an event
    // leaves gameEvent null.
    void show(const engine::SceneEvent& e) override
    {
        if (e.phase == "will") {
            shownAt = engine::runtime::timeMs();
            if (const auto* params = std::any_cast<gameui::SceneParams>(&e.data)) {
                if (auto found = params->objects.find("gameEvent"); found != params->objects.end()) {
                    if (const auto* event = std::any_cast<std::shared_ptr<GameEvent>>(&found->second)) {
                        gameEvent = *event;
                    }
                }
            }
        }
    }
    // Negative means not shown yet; runUntilShown() tests for 0 or more, since a time of 0 would
    // be a valid one.
    double shownAt = -1;
    std::shared_ptr<GameEvent> gameEvent;
};

class ShuttleLandingTest : public ::testing::Test {
protected:
    // The planet and battle paths are registered after the game has started, so gotoScene builds
    // the recorders above for them. The sound listener comes last, which keeps sounds made before
    // the landing out of the list.
    void start(const std::string& shipId)
    {
        ASSERT_TRUE(spacegame::startGame(
            Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}}, shipId));
        for (const char* path : {"GameViews.PlanetView", "GameViews.BattleView", "Tests.Space"}) {
            engine::modules::registerModule(path, [] { return std::make_shared<NextScene>(); });
        }
        ASSERT_TRUE(engine::scenes::gotoScene("Tests.Space"));
        driver.frames(1);
        spacesounds::listener() = [this](const std::string& key, bool stop) {
            // A plus marks a sound that starts and a minus one that is stopped, so a single list
            // keeps their order.
            sounds.push_back((stop ? "-" : "+") + key);
        };
    }
    // The listener captures this fixture and has to go before the fixture does. The last test also
    // calls this by hand inside its loop, so it must bear running twice in a row.
    void TearDown() override
    {
        spacesounds::listener() = nullptr;
        GameModel::resetInstance();
        resetGlobals();
    }
    // Opens the landing scene without a fade, so its show phases run at once; answers the start time.
    double open(gameui::SceneParams params)
    {
        engine::SceneOptions options;
        options.data = std::move(params);
        // Taken before the scene is asked for, so the measured delays include its opening.
        const double at = engine::runtime::timeMs();
        EXPECT_TRUE(engine::scenes::gotoScene(ShuttleLandingView::kPath, options));
        return at;
    }
    std::shared_ptr<ShuttleLandingView> landing() const
    {
        return std::dynamic_pointer_cast<ShuttleLandingView>(engine::scenes::getScene(ShuttleLandingView::kPath));
    }
    // Null when the scene doesn't exist, which is how the tests see that a scene was not opened.
    static std::shared_ptr<NextScene> next(const char* path)
    {
        return std::dynamic_pointer_cast<NextScene>(engine::scenes::getScene(path));
    }
    static gameui::SceneParams landingParams(const std::shared_ptr<GameEvent>& event)
    {
        gameui::SceneParams params;
        params.objects["gameEvent"] = event;
        // The callback does nothing; being set is enough to make the scene play a landing. With
        // neither this nor the launch callback the scene passes straight on.
        params.showLandAnimation = [] {};
        return params;
    }
    // How long the ship's gear takes to come down, as the scene plays it.
    static double gearLength()
    {
        // Loads a separate ship object to measure the length, so the one in the scene is left
        // alone. Without a skeleton the result is -1, which the caller's check for a positive
        // length catches.
        auto ship = GameModel::instance().getShip()->loadSpineObject();
        return ship ? ship->setAnimationByType(GameShipBase::spineAnimationTypes().at("landing_gear_on"), false) : -1;
    }
    // Steps frame by frame and stops quietly at the limit, so callers check afterwards that the
    // scene is there.
    void runUntilShown(const char* path, double limitMs)
    {
        const double until = engine::runtime::timeMs() + limitMs;
        while (engine::runtime::timeMs() < until && !(next(path) && next(path)->shownAt >= 0)) {
            driver.frames(1);
        }
    }

    engine::testing::TestDriver driver;
    std::vector<std::string> sounds;
};

// The planet is due 1500 ms plus the gear's length after the start: a gear of 600 ms, say, would
// give 2100 ms. Two frames of tolerance allow for the clock moving in whole frames.
TEST_F(ShuttleLandingTest, ASmallShipLandsAfterItsGearAndGoesOnToThePlanet)
{
    start("1");
    const double gear = gearLength();
    ASSERT_GT(gear, 0);
    const auto event = GameModel::instance().events->newEvent(Record{{"t", "landing"}, {"finished", true}});
    const double started = open(landingParams(event));
    ASSERT_TRUE(landing());
    EXPECT_FALSE(landing()->bigShip());
    EXPECT_FLOAT_EQ(landing()->shipObject->group()->xScale, 0.1f);
    EXPECT_TRUE(landing()->camera->running());
    runUntilShown("GameViews.PlanetView", 1500 + gear + 500);
    ASSERT_TRUE(next("GameViews.PlanetView"));
    EXPECT_NEAR(next("GameViews.PlanetView")->shownAt - started, 1500 + gear, 2 * engine::runtime::kFrameMs);
    EXPECT_EQ(next("GameViews.PlanetView")->gameEvent, event);
    EXPECT_EQ(sounds, (std::vector<std::string>{"+posadkaStart", "+posadkaFinish"}));
    // The landing scene is still around when the planet shows, so it gets a little more time to
    // hide and go.
    driver.advanceMs(400);
    EXPECT_FALSE(landing()) << "the landing scene removes itself once hidden";
}

TEST_F(ShuttleLandingTest, AGearAnimationTheShipLacksTakesNoTime)
{
    start("1");
    const auto event = GameModel::instance().events->newEvent(Record{{"t", "landing"}, {"finished", true}});
    const double started = open(landingParams(event));
    // The rule is replaced after the scene has opened, so the test relies on the gear being asked
    // for later than that.
    ASSERT_TRUE(landing() && landing()->shipObject);
    // The skeleton answers as one without the gear animation does: idle plays and the length is 0.
    landing()->shipObject->rule = [](SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop) {
        // Swaps the gear's name for one the skeleton doesn't have and sets no fallback; other
        // animations pass through unchanged.
        const SkeletonAnimationType asked =
            type.name == "landing_gear_on" ? SkeletonAnimationType{"no_gear", std::nullopt} : type;
        return GameShipBase::playAnimation(target, asked, loop);
    };
    runUntilShown("GameViews.PlanetView", 2500);
    ASSERT_TRUE(next("GameViews.PlanetView"));
    EXPECT_NEAR(next("GameViews.PlanetView")->shownAt - started, 1500, 2 * engine::runtime::kFrameMs);
}

// The event's type "battle" picks the battle scene in place of the planet. A big ship's time has
// no gear length in it: the next scene is due at 1800 ms.
TEST_F(ShuttleLandingTest, ABigShipLandsIntoTheBattleAfterItsFlashes)
{
    start("2");
    const auto battle = GameModel::instance().events->newEvent(Record{{"t", "battle"}, {"params", {{"text", "b"}}}});
    const double started = open(landingParams(battle));
    ASSERT_TRUE(landing());
    EXPECT_TRUE(landing()->bigShip());
    EXPECT_FLOAT_EQ(landing()->shipObject->group()->xScale, 0.2f);
    ASSERT_TRUE(landing()->shipPicture);
    EXPECT_EQ(landing()->shipPicture->alpha, 0);
    // Looks between the two moments: at 1550 ms the flashes are there, and the battle is still 250
    // ms away.
    driver.advanceMs(1550);
    EXPECT_EQ(landing()->flashes->numChildren(), static_cast<size_t>(ShuttleLandingView::kFlashCount));
    runUntilShown("GameViews.BattleView", 1000);
    ASSERT_TRUE(next("GameViews.BattleView"));
    EXPECT_NEAR(next("GameViews.BattleView")->shownAt - started, 1800, 2 * engine::runtime::kFrameMs);
    EXPECT_EQ(next("GameViews.BattleView")->gameEvent, battle);
    EXPECT_FALSE(next("GameViews.PlanetView"));
}

// The event is of type "dialog" and no animation callback is set, so the scene has nothing to play
// but still has to hand the event on.
TEST_F(ShuttleLandingTest, WithoutAnAnimationTheNextSceneOpensAtOnceInSilence)
{
    start("1");
    const auto dialogEvent = GameModel::instance().events->newEvent(Record{{"t", "dialog"}});
    gameui::SceneParams params;
    params.objects["gameEvent"] = dialogEvent;
    open(params);
    driver.frames(2);
    ASSERT_TRUE(next("GameViews.PlanetView"));
    EXPECT_GE(next("GameViews.PlanetView")->shownAt, 0);
    EXPECT_EQ(next("GameViews.PlanetView")->gameEvent, dialogEvent);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(ShuttleLandingTest, ABigShipsTakeOffRunsItsContinuationAfterOneAndAHalfSecondsAndSavesTheSystem)
{
    start("2");
    // If the continuation never ran, this would stay -1 and the time check below would fail.
    double doneAt = -1;
    gameui::SceneParams params;
    params.showLaunchAnimation = [&doneAt] { doneAt = engine::runtime::timeMs(); };
    const double started = open(params);
    ASSERT_TRUE(landing());
    // The picture shows first; the ship takes its place after 400 ms.
    EXPECT_EQ(landing()->shipPicture->alpha, 1);
    EXPECT_FLOAT_EQ(landing()->shipPicture->y, 375 - 210);
    EXPECT_EQ(landing()->shipObject->group()->alpha, 0);
    // The checks at 300 ms and 450 ms lie on either side of the swap at 400 ms.
    driver.advanceMs(300);
    EXPECT_EQ(landing()->shipObject->group()->alpha, 0);
    driver.advanceMs(150);
    EXPECT_EQ(landing()->shipObject->group()->alpha, 1);
    EXPECT_EQ(landing()->shipPicture->alpha, 0);
    // Not saved yet at 450 ms, so the file found below was written during the rest of the
    // take-off. Its name ends in the planetSystemId given in start().
    EXPECT_FALSE(std::filesystem::exists(engine::documentsDir() / "GamePlanetSystem_1"));
    // Brings the total to 1950 ms, 100 ms beyond the 1850 at which the continuation is expected.
    driver.advanceMs(1500);
    EXPECT_NEAR(doneAt - started, 1850, 2 * engine::runtime::kFrameMs);
    EXPECT_TRUE(std::filesystem::exists(engine::documentsDir() / "GamePlanetSystem_1"));
    EXPECT_FALSE(landing()->camera->running());
    // The two sounds come in the reverse order of a landing, and the take-off also stops the one
    // it started last.
    EXPECT_EQ(sounds, (std::vector<std::string>{"+posadkaFinish", "+posadkaStart", "-posadkaStart"}));
}

// Each case starts a game of its own, because the layers depend on the location: system 1 gives
// four repeating layers, system 2 three with the battle's ground.
TEST_F(ShuttleLandingTest, TheLayersOfAPlanetTypeAndOfTheBattleGround)
{
    struct Case {
        const char* system;
        const char* planet;
        size_t repeats;
        std::string ground;
    };
    for (const Case& c : {Case{"1", "2", 4, "terra_runner-ground"}, Case{"2", "2", 3, "13_battle-bg"}}) {
        SCOPED_TRACE(c.system);
        start("1");
        // Overrides the location set by start(), and has to come before open(), where the scene
        // picks its layers.
        GameModel::instance().setSpaceLocation(Record{{"planetSystemId", c.system}, {"planetId", c.planet}});
        GameModel::instance().updateGalaxy();
        gameui::SceneParams params;
        params.showLaunchAnimation = [] {};
        open(params);
        ASSERT_TRUE(landing());
        const auto& repeats = landing()->camera->repeats();
        ASSERT_EQ(repeats.size(), c.repeats);
        EXPECT_EQ(repeats[0].p, -0.7f);
        EXPECT_EQ(repeats[1].p, -0.25f);
        EXPECT_EQ(repeats[2].p, -0.08f);
        // The third layer is the ground. Its path is searched for a part of the name, so folder
        // and extension don't matter.
        EXPECT_NE(repeats[2].image.lock()->path.find(c.ground), std::string::npos) << repeats[2].image.lock()->path;
        // The scene is removed while the model it was built on still exists; the teardown on the
        // next line resets that model before the next case starts.
        engine::scenes::removeScene(ShuttleLandingView::kPath);
        TearDown();
    }
}

} // namespace
