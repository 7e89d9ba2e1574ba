// The space map and the landing drawn on offscreen GL with the shipped data: the home system with a planet's
// bar and ring open, the generated system, and the landing in the middle of its descent.
#include "ScreenFixture.hpp"
#include "ScreenShapes.hpp"

#include "support/SpaceGame.hpp"

#include "GameViews/PlanetSystemPlanetView.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Panels.hpp"

#include <engine/random.hpp>
#include <engine/scene.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using namespace screentest;
using engine::Record;

class SpaceMapScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The frames below step the virtual clock, whatever time the drawing takes.
        engine::runtime::setFrameClock(nullptr);
        setScreenMetrics({});
        engine::seedRandom(11);
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
        ScreenTest::TearDown();
    }
    static std::shared_ptr<SpaceScene> scene()
    {
        return std::dynamic_pointer_cast<SpaceScene>(engine::scenes::getScene(SpaceScene::kPath));
    }
    static PlanetBodyViewPtr view(const std::string& id)
    {
        for (const PlanetBodyViewPtr& planetView : scene()->map()->spaceBodyViews) {
            if (planetView->spaceBodyID == id) {
                return planetView;
            }
        }
        return nullptr;
    }
    // At home, the jump to the black hole begun.
    void startJump()
    {
        ASSERT_TRUE(spacegame::startGame(Record{{"planetSystemId", "1"}, {"planetId", "2"}}));
        ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
        run(40);
        SpaceTripRequest trip;
        trip.targetSpaceBody = view("5")->spaceBody;
        trip.blackhole = true;
        scene()->model()->doFly(std::move(trip));
    }
    static int brightness(const Rgba& c) { return c[0] + c[1] + c[2]; }
    // The home system's map with the bar and ring of the planet "3" open.
    static void openHomeWithABar()
    {
        ASSERT_TRUE(spacegame::startGame(Record{{"planetSystemId", "1"}, {"planetId", "2"}}));
        ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
        run(40);
        ASSERT_TRUE(scene() && scene()->map());
        view("3")->manuallyTapPlanet();
        run(40);
    }
    // Pixels that changed by more than the tolerance between two drawings, inside the box.
    static int changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const size_t i = (static_cast<size_t>(y) * 1334 + static_cast<size_t>(x)) * 4;
                n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30;
            }
        }
        return n;
    }
};

TEST_F(SpaceMapScreen, TheHomeSystemWithAPlanetsBarAndRing)
{
    ASSERT_NO_FATAL_FAILURE(openHomeWithABar());
    ASSERT_TRUE(scene()->infoWindow);
    ASSERT_TRUE(scene()->circles);
    draw("space_map_home_bar_open");
    const std::vector<uint8_t> withPlanets = pixels;

    // The suns' glow around their place, brighter than the nebula far from it.
    EXPECT_GT(brightness(pixel(737, 315)), 300);
    EXPECT_GT(brightness(pixel(737, 315)), brightness(pixel(60, 60)) + 100);
    // The home name's green under the home planet.
    EXPECT_GT(count({static_cast<int>(pColor.green[0] * 255 + 0.5), static_cast<int>(pColor.green[1] * 255 + 0.5),
                     static_cast<int>(pColor.green[2] * 255 + 0.5), 255},
                    500, 425, 620, 465, 40),
              20);
    // The bar along the bottom edge.
    EXPECT_GT(count(pixel(667, 700), 100, 640, 1234, 740, 20), 2000);

    // The planets' discs: drawn again without them, the discs' pixels change, the sky beside them does not.
    for (const PlanetBodyViewPtr& planetView : scene()->map()->spaceBodyViews) {
        planetView->vspaceBody->isVisible = false;
    }
    pixels = backend->renderPixels(engine::displayRoot());
    const std::vector<uint8_t> withoutPlanets = pixels;
    // Planet 3 at (900, 520), 110 across; planet 2 (home) at (520, 330), 180 across.
    EXPECT_GT(changed(withPlanets, withoutPlanets, 880, 500, 920, 540), 1400) << "planet 3's disc";
    EXPECT_GT(changed(withPlanets, withoutPlanets, 490, 300, 550, 360), 3000) << "the home planet's disc";
    EXPECT_LT(changed(withPlanets, withoutPlanets, 1000, 380, 1040, 420), 20) << "no planet there";
}

TEST_F(SpaceMapScreen, TheHomeSystemLeftAloneDrawsInPartsWhatItDrawsWhole)
{
    ASSERT_NO_FATAL_FAILURE(openHomeWithABar());
    expectPartialFramesMatchWhole(30);
}

