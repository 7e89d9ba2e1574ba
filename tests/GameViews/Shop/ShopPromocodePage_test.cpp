// The gift code page of the shop over the planet, on a replaced backend: the entry state, the lookup and what it
// ignores, the gift of each form, the claim with its grant, its pending text and the claim that outlives the shop.
#include "support/CodesBackend.hpp"
#include "support/PlanetSceneTest.hpp"
#include "support/ShopGame.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GameModel/ManagerPromocodes.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Prices.hpp"

#include <engine/http.hpp>
#include <engine/log.hpp>
#include <engine/runtime.hpp>
#include <engine/textfield.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

using engine::Record;
using namespace std::chrono_literals;
using testsupport::CodesBackend;

class PopupRecorder {
public:
    PopupRecorder()
        : id_(engine::runtime::addEventListener("showBattleResult",
                                                [this](const Record& info) { seen.push_back(info); }))
    {
    }
    ~PopupRecorder() { engine::runtime::removeListener(id_); }
    std::vector<Record> seen;

private:
    engine::ListenerId id_;
};

const Record kTwoUnits{{"units", {{"soldiers", {{"id", "34"}}}, {"pandalorec", {{"id", "3"}}}}}};
const Record kShip3{{"units", {{"ships", {{"id", "3"}}}}}};

class PromocodePage : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        backend = std::make_shared<CodesBackend>();
        engine::http::setTransport(backend);
        logSink = engine::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override
    {
        backend->open();
        engine::http::waitForAnswers(5s);
        engine::http::pump();
        engine::setLogSink(logSink);
        engine::http::setTransport(nullptr);
        shop.reset();
        PlanetSceneTest::TearDown();
    }
    void openPage()
    {
        ASSERT_TRUE(planetgame::loadBareHome(51));
        shopgame::registerShop();
        planetgame::showPanels();
        enter();
        shop = shopgame::openFrom(*scene, Record{{"selectedShopDetail", {{"key", "mail"}}}});
        ASSERT_TRUE(shop);
        driver.frames(2);
        for (const ShopTilePtr& tile : shop->view_2->tiles) {
            if (tile->category == "promocode") {
                shop->selectEntry(*tile);
            }
        }
        driver.frames(2);
        ASSERT_TRUE(field());
    }
    engine::TextField* field() { return dynamic_cast<engine::TextField*>(driver.find("promocodeField")); }
    ui::Button* claimButton() { return dynamic_cast<ui::Button*>(driver.find("promocodeClaim")); }
    void answer()
    {
        ASSERT_TRUE(engine::http::waitForAnswers(5s));
        driver.frames(2);
    }
    void lookUp(const std::string& code)
    {
        ASSERT_TRUE(driver.typeInto("promocodeField", code));
        answer();
    }
    // The page built again from its entry, as a new visit does.
    void rebuild()
    {
        ASSERT_FALSE(shop->page()->panels.empty());
        ShopPage& page = *shop->page()->panels.front();
        page.setItem(page.item);
        driver.frames(1);
    }
    static size_t partners()
    {
        const ObjectList* list = planetgame::ship()->stock()->listNamed("partners");
        return list ? list->size() : 0;
    }

    std::shared_ptr<CodesBackend> backend;
    std::shared_ptr<ShopDetailView> shop;
    engine::LogSink logSink;
    std::vector<std::string> lines;
};

TEST_F(PromocodePage, TheEntryStateAsksForACodeAndAnEmptyFieldSendsNothing)
{
    openPage();
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("shop.promocode"))));
    EXPECT_TRUE(driver.isShown(LOC("shop.howtogetpromo.premium")));
    EXPECT_EQ(field()->fontSize, 40);
    EXPECT_EQ(field()->font, "DejaVuSans-Bold.ttf");
    ASSERT_TRUE(driver.tap("promocodeSupport"));
    ASSERT_FALSE(driver.openedUrls().empty());
    EXPECT_EQ(driver.openedUrls().back(), "mailto:" + supportEmailString + "?subject=Vorlune%202");

    engine::textfield::setFocus(field());
    field()->submit();
    driver.frames(2);
    EXPECT_EQ(engine::textfield::focused(), nullptr) << "the keyboard goes";
    EXPECT_FALSE(driver.native().busyIndicator());
    EXPECT_TRUE(backend->requests.empty());

    // A code with no record changes nothing.
    lookUp("NOSUCH");
    EXPECT_EQ(backend->count("GET NOSUCH"), 1u);
    EXPECT_FALSE(driver.native().busyIndicator());
    EXPECT_TRUE(field());
    EXPECT_FALSE(claimButton());
}

