// A gift code the way a player claims it, on the shipped data and the loopback backend: on the home planet the
// ship code replaces the planet's ship tile through the planet's swap; on the space map it changes the ship.
#include "support/Backend.hpp"
#include "support/Launch.hpp"
#include "support/PlanetGame.hpp"
#include "support/ShopRoad.hpp"

#include "GameModel/ManagerPromocodes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/PlanetView.hpp"
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/SpaceScene.hpp"
#include "Utils/Helpers.hpp"

#include <engine/backend_settings.hpp>
#include <engine/http.hpp>

#include <gtest/gtest.h>

#include <random>

namespace {

using engine::Record;

// Plays the claim of a ship code through the shop's own widgets and checks the ship the game ends
// up with. Each test resumes a saved game, seeds a fresh code over the master key and passes it to
// claimInTheShop, which ends with the shop closed again. The settings scope can be built only
// after the backend is loaded, so SetUp loads the backend first and points the client at it last.
class PromocodeRoad : public shoproad::ShopRoadTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::loadLoopbackBackend(backend));
        ShopRoadTest::SetUp();
        settings.emplace(backend);
    }
    void TearDown() override
    {
        // Outstanding requests finish while the game and the backend settings still exist, so no
        // answer arrives in the middle of the teardown.
        testsupport::pumpUntil([] { return engine::http::pendingCount() == 0; });
        ShopRoadTest::TearDown();
        settings.reset();
    }
    static std::string shipId()
    {
        auto ship = GameModel::instance().getShip();
        // With no ship the id is empty, so a comparison with "3" fails cleanly instead of
        // dereferencing null.
        return ship ? ship->id() : "";
    }
    // A new game past its tutorial, resumed from its files, on the space map.
    void resumedGame()
    {
        ASSERT_NO_FATAL_FAILURE(newGame());
        GameModel::instance().tutorial->finishTutorial();
        // The relaunch reads the game back from its files, so the ship has to be saved before it.
        GameModel::instance().saveShip();
        relaunch(60);
        ASSERT_TRUE(driver.tap("resumeBtn"));
        driver.advanceMs(800);
    }
    std::string seedShipCode()
    {
        std::random_device device;
        // The process id and ten random hex digits keep runs on one backend apart, as in
        // "road-4711-3fa09c17be".
        std::string code = "road-" + std::to_string(::getpid()) + "-";
        for (int i = 0; i < 10; ++i) {
            code += "0123456789abcdef"[device() % 16];
        }
        const auto answer =
            testsupport::backendCall(backend, "POST", "classes/Vorlune2Promocodes", "",
                                     Record{{"objectId", code}, {"presents", {{"units", {{"ships", {{"id", "3"}}}}}}}},
                                     testsupport::BackendKey::master);
        // A fatal assertion needs a void function; this one returns the code, so it uses EXPECT.
        EXPECT_EQ(answer.status, 201) << answer.text;
        return code;
    }
    // Opens the shop by its side button, the gift code page, and claims the code.
    void claimInTheShop(const std::string& code)
    {
        const auto shop = openByButton();
        ASSERT_TRUE(shop);
        // If no tile matches, nothing is pressed and typing into promocodeField below fails the
        // test.
        for (const ShopTilePtr& tile : shop->view_2->tiles) {
            if (engine::getString(tile->item, "id") == "promocode") {
                tile->button->manuallyPress();
            }
        }
        driver.frames(2);
        ASSERT_TRUE(driver.typeInto("promocodeField", code));
        // The claim button is not there right after typing, so frames run until it appears.
        ASSERT_TRUE(testsupport::framesUntil(driver, [&] { return driver.find("promocodeClaim") != nullptr; }));
        ASSERT_TRUE(driver.tap("promocodeClaim"));
        ASSERT_TRUE(testsupport::framesUntil(driver, [&] { return driver.find("promocodeField") != nullptr; }))
            << "back in the entry state after the grant";
        EXPECT_FALSE(shop->boughtShipCallBack);
        closeByButton();
    }

    testsupport::LoopbackBackend backend;
    std::optional<testsupport::BackendSettingsScope> settings;
};

TEST_F(PromocodeRoad, OnTheHomePlanetTheShipTileIsReplaced)
{
    ASSERT_NO_FATAL_FAILURE(resumedGame());
    GameModel::instance().setSpaceLocation(planetgame::homePlanet());
    GameModel::instance().updateGalaxy();
    ASSERT_TRUE(engine::scenes::gotoScene(PlanetView::kPath));
    driver.advanceMs(800);
    ASSERT_EQ(current(), PlanetView::kPath);
    // Kept only to compare addresses; the old tile may be gone after the claim, so it must not be
    // dereferenced then.
    engine::DisplayObject* tileBefore = driver.find("ship");
    ASSERT_TRUE(tileBefore);
    const std::string code = seedShipCode();
    ASSERT_NO_FATAL_FAILURE(claimInTheShop(code));
    EXPECT_EQ(shipId(), "3");
    engine::DisplayObject* tileAfter = driver.find("ship");
    ASSERT_TRUE(tileAfter);
    EXPECT_NE(tileAfter, tileBefore) << "the planet drew the new ship";
    EXPECT_EQ(current(), PlanetView::kPath);
}

TEST_F(PromocodeRoad, OnTheSpaceMapTheShipChanges)
{
    ASSERT_NO_FATAL_FAILURE(resumedGame());
    ASSERT_EQ(current(), SpaceScene::kPath);
    const std::string code = seedShipCode();
    ASSERT_NO_FATAL_FAILURE(claimInTheShop(code));
    EXPECT_EQ(shipId(), "3");
    const GameShipsData saved = GameModel::instance().objects->gameShips();
    // Guards the at() below, which throws when the current id has no saved ship.
    ASSERT_TRUE(saved.ships.count(saved.currentId));
    EXPECT_EQ(saved.ships.at(saved.currentId)->id(), "3") << "saved";
    // A claim still saved here would be tried again at the next start.
    EXPECT_FALSE(GameModel::instance().promocodes->hasClaims());
}

} // namespace
