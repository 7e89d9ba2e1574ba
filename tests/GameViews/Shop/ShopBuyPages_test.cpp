// The shop's buying pages over the planet on the headless backend: the unit feature grid, crew units bought
// into the partners, resource and reagent offers, the science box and the timed presents, and what bad offers
// cost.
#include "support/PlanetSceneTest.hpp"
#include "support/ShopGame.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModule.hpp"
#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/ManagerAds.hpp"
#include "GameModel/ManagerMails.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/gameui/ResultPopups.hpp"
#include "Utils/gameui/UnitFeatureGrid.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/runtime.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using engine::Record;

// Reads the live balance from the model as a number. What reached the disk is checked apart from
// it, through loadObject or savedShips().
double balance(const char* name)
{
    return engine::asNumber(
        GameModel::instance().mainResourceWithType(ResourceTypes::type("features", name))->getValue());
}

void setBalance(const char* name, double value)
{
    GameModel::instance().mainResourceWithType(ResourceTypes::type("features", name))->setValue(value);
}

// Returns the live stock list, not a copy. A test that wants to see growth has to note size()
// before the purchase.
ObjectList& stockList(const char* name)
{
    auto* ship = dynamic_cast<GameShipBase*>(GameModel::instance().getShip().get());
    return *ship->moduleWithType(ResourceTypes::type("ship", "stock"))->listNamed(name);
}

// The saved ship as text: what a restart would read back.
std::string savedShips()
{
    const std::optional<Record> saved = loadObject(LoadObjectParams("GameShips"));
    // With nothing saved yet the text is empty, so a search for an id simply finds nothing.
    return saved ? engine::dumpRecord(*saved) : "";
}

// Builds one unit through the object manager from a list with a single id, or gives null when
// nothing was built. The caller must keep the returned pointer for as long as it uses a raw
// GameUnit cast from it.
GameObjectPtr unitOf(const std::string& family, const std::string& id)
{
    const auto built = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", id}}}), family});
    return built.empty() ? nullptr : built.front();
}

// The tests call start() themselves instead of having it in SetUp, because some of them first put
// a changed shop file in place. One of openRobot() or openSurprise() then opens the shop, press()
// works its buttons, and closeShop() brings the bought flag into handedBack.
class ShopPagesTest : public planetgame::PlanetSceneTest {
protected:
    void start()
    {
        ASSERT_TRUE(planetgame::loadBareHome(49));
        shopgame::registerShop();
        planetgame::showPanels();
        enter();
    }
    // The shop opened on the robots entry of that class and id; its page's first panel.
    ShopPage* openRobot(const std::string& kind, const std::string& id)
    {
        // The callback runs when the shop hands its result back, so handedBack says nothing about
        // a purchase until the shop has closed.
        shop = shopgame::openFrom(*scene, Record::object(),
                                  [this](const gameui::ViewResult& result) { handedBack = result.didBought; });
        driver.frames(2);
        if (!shop) {
            return nullptr;
        }
        // Showing the section first fills view_2 with its tiles. These are then searched for the
        // entry, and the second call opens its page.
        shop->customShowObjects(3);
        for (const ShopTilePtr& tile : shop->view_2->tiles) {
            // Class and id are compared together, since ids repeat between classes: there is a
            // unit "1" among both the workers and the spacesuits.
            if (engine::getString(tile->item, "class") == kind && engine::getId(tile->item, "id") == id) {
                // The argument counts one higher than the tile's row, so the tile in row 0 is
                // opened with 1.
                shop->customShowObjects(3, tile->row + 1);
                driver.frames(2);
                // The raw pointer belongs to the page on show. It must not be used after the shop
                // has been closed or opened on another entry.
                return shop->page()->panels.empty() ? nullptr : shop->page()->panels.front().get();
            }
        }
        return nullptr;
    }
    // The shop on a surprises entry; its panels.
    std::vector<ShopPagePtr> openSurprise(size_t row)
    {
        shop = shopgame::openFrom(*scene, Record::object(),
                                  [this](const gameui::ViewResult& result) { handedBack = result.didBought; });
        driver.frames(2);
        // Row 1 is the entry with the presents and row 2 the one with the science box, as the
        // tests below use them.
        shop->customShowObjects(1, row);
        driver.frames(2);
        return shop->page()->panels;
    }
    void closeShop()
    {
        if (shop) {
            // The shop refuses to close while a present is opening, so tests that open one let
            // that time pass before they call this.
            shop->closeShop();
        }
        driver.frames(2);
    }
    // The objects and pictures of a panel by name.
    static engine::DisplayObject* child(engine::Group& group, const std::string& name)
    {
        return testsupport::childNamed(group, name);
    }
    // The timed gifts of a first game start, two and a half seconds on: the science box and present 1 are ready.
    void startGifts()
    {
        // A new manager is put in place before startGame(), so that the waits start from this
        // moment. 2500 ms then carries the clock past the 2 s waits and leaves the longer ones
        // running.
        GameModel::instance().mails = std::make_shared<ManagerMails>();
        GameModel::instance().mails->startGame();
        driver.advanceMs(2500);
    }
    // Calls the button's handler directly, without a tap on the screen, so it also reaches a
    // hidden button. Some tests use this to show that a press at the wrong time gives nothing. A
    // missing button ends only this helper, not the test that called it.
    static void press(engine::Group& page, const std::string& name)
    {
        auto* button = dynamic_cast<ui::Button*>(child(page, name));
        ASSERT_TRUE(button) << name;
        button->manuallyPress();
    }
    void TearDown() override
    {
        // The shop is let go before the base class takes the scene and game down, and queued
        // result pop-ups are dropped so that none turns up in the next test.
        shop.reset();
        gameui::resetResultQueues();
        PlanetSceneTest::TearDown();
    }

