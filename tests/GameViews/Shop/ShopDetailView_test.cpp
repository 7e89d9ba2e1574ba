// The shop over the planet on the headless backend with the shipped data: the page table, the default page and
// the deep links, a box opening that holds taps and the close, the closing sequence, the first-visit milestone,
// the difficulty switches, the ship page, the tutorial's refusal and what bad data costs.
#include "support/PlanetSceneTest.hpp"
#include "support/ShopGame.hpp"

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/ManagerMails.hpp"
#include "Utils/Constants.hpp"
#include "Utils/gameui/Panels.hpp"

#include <engine/log.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// The lookup goes by kind, and the entry's id matters just for resources, where moneygenerator has
// a maker of its own. A kind without a row gives null and its page stays an empty frame. The row's
// perItem flag then decides how many panels shopPageItems asks for.
TEST(ShopPageTable, EachKindHasItsMakerPanelsAndHeight)
{
    struct Case {
        std::string kind;
        Record entry;
        std::string maker;
        bool perItem;
        float height;
    };
    // Has no id, so the cases using it prove that the kind alone is enough to find the row.
    const Record plain = Record::object();
    const std::vector<Case> cases = {
        {"workers", plain, "loadRobotItemView", false, 160},
        {"soldiers", plain, "loadRobotItemView", false, 160},
        {"spacesuits", plain, "loadRobotItemView", false, 160},
        {"pandalorec", plain, "loadRobotItemView", false, 160},
        {"autorunner", plain, "loadAutorunnerItemView", false, 160},
        {"resources", Record{{"id", "moneygenerator"}}, "loadMoneygeneratorItemView", false, 160},
        {"resources", Record{{"id", "food"}}, "loadResourceItemView", false, 160},
        {"reagents", plain, "loadReagentItemView", false, 160},
        {"presents", plain, "loadPresentItemView", true, 276},
        {"levels", plain, "loadLevelItemView", true, 160},
        {"sciencebox", plain, "loadScienceboxItemView", true, 552},
        {"promocode", plain, "loadPromocodeItemView", true, 160},
        {"registration", plain, "loadRegistrationItemView", true, 160},
        {"shopships", plain, "loadShipItemViewNew", false, 160},
        // the empty page frame
        {"sale", plain, "", false, 0},
        {"moneygenerator", Record{{"id", "moneygenerator"}}, "", false, 0},
        {"robots", plain, "", false, 0},
        {"", plain, "", false, 0},
    };
    for (const Case& c : cases) {
        const ShopPageRow* row = shopPageRowFor(c.kind, c.entry);
        // An empty maker marks a kind that must have no row; the continue also keeps the null
        // pointer from being read below.
        if (c.maker.empty()) {
            EXPECT_FALSE(row) << c.kind;
            continue;
        }
        ASSERT_TRUE(row) << c.kind;
        EXPECT_EQ(row->makerName, c.maker) << c.kind;
        EXPECT_EQ(row->perItem, c.perItem) << c.kind;
        EXPECT_EQ(row->panelHeight, c.height) << c.kind;
    }
    // Neither sale nor robots has a row, so a null row alone does not tell them apart; this second
    // question does.
    EXPECT_TRUE(isTileOnlyKind("sale"));
    EXPECT_FALSE(isTileOnlyKind("robots"));
    // One panel for the entry itself, or one per item of its list.
    const Record levels{{"id", "levels"}, {"objects", Record::array({Record{{"id", "a"}}, Record{{"id", "b"}}})}};
    // levels is per item, so its list of a and b gives two panels. autorunner is not, so the same
    // record comes back whole, as one item, and its list is ignored.
    EXPECT_EQ(shopPageItems(*shopPageRowFor("levels", levels), levels).size(), 2u);
    EXPECT_EQ(shopPageItems(*shopPageRowFor("autorunner", levels), levels), std::vector<Record>{levels});
}

// The comparison is strict, so a model is not below itself. As texts "10" would sort before "9";
// as numbers 10 is above 9 and the answer is false. A left side that is no number gives false as
// well.
TEST(ShopShipModels, CompareAsNumbers)
{
    EXPECT_TRUE(shipModelIsBelow("2", "3"));
    EXPECT_FALSE(shipModelIsBelow("3", "3"));
    EXPECT_FALSE(shipModelIsBelow("4", "3"));
    EXPECT_FALSE(shipModelIsBelow("10", "9")) << "not as texts";
    EXPECT_TRUE(shipModelIsBelow("9", "10"));
    EXPECT_FALSE(shipModelIsBelow("x", "3"));
}

