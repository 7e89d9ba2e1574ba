// The main menu's development lists from launch, in debug mode: the battles of the first planet opening the
// placement with the test crew, a quest book's dialogue, the tile game closing back to the menu, and a missing
// planet system giving an empty list.
#include "support/Launch.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameViews/BattleView.hpp"
#include "GameViews/DialogView.hpp"
#include "GameViews/menu.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <engine/random.hpp>

namespace {

using launch::LaunchTest;

// Stands in for the tile game, which closes itself on its first tap.
class TileGame : public gameui::OverlayView {
public:
    void create(const gameui::OverlayOptions&) override
    {
        auto close = engine::newRect(view.get(), static_cast<float>(centerX), static_cast<float>(centerY), 300, 300);
        close->name = "tileGameClose";
        close->onTouch = [this](const engine::TouchEvent& event) {
            if (event.phase == engine::TouchPhase::ended) {
                this->close();
            }
            return true;
        };
    }
};

class MenuDebug : public LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        engine::seedRandom(7110);
        launch();
        engine::modules::registerModule("GameViews.PlitkaView", [] { return gameui::newScene<TileGame>(); });
        driver.advanceMs(3000);
        ASSERT_EQ(engine::scenes::currentSceneName(), MenuScene::kPath);
        // The development switch as the start-up sets it after the entry script; the menu built again with it.
        GLOBALS.debugMode = true;
        engine::scenes::removeScene(MenuScene::kPath);
        engine::scenes::gotoScene(MenuScene::kPath);
        driver.advanceMs(600);
    }
    // The quest the development list "DIALOG" opens, once shown; nullptr when it did not open.
    std::shared_ptr<DialogView> openDebugQuest()
    {
        if (!driver.tap("debug_DIALOG")) {
            return nullptr;
        }
        driver.advanceMs(1200);
        return engine::modules::isLoaded(DialogView::kPath) ? engine::modules::load<DialogView>(DialogView::kPath)
                                                            : nullptr;
    }
};

TEST_F(MenuDebug, BattleListsThePlanetsBattlesAndARowOpensPlacementWithTheTestCrew)
{
    EXPECT_TRUE(driver.find("debug_BATTLE"));
    EXPECT_TRUE(driver.find("debug_DIALOG"));
    EXPECT_TRUE(driver.find("debug_Runner"));
    ASSERT_TRUE(driver.tap("debug_BATTLE"));
    EXPECT_TRUE(driver.isShown("1 pl: 1 t: ps1_p1_b1"));
    EXPECT_TRUE(driver.isShown("2 pl: 1 t: ps1_p1_b2"));
    ASSERT_TRUE(driver.tap("debug_row_2"));
    driver.advanceMs(1500);
    ASSERT_EQ(engine::scenes::currentSceneName(), BattleView::kPath);
    auto scene = std::dynamic_pointer_cast<BattleView>(engine::scenes::currentScene());
    ASSERT_TRUE(scene && scene->arrangeView);
    EXPECT_EQ(engine::getString(scene->model()->params(), "text"), "ps1_p1_b2");
    // The crew the list added, with its test armour and life, waits in the placement list.
    size_t tested = 0;
    for (const auto& row : scene->arrangeView->arrangeUnitGroups) {
        const HpValues hp = row->unit->getHp();
        tested += hp.kHpArmor == 200 && hp.kHpLife == 150 ? 1 : 0;
    }
    EXPECT_GE(tested, 4u);
    EXPECT_EQ(engine::getString(GameModel::instance().spaceLocation(), "planetId"), "1");
}

TEST_F(MenuDebug, DialogShowsTheQuestBookAndRunnerClosesBackToTheMenu)
{
    auto dialog = openDebugQuest();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(driver.isShown("0"));
    dialog->close();
    driver.advanceMs(500);

    ASSERT_TRUE(driver.tap("debug_Runner"));
    driver.advanceMs(500);
    ASSERT_TRUE(driver.find("tileGameClose"));
    ASSERT_TRUE(driver.tap("tileGameClose"));
    driver.advanceMs(500);
    EXPECT_FALSE(driver.find("tileGameClose"));
    EXPECT_EQ(engine::scenes::currentSceneName(), MenuScene::kPath);
}

TEST_F(MenuDebug, TheDebugQuestMovesOnAndItsNextAnswersTakeTaps)
{
    auto dialog = openDebugQuest();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(driver.isShown("Send a crew inside."));
    // The middle of the answer: the list of the development menu lies under the quest, not over it.
    ASSERT_TRUE(driver.tap("answer_1"));
    driver.advanceMs(1300);
    EXPECT_EQ(dialog->model()->currentConversationId(), "7");
    EXPECT_TRUE(driver.isShown("A sealed control room"));
    EXPECT_FALSE(dialog->pressLocked());
    ASSERT_TRUE(driver.tap("answer_2"));
    driver.advanceMs(500);
    EXPECT_FALSE(dialog->isOpen()) << "leaving closes the quest";
}

TEST(MenuDebugList, AMissingPlanetSystemGivesAnEmptyList)
{
    EXPECT_TRUE(MenuScene::battlesOfFirstPlanet(nullptr).empty());
    const engine::Record noCells = {{"1", {{"title", "x"}}}};
    EXPECT_TRUE(MenuScene::battlesOfFirstPlanet(&noCells).empty());
}

} // namespace
