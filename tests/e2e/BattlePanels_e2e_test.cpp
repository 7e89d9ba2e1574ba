// Battles played through their panels on the shipped data, seeded, by taps and drags: the squad dragged onto
// the grid, the turns played until the result window, and its cross leading on. A planet battle won, the pause
// dialogue's answers, and the placement of the tutorial.
#include "support/BattlePlay.hpp"
#include "support/BattleRoad.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using battle::UnitOwners;

class BattlePanelsRoad : public battlescene::SceneRoad {
protected:
    BattlePanelsRoad() : SceneRoad(3535, {"GameViews.PlanetView", "GameViews.SpaceScene"}) {}
    std::shared_ptr<BattleView> openHome(const engine::Record& changes = engine::Record::object())
    {
        auto [setUp, position] = battlescene::homeBattleCell();
        EXPECT_TRUE(setUp.is_object());
        cellPosition = position;
        for (const auto& [key, value] : changes.items()) {
            setUp[key] = value;
        }
        auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
        driver.frames(2);
        return scene;
    }
    void dragSquad(BattleView& scene) { ASSERT_TRUE(battlescene::dragSquad(scene, driver)); }
    // Plays by taps until the battle is over and its result window is open.
    bool playUntilResult(BattleView& scene)
    {
        const bool over = battlescene::playToTheEnd(scene, driver);
        driver.advanceMs(1000);
        return over && scene.gameResultView;
    }
    engine::testing::TestDriver driver;
    std::string cellPosition;
};

TEST_F(BattlePanelsRoad, APlanetBattleIsDraggedPlayedAndWonTheCellClearedTheDeadInTrophies)
{
    auto scene = openHome();
    ASSERT_TRUE(scene && scene->arrangeView);
    ASSERT_TRUE(scene->hud->queueW.backButton);
    dragSquad(*scene);
    EXPECT_FALSE(scene->arrangeView);
    battlescene::weaken(*scene, UnitOwners::enemy);
    ASSERT_TRUE(playUntilResult(*scene));
    driver.advanceMs(300);
    EXPECT_TRUE(driver.isShown(LOC("battle.win")));
    EXPECT_FALSE(scene->gameResultView->viewItems.empty());
    EXPECT_EQ(scene->hud->actionMenu->group->alpha, 0);

    auto [left, position] = battlescene::homeBattleCell();
    EXPECT_NE(position, cellPosition) << "the battle cell is cleared";
    EXPECT_TRUE(loadObject(LoadObjectParams{"GamePlanetSystem_1"}));
    GameModuleStock& stock = *dynamic_cast<GameShip&>(*GameModel::instance().getShip()).stock();
    ASSERT_TRUE(stock.listNamed("trophies"));
    EXPECT_EQ(stock.listNamed("trophies")->size(), scene->model()->getUnits(UnitOwners::enemy).size());

    ASSERT_TRUE(driver.tap("battle.resultClose"));
    driver.advanceMs(1200);
    EXPECT_EQ(engine::scenes::currentSceneName(), "GameViews.PlanetView");
}

TEST_F(BattlePanelsRoad, ThePauseDialogueResumesOrLeavesByItsAnswers)
{
    struct Case {
        const char* answer;
        bool leaves;
        bool window;
    };
    // finish resumes; the deviation without losses leaves with no window.
    const Case cases[] = {{"answer_1", false, false}, {"answer_2", true, false}};
    for (const Case& c : cases) {
        auto scene = openHome();
        ASSERT_TRUE(scene);
        dragSquad(*scene);
        // Until the player's own unit acts the back button is hidden; wait for it.
        for (int i = 0; i < 60 && !scene->hud->backButtonShown(); ++i) {
            driver.advanceMs(200);
        }
        ASSERT_TRUE(scene->hud->backButtonShown()) << c.answer;
        ASSERT_TRUE(driver.tap("battle.back")) << c.answer;
        EXPECT_TRUE(scene->model()->_gameIsPaused);
        driver.advanceMs(1100);
        ASSERT_TRUE(driver.tap(c.answer)) << c.answer;
        driver.advanceMs(1500);
        if (c.leaves) {
            EXPECT_NE(engine::scenes::currentSceneName(), BattleView::kPath) << c.answer;
        } else {
            EXPECT_EQ(engine::scenes::currentSceneName(), BattleView::kPath) << c.answer;
            EXPECT_FALSE(scene->model()->_gameIsPaused);
            EXPECT_FALSE(scene->gameResultView);
        }
        scene.reset();
        engine::scenes::removeScene(BattleView::kPath);
        driver.frames(2);
    }
}

TEST_F(BattlePanelsRoad, TheTutorialPlacesOneUnitTheRestAreDraggedAndTheEndLeavesStepSixteen)
{
    GameModel& model = GameModel::instance();
    model.tutorial->startGame();
    model.tutorial->currentId = "c_12";
    auto scene = openHome();
    ASSERT_TRUE(scene && scene->arrangeView);
    EXPECT_FALSE(scene->hud->queueW.backButton);
    driver.advanceMs(1600);
    const auto first = scene->arrangeView->arrangeUnitGroups.front();
    EXPECT_EQ(first->unit->position, (GridPosition{2, 3}));
    dragSquad(*scene);
    EXPECT_FALSE(scene->arrangeView);
    battlescene::weaken(*scene, UnitOwners::enemy);
    ASSERT_TRUE(playUntilResult(*scene));
    EXPECT_EQ(model.tutorial->currentId, "c_16");
}

TEST_F(BattlePanelsRoad, OnlyTheTutorialsOwnBattleMovesItOnAtTheEnd)
{
    // The tutorial stalled before its battle (in the house): another battle's end leaves it where it stood.
    GameModel& model = GameModel::instance();
    model.tutorial->startGame();
    model.tutorial->currentId = "c_6";
    auto scene = openHome();
    ASSERT_TRUE(scene && scene->arrangeView);
    dragSquad(*scene);
    battlescene::weaken(*scene, UnitOwners::enemy);
    ASSERT_TRUE(playUntilResult(*scene));
    EXPECT_EQ(model.tutorial->currentId, "c_6");
}

} // namespace