// Runs the shop inside a planet scene. start() has to come before open(): it loads the game,
// registers the shop and enters the scene that open() hands on. Tests that change files or
// preferences do so before start(), or before the shop is opened.
class ShopTest : public planetgame::PlanetSceneTest {
protected:
    // These preferences outlive a single test, so each test begins with them never written.
    void SetUp() override
    {
        for (const char* key : {"is_levelslow", "is_levelshard", "anal_store_firstVisit"}) {
            engine::prefs::remove("app", key);
        }
    }
    // The preferences are removed again so that nothing leaks into tests outside this fixture.
    void TearDown() override
    {
        platform_iOS = false;
        platform_android = false;
        for (const char* key : {"is_levelslow", "is_levelshard", "anal_store_firstVisit"}) {
            engine::prefs::remove("app", key);
        }
        PlanetSceneTest::TearDown();
    }
    // The bare home comes with ship "1". For another id the unit is built from a list of one
    // record and made the current ship before the panels and the scene exist, so both are created
    // with the right ship.
    void start(const std::string& shipId = "1")
    {
        ASSERT_TRUE(planetgame::loadBareHome(48));
        if (shipId != "1") {
            const auto next =
                GameModel::instance().objects->gameUnits({Record::array({Record{{"id", shipId}}}), "shopships"});
            ASSERT_EQ(next.size(), 1u);
            GameModel::instance().saveShip();
            GameModel::instance().changeShip({shipId, next.front()});
            ASSERT_EQ(GameModel::instance().getShip()->id(), shipId);
        }
        shopgame::registerShop();
        planetgame::showPanels();
        enter();
    }
    // Gives back null when the shop refuses to open, as it does during the tutorial. Two frames
    // run before the tests look at the columns.
    std::shared_ptr<ShopDetailView> open(Record record = Record::object(), gameui::ViewResultHandler handler = {})
    {
        auto shop = shopgame::openFrom(*scene, std::move(record), std::move(handler));
        driver.frames(2);
        return shop;
    }
    // The link travels under its own key in the opening record; the tests hand over just the inner
    // part.
    std::shared_ptr<ShopDetailView> openWithLink(const Record& link)
    {
        return open(Record{{"selectedShopDetail", link}});
    }
    // Closes whichever shop is open and does nothing when there is none, so a test need not keep
    // the pointer.
    static void closeShop()
    {
        if (const auto shop = shopgame::openShop()) {
            shop->closeShop();
        }
    }
    // Rows count from 1, and 0 means that no row is selected.
    static size_t categoryRow(const ShopDetailView& shop) { return shopgame::selectedRow(*shop.view_1); }
    static size_t entryRow(const ShopDetailView& shop) { return shopgame::selectedRow(*shop.view_2); }
};

// Both openings come without a link. What changes between them is the state of the science box
// event: while it runs the first entry is chosen, and once it has finished the second one is.
TEST_F(ShopTest, TheDefaultPageIsThePresentsOrTheFinishedScienceBox)
{
    start();
    // The presents are events made by the mail manager; without starting it there would be no
    // science box to finish.
    GameModel::instance().mails = std::make_shared<ManagerMails>();
    GameModel::instance().mails->startGame();
    auto shop = open();
    ASSERT_TRUE(shop);
    EXPECT_EQ(categoryRow(*shop), 1u);
    EXPECT_EQ(entryRow(*shop), 1u) << "the science box still waits";
    EXPECT_EQ(shopgame::entryKinds(*shop).front(), "presents");
    closeShop();

    // The list holds pointers to the game's own events, so finishing one here is what the next
    // opening sees.
    const EventList presents = GameModel::instance().events->dataForView("Mails").lists["mailPresent"];
    for (const auto& event : presents) {
        if (engine::getId(event->data(), "presentId") == "sciencebox") {
            event->finish();
        }
    }
    shop = open();
    ASSERT_TRUE(shop);
    EXPECT_EQ(entryRow(*shop), 2u) << "the finished science box";
}

