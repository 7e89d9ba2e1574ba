#pragma once
// The shop on the road a player takes to it: a new game from the main menu on the shipped data, the side menu's
// shop button, the open shop and its close cross.

#include "support/Launch.hpp"

#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/SpaceScene.hpp"
#include "Utils/gameui/Panels.hpp"

#include <engine/prefs.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace shoproad {

class ShopRoadTest : public launch::LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        engine::prefs::remove("app", "is_levelshard");
        engine::prefs::remove("app", "is_levelslow");
    }
    void TearDown() override
    {
        engine::prefs::remove("app", "is_levelshard");
        LaunchTest::TearDown();
    }
    // A new game from the menu through the skipped comic to the space map, its tutorial running.
    void newGame()
    {
        launch();
        ASSERT_TRUE(driver.tap("startBtn"));
        driver.advanceMs(700);
        ASSERT_TRUE(driver.tap("comicsSkip"));
        driver.advanceMs(800);
        ASSERT_EQ(current(), SpaceScene::kPath);
        ASSERT_TRUE(GameModel::instance().tutorial->isActive());
    }
    static std::shared_ptr<gameui::ScreenBase> screen()
    {
        return std::dynamic_pointer_cast<gameui::ScreenBase>(engine::scenes::currentScene());
    }
    static std::shared_ptr<ShopDetailView> shop()
    {
        if (!engine::modules::isLoaded(ShopDetailView::kPath)) {
            return nullptr;
        }
        auto open = engine::modules::load<ShopDetailView>(ShopDetailView::kPath);
        return open && open->isOpen() ? open : nullptr;
    }
    static gameui::SidePanelView& side() { return *dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get()); }
    static gameui::ResourcePanelView& panel() { return *dynamic_cast<gameui::ResourcePanelView*>(GLOBALS.panel.get()); }
    // Opens the shop by its side button and checks the panels over it.
    std::shared_ptr<ShopDetailView> openByButton()
    {
        EXPECT_TRUE(side().isShowed);
        EXPECT_TRUE(driver.tap("sidemenu.shop"));
        driver.advanceMs(500);
        auto open = shop();
        EXPECT_TRUE(open);
        EXPECT_FALSE(side().isShowed) << "the side menu hides under the shop";
        EXPECT_TRUE(panel().isShowed) << "the resource panel stays";
        return open;
    }
    void closeByButton()
    {
        ASSERT_TRUE(driver.tap("shopClose"));
        driver.advanceMs(500);
        EXPECT_FALSE(shop());
    }
};

} // namespace shoproad
