// The shop's account page the way a player reaches it in a resumed game on the shipped data: its tile and the
// menu's mail link open it, and once signed in its support button opens the community page in Russian and a
// mail naming the login in English.
#include "support/Launch.hpp"

#include "BusinessLayer/Resource.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/SpaceScene.hpp"
#include "GameViews/menu.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"

#include <engine/prefs.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

class AccountPageRoad : public launch::LaunchTest {
protected:
    void TearDown() override
    {
        engine::prefs::remove("app", "objectId");
        LaunchTest::TearDown();
    }
    // A game past its tutorial, left and resumed in `language`; signed in as `login` unless it is empty.
    void resumedGame(const std::string& language, const std::string& login)
    {
        launch();
        GameModel::instance().startGame({true});
        GameModel::instance().tutorial->finishTutorial();
        engine::runtime::dispatchSystemEvent("applicationSuspend");
        relaunch(60, [&] {
            engine::prefs::setString("app", "lang", language);
            if (!login.empty()) {
                ASSERT_TRUE(saveObject(SaveObjectParams{"user", Record{{"objectId", "A1"}, {"login", login}}}));
            }
        });
        ASSERT_TRUE(driver.tap("resumeBtn"));
        driver.advanceMs(700);
        ASSERT_EQ(current(), SpaceScene::kPath);
        ASSERT_EQ(GameModel::instance().server->isUserRegistered(), !login.empty());
    }
    static std::shared_ptr<ShopDetailView> shop()
    {
        auto open = engine::modules::load<ShopDetailView>(ShopDetailView::kPath);
        return open && open->isOpen() ? open : nullptr;
    }
    // The side button opens the shop, then the player goes through the categories to the account tile.
    void openByTile()
    {
        ASSERT_TRUE(driver.tap("sidemenu.shop"));
        driver.advanceMs(500);
        auto open = shop();
        ASSERT_TRUE(open);
        for (const auto& category : open->view_1->tiles) {
            category->button->manuallyPress();
            driver.frames(1);
            for (const ShopTilePtr& tile : open->view_2->tiles) {
                if (engine::getString(tile->item, "id") == "registration") {
                    tile->button->manuallyPress();
                    driver.frames(2);
                    return;
                }
            }
        }
        FAIL() << "no account tile";
    }
};

TEST_F(AccountPageRoad, TheTileAndTheMenusMailLinkOpenThePage)
{
    resumedGame("en", "");
    ASSERT_NO_FATAL_FAILURE(openByTile());
    EXPECT_TRUE(driver.find("registrationLogin"));
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("registration.title"))));
    ASSERT_TRUE(driver.tap("shopClose"));
    driver.advanceMs(500);

    ASSERT_TRUE(driver.tap("sidemenu.menu"));
    driver.advanceMs(700);
    auto menu = std::dynamic_pointer_cast<MenuScene>(engine::scenes::currentScene());
    ASSERT_TRUE(menu);
    gameui::ViewResult link;
    link.fromView = "GameViews.DialogView";
    link.transitionData =
        Resource::newWithData(ResourceTypes::type("transitions", "shop"),
                              Record{{"selectedShopDetail", Record{{"key", "mail"}, {"objects", "registration"}}}});
    menu->onViewResult(link);
    driver.advanceMs(400);
    ASSERT_TRUE(shop());
    EXPECT_TRUE(driver.find("registrationLogin"));
    EXPECT_TRUE(driver.find("registrationAction"));
}

TEST_F(AccountPageRoad, SupportOpensTheCommunityPageInRussianAndAMailInEnglish)
{
    struct Case {
        const char* language;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"ru", vkSupportString},
        {"en", "mailto:" + supportEmailString + "?subject=Vorlune%202&body=login%20a%25b%40x"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(resumedGame(c.language, "a%b@x"));
        ASSERT_NO_FATAL_FAILURE(openByTile());
        EXPECT_TRUE(driver.isShown(ui::upper(LOC("registration.bought", "a%b@x")))) << c.language;
        ASSERT_TRUE(driver.tap("registrationSupport")) << c.language;
        ASSERT_FALSE(driver.openedUrls().empty());
        EXPECT_EQ(driver.openedUrls().back(), c.url);
        engine::runtime::dispatchSystemEvent("applicationExit");
        GameModel::resetInstance();
        engine::runtime::resetEngine();
        engine::modules::unregisterAll();
        clearDocuments();
        engine::prefs::remove("app", "lang");
    }
}

} // namespace