// The shop file is rewritten first and the game loaded after it. The expected rows in the robots
// category are then looked up in the same changed data, so the test does not depend on the order
// in which the file lists its offers.
TEST_F(ShopTest, DeepLinksOpenTheirCategoryAndEntry)
{
    // The shipped offers with what they grant, so a link can find its offer by the grant.
    const std::filesystem::path shipped = engine::resourceDir();
    Record data = loadObject(LoadObjectParams(ShopDetailViewModel::kShopFile, shipped)).value_or(Record::object());
    // Taken by reference, so the grants land in data itself, which is written to the mirror and
    // later read by robotsRow.
    for (Record& entry : data["robots"]["objects"]) {
        const std::string kind = engine::getString(entry, "class");
        const std::string id = engine::getId(entry, "id");
        // moneygenerator gets no grant. Its link, minerals, has to find it without one.
        if (kind == "resources" && id != "moneygenerator") {
            // The offer's id becomes the key of the grant: the offer metals gets features with
            // metals 300, and the link resources/metals finds it that way. The amount itself is
            // not checked.
            entry["result"] = Record{{"features", {{id, 300}}}};
        } else if (kind == "reagents") {
            entry["result"] =
                Record{{"stock", {{"reagents", {{"reagents", Record::array({Record{{"id", id}, {"typeId", "1"}}})}}}}}};
        }
    }
    shopgame::MirroredResources res({ShopDetailViewModel::kShopFile});
    res.write(ShopDetailViewModel::kShopFile, data);
    start();
    // Gives the row of the first offer of that class, counted from 1, so an offer at index 2 gives
    // 3. An empty id accepts the first one of the class, and 0 means that none was found.
    const auto robotsRow = [&](const std::string& kind, const std::string& id) -> size_t {
        const Record& robots = data["robots"]["objects"];
        for (size_t i = 0; i < robots.size(); ++i) {
            if (engine::getString(robots[i], "class") == kind && (id.empty() || engine::getId(robots[i], "id") == id)) {
                return i + 1;
            }
        }
        return 0;
    };
    // A category of 0 means the link led nowhere. A category with entry 0 means the column opened
    // but nothing in it was chosen.
    struct Case {
        Record link;
        bool iOS;
        size_t category, entry;
    };
    // registration is the fourth entry, and the third on iOS, where promocode before it is gone. A
    // reagent id works as text and as a number, and the unknown 77 falls back to the first
    // reagent. An unknown machinery name selects no category at all, unlike spacesuits and robots,
    // which open the third one without choosing an entry.
    const std::vector<Case> cases = {
        {Record{{"key", "mail"}, {"objects", "presents"}}, false, 1, 1},
        {Record{{"key", "mail"}, {"objects", "registration"}}, false, 1, 4},
        {Record{{"key", "mail"}, {"objects", "registration"}}, true, 1, 3},
        {Record{{"key", "mail"}, {"objects", "sciencebox"}}, false, 1, 0},
        {Record{{"key", "mail"}}, false, 1, 0},
        {Record{{"key", "machinery"}, {"objects", "spacesuits"}}, false, 3, 0},
        {Record{{"key", "machinery"}, {"objects", "robots"}}, false, 3, 0},
        {Record{{"key", "machinery"}, {"objects", "workers"}}, false, 0, 0},
        {Record{{"key", "resources"}}, false, 3, robotsRow("resources", "")},
        {Record{{"key", "resources"}, {"objects", "metals"}}, false, 3, robotsRow("resources", "metals")},
        {Record{{"key", "resources"}, {"objects", "energy"}}, false, 3, robotsRow("resources", "energy")},
        {Record{{"key", "resources"}, {"objects", "minerals"}}, false, 3, robotsRow("resources", "moneygenerator")},
        {Record{{"key", "reagents"}, {"objects", "102"}}, false, 3, robotsRow("reagents", "102")},
        {Record{{"key", "reagents"}, {"objects", 101}}, false, 3, robotsRow("reagents", "101")},
        {Record{{"key", "reagents"}, {"objects", "77"}}, false, 3, robotsRow("reagents", "")},
        {Record{{"key", "planets"}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Set before the opening, because the entries are put together then.
        platform_iOS = c.iOS;
        const auto shop = openWithLink(c.link);
        ASSERT_TRUE(shop) << c.link;
        EXPECT_EQ(categoryRow(*shop), c.category) << c.link;
        EXPECT_EQ(entryRow(*shop), c.entry) << c.link;
        // The second column must be empty exactly when no category was selected.
        EXPECT_EQ(shop->view_2->tiles.empty(), c.category == 0) << c.link;
        if (c.entry == 0) {
            EXPECT_FALSE(shop->page()->list) << "column 3 stays empty: " << c.link;
        }
        // Each link needs a newly opened shop, since it is read from the opening record.
        closeShop();
    }
    // The money generator's link shows its own page.
    const auto shop = openWithLink(Record{{"key", "resources"}, {"objects", "minerals"}});
    // The one panel is the generator's own page, not one per resource.
    ASSERT_EQ(shop->page()->panels.size(), 1u);
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("shop.moneygenerator"))));
}