TEST_F(SpaceMapScreen, TheHomeSystemLeftAloneForTwoSecondsRedrawsOnlyOnItsFewTicks)
{
    ASSERT_TRUE(spacegame::startGame(Record{{"planetSystemId", "1"}, {"planetId", "2"}}));
    ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
    run(40);
    ASSERT_TRUE(scene() && scene()->map() && scene()->map()->starsField);
    const float x0 = scene()->map()->starsField->x, y0 = scene()->map()->starsField->y;
    // the drift, the suns' glow and the black hole's turn change the picture in a few frames a second only
    const double share = expectPartialFramesMatchWhole(120);
    // five whole frames a second are a twelfth of the frames; ten would be a sixth
    EXPECT_LT(share, 0.12);
    const float dx = scene()->map()->starsField->x - x0, dy = scene()->map()->starsField->y - y0;
    EXPECT_FLOAT_EQ(dx, std::round(dx)) << "the field drifts by whole pixels";
    EXPECT_FLOAT_EQ(dy, std::round(dy));
}

TEST_F(SpaceMapScreen, TheGeneratedSystem)
{
    ASSERT_TRUE(spacegame::startGame(Record{{"planetSystemId", "0"}}));
    ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
    run(40);
    ASSERT_TRUE(scene() && scene()->map());
    ASSERT_GE(scene()->map()->spaceBodyViews.size(), 5u);
    draw("space_map_generated");
    EXPECT_GT(brightness(pixel(737, 315)), 300) << "its one sun";
    int discs = 0;
    for (const PlanetBodyViewPtr& planetView : scene()->map()->spaceBodyViews) {
        const Rgba centre = pixel(planetView->x, planetView->y);
        const Rgba beside = pixel(planetView->x + planetView->d, planetView->y);
        discs += std::abs(brightness(centre) - brightness(beside)) > 30 || centre != beside;
    }
    EXPECT_GE(discs, 4);
}

// The home system and every layout of the generated systems keep their bodies and names off the sun's disc,
// below the resource panel, inside the visible area and apart from each other, in en and ru, at every shape.
TEST_F(SpaceMapScreen, BodiesAndNamesKeepClearOfTheSunThePanelAndEachOther)
{
    struct Disc {
        float x, y, r;
    };
    const auto discsMeet = [](const Disc& a, const Disc& b) { return std::hypot(a.x - b.x, a.y - b.y) < a.r + b.r; };
    const auto discMeetsBox = [](const Disc& c, const engine::Bounds& b) {
        const float nx = std::clamp(c.x, b.xMin, b.xMax), ny = std::clamp(c.y, b.yMin, b.yMax);
        return std::hypot(c.x - nx, c.y - ny) < c.r;
    };
    for (const char* code : {"en", "ru"}) {
        for (const ScreenShape& shape : kScreenShapes) {
            std::set<std::pair<float, float>> layouts;
            // the home system first, then generated ones until every layout was seen
            for (uint64_t seed = 0; seed < 80 && (seed == 0 || layouts.size() < 4); ++seed) {
                const bool home = seed == 0;
                setScreenMetrics(shape.metrics);
                engine::seedRandom(seed);
                ASSERT_TRUE(spacegame::startGame(home ? Record{{"planetSystemId", "1"}, {"planetId", "2"}}
                                                      : Record{{"planetSystemId", "0"}}));
                localesLanguage = code;
                loadLocales(code);
                spacegame::showPanels();
                ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
                run(30);
                ASSERT_TRUE(scene() && scene()->map() && GLOBALS.panel);
                const engine::Bounds panel = std::dynamic_pointer_cast<engine::Group>(GLOBALS.panel)->contentBounds();
                // the sun's white core: 0.18 of half its height, which is 1.4 times the visible height
                const Disc sun{static_cast<float>(centerX + 70), static_cast<float>(centerY - 60),
                               static_cast<float>(0.19 * 0.7 * (screenH - originY))};
                std::vector<Disc> bodies;
                std::vector<engine::Bounds> names;
                std::vector<std::string> what;
                for (const PlanetBodyViewPtr& body : scene()->map()->spaceBodyViews) {
                    if (!body->isVisible) {
                        continue;
                    }
                    ASSERT_TRUE(body->pname);
                    const bool hole =
                        PlanetSystemPlanetView::isBlackHole(engine::getString(body->spaceBody->viewParams(), "view"));
                    if (hole && !home) {
                        layouts.insert({body->x, body->y});
                    }
                    // the hole's round picture turns inside its square
                    const float r = hole ? body->vspaceBody->rectImages.front()->width / 2 : body->d / 2;
                    bodies.push_back({body->x, body->y, r});
                    names.push_back(body->pname->contentBounds());
                    what.push_back(body->spaceBody->name());
                }
                for (size_t i = 0; i < bodies.size(); ++i) {
                    SCOPED_TRACE(std::string(code) + " " + shape.what + " seed " + std::to_string(seed) + " " +
                                 what[i]);
                    EXPECT_FALSE(discsMeet(bodies[i], sun));
                    EXPECT_FALSE(discMeetsBox(sun, names[i]));
                    EXPECT_FALSE(discMeetsBox(bodies[i], panel));
                    EXPECT_FALSE(boxesMeet(names[i], panel));
                    EXPECT_GE(names[i].xMin, originX);
                    EXPECT_LE(names[i].xMax, screenW - originX);
                    EXPECT_LE(names[i].yMax, screenH - originY);
                    for (size_t j = 0; j < bodies.size(); ++j) {
                        if (j != i) {
                            EXPECT_FALSE(discsMeet(bodies[i], bodies[j])) << what[j];
                            EXPECT_FALSE(discMeetsBox(bodies[j], names[i])) << what[j];
                            EXPECT_FALSE(boxesMeet(names[i], names[j])) << what[j];
                        }
                    }
                }
                if (seed == 1 && &shape != &kScreenShapes[2]) {
                    draw(std::string("space_map_generated_") + code + (&shape == &kScreenShapes[0] ? "_16x9" : "_4x3"));
                }
                engine::scenes::removeScene(SpaceScene::kPath);
                run(2);
            }
            EXPECT_EQ(layouts.size(), 4u) << "every layout seen";
        }
    }
    localesLanguage = "en";
    loadLocales("en");
    setScreenMetrics({});
}

