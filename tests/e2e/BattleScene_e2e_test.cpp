// The battle scene on the shipped data, headless: a home battle opened by a scene change as the planet opens it,
// the squad placed and the fight begun, a tap on an own unit reaching the rules, a walk and a shot played to
// their ends, and the way out to the next scene; then the same battle reopened from its saved start, drawn
// whole without placement. And whole battles played by taps to their end and out through the result.
#include "support/BattlePlay.hpp"
#include "support/BattleRoad.hpp"

#include <engine/random.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>
#include <engine/timer.hpp>

#include <gtest/gtest.h>

namespace {

using battle::UnitOwners;

using battlescene::NextScene;

// The scene's presenter, keeping the result the battle ends with (its window comes with the panels).
class ResultKeeper : public BattlePresenter {
public:
    using BattlePresenter::BattlePresenter;
    void battleDidFinishGameWithParams(const BattleResultParams& params) override
    {
        result = params;
        BattlePresenter::battleDidFinishGameWithParams(params);
    }
    std::optional<BattleResultParams> result;
};

using battlescene::playToTheEnd;

class BattleSceneRoad : public battlescene::SceneRoad {
protected:
    BattleSceneRoad() : SceneRoad(3434) {}
};

TEST_F(BattleSceneRoad, AHomeBattleIsPlacedBegunPlayedAndLeftThenReopensFromItsStart)
{
    auto [setUp, position] = battlescene::homeBattleCell();
    ASSERT_TRUE(setUp.is_object());
    auto event = battlescene::battleEvent(setUp, {{"cellPosition", position}});
    {
        auto scene = battlescene::open(event);
        ASSERT_TRUE(scene);
        driver.frames(2);
        battlescene::placeSquad(*scene);
        BattleViewModel& battle = *scene->model();
        ASSERT_TRUE(battle.selectedActor());
        // The fight's start was written into the event.
        EXPECT_TRUE(battle.isResumed());

        std::shared_ptr<TileUnit> own;
        for (const auto& unit : battle.getUnits(UnitOwners::me)) {
            if (unit->view) {
                own = unit;
                break;
            }
        }
        ASSERT_TRUE(own);
        EXPECT_TRUE(driver.tap("unit_" + own->uniqId()));

        // A walk to a free neighbouring cell and back, each step arriving once.
        TileData* free = nullptr;
        for (GridPosition p : BattleViewModel::getTilesNextToTile(own->position)) {
            TileData* cell = battle.tileAtPosition(p);
            if (cell && cell->tileType->name == "grass" && !battle.otherUnitInTile(*cell)) {
                free = cell;
                break;
            }
        }
        ASSERT_TRUE(free);
        int arrived = 0;
        scene->presenter()->moveTileUnitToTileData({own.get(), free, true, false, true},
                                                   [&](TileUnit& unit, TileData& cell) {
                                                       ++arrived;
                                                       unit.setPosition(cell.position.x, cell.position.y);
                                                   });
        driver.advanceMs(800);
        EXPECT_EQ(arrived, 1);

        // A shot at an enemy with the unit's own weapon.
        std::shared_ptr<TileUnit> enemy;
        for (const auto& unit : battle.getUnits(UnitOwners::enemy)) {
            if (unit->view) {
                enemy = unit;
                break;
            }
        }
        ASSERT_TRUE(enemy);
        ShotParams shot = battlescene::shotAt(*own, *enemy);
        int hits = 0, dones = 0;
        scene->presenter()->shootFromObjectToObject(
            shot, [&](const ShotParams&) { ++hits; }, [&](const ShotParams&) { dones += hits; });
        driver.advanceMs(4000);
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(dones, 1);

        // The way out: the next scene opens half a second later and the battle scene goes.
        gameui::ShowViewParams out;
        out.view = "GameViews.PlanetView";
        battle.contract().gameModelShowView(out);
        driver.advanceMs(1000);
        EXPECT_EQ(engine::scenes::currentSceneName(), "GameViews.PlanetView");
    }
    driver.frames(2);
    EXPECT_FALSE(engine::scenes::getScene(BattleView::kPath));

    // Reopened from the event: no placement, every living unit drawn in its row.
    auto again = battlescene::open(event);
    ASSERT_TRUE(again);
    driver.frames(2);
    BattleViewModel& battle = *again->model();
    int drawn = 0;
    for (const auto& unit : battle.getUnits()) {
        if (unit->died || !unit->position.onGrid()) {
            continue;
        }
        auto* view = again->unitView(*unit);
        ASSERT_TRUE(view) << unit->uniqId();
        EXPECT_EQ(view->group->parent(), again->yUnitGroup[unit->position.y].get());
        ++drawn;
    }
    EXPECT_GE(drawn, 4);
    EXPECT_TRUE(battle.selectedActor());
}

TEST_F(BattleSceneRoad, BattlesPlayedToTheirEndLeadThroughTheResultToTheNextScene)
{
    engine::modules::registerModule("GameViews.SpaceScene", [] { return std::make_shared<NextScene>(); });
    struct Case {
        const char* what;
        const char* map;
        const char* next;
    } cases[] = {
        {"a home battle on a planet cell", nullptr, "GameViews.PlanetView"},
        {"a pump battle", "graypomp", "GameViews.SpaceScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(battlescene::startAtHome());
        auto [setUp, position] = battlescene::homeBattleCell();
        ASSERT_TRUE(setUp.is_object());
        if (c.map) {
            setUp["map"] = c.map;
        }
        {
            auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
            ASSERT_TRUE(scene);
            auto keeper = std::make_shared<ResultKeeper>(*scene);
            scene->model()->installView(keeper);
            driver.frames(2);
            battlescene::placeSquad(*scene);
            for (const auto& unit : scene->model()->getUnits()) {
                if (!unit->died && unit->position.onGrid()) {
                    EXPECT_TRUE(scene->unitView(*unit)) << unit->uniqId();
                }
            }
            // The enemy fights back: the squad is shielded so that the taps win.
            for (const auto& unit : scene->model()->getUnits(UnitOwners::me)) {
                unit->addToCurrentTilesDamageData({{"option", "protected"}, {"turns", 99}});
            }
            ASSERT_TRUE(playToTheEnd(*scene, driver));
            ASSERT_TRUE(keeper->result && keeper->result->onComplete);
            EXPECT_FALSE(keeper->result->enemyWin) << "the squad beats the home planet's raiders";
            EXPECT_TRUE(driver.find("battleVeil"));
            keeper->result->onComplete();
            driver.advanceMs(1000);
            EXPECT_EQ(engine::scenes::currentSceneName(), c.next);
        }
        driver.frames(2);
        EXPECT_FALSE(engine::scenes::getScene(BattleView::kPath));
        if (!c.map) {
            // The won cell holds no battle any more.
            EXPECT_FALSE(battlescene::homeBattleCell().second == position);
        }
        engine::scenes::removeScene(c.next);
    }
}

} // namespace
