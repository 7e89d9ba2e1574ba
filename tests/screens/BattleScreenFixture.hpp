#pragma once
// A battle screen test: the game started at home on offscreen GL with a seeded random generator, and the home
// planet's battle opened, placed and begun.

#include "ScreenFixture.hpp"

#include "support/BattleScene.hpp"

#include <engine/random.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace screentest {

class BattleScreenTest : public ScreenTest {
protected:
    explicit BattleScreenTest(uint64_t seed) : seed_(seed) {}

    void SetUp() override
    {
        ScreenTest::SetUp();
        engine::runtime::setFrameClock(nullptr);
        setScreenMetrics({});
        engine::seedRandom(seed_);
        ASSERT_TRUE(battlescene::startAtHome());
    }
    void TearDown() override
    {
        engine::scenes::removeScene(BattleView::kPath);
        GameModel::resetInstance();
        resetGlobals();
        ScreenTest::TearDown();
    }
    // The home planet's battle with its set-up changed first; the squad is placed unless `place` is off.
    std::shared_ptr<BattleView> openHome(const std::function<void(engine::Record&)>& change = {}, bool place = true)
    {
        auto [setUp, position] = battlescene::homeBattleCell();
        if (change) {
            change(setUp);
        }
        auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
        run(2);
        if (scene && place) {
            battlescene::placeSquad(*scene);
        }
        run(30);
        return scene;
    }

private:
    uint64_t seed_;
};

} // namespace screentest