// The flag blocks the two columns and the close button, and the back key does not close the shop
// either. The key is still taken by the shop, so it does not go on to the question about leaving
// the game. Once the flag is down, the same taps and the same key work.
TEST_F(ShopTest, ABoxOpeningHoldsEveryTapAndTheCloseButNotTheBackKey)
{
    start();
    platform_android = true;
    auto shop = open();
    ASSERT_TRUE(shop);
    // Set by hand, so no real box and no animation is needed.
    shop->boxIsOpening = true;
    // A true result says only that the button was found and tapped. Whether the shop obeyed shows
    // in the selected row, which stays at 1 here.
    ASSERT_TRUE(driver.tap("shopCategory_levels"));
    EXPECT_EQ(categoryRow(*shop), 1u) << "the tap changed nothing";
    ASSERT_TRUE(driver.tap("shopEntry_2"));
    EXPECT_EQ(entryRow(*shop), 1u);
    // This tap too finds its button, yet the shop has to stay open.
    ASSERT_TRUE(driver.tap("shopClose"));
    EXPECT_TRUE(shop->isOpen());
    engine::LogCapture log;
    GameModel::instance().onBackKey();
    EXPECT_TRUE(shop->isOpen());
    EXPECT_FALSE(driver.openAlert()) << "the back key counts as handled: no exit question";

    shop->boxIsOpening = false;
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("shopCategory_levels"));
    EXPECT_EQ(categoryRow(*shop), 2u);
    // The second press meets no opening box and closes the shop, which shows that the flag alone
    // had held it.
    GameModel::instance().onBackKey();
    EXPECT_FALSE(shop->isOpen());
    EXPECT_FALSE(shopgame::openShop());
}

// The order is the point here: presents detached, shop closed, the opener's view restored, and
// only then the handler called. The handler therefore checks the state from inside the call, since
// afterwards everything would look finished in whatever order it had happened.
TEST_F(ShopTest, ClosingRestoresTheOpenerThenHandsBackOnce)
{
    start();
    GameModel::instance().mails = std::make_shared<ManagerMails>();
    GameModel::instance().mails->startGame();
    const EventList presents = GameModel::instance().events->dataForView("Mails").lists["mailPresent"];
    ASSERT_FALSE(presents.empty());
    int calls = 0;
    std::vector<std::string> seen;
    // The handler refers to locals of this test, and those are declared before the shop is opened
    // so that they are still alive when it runs.
    auto shop = open(Record::object(), [&](const gameui::ViewResult& result) {
        ++calls;
        EXPECT_EQ(result.fromView, ShopDetailView::kPath);
        EXPECT_EQ(result.didBought, std::optional<bool>(true));
        // What had happened by the time the opener hears of it.
        seen.push_back(GameModel::instance().currentActiveViewData.view);
        for (const auto& event : presents) {
            EXPECT_FALSE(event->_timerCallBack) << "detached first";
        }
        EXPECT_FALSE(shopgame::openShop()) << "closed first";
    });
    ASSERT_TRUE(shop);
    // Time has to pass before the side menu counts as hidden; the state is read after that.
    driver.advanceMs(500);
    EXPECT_EQ(GameModel::instance().currentActiveViewData.view, ShopDetailView::kPath);
    auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
    ASSERT_TRUE(side);
    EXPECT_FALSE(side->isShowed) << "the side menu hides under the shop";
    // Stands in for pages that listen to their presents. With callbacks already empty, the check
    // in the handler would prove nothing.
    for (const auto& event : presents) {
        event->_timerCallBack = [](const EventProgressMessage&) {};
    }
    // Set directly in place of a purchase; the handler must receive this same value.
    shop->didBought = true;
    ASSERT_TRUE(driver.tap("shopClose"));
    driver.advanceMs(600);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, std::vector<std::string>{"GameViews.PlanetView"}) << "the planet's panels came back first";
    EXPECT_TRUE(side->isShowed);
    EXPECT_TRUE(shop->view_1->tiles.empty());
    // Closing a shop that is already closed must not reach the opener again. The stored handler is
    // gone as well, so there is nothing left to call.
    shop->closeShop();
    EXPECT_EQ(calls, 1) << "handed back once";
    EXPECT_FALSE(shop->params().nextViewCallBack);
}