// Soldier and pandalorec: both shown with their grids; the claim deletes the record, adds both partners with a
// pop-up each, saves once and brings the entry state back.
TEST_F(PromocodePage, AUnitsCodeIsShownClaimedAndGrantedOnce)
{
    openPage();
    backend->add("a/b?c#d e", kTwoUnits);
    lookUp("a/b?c#d e");
    EXPECT_EQ(backend->count("GET a/b?c#d e"), 1u) << "one record id";
    ASSERT_FALSE(field());
    for (const char* name : {"promocodeName_1", "promocodeName_2", "promocodePicture_1", "promocodePicture_2",
                             "promocodeFeature1_1", "promocodeFeature2_1"}) {
        EXPECT_TRUE(driver.find(name)) << name;
    }
    ASSERT_TRUE(claimButton());
    EXPECT_TRUE(claimButton()->enabled());

    const size_t before = partners();
    PopupRecorder popups;
    int shipWrites = 0;
    engine::setWriteHook([&shipWrites](const std::filesystem::path& path) {
        shipWrites += path.filename() == "GameShips" ? 1 : 0;
        return true;
    });
    ASSERT_TRUE(driver.tap("promocodeClaim"));
    EXPECT_TRUE(driver.native().busyIndicator());
    EXPECT_FALSE(claimButton()->enabled()) << "no second press while the claim runs";
    EXPECT_EQ(shipWrites, 1) << "the claim is saved before its deletion leaves";
    answer();
    engine::setWriteHook({});
    EXPECT_EQ(shipWrites, 2) << "the gift and the claim's end in one write";
    EXPECT_EQ(partners(), before + 2);
    EXPECT_EQ(popups.seen.size(), 2u);
    EXPECT_TRUE(backend->records.empty());
    EXPECT_FALSE(driver.native().busyIndicator());
    EXPECT_TRUE(field()) << "back in the entry state";
    EXPECT_FALSE(shop->didBought);
}

// A ship not above the player's is shown but cannot be claimed; a higher one goes to the planet's swap once.
TEST_F(PromocodePage, AShipCodeGrantsOnlyAHigherModelThroughThePlanet)
{
    openPage();
    const std::string before = planetgame::ship()->id();
    backend->add("SHIP1", Record{{"units", {{"ships", {{"id", before}}}}}});
    lookUp("SHIP1");
    ASSERT_TRUE(driver.find("promocodeShip"));
    ASSERT_TRUE(claimButton());
    EXPECT_FALSE(claimButton()->enabled());
    EXPECT_TRUE(driver.isShown(LOC("shop_ship.disabledbuy")));
    claimButton()->manuallyPress();
    answer();
    EXPECT_EQ(backend->count("DELETE"), 0u);

    ASSERT_TRUE(shop->boughtShipCallBack);
    backend->add("SHIP3", kShip3);
    rebuild();
    ASSERT_TRUE(field());
    lookUp("SHIP3");
    ASSERT_TRUE(claimButton());
    EXPECT_TRUE(claimButton()->enabled());
    ASSERT_TRUE(driver.tap("promocodeClaim"));
    answer();
    EXPECT_EQ(planetgame::ship()->id(), "3");
    EXPECT_FALSE(shop->boughtShipCallBack) << "the swap is taken once";
    EXPECT_EQ(backend->count("DELETE SHIP3"), 1u);
    EXPECT_TRUE(field());
}