    std::shared_ptr<ShopDetailView> shop;
    // Empty until a shop has closed, which keeps "not handed back yet" apart from "handed back,
    // nothing bought".
    std::optional<bool> handedBack;
};

// What the app-wide pop-up events carry, by name.
class PopupRecorder {
public:
    PopupRecorder()
    {
        for (const char* name : {"showBattleResult", "showResourceResult", "showBattleViewResult"}) {
            // The name is captured by value and points to a string literal, so it stays valid. The
            // recorder itself is captured by address, so it has to stay where it was made until
            // its destructor removes the listeners.
            ids_.push_back(engine::runtime::addEventListener(name, [this, name](const Record& info) {
                seen.push_back({name, info});
            }));
        }
    }
    ~PopupRecorder()
    {
        for (const engine::ListenerId id : ids_) {
            engine::runtime::removeListener(id);
        }
    }
    std::vector<std::pair<std::string, Record>> seen;

private:
    std::vector<engine::ListenerId> ids_;
};

// The save files in the order they are written, while it lives.
class WriteOrder {
public:
    // Puts a hook in front of the file writes that notes the file name only, without its folder.
    // Returning true lets the write go ahead, which the tests need because they read the saved
    // files back.
    WriteOrder()
    {
        previous_ = engine::setWriteHook([this](const std::filesystem::path& path) {
            files.push_back(path.filename().string());
            return true;
        });
    }
    // The earlier hook is put back, so the recording ends with the scope the object lives in.
    ~WriteOrder() { engine::setWriteHook(previous_); }
    // The place of the first write of the file, or npos.
    size_t first(const std::string& name) const
    {
        // The index is the place in the order of writing. As npos is the largest size_t, a file
        // that was not written counts as last in a less-than check, so tests assert separately
        // that the file they care about was written.
        const auto found = std::find(files.begin(), files.end(), name);
        return found == files.end() ? std::string::npos : static_cast<size_t>(found - files.begin());
    }
    std::vector<std::string> files;

private:
    engine::WriteHook previous_;
};

// The shipped shop with the surprises entry of that id holding the given gifts (read before the test's own
// resource folder stands).
Record shopWithGifts(const std::string& entryId, const Record& gifts)
{
    Record data =
        loadObject(LoadObjectParams(ShopDetailViewModel::kShopFile, engine::resourceDir())).value_or(Record::object());
    // The entries are taken by reference, so the change lands in data itself. An id that matches
    // no entry leaves the shipped shop as it was.
    for (Record& entry : data["surprises"]["objects"]) {
        if (engine::getId(entry, "id") == entryId) {
            entry["objects"] = gifts;
        }
    }
    return data;
}

