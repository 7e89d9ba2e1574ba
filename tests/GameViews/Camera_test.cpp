// The parallax camera: how fast the followed object closes on its target, how far each layer moves for a step
// of the camera, the picture scrolling inside a fixed frame, and running and stopping.
#include "GameViews/Runner/Camera.hpp"

#include "Utils/Constants.hpp"
#include "Utils/ui.hpp"

#include <engine/log.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The layers that should load share this one picture, so they differ only in the parameter passed
// beside it.
constexpr const char* kLayer = "GameResources/planets/rock_runner-sky@2x.jpg";

// The camera sits in the display root and stays still until a test calls step() itself or calls
// run() and lets the driver play frames. The driver is declared first, so it exists before SetUp
// creates display objects and is destroyed after the ship and the camera.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Default metrics go in before the camera is created; the tests count on its starting
        // point of 667, 375.
        setScreenMetrics({});
        camera = runner::Camera::create();
        engine::displayRoot().insert(camera);
        ship = engine::newRect(nullptr, 0, 0, 20, 20);
    }
    // Where an object shows on the screen.
    static engine::Point onScreen(const engine::DisplayObject& object) { return object.localToContent(0, 0); }

    engine::testing::TestDriver driver;
    runner::CameraPtr camera;
    std::shared_ptr<engine::Rect> ship;
};

// Each step leaves 88% of the distance, so a gap of 100 becomes 88, then 77.44, which is 88 less
// 12% of 88. After n frames it is 100 * 0.88^n: about 1.003 at 36 and 0.88 at 37, which is why the
// bound of one unit is crossed exactly there.
TEST_F(CameraTest, TheFollowedObjectClosesTwelvePercentOfItsDistanceEachFrame)
{
    EXPECT_FLOAT_EQ(camera->x, 667);
    EXPECT_FLOAT_EQ(camera->y, 375);
    // The two numbers are the screen point where the object is placed and to which it is later
    // drawn back.
    camera->followObject(ship, 667, 450);
    EXPECT_FLOAT_EQ(onScreen(*ship).y, 450);
    // The target lies 100 units below the object.
    ship->y -= 100;
    camera->run();
    driver.frames(1);
    EXPECT_NEAR(450 - onScreen(*ship).y, 88, 1e-3);
    driver.frames(1);
    EXPECT_NEAR(450 - onScreen(*ship).y, 88 - 10.56, 1e-3);
    driver.frames(34);
    EXPECT_GT(450 - onScreen(*ship).y, 1) << "36 frames are not enough";
    driver.frames(1);
    EXPECT_LT(450 - onScreen(*ship).y, 1) << "within one unit after 37 frames";
    EXPECT_NEAR(onScreen(*ship).x, 667, 1e-3) << "nothing to close sideways";
}

TEST_F(CameraTest, LayersMoveByTheirShareOfTheCamerasStep)
{
    struct Layer {
        float p;
        double share;
        std::shared_ptr<engine::ImageRect> image;
    };
    // The expected share is 1 + p: -0.7 gives 0.30 and 1.5 gives 2.50. A negative p therefore lags
    // behind the camera and a positive one runs ahead of it.
    std::vector<Layer> layers = {
        {-0.7f, 0.30, nullptr}, {-0.25f, 0.75, nullptr}, {-0.08f, 0.92, nullptr}, {1.5f, 2.50, nullptr}};
    for (Layer& layer : layers) {
        layer.image = camera->insertRepeat(kLayer, layer.p);
        ASSERT_TRUE(layer.image);
        EXPECT_FLOAT_EQ(layer.image->width, camera->W);
    }
    auto pinned = engine::newRect(nullptr, 0, 0, 10, 10);
    auto moving = engine::newRect(nullptr, 0, 0, 10, 10);
    // The second argument sets how the object takes part in the camera's movement: with 0 it keeps
    // its screen position, with 1 it moves by the whole step.
    camera->insertObject(pinned, 0, 100, 200);
    camera->insertObject(moving, 1, 300, 200);
    EXPECT_FLOAT_EQ(onScreen(*pinned).x, 100);
    EXPECT_FLOAT_EQ(onScreen(*pinned).y, 200);
    // The object is far above its target: the camera moves down.
    camera->followObject(ship, 667, 450);
    ship->y -= 500;

    std::vector<float> before;
    for (const Layer& layer : layers) {
        before.push_back(onScreen(*layer.image).y);
    }
    const float cameraBefore = camera->y;
    const engine::Point movingBefore = onScreen(*moving);
    // step() is called directly, so no frames are needed. Five steps close 500 * (1 - 0.88^5),
    // about 236 units, far above the 50 asserted below, which keeps the division by the step
    // meaningful.
    for (int i = 0; i < 5; ++i) {
        camera->step();
    }
    const float step = camera->y - cameraBefore;
    ASSERT_GT(step, 50);
    for (size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(layers[i].p);
        // Dividing by the camera's movement turns each layer's shift into its share, whatever the
        // length of the step.
        EXPECT_NEAR((onScreen(*layers[i].image).y - before[i]) / step, layers[i].share, 1e-4);
        EXPECT_FLOAT_EQ(onScreen(*layers[i].image).x, 667) << "pictures keep their place sideways";
    }
    EXPECT_NEAR(onScreen(*pinned).y, 200, 1e-3);
    EXPECT_NEAR(onScreen(*moving).y - movingBefore.y, step, 1e-3);
}