// The visit is remembered between openings, so the second one sends nothing. removeGameData
// forgets it and the next opening counts as a first visit again.
TEST_F(ShopTest, TheFirstVisitIsLoggedOnceAndAgainAfterANewGame)
{
    start();
    std::vector<std::string> sent;
    // The sink collects the event ids in the test instead of sending them, and has to be set
    // before the first opening.
    GameModel::instance().analytics->setDesignEventSink(
        [&](const Record& data) { sent.push_back(engine::getString(data, "eventId")); });
    open();
    closeShop();
    open();
    closeShop();
    EXPECT_EQ(sent, std::vector<std::string>{"store:firstVisit"});
    GameModel::instance().removeGameData({true});
    open();
    closeShop();
    EXPECT_EQ(sent, (std::vector<std::string>{"store:firstVisit", "store:firstVisit"}));
}

// Checks the factor for stored values first, then the buttons that write them, then that both
// values survive a new game, which is where they differ from the first-visit mark.
TEST_F(ShopTest, TheDifficultySwitchesAreTwoIndependentPreferences)
{
    // A null pointer stands for a preference that was never written, as opposed to one holding
    // "off".
    struct Factor {
        const char* slow;
        const char* hard;
        double factor;
    };
    // Slow halves and hard doubles, but they are not multiplied: with both on the result is 2, not
    // 0.5 times 2, so hard wins. A value other than "on", such as "x", counts as off.
    const Factor factors[] = {
        {"on", "on", 2}, {"on", "off", 0.5}, {"off", "off", 1}, {nullptr, "on", 2}, {"x", nullptr, 1}};
    for (const Factor& f : factors) {
        for (const auto& [key, value] : {std::pair{"is_levelslow", f.slow}, std::pair{"is_levelshard", f.hard}}) {
            if (value) {
                engine::prefs::setString("app", key, value);
            } else {
                engine::prefs::remove("app", key);
            }
        }
        EXPECT_EQ(levelKoefficient(), f.factor) << (f.slow ? f.slow : "-") << " " << (f.hard ? f.hard : "-");
    }
    // The last case leaves "x" in the slow preference; the page below has to start from keys that
    // do not exist.
    engine::prefs::remove("app", "is_levelslow");
    engine::prefs::remove("app", "is_levelshard");

    start();
    auto shop = openWithLink(Record::object());
    ASSERT_TRUE(driver.tap("shopCategory_levels"));
    // The category mixes kinds: two levels entries, one for each switch, and then the autorunner.
    EXPECT_EQ(shopgame::entryKinds(*shop), (std::vector<std::string>{"levels", "levels", "autorunner"}));
    ASSERT_TRUE(driver.tap("shopEntry_1"));
    // A missing button gives a text instead of a null pointer, so a wrong page fails the
    // comparison rather than crashing the test.
    const auto caption = [&](const std::string& id) {
        auto* button = dynamic_cast<ui::Button*>(driver.find("levelSwitch_" + id));
        return button ? button->getText() : std::string("(none)");
    };
    EXPECT_EQ(caption("levelslow"), ui::upper(LOC("levelslow.off"))) << "never written reads as off";
    // The tap has to change three things together: the stored value, the button's caption and the
    // factor.
    ASSERT_TRUE(driver.tap("levelSwitch_levelslow"));
    EXPECT_EQ(engine::prefs::getString("app", "is_levelslow"), std::optional<std::string>("on"));
    EXPECT_EQ(caption("levelslow"), ui::upper(LOC("level.on")));
    EXPECT_EQ(levelKoefficient(), 0.5);
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("levelSwitch_levelslow"));
    EXPECT_EQ(engine::prefs::getString("app", "is_levelslow"), std::optional<std::string>("off"));
    EXPECT_EQ(caption("levelslow"), ui::upper(LOC("levelslow.off")));
    driver.advanceMs(400);
    // Leaves slow switched on, so the hard page can show that it does not touch the other
    // preference and that hard wins when both are on.
    ASSERT_TRUE(driver.tap("levelSwitch_levelslow"));

    // The hard switch's page: its own preference, the slow one untouched.
    ASSERT_TRUE(driver.tap("shopEntry_2"));
    EXPECT_EQ(caption("levelshard"), ui::upper(LOC("levelshard.off")));
    ASSERT_TRUE(driver.tap("levelSwitch_levelshard"));
    EXPECT_EQ(engine::prefs::getString("app", "is_levelshard"), std::optional<std::string>("on"));
    EXPECT_EQ(engine::prefs::getString("app", "is_levelslow"), std::optional<std::string>("on"));
    // The factor was 0.5 before this tap and is 2 now, although slow is still on.
    EXPECT_EQ(levelKoefficient(), 2);
    closeShop();

    // A new game keeps both.
    GameModel::instance().removeGameData({true});
    EXPECT_EQ(engine::prefs::getString("app", "is_levelslow"), std::optional<std::string>("on"));
    EXPECT_EQ(engine::prefs::getString("app", "is_levelshard"), std::optional<std::string>("on"));
}

