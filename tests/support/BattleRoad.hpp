#pragma once
// The fixture of a battle road on the scene: the shipped game started at home with a fixed seed, the scenes a
// battle leads out to standing in as empty screens, and the battle scene and the model gone afterwards.

#include "support/BattleScene.hpp"

#include <engine/random.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace battlescene {

class NextScene : public gameui::SceneScreen {};

class SceneRoad : public ::testing::Test {
protected:
    explicit SceneRoad(uint64_t seed, std::initializer_list<const char*> nextScenes = {"GameViews.PlanetView"})
        : seed_(seed), nextScenes_(nextScenes.begin(), nextScenes.end())
    {
    }
    void SetUp() override
    {
        engine::seedRandom(seed_);
        ASSERT_TRUE(startAtHome());
        for (const std::string& path : nextScenes_) {
            engine::modules::registerModule(path, [] { return std::make_shared<NextScene>(); });
        }
    }
    void TearDown() override
    {
        engine::scenes::removeScene(BattleView::kPath);
        GameModel::resetInstance();
        resetGlobals();
    }

    engine::testing::TestDriver driver;

private:
    uint64_t seed_;
    std::vector<std::string> nextScenes_;
};

} // namespace battlescene
