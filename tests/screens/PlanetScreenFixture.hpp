#pragma once
// The planet scene drawn on offscreen GL: the clocks stepping by whole frames, the scene entered, colours of the
// palette looked for in a box, and a teardown that drops the scene, the model and the globals.

#include "ScreenFixture.hpp"

#include "support/PlanetGame.hpp"

#include "Utils/Constants.hpp"

#include <engine/frame_clock.hpp>
#include <engine/testing.hpp>

#include <cstdint>
#include <memory>

namespace screentest {

class PlanetScreenTest : public ScreenTest {
protected:
    // The backend started on the virtual clock; a test's own set-up then loads its game.
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The frames step the virtual clock, whatever time the drawing takes.
        engine::runtime::setFrameClock(nullptr);
        setScreenMetrics({});
    }
    void TearDown() override
    {
        scene.reset();
        planetgame::endGame();
        ScreenTest::TearDown();
    }
    // Enters the planet scene and lets its fade in end.
    void enter()
    {
        scene = planetgame::enterPlanet();
        ASSERT_TRUE(scene);
        run(30);
    }
    static Rgba rgba(const PaletteColor& colour)
    {
        return {static_cast<uint8_t>(colour[0] * 255), static_cast<uint8_t>(colour[1] * 255),
                static_cast<uint8_t>(colour[2] * 255), 255};
    }
    // Some pixel of the box, every other point, is near the colour.
    bool anyNear(const engine::Bounds& box, const Rgba& want, int tolerance = 40) const
    {
        for (float x = box.xMin; x < box.xMax; x += 2) {
            for (float y = box.yMin; y < box.yMax; y += 2) {
                if (near(pixel(x, y), want, tolerance)) {
                    return true;
                }
            }
        }
        return false;
    }

    std::shared_ptr<PlanetView> scene;
    engine::testing::TestDriver driver;
};

} // namespace screentest