// With ship 3 as the current one, the pages of ships 1 and 2 carry the mark for a lower model,
// while ship 3 itself and those above it do not, the same strict comparison as in
// shipModelIsBelow.
TEST_F(ShopTest, TheShipPagesStandAgainstShipThree)
{
    start("3");
    // This link opens the robots category with no entry chosen; the loop then presses the ship
    // tiles one by one.
    auto shop = openWithLink(Record{{"key", "machinery"}, {"objects", "robots"}});
    ASSERT_TRUE(shop);
    const Record catalogue = *loadObject(LoadObjectParams("initData/Units/Ships_v3.json", engine::resourceDir()));
    const Record weapons = *loadObject(LoadObjectParams("initData/Resources/Weapons_v3.json", engine::resourceDir()));
    // The column also holds offers of other kinds, which have no ship page and are skipped.
    for (const ShopTilePtr& tile : shop->view_2->tiles) {
        if (tile->category != "shopships") {
            continue;
        }
        const std::string id = engine::getId(tile->item, "id");
        tile->button->manuallyPress();
        // One frame runs so the page of the pressed tile is there to be searched.
        driver.frames(1);
        EXPECT_TRUE(driver.isShown(ui::upper(LOC("b_f_ship_name")) + " " + id + " " + LOC("generationw"))) << id;
        EXPECT_EQ(static_cast<bool>(driver.find("shipPageBelow")), id == "1" || id == "2") << id;
        EXPECT_FALSE(driver.find("shopBuy")) << "nothing is sold here";
        // The gun's damage as the catalogue writes it, a range not multiplied by anything.
        const Record gun = catalogue["objects"][id]["weaponsStandart"][0];
        // The ship names its first standard gun by id and type, and the weapons catalogue holds
        // the damage under those two keys.
        const std::string range = engine::getString(
            weapons["objects"][engine::getId(gun, "id")]["types"][engine::getId(gun, "typeId")]["features"], "damage");
        // Confirms that the damage is a range; a single number would not test how a range is
        // written.
        ASSERT_NE(range.find('~'), std::string::npos) << id;
        auto* row = dynamic_cast<ui::TextObject*>(driver.find("shipPageRow_bombs"));
        ASSERT_TRUE(row) << id;
        // The text before and after the range is part of the search, so 10~20 would not be found
        // inside 110~200.
        EXPECT_NE(row->getText().find(": " + range + " ("), std::string::npos) << row->getText();
    }
}

