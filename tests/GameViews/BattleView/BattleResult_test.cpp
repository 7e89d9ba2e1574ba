// The result window over the battle on the shipped data: where the items of the strip stand, what a lost
// building and a lost resource read, the dead in their death animation, a second opening, and the cross.
#include "support/BattleScene.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"

#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

// Opens each result over a battle whose squad is already placed, so the window covers a running
// fight and not the placement panel.
class BattleResult : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::seedRandom(141);
        ASSERT_TRUE(battlescene::startAtHome());
        auto [setUp, position] = battlescene::homeBattleCell();
        ASSERT_TRUE(setUp.is_object());
        scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
        ASSERT_TRUE(scene);
        driver.frames(2);
        battlescene::placeSquad(*scene);
    }
    void TearDown() override
    {
        // The fixture's own reference is dropped first, so that it does not keep the scene alive
        // past its removal and the reset of the model.
        scene.reset();
        engine::scenes::removeScene(BattleView::kPath);
        GameModel::resetInstance();
        resetGlobals();
    }
    // Asks the model for a one-entry list and returns its building, or null when the id yields
    // nothing. Tests must check the result.
    static GameObjectPtr building(const std::string& id)
    {
        auto built = GameModel::instance().objects->gameBuildings(
            GameUnitsParams{engine::Record::array({engine::Record{{"id", id}}}), "human"});
        return built.empty() ? nullptr : built.front();
    }
    // Collects the texts of direct children only, in display order. Text nested in a deeper group
    // is not found.
    static std::vector<std::string> textsOf(const engine::Group& group)
    {
        std::vector<std::string> texts;
        for (const auto& child : group.children()) {
            if (auto* text = dynamic_cast<ui::TextObject*>(child.get())) {
                texts.push_back(text->getText());
            }
        }
        return texts;
    }

    engine::testing::TestDriver driver;
    std::shared_ptr<BattleView> scene;
};

TEST_F(BattleResult, ItemsStandInOrderWithTheirStepsAndLostThingsReadInRed)
{
    BattleResultParams params;
    params.title = LOC("battle.homelose");
    auto dead = battletest::liveUnit("spacesuits", "1");
    GameObjectPtr container = GameModel::instance().generateContainerWithComponent(engine::Record(1));
    ASSERT_TRUE(dead && container);
    params.resultItems = {dead, container};
    params.resultResources = {Resource::newWithData(ResourceTypes::type("features", "metals"), {{"value", -20}}),
                              Resource::newWithData(ResourceTypes::type("features", "food"), {{"value", -35}})};
    auto first = building("farm_1");
    auto second = building("farm_2");
    ASSERT_TRUE(first && second);
    // The second building must be of generation 2, because it is expected to lose a generation and
    // read "-1" with the word for it, while the first reads as a minus and its name.
    ASSERT_EQ(dynamic_cast<GameBuilding&>(*second).generation(), 2);
    params.resultBuildings = {first, second};
    int completed = 0;
    params.onComplete = [&completed] { ++completed; };
    scene->openResultWindow(params);
    driver.advanceMs(200);

    ASSERT_TRUE(scene->gameResultView);
    GameResultView& window = *scene->gameResultView;
    ASSERT_EQ(window.viewItems.size(), 6u);
    // The strip holds items, then resources, then buildings. Each position is the kind's own step
    // times the index plus 0.625, not a running sum: the first resource, at index 2, stands at 290
    // * 2.625 = 761.25, and the first building, at index 4, at 310 * 4.625 = 1433.75.
    const float expected[] = {310 * 0.625f, 310 * 1.625f, 290 * 2.625f, 290 * 3.625f, 310 * 4.625f, 310 * 5.625f};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(window.viewItems[i].group->x, expected[i]) << i;
        EXPECT_FLOAT_EQ(window.viewItems[i].group->y, GameResultView::kStripHeight / 2) << i;
    }
    // The dead unit plays its death once; the container is a picture.
    ASSERT_TRUE(window.viewItems[0].spineObject);
    // A listening skeleton is one that is being animated. The container has no skeleton at all.
    EXPECT_TRUE(window.viewItems[0].spineObject->listening());
    EXPECT_FALSE(window.viewItems[1].spineObject);
    EXPECT_EQ(textsOf(*window.viewItems[2].group), std::vector<std::string>{"-20"});
    EXPECT_EQ(textsOf(*window.viewItems[3].group), std::vector<std::string>{"-35"});
    EXPECT_EQ(textsOf(*window.viewItems[4].group), std::vector<std::string>{"- " + first->name()});
    EXPECT_EQ(textsOf(*window.viewItems[5].group), std::vector<std::string>{"-1 " + LOC("generation")});
    EXPECT_TRUE(driver.isShown(LOC("battle.homelose")));

    // The cross closes the window, stops the skeletons and runs onComplete once.
    const SkeletonObjectPtr skeleton = window.viewItems[0].spineObject;
    // The skeleton was taken from the window beforehand because the window goes away with this
    // tap, and the skeleton must then have stopped listening.
    ASSERT_TRUE(driver.tap("battle.resultClose"));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(driver.find("gameResultView"));
    EXPECT_FALSE(skeleton->listening());
    // The veil outlives the window, so closing the result does not uncover the battle.
    EXPECT_TRUE(driver.find("resultVeil"));
}

TEST_F(BattleResult, ASecondOpeningClosesTheFirstWithoutItsCompletionAndAnEmptyWinStillLeaves)
{
    int firstDone = 0, secondDone = 0;
    BattleResultParams first;
    first.title = LOC("battle.losses");
    first.resultItems = {battletest::liveUnit("spacesuits", "1")};
    first.onComplete = [&firstDone] { ++firstDone; };
    scene->openResultWindow(first);
    driver.advanceMs(150);
    // This result has no items, resources or buildings. The window must open all the same, since
    // its cross is what runs the completion and leaves the battle.
    BattleResultParams win;
    win.title = LOC("battle.win");
    win.onComplete = [&secondDone] { ++secondDone; };
    scene->openResultWindow(win);
    driver.advanceMs(150);
    // Being replaced is not the same as being closed by the player, so the first completion does
    // not run now, nor when the second window is closed below.
    EXPECT_EQ(firstDone, 0);
    ASSERT_TRUE(scene->gameResultView);
    EXPECT_TRUE(scene->gameResultView->viewItems.empty());
    EXPECT_TRUE(driver.isShown(LOC("battle.win")));
    EXPECT_FALSE(driver.isShown(LOC("battle.losses")));
    ASSERT_TRUE(driver.tap("battle.resultClose"));
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
}

} // namespace