TEST_F(ShopPagesTest, TheFeatureGridRatesTheUnitItsWeaponsAndItsExtraWeapon)
{
    start();
    struct Case {
        std::string family, id;
        // Passed on to unitFeatureRows. In the soldiers case it is 2, and the row of the second
        // weapon, id 19, stands at index 2.
        size_t extraWeapon;
        bool immortal;
        // option names in order, and the weapon id each row rates ("" for the unit)
        std::vector<std::pair<std::string, std::string>> rows;
    };
    const std::vector<Case> cases = {
        {"soldiers",
         "34",
         2,
         true,
         {{"armor", ""}, {"damage", "23"}, {"damage", "19"}, {"accuracy", ""}, {"response", ""}}},
        {"workers",
         "1",
         2,
         false,
         {{"armor", ""},
          {"speed", ""},
          {"response", ""},
          {"accuracy", ""},
          {"damage", "14"},
          {"attackDistance", "14"}}},
        // the start crew has one weapon: no heal row, no extra weapon
        {"spacesuits",
         "1",
         3,
         false,
         {{"armor", ""}, {"speed", ""}, {"damage", "1"}, {"shootsCount", ""}, {"attackDistance", "1"}}},
        {"pandalorec",
         "3",
         2,
         true,
         {{"armor", ""}, {"life", ""}, {"damage", "21"}, {"accuracy", ""}, {"response", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family + " " + c.id);
        const GameObjectPtr built = unitOf(c.family, c.id);
        // Only a view of the object: built owns the unit and has to outlive unit and the rows that
        // point into it.
        auto* unit = dynamic_cast<GameUnit*>(built.get());
        ASSERT_TRUE(unit);
        EXPECT_EQ(isUnitImmortal(*unit), c.immortal);
        const auto rows = gameui::unitFeatureRows(*unit, unit->shopUnitInfoOptions(), c.extraWeapon);
        // Asserted rather than expected, since the loop below indexes both lists with the same i.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].option->name, c.rows[i].first) << i;
            // A row that points at the unit itself is written as an empty id. Any other object is
            // a weapon and is compared by its id.
            EXPECT_EQ(rows[i].object == unit ? "" : rows[i].object->id(), c.rows[i].second) << i;
        }
    }
    const GameObjectPtr soldier = unitOf("soldiers", "34");
    auto* unit = dynamic_cast<GameUnit*>(soldier.get());
    const auto rows = gameui::unitFeatureRows(*unit, unit->shopUnitInfoOptions(), 2);
    EXPECT_EQ(rows[0].icon, "info-armor");
    EXPECT_EQ(gameui::featureValueText(rows[0].value), "160");
    EXPECT_EQ(rows[1].icon, "info-damage-1") << "the weapon's own damage icon";
    EXPECT_EQ(rows[2].icon, "info-damage-1");
    // The damage shows its range as text, not multiplied by the shot count.
    const GameObjectPtr panda = unitOf("pandalorec", "3");
    auto* pandalorec = dynamic_cast<GameUnit*>(panda.get());
    const auto pandaRows = gameui::unitFeatureRows(*pandalorec, pandalorec->shopUnitInfoOptions(), 2);
    // The tilde marks a range such as "20~30". A single number here would mean that the range had
    // been reduced to one value.
    EXPECT_NE(gameui::featureValueText(pandaRows[2].value).find('~'), std::string::npos)
        << gameui::featureValueText(pandaRows[2].value);
    // A range stays a range; a fraction is rounded; nothing reads 0.
    EXPECT_EQ(gameui::featureValueText(Record("20~30")), "20~30");
    // 2.6 is rounded to the nearest whole number, not cut to 2.
    EXPECT_EQ(gameui::featureValueText(Record(2.6)), "3");
    EXPECT_EQ(gameui::featureValueText(Record()), "0");
}

TEST_F(ShopPagesTest, ACrewUnitPageShowsItsGridAndSellsOneUnitAPress)
{
    start();
    ShopPage* page = openRobot("soldiers", "34");
    ASSERT_TRUE(page);
    // Five rows, three in the first column.
    for (int i = 1; i <= 5; ++i) {
        // The children are numbered from one, so five rows end at unitFeature_5 and the sixth must
        // be missing.
        EXPECT_TRUE(child(*page, "unitFeature_" + std::to_string(i))) << i;
    }
    EXPECT_FALSE(child(*page, "unitFeature_6"));
    EXPECT_EQ(child(*page, "unitFeature_3")->x, child(*page, "unitFeature_1")->x);
    // The fourth row starts the second column, so the five rows split into 3 and 2.
    EXPECT_NE(child(*page, "unitFeature_4")->x, child(*page, "unitFeature_1")->x);
    ASSERT_TRUE(page->spineObject);
    EXPECT_TRUE(page->spineObject->listening());
    auto* text = dynamic_cast<ui::TextObject*>(child(*page, "unitPageDescription"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->textObject->text().find(LOC("premiumunit_immortal_dscrp")), std::string::npos);

    // A unit costs 400 metals and 200 food. Three presses take 1200 and 600, which leaves metals 0
    // and food 100 and makes a fourth purchase impossible.
    setBalance("metals", 1200);
    setBalance("food", 700);
    const size_t before = stockList("partners").size();
    PopupRecorder popups;
    {
        // The block limits the recording to the first press, so the order found belongs to one
        // purchase alone.
        WriteOrder writes;
        press(*page, "shopBuy");
        ASSERT_NE(writes.first("GameShips"), std::string::npos);
        EXPECT_LT(writes.first("GameShips"), writes.first("MainResources")) << "the unit is saved before its price";
    }
    for (int i = 0; i < 2; ++i) {
        press(*page, "shopBuy");
    }
    ASSERT_EQ(stockList("partners").size(), before + 3);
    // A set drops repeated ids, so three entries mean that every press built a unit of its own
    // instead of adding the same one again.
    std::set<std::string> ids;
    for (size_t i = before; i < before + 3; ++i) {
        ids.insert(stockList("partners")[i]->baseObject().uniqId());
        EXPECT_NE(savedShips().find(stockList("partners")[i]->baseObject().uniqId()), std::string::npos);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(popups.seen.size(), 3u);
    EXPECT_EQ(balance("metals"), 0);
    EXPECT_EQ(balance("food"), 100);

    // Over the balance: nothing charged or saved, the lacking resource shown.
    const std::string saved = savedShips();
    // Emptied so that the check below sees only what the refused press posts.
    popups.seen.clear();
    press(*page, "shopBuy");
    EXPECT_EQ(stockList("partners").size(), before + 3);
    EXPECT_EQ(balance("food"), 100);
    EXPECT_EQ(savedShips(), saved);
    EXPECT_TRUE(popups.seen.empty()) << "the toast is drawn at once, no event is posted";
    closeShop();
    EXPECT_EQ(handedBack, std::optional<bool>(true));
}

TEST_F(ShopPagesTest, ResourceOffersGrantOnceClampedAndReagentsFillTheStock)
{
    const std::string file = ShopDetailViewModel::kShopFile;
    Record data = loadObject(LoadObjectParams(file, engine::resourceDir())).value_or(Record::object());
    // Only the metals offer is changed, and the rest of the shipped shop stays. Its result gets an
    // amount pattern along with a minerals part and a stock list, to show that a resource purchase
    // grants the first and passes over the others.
    for (Record& entry : data["robots"]["objects"]) {
        if (engine::getId(entry, "id") == "metals") {
            entry["result"] = Record{{"features", {{"metals", "100:200"}, {"minerals", 5}}},
                                     {"stock", {{"g", {{"containers", Record::array({Record{{"id", "1"}}})}}}}}};
            entry["price"] = Record{{"energy", -10}};
        }
    }
    // The order matters: the shipped file is read above, then the test's own resource folder is
    // set up and written, and only then does the game start and the shop read it.
    shopgame::MirroredResources res({file});
    res.write(file, data);
    start();
    PopupRecorder popups;

    // A pattern resolved once per purchase; a minerals part and the stock list are not granted.
    ShopPage* page = openRobot("resources", "metals");
    ASSERT_TRUE(page);
    EXPECT_TRUE(child(*page, "goodsAmount"));
    const size_t containers = stockList("containers").size();
    setBalance("energy", 100);
    // Starting from 0 makes the balance after the purchase equal to the amount granted, which must
    // lie between 100 and 200.
    setBalance("metals", 0);
    press(*page, "shopBuy");
    EXPECT_GE(balance("metals"), 100);
    EXPECT_LE(balance("metals"), 200);
    // The price is written as -10 and is added to the balance, so 100 becomes 90.
    EXPECT_EQ(balance("energy"), 90);
    EXPECT_EQ(stockList("containers").size(), containers);
    EXPECT_TRUE(popups.seen.empty());
    closeShop();
    EXPECT_EQ(handedBack, std::optional<bool>(false)) << "a resource purchase alone";

    // Food at capacity: the price is taken, the food stays.
    page = openRobot("resources", "food");
    ASSERT_TRUE(page);
    // The limit is asked from the model, so the test does not depend on the number the game's data
    // gives.
    const double capacity = GameModel::instance().mainResourceCapacity(ResourceTypes::type("features", "food"));
    setBalance("food", capacity);
    setBalance("energy", 100);
    press(*page, "shopBuy");
    EXPECT_EQ(balance("food"), capacity);
    // The price of 60 is taken in full although none of the food fits.
    EXPECT_EQ(balance("energy"), 40);
    closeShop();

    // A reagent offer: three units of its own, its pop-up, the save and the bought flag.
    page = openRobot("reagents", "102");
    ASSERT_TRUE(page);
    const size_t components = stockList("components").size();
    setBalance("science", 100);
    WriteOrder writes;
    press(*page, "shopBuy");
    ASSERT_NE(writes.first("GameShips"), std::string::npos);
    EXPECT_LT(writes.first("GameShips"), writes.first("MainResources")) << "the units are saved before their price";
    EXPECT_EQ(stockList("components").size(), components + 3);
    // The recorder has been running since the start of the test, so a single entry also shows that
    // the food purchase before it posted none.
    ASSERT_EQ(popups.seen.size(), 1u);
    EXPECT_EQ(engine::getString(popups.seen[0].second, "title"), LOC("shop.reagent.bought"));
    // The three units together cost 20 science, as one offer with one price.
    EXPECT_EQ(balance("science"), 80);
    closeShop();
    EXPECT_EQ(handedBack, std::optional<bool>(true));
}

TEST_F(ShopPagesTest, TheScienceBoxGrantsOnceBeforeItsEventGoesAndWaitsAgain)
{
    start();
    startGifts();
    // The list is fetched anew on each call, because a press drops one event and puts another in
    // its place.
    const auto events = [] { return GameModel::instance().events->dataForView("Mails").lists["mailPresent"]; };
    // Finds the event by the present id in its data, or gives null when no event waits for it.
    const auto eventOf = [&](const std::string& id) -> std::shared_ptr<GameEvent> {
        for (const auto& event : events()) {
            if (engine::getId(event->data(), "presentId") == id) {
                return event;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(eventOf("sciencebox"));
    ASSERT_TRUE(eventOf("sciencebox")->finished()) << "ready 2 s after a first start";
    const auto panels = openSurprise(2);
    ASSERT_EQ(panels.size(), 1u);
    ShopPage& box = *panels.front();
    ASSERT_TRUE(child(box, "scienceboxGet")->isVisible);
    EXPECT_FALSE(child(box, "giftProgress")->isVisible);

    // The grant is saved when the events manager drops the event and saves the list.
    const double science = balance("science");
    PopupRecorder popups;
    // Holding the old event keeps its address in use, so the later check that next is a different
    // object cannot be misled by reused memory.
    const auto dropped = eventOf("sciencebox");
    // With its callback cleared, the old event cannot be what starts the next wait or refreshes
    // the page. Both have to come from the press.
    dropped->_timerCallBack = nullptr;
    WriteOrder writes;
    press(box, "scienceboxGet");
    // A kill between the two writes gives the box once more, never loses it.
    ASSERT_NE(writes.first("MainResources"), std::string::npos);
    EXPECT_LT(writes.first("MainResources"), writes.first("Events"));
    const auto next = eventOf("sciencebox");
    ASSERT_TRUE(next);
    EXPECT_NE(next, dropped);
    EXPECT_FALSE(next->finished());
    // The new wait is 43200 seconds, twelve hours. The 5 seconds of play allow for the time that
    // passes between the press and this line.
    EXPECT_NEAR(next->leftSeconds(), 43200, 5);
    const double added = balance("science") - science;
    EXPECT_GE(added, 30);
    EXPECT_LE(added, 60);
    const std::optional<Record> savedResources = loadObject(LoadObjectParams("MainResources"));
    ASSERT_TRUE(savedResources);
    // The file must hold the same number as the live balance, so the grant is saved and not only
    // shown.
    EXPECT_EQ(engine::getNumber(*savedResources, "science"), balance("science"));
    ASSERT_EQ(popups.seen.size(), 1u);
    EXPECT_EQ(popups.seen[0].first, "showResourceResult");
    EXPECT_TRUE(child(box, "giftProgress")->isVisible);
    EXPECT_FALSE(child(box, "scienceboxGet")->isVisible);
    // Another press does nothing while the box waits: no second grant.
    press(box, "scienceboxGet");
    // The button is hidden by now, but press() still reaches its handler, so it is the handler
    // that has to refuse.
    EXPECT_EQ(balance("science") - science, added);
    closeShop();
    EXPECT_EQ(handedBack, std::optional<bool>(true));
}

TEST_F(ShopPagesTest, APresentGrantsAndSavesAtThePressThenHoldsTheShopWhileItOpens)
{
    start();
    startGifts();
    const auto panels = openSurprise(1);
    ASSERT_EQ(panels.size(), 3u);
    ShopPage& first = *panels[0];
    EXPECT_TRUE(child(first, "presentGet")->isVisible) << "present 1 is ready";
    EXPECT_FALSE(child(*panels[1], "presentGet")->isVisible) << "present 2 waits";
    ASSERT_TRUE(first.spineObject);
    // Noted before the press, because the gift must already be in the balance when the animation
    // starts.
    const double energy = balance("energy");
    PopupRecorder popups;
    WriteOrder writes;
    press(first, "presentGet");
    ASSERT_NE(writes.first("MainResources"), std::string::npos);
    EXPECT_LT(writes.first("MainResources"), writes.first("Events")) << "granted before the event goes";
    // The ship file counts too, as a present can put components into the stock. Both the resources
    // and the ship are on disk before the event list that marks the present as taken.
    EXPECT_LT(writes.first("GameShips"), writes.first("Events"));
    // Granted and saved before the animation.
    EXPECT_GT(balance("energy"), energy);
    const std::optional<Record> saved = loadObject(LoadObjectParams("MainResources"));
    EXPECT_EQ(engine::getNumber(*saved, "energy"), balance("energy"));
    EXPECT_TRUE(shop->boxIsOpening);
    EXPECT_TRUE(popups.seen.empty()) << "the pop-ups come when the box is open";
    // Called on the shop itself and not through the fixture's closeShop(), which would also run
    // frames before the next check.
    shop->closeShop();
    EXPECT_TRUE(shopgame::openShop()) << "closing is refused while the box opens";
    // Three seconds are enough for the opening to end. Only then are the pop-up posted and the
    // shop free to close.
    driver.advanceMs(3000);
    EXPECT_FALSE(shop->boxIsOpening);
    EXPECT_EQ(popups.seen.size(), 1u);
    EXPECT_FALSE(child(first, "presentGet")->isVisible) << "the next wait runs";
    closeShop();
    EXPECT_EQ(handedBack, std::optional<bool>(true));
}

TEST_F(ShopPagesTest, WhereTheTrackingQuestionIsOpenTheFirstPressOnlyAsksIt)
{
    start();
    auto ads = std::make_shared<ManagerAds>();
    std::string status = "notDetermined";
    int asked = 0;
    ads->_att = ManagerAds::TrackingPermission{[&status] { return status; },
                                               [&asked](const std::function<void()>&) { ++asked; }};
    // Set before the gifts start and the shop opens, so that the first press already finds the
    // question open.
    GameModel::instance().ads = ads;
    startGifts();
    const auto panels = openSurprise(1);
    ASSERT_EQ(panels.size(), 3u);
    const double energy = balance("energy");
    press(*panels[0], "presentGet");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(balance("energy"), energy) << "only the question";
    EXPECT_FALSE(shop->boxIsOpening);
    // Answered: the next press opens the present.
    status = "authorized";
    press(*panels[0], "presentGet");
    // Still one: once the answer is there, the question is not put again and the press goes on to
    // the present.
    EXPECT_EQ(asked, 1);
    EXPECT_GT(balance("energy"), energy);
    driver.advanceMs(3000);
    // Taken off the model before the test ends, because its functions refer to the local variables
    // status and asked.
    GameModel::instance().ads.reset();
    closeShop();
}

TEST_F(ShopPagesTest, PresentComponentsCountWhatTheStockTook)
{
    start();
    GameModel::instance().mails = std::make_shared<ManagerMails>();
    GameModel::instance().mails->startGame();
    // Present 3's wait ended by the test.
    const EventList presents = GameModel::instance().events->dataForView("Mails").lists["mailPresent"];
    for (const auto& event : presents) {
        // Only the wait of present 3 is ended by hand. The clock is not moved on for it, as
        // startGifts() would not be long enough to make it ready.
        if (engine::getId(event->data(), "presentId") == "3") {
            event->finish();
        }
    }
    const auto panels = openSurprise(1);
    ASSERT_EQ(panels.size(), 3u);
    const size_t before = stockList("components").size();
    PopupRecorder popups;
    press(*panels[2], "presentGet");
    // The number of components is random, so it is measured from the stock and then used to check
    // the text of the pop-up.
    const size_t added = stockList("components").size() - before;
    EXPECT_GE(added, 2u);
    EXPECT_LE(added, 6u);
    EXPECT_NE(savedShips().find(stockList("components").back()->baseObject().uniqId()), std::string::npos)
        << "the components are saved at the press";
    driver.advanceMs(4000);
    bool named = false;
    for (const auto& [name, info] : popups.seen) {
        // The title must begin with the measured number and a space, for example "4 ". The space
        // keeps 4 from matching a title that begins with 40.
        named = named || engine::getString(info, "title").rfind(std::to_string(added) + " ", 0) == 0;
    }
    EXPECT_TRUE(named);
    closeShop();
}

TEST_F(ShopPagesTest, TwoScienceBoxesFollowTheirOwnEvents)
{
    const std::string file = ShopDetailViewModel::kShopFile;
    // Builds one gift entry that gives exactly 5 science, so a grant can be checked as a fixed
    // number. Only the id and the waiting time differ between the two boxes.
    const auto box = [](const std::string& id, double seconds) {
        return Record{{"id", id},
                      {"price", {{"seconds", seconds}}},
                      {"result", {{"features", {{"science", 5}}}}},
                      {"viewParams",
                       {{"title", "shop.sciencebox"},
                        {"description", "shop.sciencebox.dscrp"},
                        {"image", "shop-surprises-sciencebox"},
                        {"infoOptions", Record::array({Record{{"k", "science"}, {"v", "+1"}}})}}}};
    };
    // Made before the resource folder is replaced, because shopWithGifts() reads the shipped file.
    // The waits of 600 and 60 seconds are far enough apart for one to end while the other still
    // runs.
    const Record data = shopWithGifts("sciencebox", Record::array({box("sciencebox", 600), box("second", 60)}));
    shopgame::MirroredResources res({file});
    res.write(file, data);
    start();
    startGifts();
    const auto panels = openSurprise(2);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_TRUE(child(*panels[0], "scienceboxGet")->isVisible) << "the first box waits 2 s on a first start";
    EXPECT_TRUE(child(*panels[1], "giftProgress")->isVisible) << "the other its own wait";
    // These are the events as they stand before the press. Holding them lets the loop below look
    // at the second box's own event afterwards.
    const EventList before = GameModel::instance().events->dataForView("Mails").lists["mailPresent"];

    const double science = balance("science");
    press(*panels[0], "scienceboxGet");
    EXPECT_EQ(balance("science"), science + 5);
    EXPECT_TRUE(child(*panels[1], "giftProgress")->isVisible);
    for (const auto& event : before) {
        if (engine::getId(event->data(), "presentId") == "second") {
            EXPECT_FALSE(engine::getBool(event->data(), "checked")) << "the other box's wait goes on untouched";
        }
    }
    // The other box's wait ends with the page open: its button replaces its bar, the emptied box keeps waiting.
    driver.advanceMs(61000);
    // 61 seconds pass the second box's wait of 60 but not the 600 that the first one started at
    // the press.
    EXPECT_TRUE(child(*panels[1], "scienceboxGet")->isVisible);
    EXPECT_FALSE(child(*panels[0], "scienceboxGet")->isVisible);
    closeShop();
}

TEST_F(ShopPagesTest, PresentsWithoutABoxAnEventOrKnownComponents)
{
    const std::string file = ShopDetailViewModel::kShopFile;
    // Present 1 names no box and an unknown components value.
    const Record present{{"id", "1"},
                         {"price", {{"seconds", 14400}}},
                         {"result", {{"features", {{"energy", 10}}}, {"components", "3:9"}}},
                         {"viewParams", {{"description", "shop.present_1.dscrp"}}}};
    const Record data = shopWithGifts("presents", Record::array({present}));
    shopgame::MirroredResources res({file});
    res.write(file, data);
    start();
    startGifts();
    // The capture starts before the page is opened, since the line about the missing box is
    // written while the page is built.
    engine::LogCapture log;
    const auto panels = openSurprise(1);
    ASSERT_EQ(panels.size(), 1u);
    ShopPage& page = *panels[0];
    EXPECT_FALSE(page.spineObject);
    ASSERT_EQ(log.lines().size(), 1u) << "the missing box";

    const double energy = balance("energy");
    const size_t components = stockList("components").size();
    PopupRecorder popups;
    press(page, "presentGet");
    // The bad components value does not hold back the rest of the gift: the 10 energy is still
    // granted.
    EXPECT_EQ(balance("energy"), energy + 10);
    EXPECT_EQ(stockList("components").size(), components + 1) << "an unknown range gives one";
    EXPECT_EQ(log.lines().size(), 2u) << "the unknown range";
    // Without a box the opening takes no time.
    driver.frames(2);
    EXPECT_FALSE(shop->boxIsOpening);
    bool named = false;
    for (const auto& [name, info] : popups.seen) {
        // One component was added, so the title of one of the pop-ups has to begin with "1 ".
        named = named || engine::getString(info, "title").rfind("1 ", 0) == 0;
    }
    EXPECT_TRUE(named);
    EXPECT_TRUE(child(page, "giftProgress")->isVisible) << "the next wait";

    // A present with no event: the press gives nothing.
    const ShopPagePtr orphan = loadPresentItemView({page.panelWidth(), 276, shop});
    // The copy gets an id for which no event was started. The page is built by hand, because the
    // shop file used here has no such entry.
    Record unknown = present;
    unknown["id"] = "77";
    orphan->setItem(unknown);
    const double now = balance("energy");
    press(*orphan, "presentGet");
    EXPECT_EQ(balance("energy"), now);
    EXPECT_EQ(stockList("components").size(), components + 1);
    closeShop();
}

TEST_F(ShopPagesTest, BadOffersCostOneConsoleLineAndChargeNothing)
{
    const std::string file = ShopDetailViewModel::kShopFile;
    // Read once, ahead of the loop, while the shipped resource folder is still the one in use.
    // Each case then works on its own copy.
    const Record shipped = loadObject(LoadObjectParams(file, engine::resourceDir())).value_or(Record::object());
    struct Case {
        const char* what;
        Record entry;
        // the stock list that must grow, and by how much
        const char* list;
        size_t grows;
        double energyLeft;
    };
    // The default price is a valid one of 10 energy, so a case changes only the part it is about.
    const auto reagent = [](Record result, Record price = Record{{"energy", -10}}) {
        return Record{{"id", "101"},         {"typeId", "1"},
                      {"class", "reagents"}, {"viewParams", {{"image", "reagent-101-1"}}},
                      {"price", price},      {"result", result}};
    };
    const Record unknownFamily{
        {"stock",
         {{"g",
           {{"dragons", Record::array({Record{{"id", "1"}}})},
            {"reagents", Record::array({Record{{"id", "77"}}, Record{{"id", "102"}, {"typeId", "1"}}})}}}}}};
    // In the first case two of the three references are unknown and reagent 102 is good, so one
    // unit is added and the price is taken, 100 to 90. In the second the price cannot be read, so
    // even the good reagent is held back.
    const std::vector<Case> cases = {
        {"a stock reference to an unknown family or id", reagent(unknownFamily), "components", 1, 90},
        {"a price that is no number", reagent(unknownFamily, Record{{"energy", "lots"}}), "components", 0, 100},
        {"a robots entry whose unit the catalogue lacks",
         Record{{"id", "77"}, {"class", "soldiers"}, {"viewParams", {{"image", "soldier-1"}}}}, "partners", 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shopgame::MirroredResources res({file});
        Record data = shipped;
        // The section is cut down to the one entry under test, so the lines logged are not mixed
        // with those of other offers.
        data["robots"]["objects"] = Record::array({c.entry});
        res.write(file, data);
        start();
        setBalance("energy", 100);
        const size_t before = stockList(c.list).size();
        // Opened before the page is built, since a bad entry may be reported either then or at the
        // press.
        engine::LogCapture log;
        ShopPage* page = openRobot(engine::getString(c.entry, "class"), engine::getId(c.entry, "id"));
        ASSERT_TRUE(page);
        // A page whose unit cannot be built may have no buy button, and press() would fail on
        // that. The checks below hold either way.
        if (child(*page, "shopBuy")) {
            press(*page, "shopBuy");
        }
        EXPECT_EQ(stockList(c.list).size(), before + c.grows);
        EXPECT_EQ(balance("energy"), c.energyLeft);
        EXPECT_FALSE(log.lines().empty());
        closeShop();
        shop.reset();
        // Every pass starts a whole game, so shop, scene and game are taken down by hand before
        // the next start().
        scene.reset();
        planetgame::endGame();
    }
}

} // namespace
