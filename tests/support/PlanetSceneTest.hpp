#pragma once
// The frame of the planet scene's plays on the headless backend: the test driver, the scene entered on the road
// the main menu's "continue" takes, and a teardown that leaves no scene, model, globals or saves behind.

#include "support/PlanetGame.hpp"

#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace planetgame {

class PlanetSceneTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        scene.reset();
        endGame();
        clearDocuments();
    }
    // Enters the planet scene and lets its fade in end.
    void enter()
    {
        scene = enterPlanet();
        ASSERT_TRUE(scene);
        driver.advanceMs(400);
    }
    void openPanel(const std::string& button) { ASSERT_TRUE(openInfoPanel(driver, *scene, button)); }

    std::shared_ptr<PlanetView> scene;
    engine::testing::TestDriver driver;
};

} // namespace planetgame