TEST_F(SpaceMapScreen, AFlightInTheMiddleOfItsZoom)
{
    ASSERT_TRUE(spacegame::startGame(Record{{"planetSystemId", "1"}, {"planetId", "3"}}));
    ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
    run(40);
    ASSERT_TRUE(scene() && scene()->map());
    SpaceTripRequest trip;
    trip.targetSpaceBody = view("2")->spaceBody;
    scene()->model()->doFly(std::move(trip));
    run(1);
    ASSERT_TRUE(scene()->map()->targetView);
    // 2 s in: the streaks at full speed, the home planet grown on its way to the centre.
    run(120);
    draw("space_flight_mid_zoom");
    const PlanetBodyViewPtr home = view("2");
    EXPECT_GT(home->vspaceBody->xScale, 1.5f);
    EXPECT_NEAR(scene()->map()->sfb->fill.effectParams.at("speed")[0], 0.5f, 1e-3f);
    // The streaks light the sky: drawn again without them, the sky's pixels change.
    const std::vector<uint8_t> withStreaks = pixels;
    scene()->map()->sfb->isVisible = false;
    pixels = backend->renderPixels(engine::displayRoot());
    EXPECT_GT(changed(withStreaks, pixels, 0, 0, 1334, 750), 500) << "streak pixels";
    // The zooming planet covers the middle of its way.
    EXPECT_NE(pixel(home->x, home->y), pixel(1300, 40));
}

TEST_F(SpaceMapScreen, TheJumpsTunnel)
{
    startJump();
    run(60);
    ASSERT_TRUE(scene()->hyperSpaceBlack);
    draw("space_jump_tunnel");
    // Over the black fade the tunnel's walls: bright cyan-white somewhere, blue-green elsewhere.
    EXPECT_GT(count({230, 255, 255, 255}, 0, 0, 1334, 750, 80) + count({102, 214, 234, 255}, 0, 0, 1334, 750, 60),
              5000);
    EXPECT_LT(count({0, 0, 0, 255}, 0, 0, 1334, 750, 10), 1334 * 750 / 2) << "not a black screen";
}

// The tunnel covers the letterbox margins too, whatever the window's shape.
TEST_F(SpaceMapScreen, TheJumpsTunnelCoversTheWholeDeviceScreen)
{
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.what);
        setScreenMetrics(shape.metrics);
        startJump();
        run(30);
        ASSERT_TRUE(scene()->hyperSpaceBlack);
        const engine::Bounds tunnel = scene()->hyperSpaceBlack->contentBounds();
        EXPECT_LE(tunnel.xMin, originX + 1);
        EXPECT_GE(tunnel.xMax, screenW - originX - 1);
        EXPECT_LE(tunnel.yMin, originY + 1);
        EXPECT_GE(tunnel.yMax, screenH - originY - 1);
        engine::scenes::removeScene(SpaceScene::kPath);
        run(2);
        GameModel::resetInstance();
    }
    setScreenMetrics({});
}

TEST_F(SpaceMapScreen, TheLandingInTheMiddleOfItsDescent)
{
    ASSERT_TRUE(
        spacegame::startGame(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}}));
    gameui::SceneParams params;
    params.objects["gameEvent"] = GameModel::instance().events->newEvent(Record{{"t", "landing"}});
    params.showLandAnimation = [] {};
    engine::SceneOptions options;
    options.data = params;
    ASSERT_TRUE(engine::scenes::gotoScene(ShuttleLandingView::kPath, options));
    // 1.8 s in: the streaks have faded, the ship is coming down to its place with the camera.
    run(108);
    draw("landing_mid_descent");
    auto landing = std::dynamic_pointer_cast<ShuttleLandingView>(engine::scenes::getScene(ShuttleLandingView::kPath));
    ASSERT_TRUE(landing);
    // The layers moved with the camera: the black screen shows above the sky, which lags behind.
    EXPECT_GT(count({0, 0, 0, 255}, 0, 0, 1334, 40, 4), 1334 * 5);
    // Somewhere the sky's blue and the ground's green of the home planet's layers.
    EXPECT_GT(count({0x6a, 0xa8, 0xe8, 255}, 0, 0, 1334, 750, 60), 5000);
    EXPECT_EQ(landing->streaks->alpha, 0);
    EXPECT_TRUE(landing->camera->running());
}

} // namespace