// No answer to the deletion: the page says the claim is pending and the next press grants it once.
TEST_F(PromocodePage, AClaimWithoutAnAnswerIsPendingAndThePressRetries)
{
    openPage();
    backend->add("LATE", kTwoUnits);
    backend->lostDeletes.insert("LATE");
    lookUp("LATE");
    const size_t before = partners();
    ASSERT_TRUE(driver.tap("promocodeClaim"));
    answer();
    EXPECT_TRUE(driver.isShown(LOC("shop.promocode.pending")));
    EXPECT_TRUE(GameModel::instance().promocodes->isInDoubt("LATE"));
    ASSERT_TRUE(claimButton());
    EXPECT_TRUE(claimButton()->enabled());
    EXPECT_EQ(partners(), before);
    ASSERT_TRUE(driver.tap("promocodeClaim"));
    answer();
    EXPECT_EQ(backend->count("DELETE LATE"), 2u);
    EXPECT_EQ(partners(), before + 2) << "the record this device deleted is granted once";
    EXPECT_TRUE(field());
}

// The claim goes on when the shop is closed: the answer still grants, a ship through changeShip.
TEST_F(PromocodePage, AClaimOutlivesTheShop)
{
    openPage();
    backend->add("SHIPLATE", kShip3);
    lookUp("SHIPLATE");
    backend->gatedCode.clear();
    ASSERT_TRUE(driver.tap("promocodeClaim"));
    shop->closeShop();
    shop.reset();
    driver.frames(5);
    answer();
    EXPECT_EQ(planetgame::ship()->id(), "3");
    EXPECT_FALSE(GameModel::instance().promocodes->hasClaims());
}

// What the lookup ignores: an answer after the page showed a gift, an answer naming another record, presents of
// the wrong types or of neither form, and a code far too long; none of them costs the code.
TEST_F(PromocodePage, TheLookupIgnoresWhatItCannotUse)
{
    openPage();
    backend->add("FIRST", kTwoUnits);
    backend->add("SECOND", kShip3);
    backend->gatedCode = "SECOND";
    ASSERT_TRUE(driver.typeInto("promocodeField", "FIRST"));
    field()->setText("SECOND");
    field()->submit();
    driver.frames(2);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!driver.find("promocodeName_2") && std::chrono::steady_clock::now() < until) {
        driver.frames(1);
    }
    ASSERT_TRUE(driver.find("promocodeName_2")) << "the first code's gift";
    backend->open();
    answer();
    EXPECT_TRUE(driver.find("promocodeName_2")) << "the late answer is dropped";
    EXPECT_FALSE(driver.find("promocodeShip"));

    const std::vector<std::pair<std::string, Record>> bad{
        {"OTHERID", Record{{"objectId", "SOMEONE"}, {"presents", kTwoUnits}}},
        {"WRONGTYPES",
         Record{{"objectId", "WRONGTYPES"}, {"presents", {{"units", {{"soldiers", {{"id", Record::array({34})}}}}}}}}},
        {"MINERALTEXT", Record{{"objectId", "MINERALTEXT"}, {"presents", {{"resources", {{"minerals", "50"}}}}}}},
        {"NEITHER", Record{{"objectId", "NEITHER"}, {"presents", {{"gold", 5}}}}},
    };
    for (const auto& [code, record] : bad) {
        backend->records[code] = record;
        rebuild();
        lines.clear();
        lookUp(code);
        EXPECT_FALSE(lines.empty()) << code;
        if (ui::Button* button = claimButton()) {
            EXPECT_FALSE(button->enabled()) << code;
            button->manuallyPress();
            answer();
        }
        EXPECT_EQ(backend->count("DELETE"), 0u) << code;
    }
    // Neither form: the page stays empty until it is built again.
    EXPECT_FALSE(field());
    EXPECT_FALSE(claimButton());
    rebuild();
    EXPECT_TRUE(field());

    const std::string longCode(10000, 'x');
    lookUp(longCode);
    EXPECT_EQ(backend->count("GET " + longCode), 1u);
    EXPECT_TRUE(field());
    EXPECT_EQ(backend->count("DELETE"), 0u);
}

} // namespace
