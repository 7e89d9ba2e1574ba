// The gift code page of the shop over the planet: the code field with its help, a units gift with its feature
// grids, a ship gift, and the pending line of a claim whose answer never came.
#include "PlanetScreenFixture.hpp"

#include "support/CodesBackend.hpp"
#include "support/ShopGame.hpp"

#include "GameModel/ManagerPromocodes.hpp"
#include "Utils/Locales.hpp"

#include <engine/http.hpp>
#include <engine/textfield.hpp>

#include <chrono>

namespace {

using namespace screentest;
using engine::Record;

class PromocodeScreen : public PlanetScreenTest {
protected:
    void SetUp() override
    {
        PlanetScreenTest::SetUp();
        codes = std::make_shared<testsupport::CodesBackend>();
        engine::http::setTransport(codes);
        codes->add("UNITS", Record{{"units", {{"soldiers", {{"id", "34"}}}, {"pandalorec", {{"id", "3"}}}}}});
        codes->add("SHIP", Record{{"units", {{"ships", {{"id", "3"}}}}}});
        codes->add("LATE", Record{{"resources", {{"minerals", 50}}}});
        codes->lostDeletes.insert("LATE");
        ASSERT_TRUE(planetgame::loadBareHome(48));
        shopgame::registerShop();
        planetgame::showPanels();
        enter();
        shop = shopgame::openFrom(*scene, Record{{"selectedShopDetail", {{"key", "mail"}}}});
        ASSERT_TRUE(shop);
        run(20);
        for (const ShopTilePtr& tile : shop->view_2->tiles) {
            if (tile->category == "promocode") {
                shop->selectEntry(*tile);
            }
        }
        run(20);
    }
    void TearDown() override
    {
        engine::http::waitForAnswers(std::chrono::seconds(5));
        engine::http::pump();
        engine::http::setTransport(nullptr);
        shop.reset();
        PlanetScreenTest::TearDown();
    }
    engine::TextField* field() { return dynamic_cast<engine::TextField*>(driver.find("promocodeField")); }
    void settle()
    {
        ASSERT_TRUE(engine::http::waitForAnswers(std::chrono::seconds(5)));
        run(5);
    }
    void lookUp(const std::string& code)
    {
        ASSERT_TRUE(field());
        field()->setText(code);
        field()->submit();
        settle();
    }
    engine::Bounds boundsOf(const std::string& name) const
    {
        engine::DisplayObject* object = driver.find(name);
        return object ? object->contentBounds() : engine::Bounds{};
    }

    std::shared_ptr<testsupport::CodesBackend> codes;
    std::shared_ptr<ShopDetailView> shop;
    engine::testing::TestDriver driver;
};

TEST_F(PromocodeScreen, TheEntryState)
{
    ASSERT_TRUE(field());
    field()->setText("GIFT-42");
    run(2);
    draw("shop_promocode_entry");
    EXPECT_TRUE(anyNear(boundsOf("shopPageTitle"), rgba(pColor.darkyellow), 40));
    // The typed code is drawn in the field.
    const engine::Bounds box = field()->contentBounds();
    EXPECT_GT(box.xMax - box.xMin, 300);
    EXPECT_TRUE(anyNear(box, {0, 0, 0, 255}, 60));
    EXPECT_TRUE(driver.find("promocodeSupport"));
    EXPECT_TRUE(anyNear(boundsOf("promocodeHelp"), rgba(pColor.main), 40));
}

TEST_F(PromocodeScreen, AUnitsGiftWithItsGrids)
{
    lookUp("UNITS");
    draw("shop_promocode_units");
    for (const char* name : {"promocodeName_1", "promocodeName_2"}) {
        EXPECT_TRUE(anyNear(boundsOf(name), rgba(pColor.darkyellow), 40)) << name;
    }
    // The two pictures stand side by side, each over its own grid.
    const engine::Bounds left = boundsOf("promocodePicture_1");
    const engine::Bounds right = boundsOf("promocodePicture_2");
    EXPECT_LT(left.xMax, right.xMin);
    const engine::Bounds firstValue = boundsOf("promocodeFeature1_1");
    EXPECT_GT(firstValue.yMin, left.yMax - 1);
    EXPECT_LT(firstValue.xMax, right.xMin);
    const engine::Bounds icon = boundsOf("promocodeFeature1Icon_1");
    EXPECT_LT(icon.xMax, firstValue.xMax) << "each value beside its icon";
    EXPECT_TRUE(driver.find("promocodeClaim"));
}

TEST_F(PromocodeScreen, AShipGift)
{
    lookUp("SHIP");
    draw("shop_promocode_ship");
    const engine::Bounds ship = boundsOf("promocodeShip");
    ASSERT_GT(ship.xMax - ship.xMin, 50);
    // The avatar is drawn: its middle differs from the panel around it.
    const Rgba middle = pixel((ship.xMin + ship.xMax) / 2, (ship.yMin + ship.yMax) / 2);
    const Rgba beside = pixel(ship.xMax + 20, (ship.yMin + ship.yMax) / 2);
    EXPECT_FALSE(near(middle, beside, 20));
    EXPECT_TRUE(anyNear(boundsOf("promocodeName_1"), rgba(pColor.darkyellow), 40));
}

TEST_F(PromocodeScreen, ThePendingLineOfAClaimWithoutAnAnswer)
{
    lookUp("LATE");
    ASSERT_TRUE(driver.tap("promocodeClaim"));
    settle();
    draw("shop_promocode_pending");
    ASSERT_TRUE(driver.isShown(LOC("shop.promocode.pending")));
    EXPECT_TRUE(anyNear(boundsOf("promocodeStatus"), rgba(pColor.darkyellow), 40));
    EXPECT_TRUE(anyNear(boundsOf("promocodeAmount"), rgba(pColor.green), 40));
    // The pending line stands between the amount and the button, clear of both.
    const engine::Bounds line = boundsOf("promocodeStatus");
    EXPECT_GT(line.yMin, boundsOf("promocodeAmount").yMax - 1);
    EXPECT_LT(line.yMax, boundsOf("promocodeClaim").yMin + 1);
}

// The claim button's caption stays on its face in every language the game ships: a longer caption widens the
// button's box past the face that the English one leaves as it is.
TEST_F(PromocodeScreen, TheClaimCaptionFitsItsButtonInEachLanguage)
{
    const std::string before = localesLanguage;
    float faceWidth = 0;
    for (const std::string language : {"en", "ru", "de"}) {
        localesLanguage = language;
        loadLocales();
        for (const ShopTilePtr& tile : shop->view_2->tiles) {
            if (tile->category == "promocode") {
                shop->selectEntry(*tile);
            }
        }
        run(10);
        lookUp("LATE");
        ASSERT_TRUE(driver.find("promocodeClaim")) << language;
        const engine::Bounds box = boundsOf("promocodeClaim");
        if (language == "en") {
            faceWidth = box.xMax - box.xMin;
        }
        EXPECT_LE(box.xMax - box.xMin, faceWidth + 1) << language << ": " << LOC("shop.getPromocodePresent");
    }
    localesLanguage = before;
    loadLocales();
}

} // namespace