TEST_F(CameraTest, ASidewaysStepScrollsEachPictureInsideItsFrameAndWrapsIt)
{
    auto sky = camera->insertRepeat(kLayer, -0.7f);
    auto front = camera->insertRepeat(kLayer, 1.5f);
    camera->followObject(ship, 667, 375);
    // Two and a half screens to the left of its target.
    ship->x -= 2.5f * camera->W;
    // The distance must be read before step(), because the step itself changes it. Over 60 steps
    // the sum comes to about -2.5 widths, since 0.88^60 leaves less than a thousandth of the way.
    double expected = 0;
    for (int i = 0; i < 60; ++i) {
        const float target = 667;
        const double dx = 0.12 * (onScreen(*ship).x - target);
        camera->step();
        expected += dx;
    }
    // The sky was inserted first, so it is entry 0. Its counter is in screen units, while the
    // effect parameter is the same value in widths: -0.7 * -2.5 gives about 1.75.
    EXPECT_NEAR(camera->repeats()[0].counter, -0.7 * expected, 0.5);
    EXPECT_NEAR(sky->fill.effectParams.at("x")[0], -0.7 * expected / camera->W, 1e-3);
    // The front layer has scrolled past a whole width: the effect takes the fraction, so the picture wraps.
    EXPECT_LT(front->fill.effectParams.at("x")[0], -1);
    EXPECT_EQ(sky->fill.effect, "filter.custom.offset");
    // Only the picture inside the frame scrolls; the frames themselves stay centred.
    EXPECT_FLOAT_EQ(onScreen(*sky).x, 667);
    EXPECT_FLOAT_EQ(onScreen(*front).x, 667);
}

TEST_F(CameraTest, StopBeforeRunAndASecondRunChangeNothing)
{
    camera->followObject(ship, 667, 450);
    ship->y -= 100;
    camera->stop();
    EXPECT_FALSE(camera->running());
    driver.frames(3);
    EXPECT_FLOAT_EQ(onScreen(*ship).y, 350) << "not running: nothing follows";

    // A second registration would take two steps in one frame and leave 77.44 instead of 88.
    camera->run().run();
    driver.frames(1);
    EXPECT_NEAR(450 - onScreen(*ship).y, 88, 1e-3) << "one step a frame, not two";
    camera->stop();
    const float stoppedAt = onScreen(*ship).y;
    driver.frames(3);
    EXPECT_FLOAT_EQ(onScreen(*ship).y, stoppedAt);
    camera->run();
    driver.frames(1);
    EXPECT_GT(onScreen(*ship).y, stoppedAt) << "it runs again";
}

TEST_F(CameraTest, FollowingEndsWithTheCamerasGroupAndAMissingPictureIsTheEmptyImage)
{
    // The capture has to exist before the picture is requested, or the one expected line would be
    // missed.
    engine::LogCapture log;
    auto missing = camera->insertRepeat("GameResources/planets/no_such_layer@2x.png", -0.5f);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->path, ui::kNullImage);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no_such_layer"), std::string::npos);

    // Running with nothing followed does nothing.
    camera->run();
    driver.frames(2);
    EXPECT_FLOAT_EQ(camera->y, 375);

    camera->followObject(ship, 667, 450);
    // The offset gives the camera something to follow, so the stop seen after removal is not just
    // a lack of work.
    ship->y -= 100;
    camera->removeSelf();
    driver.frames(1);
    EXPECT_FALSE(camera->running());
    // Once the test drops its own pointer the weak one must expire, which shows that following
    // keeps no reference to a removed camera.
    std::weak_ptr<runner::Camera> gone = camera;
    camera.reset();
    driver.frames(1);
    EXPECT_TRUE(gone.expired());
}

} // namespace
