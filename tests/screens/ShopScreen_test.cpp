// The shop drawn over the planet with the shipped data: its default page on the surprises, the levels with the
// hard switch on, the page of ship 2, and the account page as a form and signed in.
#include "PlanetScreenFixture.hpp"

#include "support/ShopGame.hpp"

#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerServer.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/prefs.hpp>
#include <engine/textfield.hpp>

namespace {

using namespace screentest;

// Fixture for a shop opened over a bare home planet. The home is loaded and the shop registered
// before the scene is entered, and each test then opens the shop through open().
class ShopScreen : public PlanetScreenTest {
protected:
    void SetUp() override
    {
        PlanetScreenTest::SetUp();
        // The hard switch is a stored preference that outlives a test, so it is removed both
        // before and after each one.
        engine::prefs::remove("app", "is_levelshard");
        ASSERT_TRUE(planetgame::loadBareHome(48));
        shopgame::registerShop();
        planetgame::showPanels();
        enter();
    }
    void TearDown() override
    {
        engine::prefs::remove("app", "is_levelshard");
        PlanetScreenTest::TearDown();
    }
    // An empty record leads to the default page, while a selectedShopDetail record picks another
    // one. The 40 frames let the shop settle before anything is drawn; callers check the result
    // for null.
    std::shared_ptr<ShopDetailView> open(engine::Record record = engine::Record::object())
    {
        auto shop = shopgame::openFrom(*scene, std::move(record));
        run(40);
        return shop;
    }
    // The selected tile's dark backdrop: darker than the frame beside it.
    void expectDarkBackdrop(const ShopTile& tile)
    {
        // Call this only after draw(), because pixel() reads the last drawn picture. A failed
        // assertion leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(tile.backdrop && tile.backdrop->isVisible);
        const engine::Bounds box = tile.backdrop->contentBounds();
        const Rgba inside = pixel(box.xMin + 4, box.yMin + 4);
        EXPECT_LT(inside[0] + inside[1] + inside[2], 200) << inside[0] << " " << inside[1] << " " << inside[2];
    }
};

TEST_F(ShopScreen, TheDefaultPageOverThePlanet)
{
    auto shop = open();
    ASSERT_TRUE(shop);
    draw("shop_default");
    // the selected category's caption is green, the others are not
    const ShopTile* surprises = shop->view_1->tileAt(0);
    const ShopTile* levels = shop->view_1->tileAt(1);
    ASSERT_TRUE(surprises && levels);
    EXPECT_TRUE(anyNear(surprises->caption->contentBounds(), rgba(pColor.green), 30));
    EXPECT_FALSE(anyNear(levels->caption->contentBounds(), rgba(pColor.green), 30));
    expectDarkBackdrop(*shop->view_2->tileAt(0));
    EXPECT_FALSE(shop->view_2->tileAt(1)->backdrop->isVisible);
}

TEST_F(ShopScreen, TheLevelsWithTheHardSwitchOn)
{
    // Written before the shop opens, so the levels page finds the switch already on when it is
    // built.
    engine::prefs::setString("app", "is_levelshard", "on");
    auto shop = open();
    ASSERT_TRUE(shop);
    // The category comes first because it decides which tiles view_2 holds; the entry is looked up
    // only afterwards.
    shop->selectCategory(*shop->view_1->tileAt(1));
    shop->selectEntry(*shop->view_2->tileAt(1));
    run(10);
    draw("shop_levels_hard_on");
    EXPECT_TRUE(anyNear(shop->view_2->tileAt(1)->caption->contentBounds(), rgba(pColor.green), 30));
    expectDarkBackdrop(*shop->view_2->tileAt(1));
    auto* button = driver.find("levelSwitch_levelshard");
    ASSERT_TRUE(button);
    EXPECT_EQ(dynamic_cast<ui::Button*>(button)->getText(), ui::upper(LOC("level.on")));
    // the switch is drawn: a bright button face, not the window behind it
    const engine::Bounds box = button->contentBounds();
    // Sampled 250 px left of the centre, so that the button's face is measured and not its
    // caption.
    const Rgba face = pixel((box.xMin + box.xMax) / 2 - 250, (box.yMin + box.yMax) / 2);
    EXPECT_GT(face[0] + face[1] + face[2], 250);
}

TEST_F(ShopScreen, ThePageOfShipTwo)
{
    auto shop = open(engine::Record{{"selectedShopDetail", {{"key", "machinery"}, {"objects", "robots"}}}});
    ASSERT_TRUE(shop);
    // The tile is searched for by category and id, since its position depends on the shipped data
    // and an id of 2 alone could belong to another kind of item. The pointer is borrowed from
    // view_2, which keeps the tile alive.
    ShopTile* ship = nullptr;
    for (const ShopTilePtr& tile : shop->view_2->tiles) {
        if (tile->category == "shopships" && engine::getId(tile->item, "id") == "2") {
            ship = tile.get();
        }
    }
    ASSERT_TRUE(ship);
    shop->selectEntry(*ship);
    // Scrolls the tile to 200 px below the top of the list: a tile at y 900 gives -(900 - 200) =
    // -700. Its backdrop has to be on the stage for the pixel check at the end.
    shop->view_2->list->scrollToPosition(0, -(ship->y - 200));
    run(10);
    draw("shop_ship_2");
    auto* picture = driver.find("shipPagePicture");
    ASSERT_TRUE(picture);
    const engine::Bounds box = picture->contentBounds();
    // the hull's fill in the picture's middle
    const Rgba hull = pixel((box.xMin + box.xMax) / 2, box.yMin + (box.yMax - box.yMin) * 0.6f);
    EXPECT_GT(hull[3], 0);
    EXPECT_TRUE(driver.find("shipPageRow_bombs"));
    expectDarkBackdrop(*ship);
}

// Adds the account state to the shop fixture. The user file and the objectId preference are
// cleared on both sides of a test, so each one starts signed out and a login written by one cannot
// reach the next.
class AccountScreen : public ShopScreen {
protected:
    void SetUp() override
    {
        ShopScreen::SetUp();
        removeFile("user");
        engine::prefs::remove("app", "objectId");
    }
    void TearDown() override
    {
        removeFile("user");
        engine::prefs::remove("app", "objectId");
        ShopScreen::TearDown();
    }
    // Gives the model a fresh server manager before the page opens. A test that wants a signed-in
    // account must write the user file before calling this.
    std::shared_ptr<ShopDetailView> openAccount()
    {
        GameModel& model = GameModel::instance();
        model.server = std::make_shared<ManagerServer>(model.objects.get(), settings());
        return open(engine::Record{{"selectedShopDetail", {{"key", "mail"}, {"objects", "registration"}}}});
    }
    // The host is under the reserved test domain, so these settings point at no real backend.
    static engine::BackendSettings settings()
    {
        engine::BackendSettings out;
        out.baseUrl = "https://backend.test/1";
        out.appId = "APPID";
        return out;
    }
    // Looked up anew on each call; null when the page has no such button, so tests assert it
    // before use.
    ui::Button* action() { return dynamic_cast<ui::Button*>(driver.find("registrationAction")); }
};

TEST_F(AccountScreen, TheForm)
{
    ASSERT_TRUE(openAccount());
    draw("shop_account_form");
    ASSERT_TRUE(driver.find("registrationLogin") && driver.find("registrationPassword"));
    ASSERT_TRUE(action());
    // Nothing has been typed into the two fields yet, so the form must not be ready to send.
    EXPECT_FALSE(action()->enabled());
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("registration.title"))));
    EXPECT_EQ(dynamic_cast<engine::TextField*>(driver.find("registrationLogin"))->placeholder,
              "  " + LOC("registration.login"));
    const engine::Bounds title = driver.find("shopPageTitle")->contentBounds();
    EXPECT_TRUE(anyNear(title, rgba(pColor.darkyellow), 40));
    // the action button's face is drawn, dimmed while disabled
    const engine::Bounds box = action()->contentBounds();
    // The limit is 120 here, against 250 for the levels switch, because a disabled face is drawn
    // darker.
    const Rgba face = pixel((box.xMin + box.xMax) / 2 - 200, (box.yMin + box.yMax) / 2);
    EXPECT_GT(face[0] + face[1] + face[2], 120);
}

TEST_F(AccountScreen, TheSignedInLoginShownAsTyped)
{
    // The login contains percent signs and %@, which a formatting step could take for
    // placeholders; it has to come through unchanged.
    const std::string login = "100%@%@x.ru";
    writeObjectFile(engine::documentsDir() / "user", engine::Record{{"objectId", "A1"}, {"login", login}}, false);
    ASSERT_TRUE(openAccount());
    draw("shop_account_signed_in");
    EXPECT_FALSE(driver.find("registrationLogin"));
    const std::string heading = LOC("registration.bought", login);
    // Checked apart from the screen: if LOC mangled the login, the page could show the same
    // mangled heading and the next check would still pass.
    EXPECT_NE(heading.find(login), std::string::npos) << heading;
    EXPECT_TRUE(driver.isShown(ui::upper(heading)));
    EXPECT_TRUE(driver.find("registrationSupport"));
    EXPECT_TRUE(driver.find("registrationRemove"));
    EXPECT_TRUE(anyNear(driver.find("shopPageTitle")->contentBounds(), rgba(pColor.darkyellow), 40));
}

} // namespace
