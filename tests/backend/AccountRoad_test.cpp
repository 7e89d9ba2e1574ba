// The cloud account the way a player uses it, on the shipped data and the loopback backend: a new game registers
// on the shop's account page; the next run resumes the game and signs in by itself, and so does every return to
// the running game, each time bringing the cloud copy's ship model.
#include "support/Backend.hpp"
#include "support/Launch.hpp"

#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/SpaceScene.hpp"
#include "GameViews/menu.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <engine/backend_settings.hpp>
#include <engine/http.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

class AccountRoad : public launch::LaunchTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::loadLoopbackBackend(backend));
        LaunchTest::SetUp();
        engine::prefs::remove("app", "objectId");
        settings.emplace(backend);
    }
    void TearDown() override
    {
        testsupport::pumpUntil([] { return engine::http::pendingCount() == 0; });
        engine::prefs::remove("app", "objectId");
        LaunchTest::TearDown();
        settings.reset();
    }
    static std::string shipId()
    {
        auto ship = GameModel::instance().getShip();
        return ship ? ship->id() : "";
    }
    // The backend's copy of this account changes, as another device's registration would have left it.
    void cloudShip(const std::string& id, const std::string& ship)
    {
        const auto answer = testsupport::backendCall(
            backend, "PUT", "classes/Vorlune2Users/" + id, "",
            Record{{"gameData", Record{{"sh", Record::array({ship})}, {"pa", Record::array()}}}});
        ASSERT_EQ(answer.status, 200) << answer.text;
    }
    void openAccountPage()
    {
        ASSERT_TRUE(driver.tap("sidemenu.shop"));
        driver.advanceMs(500);
        auto shop = engine::modules::load<ShopDetailView>(ShopDetailView::kPath);
        ASSERT_TRUE(shop && shop->isOpen());
        for (size_t category = 0; category < shop->view_1->tiles.size(); ++category) {
            shop->view_1->tiles[category]->button->manuallyPress();
            driver.frames(1);
            for (const ShopTilePtr& tile : shop->view_2->tiles) {
                if (engine::getString(tile->item, "id") == "registration") {
                    tile->button->manuallyPress();
                    driver.frames(2);
                    ASSERT_TRUE(driver.find("registrationLogin"));
                    return;
                }
            }
        }
        FAIL() << "no account tile in the shop";
    }

    testsupport::LoopbackBackend backend;
    std::optional<testsupport::BackendSettingsScope> settings;
};

TEST_F(AccountRoad, RegisterThenEveryStartAndResumeSignsIn)
{
    const std::string login = testsupport::uniqueLogin("road");
    launch();
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(700);
    ASSERT_TRUE(driver.tap("comicsSkip"));
    driver.advanceMs(800);
    ASSERT_EQ(current(), SpaceScene::kPath);
    GameModel::instance().tutorial->finishTutorial();
    std::dynamic_pointer_cast<gameui::ScreenBase>(engine::scenes::currentScene())->configurePanels();
    driver.advanceMs(100);
    ASSERT_NO_FATAL_FAILURE(openAccountPage());

    ASSERT_TRUE(driver.typeInto("registrationLogin", login));
    ASSERT_TRUE(driver.typeInto("registrationPassword", "road-pass"));
    ASSERT_TRUE(testsupport::framesUntil(driver, [&] { return driver.find("registrationRemove") != nullptr; }));
    EXPECT_FALSE(driver.openAlert());
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("registration.bought", login))));
    ManagerServer& server = *GameModel::instance().server;
    ASSERT_TRUE(server.isUserRegistered());
    const std::string id = server.objectId();
    EXPECT_EQ(shipId(), "1");
    ASSERT_TRUE(driver.tap("shopClose"));
    driver.advanceMs(500);

    // Another device raised the cloud ship; the next start here brings it once the game is resumed.
    ASSERT_NO_FATAL_FAILURE(cloudShip(id, "3"));
    engine::runtime::dispatchSystemEvent("applicationSuspend");
    relaunch(60);
    ASSERT_EQ(current(), MenuScene::kPath);
    ASSERT_TRUE(GameModel::instance().server->isUserRegistered()) << "the account file was read";
    ASSERT_TRUE(driver.tap("resumeBtn"));
    ASSERT_TRUE(testsupport::framesUntil(driver, [] { return shipId() == "3"; }))
        << "the start signed in: ship " << shipId();
    EXPECT_EQ(GameModel::instance().server->objectId(), id);
    EXPECT_EQ(engine::getString(*loadObject(LoadObjectParams("user")), "login"), login);

    // Back to the running game after a pause.
    ASSERT_NO_FATAL_FAILURE(cloudShip(id, "4"));
    engine::runtime::dispatchSystemEvent("applicationSuspend");
    driver.advanceMs(100);
    engine::runtime::dispatchSystemEvent("applicationResume");
    ASSERT_TRUE(testsupport::framesUntil(driver, [] { return shipId() == "4"; }))
        << "the resume signed in: ship " << shipId();
    const GameShipsData saved = GameModel::instance().objects->gameShips();
    ASSERT_TRUE(saved.ships.count(saved.currentId));
    EXPECT_EQ(saved.ships.at(saved.currentId)->id(), "4") << "saved";
}

} // namespace