// The refusal happens before anything is built: no module is loaded, the current view stays the
// planet, and the handler is not called, since there was no visit to come back from. The single
// trace is one console line naming the tutorial.
TEST_F(ShopTest, WhileTheTutorialRunsTheShopIsNotOpened)
{
    start();
    GameModel::instance().tutorial->startGame();
    ASSERT_TRUE(GameModel::instance().tutorial->isActive());
    // Starts after the tutorial does, so lines from its start are not counted.
    engine::LogCapture log;
    int calls = 0;
    EXPECT_FALSE(open(Record::object(), [&](const gameui::ViewResult&) { ++calls; }));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("tutorial"), std::string::npos);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(engine::modules::isLoaded(ShopDetailView::kPath));
    EXPECT_EQ(GameModel::instance().currentActiveViewData.view, "GameViews.PlanetView");
}

// Each case opens the shop on one kind of bad data, sometimes taps an entry, and expects exactly
// one console line over both steps. The shop must then still close and report that nothing was
// bought.
TEST_F(ShopTest, BadDataCostsOneConsoleLineAndTheShopStillCloses)
{
    const std::string file = ShopDetailViewModel::kShopFile;
    struct Case {
        const char* what;
        std::function<void(const shopgame::MirroredResources&)> write;
        Record link;
        // the robots row to tap after opening (0: none)
        size_t tap;
    };
    const Record robots{{"key", "machinery"}, {"objects", "robots"}};
    const Record shipped = loadObject(LoadObjectParams(file, engine::resourceDir())).value_or(Record::object());
    // Builds a writer that keeps the shipped file but leaves a single offer in robots. The inner
    // function copies what it uses, because the entry passed in is a temporary that is gone by the
    // time the case runs.
    const auto shopWithRobots = [&](const Record& entry) {
        return [=](const shopgame::MirroredResources& res) {
            Record data = shipped;
            data["robots"]["objects"] = Record::array({entry});
            res.write(file, data);
        };
    };
    // The unknown class and the unknown ship need a tap, as their page is what cannot be built.
    // The missing picture must already show on opening, so its tap is 0. A null link means that
    // the shop opens without one.
    const std::vector<Case> cases = {
        {"missing file", [](const shopgame::MirroredResources&) {}, Record(), 0},
        {"damaged file", [&](const shopgame::MirroredResources& res) { res.writeText(file, "U2FsdGVkX1+no\n"); },
         Record(), 0},
        {"unknown class",
         shopWithRobots(Record{{"id", "1"}, {"class", "dragons"}, {"viewParams", {{"image", "ship-1"}}}}), robots, 1},
        {"unknown ship",
         shopWithRobots(Record{{"id", "77"}, {"class", "shopships"}, {"viewParams", {{"image", "ship-1"}}}}), robots,
         1},
        {"missing picture",
         shopWithRobots(Record{{"id", "1"}, {"class", "shopships"}, {"viewParams", {{"image", "nope"}}}}), robots, 0},
        {"link that is no record", [](const shopgame::MirroredResources&) {}, Record("mail"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<shopgame::MirroredResources> res;
        // The link case runs on the shipped files. With a mirror and an empty writer it would turn
        // into the missing-file case.
        if (std::string(c.what) != "link that is no record") {
            res.emplace(std::set<std::string>{file});
            c.write(*res);
        }
        // Runs after the file is written, so the game loads the bad data.
        start();
        std::optional<bool> bought;
        // Begins after the start, so that just the opening and the tap are counted.
        engine::LogCapture log;
        // A null link leaves the key out completely, while the text "mail" is passed on as a link
        // of the wrong kind.
        auto shop = open(c.link.is_null() ? Record::object() : Record{{"selectedShopDetail", c.link}},
                         [&](const gameui::ViewResult& result) { bought = result.didBought; });
        ASSERT_TRUE(shop);
        if (c.tap) {
            ASSERT_TRUE(driver.tap("shopEntry_" + std::to_string(c.tap)));
        }
        EXPECT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines()[0]);
        ASSERT_TRUE(driver.tap("shopClose"));
        driver.advanceMs(400);
        EXPECT_FALSE(shopgame::openShop());
        // bought starts empty, so false here proves two things: the handler was called, and no
        // purchase was reported.
        EXPECT_EQ(bought, std::optional<bool>(false));
        // The scene goes before the game it was built on. The next round starts both again.
        scene.reset();
        planetgame::endGame();
    }
}

} // namespace
