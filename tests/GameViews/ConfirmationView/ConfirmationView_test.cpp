// The confirmation screen over the planet on the shipped data: the order in which the opener hears the answer
// and the result, the destroy and improve prices charged all or nothing, the improve page of a citadel and of the
// ship, the battle page's strip and its two buttons, and the bad input that leaves a page empty.
#include "support/PlanetSceneTest.hpp"

#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameViews/ConfirmationView/ConfirmationViewModel.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/log.hpp>
#include <engine/scroll.hpp>
#include <engine/utf8.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Record;

// True when any captured line contains the piece, so the tests need not know the full wording or
// the order of the lines.
bool logged(const engine::LogCapture& log, const std::string& piece)
{
    return std::any_of(log.lines().begin(), log.lines().end(),
                       [&](const std::string& line) { return line.find(piece) != std::string::npos; });
}

// The confirmation screen opens as an overlay on the planet scene. Both of its ways to answer, the
// button callback and the view result, write to the one list heard, so a single comparison checks
// which came and in what order.
class ConfirmationTest : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(planetgame::loadBareHome(7));
        planetgame::setCell("3,2");
        planetgame::showPanels();
        enter();
    }
    void TearDown() override
    {
        // The screen is let go before the base class takes down the scene it was opened over.
        screen.reset();
        PlanetSceneTest::TearDown();
    }
    std::shared_ptr<ConfirmationView> open(gameui::ConfirmationParams params)
    {
        params.buttonCallback = [this](const gameui::ConfirmationAction& action) {
            // An empty action is written as its own word, so a cancelled page can be told from one
            // that never answered.
            heard.push_back(action.empty() ? "empty" : "action:" + action.action);
            // The whole action is kept, because a test may need more than its name, such as the
            // next unit.
            last = action;
        };
        gameui::ShowViewParams show = gameui::confirmationView(std::move(params));
        show.data.nextViewCallBack = [this](const gameui::ViewResult& result) {
            heard.push_back("result:" + result.fromView);
        };
        // The planet scene is the parent, so it becomes the active view again when the overlay
        // closes.
        show.data.parentView = scene->screenSelf();
        // The cast gives null if another kind of view was opened, which the callers catch by
        // asserting on the returned pointer.
        screen = std::dynamic_pointer_cast<ConfirmationView>(gameui::showOverlay(show.view, {true, show.data}));
        driver.advanceMs(300);
        return screen;
    }
    std::shared_ptr<ConfirmationView> openFor(const std::string& category, const GameObjectPtr& unit)
    {
        gameui::ConfirmationParams params;
        params.category = category;
        params.tileUnit = std::make_shared<planetgame::TileUnitOf>(unit);
        return open(std::move(params));
    }
    std::shared_ptr<ConfirmationView> openBattle(const Record& battleData, std::optional<double> visits = {})
    {
        // Without a visit count the optional stays empty, and the enemies are shown unscaled.
        gameui::ConfirmationParams params;
        params.category = "battle";
        params.battleData = battleData;
        params.pompVisits = visits;
        return open(std::move(params));
    }
    static GameObjectPtr building(const std::string& id) { return planetgame::addBuilding(id, "1,1"); }
    // The texts the frame's badges show, armour, life and damage.
    static std::vector<std::string> badges(engine::DisplayObject* frame)
    {
        // The result holds three values in a fixed order, and a missing frame or badge gives an
        // empty string instead of shortening the list. If a badge has several text children, the
        // last one counts.
        std::vector<std::string> values;
        auto* group = dynamic_cast<engine::Group*>(frame);
        for (const char* name : {"badge_armor", "badge_life", "badge_damage"}) {
            auto* badge = group ? dynamic_cast<engine::Group*>(group->findByName(name)) : nullptr;
            std::string text;
            for (size_t i = 0; badge && i < badge->numChildren(); ++i) {
                if (auto* shown = dynamic_cast<ui::TextObject*>(badge->child(i).get())) {
                    text = shown->getText();
                }
            }
            values.push_back(text);
        }
        return values;
    }

    std::shared_ptr<ConfirmationView> screen;
    std::vector<std::string> heard;
    gameui::ConfirmationAction last;
};

// Closing reports the screen's own path, whichever button caused it.
const std::string kResult = std::string("result:") + ConfirmationView::kPath;

// These are plain static functions, so the test needs no scene. The tables include values at and
// beyond the edges: weapon 2 has no icon, and generations 0 and 8 have no guard.
TEST(ConfirmationModel, TheTablesOfIconsGuardsAndThousands)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> icons{
        {"1", "info-damage-1"},  {"4", "info-damage-4"},  {"8", "info-damage-8"},
        {"28", "info-damage-8"}, {"15", "info-damage-3"}, {"29", "info-damage-3"},
        {"23", "info-damage-1"}, {"2", std::nullopt},     {"", std::nullopt}};
    for (const auto& [id, icon] : icons) {
        EXPECT_EQ(ConfirmationViewModel::weaponInfoIcon(id), icon) << id;
    }
    // Generations 6 and 7 share guard 32.
    const std::vector<std::pair<int64_t, std::optional<std::string>>> guards{
        {0, std::nullopt}, {1, "28"}, {2, "29"}, {3, "30"},        {4, "39"},
        {5, "31"},         {6, "32"}, {7, "32"}, {8, std::nullopt}};
    for (const auto& [generation, id] : guards) {
        EXPECT_EQ(ConfirmationViewModel::citadelGuardId(generation), id) << generation;
    }
    // From 1000 up the amount is shown in thousands with one decimal at most, and a zero decimal
    // is dropped: 2000 becomes 2k, 12345 becomes 12.3k.
    const std::vector<std::pair<double, std::string>> amounts{
        {5, "5"}, {999, "999"}, {1000, "1k"}, {1500, "1.5k"}, {2000, "2k"}, {3500, "3.5k"}, {12345, "12.3k"}};
    for (const auto& [value, text] : amounts) {
        EXPECT_EQ(ConfirmationViewModel::thousands(value), text) << value;
    }
    // The bombs are a cost and so negative, while the metals are a refund and positive: 3 bombs
    // and 3 * 20 = 60 metals.
    const auto price = ConfirmationViewModel::destroyPrice(3);
    EXPECT_EQ(engine::asNumber(price.at("bombs").getValue()), -3);
    EXPECT_EQ(engine::asNumber(price.at("metals").getValue()), 60);
}

TEST_F(ConfirmationTest, TheCrossHandsTheResultThenTheEmptyAnswerOnEveryPage)
{
    const GameObjectPtr farm = building("farm_4");
    // The last category is unknown on purpose: the screen still opens, logs the problem and closes
    // like the others.
    for (const char* category : {"destroy", "improve", "battle", "nonsense"}) {
        heard.clear();
        engine::LogCapture log;
        gameui::ConfirmationParams params;
        params.category = category;
        params.tileUnit = std::make_shared<planetgame::TileUnitOf>(farm);
        ASSERT_TRUE(open(std::move(params))) << category;
        if (std::string(category) == "nonsense") {
            EXPECT_TRUE(logged(log, "no page for the category")) << testing::PrintToString(log.lines());
        }
        EXPECT_EQ(GameModel::instance().currentActiveViewData.view, ConfirmationView::kPath);
        ASSERT_TRUE(driver.tap("confirmationClose")) << category;
        driver.frames(2);
        // The opener hears the result of the closed view first and the empty answer after it. The
        // buttons that carry an action work the other way round.
        EXPECT_EQ(heard, (std::vector<std::string>{kResult, "empty"})) << category;
        EXPECT_FALSE(screen->isOpen());
        EXPECT_FALSE(driver.find("confirmationWindow"));
        EXPECT_EQ(GameModel::instance().currentActiveViewData.view, PlanetView::kPath) << "the planet's panels return";
        screen.reset();
    }
}

TEST_F(ConfirmationTest, DestroyingChargesTheBombsAndRefundsMetalsUpToTheCapacity)
{
    const GameObjectPtr farm = building("farm_1");
    struct Case {
        double bombs, metals;
        bool sent;
        double bombsAfter, metalsAfter;
    };
    // The capacity is read from the game, so the third case starts with metals already full.
    const double capacity = GameModel::instance().mainResourceCapacity(ResourceTypes::type("features", "metals"));
    // Without a bomb nothing changes. With one bomb the refund of 20 lifts 100 metals to 120. At
    // full capacity the bomb is still spent, but the metals stay at the limit instead of going 20
    // above it.
    for (const Case& c :
         {Case{0, 100, false, 0, 100}, Case{1, 100, true, 0, 120}, Case{1, capacity, true, 0, capacity}}) {
        heard.clear();
        planetgame::setBalance("bombs", c.bombs);
        planetgame::setBalance("metals", c.metals);
        ASSERT_TRUE(openFor("destroy", farm));
        ASSERT_TRUE(driver.tap("destroyButton"));
        driver.frames(30);
        EXPECT_EQ(planetgame::balance("bombs"), c.bombsAfter) << c.bombs << " " << c.metals;
        EXPECT_EQ(planetgame::balance("metals"), c.metalsAfter) << c.bombs << " " << c.metals;
        if (c.sent) {
            EXPECT_EQ(heard, (std::vector<std::string>{"action:destroy", kResult})) << "no empty answer follows";
            EXPECT_FALSE(screen->isOpen());
        } else {
            EXPECT_TRUE(heard.empty());
            EXPECT_TRUE(screen->isOpen()) << "the page stays for another try";
            EXPECT_TRUE(driver.isShown(LOC("main.notEnoughtResource")));
            // A refused page stays open, so it has to be closed by hand before the next case opens
            // another.
            ASSERT_TRUE(driver.tap("confirmationClose"));
        }
        screen.reset();
    }
}

// The step from farm_1 to farm_2 costs 100 metals and 60 energy. With 500 and 10 the energy is
// short, so the metals are left alone too. With 500 and 100 both are charged, leaving 400 and 40.
TEST_F(ConfirmationTest, AnImprovementIsChargedWholeOrNotAtAll)
{
    const GameObjectPtr farm = building("farm_1");
    planetgame::setBalance("metals", 500);
    planetgame::setBalance("energy", 10);
    ASSERT_TRUE(openFor("improve", farm));
    EXPECT_TRUE(driver.isShown("1 " + LOC("gen")));
    EXPECT_TRUE(driver.isShown("2 " + LOC("gen")));
    ASSERT_TRUE(driver.tap("improveButton"));
    driver.frames(10);
    EXPECT_EQ(planetgame::balance("metals"), 500) << "one resource short charges nothing";
    EXPECT_EQ(planetgame::balance("energy"), 10);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(screen->isOpen());

    planetgame::setBalance("energy", 100);
    // past the button's press lock
    driver.advanceMs(400);
    // Debug mode is on only for the tap, so that the spending event shows up in the log. It is a
    // global and is switched off again at once.
    GLOBALS.debugMode = true;
    engine::LogCapture log;
    ASSERT_TRUE(driver.tap("improveButton"));
    GLOBALS.debugMode = false;
    EXPECT_EQ(planetgame::balance("metals"), 400);
    EXPECT_EQ(planetgame::balance("energy"), 40);
    // The answer is already there when the tap returns, with no frames in between, and no empty
    // answer is added.
    EXPECT_EQ(heard, (std::vector<std::string>{"action:improve", kResult}));
    // The opener receives the improved building inside the action itself.
    ASSERT_TRUE(last.nextUnit);
    EXPECT_EQ(last.nextUnit->id(), "farm_2");
    for (const char* line : {"flowType Sink", "currency metals", "amount 100", "itemType build", "itemId farm"}) {
        EXPECT_TRUE(logged(log, line)) << line << " " << testing::PrintToString(log.lines());
    }
}

TEST_F(ConfirmationTest, TheImprovePagesOfACitadelAndOfTheShip)
{
    ASSERT_TRUE(openFor("improve", building("citadel_1")));
    // The guards follow the table checked above: generation 1 has guard 28 and generation 2 has
    // guard 29.
    EXPECT_TRUE(driver.find("guard_28")) << "the citadel's guard";
    EXPECT_TRUE(driver.find("guard_29")) << "the next level's guard";
    EXPECT_EQ(screen->spineObjects.size(), 4u) << "two citadels, two guards";
    EXPECT_TRUE(driver.isShown("5")) << "army size now";
    EXPECT_TRUE(driver.isShown("8")) << "army size next";
    ASSERT_TRUE(driver.tap("confirmationClose"));
    screen.reset();

    // The ship goes through the same improve page but shows an avatar and its stock, with the
    // amounts shortened to thousands.
    ASSERT_TRUE(openFor("improve", planetgame::ship()));
    EXPECT_TRUE(driver.isShown(engine::utf8Upper(LOC("b_f_ship_name"))));
    EXPECT_EQ(driver.find("levelAvatar") != nullptr, true) << "a ship shows its avatar";
    EXPECT_TRUE(driver.isShown("1k")) << "the start ship's stock";
    EXPECT_TRUE(driver.isShown("2k")) << "the next ship's stock";
    EXPECT_TRUE(driver.find("weaponDamage"));
    EXPECT_TRUE(driver.find("improveButton"));
}

TEST_F(ConfirmationTest, APageWithoutWhatItNeedsStaysEmptyAndStillCloses)
{
    engine::LogCapture log;
    // The building is already at its top level, so there is no next unit to compare with or pay
    // for.
    ASSERT_TRUE(openFor("improve", building("farm_4")));
    EXPECT_FALSE(driver.find("improveButton")) << "a top level offers no price";
    EXPECT_TRUE(logged(log, "no next level")) << testing::PrintToString(log.lines());
    ASSERT_TRUE(driver.tap("confirmationClose"));
    EXPECT_EQ(heard, (std::vector<std::string>{kResult, "empty"}));
    screen.reset();
    heard.clear();

    // No gray unit has the id 404, so the enemy keeps its frame but gets no animated figure, and
    // the reason is logged.
    ASSERT_TRUE(openBattle(
        Record{{"text", "battle.none"}, {"enemies", Record{{"gray", Record::array({Record{{"id", "404"}}})}}}}));
    EXPECT_TRUE(driver.find("enemyFrame")) << "the frame keeps its place";
    EXPECT_TRUE(screen->spineObjects.empty());
    EXPECT_TRUE(logged(log, "no gray unit 404"));
}

TEST_F(ConfirmationTest, TheBattleStripShowsEveryEnemyScaledAsTheBattleWill)
{
    // Two kinds of enemies with two units each should give four frames in one strip. One soldier
    // carries the drawAsEnemy parameter and still counts as an ordinary entry.
    const Record enemies{{"gray", Record::array({Record{{"id", "1"}}, Record{{"id", "2"}}})},
                         {"soldiers", Record::array({Record{{"id", "1"}, {"params", Record{{"drawAsEnemy", true}}}},
                                                     Record{{"id", "2"}}})}};
    ASSERT_TRUE(openBattle(Record{{"text", "battle.none"}, {"enemies", enemies}}));
    auto* strip = dynamic_cast<engine::ScrollView*>(driver.find("enemyStrip"));
    ASSERT_TRUE(strip);
    std::vector<float> frames;
    float spacer = -1;
    // The strip's children are sorted out by name, because the spacer lies among them beside the
    // frames.
    for (size_t i = 0; i < strip->content().numChildren(); ++i) {
        const auto& child = strip->content().child(i);
        if (child->name == "enemyFrame") {
            frames.push_back(child->x);
        } else if (child->name == "stripSpacer") {
            spacer = child->x;
        }
    }
    ASSERT_EQ(frames.size(), 4u);
    // Rising x values mean that the frames run from left to right in the order they were added.
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_GT(spacer, frames.back()) << "the spacer follows the last frame";
    EXPECT_EQ(screen->spineObjects.size(), 4u);
    // The badge texts are copied out as strings, since the screen they come from is closed before
    // the comparison.
    const std::vector<std::string> plain = badges(strip->content().child(0).get());
    ASSERT_TRUE(driver.tap("confirmationClose"));
    screen.reset();

    // the pump's third visit raises the enemies by 10% a visit beyond the first
    ASSERT_TRUE(openBattle(Record{{"text", "battle.none"}, {"enemies", enemies}}, 3));
    strip = dynamic_cast<engine::ScrollView*>(driver.find("enemyStrip"));
    ASSERT_TRUE(strip);
    const std::vector<std::string> raised = badges(strip->content().child(0).get());
    ASSERT_EQ(plain.size(), 3u);
    // Only the first two values, armour and life, are compared; damage is left out. The badges
    // show rounded numbers, so the tolerance allows a difference of about one.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(engine::asNumber(Record(raised[i]), 0), engine::asNumber(Record(plain[i]), 0) * 1.2, 1.01)
            << plain[i] << " -> " << raised[i];
    }
}

TEST_F(ConfirmationTest, LeavingOrFightingAndNoCrewToFightWith)
{
    const Record battle{{"text", "battle.none"}, {"enemies", Record{{"gray", Record::array({Record{{"id", "1"}}})}}}};
    ASSERT_TRUE(openBattle(battle));
    ASSERT_TRUE(driver.tap("outBattleButton"));
    // Leaving is an answer of its own, so no empty answer follows, unlike closing with the cross.
    EXPECT_EQ(heard, (std::vector<std::string>{"action:outbattle", kResult}));
    screen.reset();
    heard.clear();

    // A fight needs someone in the ship's stock, so both the crew and the partners are emptied. A
    // list the stock does not have comes back as null and is skipped.
    GameModuleStock* stock = planetgame::ship()->stock();
    for (const char* list : {"spacesuits", "partners"}) {
        if (ObjectList* held = stock->listNamed(list)) {
            held->clear();
        }
    }
    ASSERT_TRUE(openBattle(battle));
    ASSERT_TRUE(driver.tap("toBattleButton"));
    driver.frames(30);
    EXPECT_TRUE(driver.isShown(LOC("alert.noarmy")));
    EXPECT_TRUE(screen->isOpen()) << "leaving stays possible";
    // The refused tap sends nothing to the opener, so the same page can be used again.
    EXPECT_TRUE(heard.empty());

    const auto crew = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "1"}}}), "spacesuits"});
    ASSERT_FALSE(crew.empty());
    // The crew member is added while the page is open. The next tap succeeds without reopening it,
    // so the army is checked at the moment of the tap.
    stock->addObjectForOption(crew.front(), ResourceTypes::type("stock", "spacesuits"));
    // The button ignores presses for a short time after a tap, so the test waits before trying
    // again.
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("toBattleButton"));
    EXPECT_EQ(heard, (std::vector<std::string>{"action:battle", kResult}));
}

TEST_F(ConfirmationTest, TheBannerFitsItsTextUpToAHeight)
{
    // With an empty text the banner is just the text's own height plus 24 units of margin, so the
    // height is compared with the measured text and not with a fixed number.
    ASSERT_TRUE(openBattle(Record{{"text", ""}, {"enemies", Record::object()}}));
    auto* text = dynamic_cast<ui::TextObject*>(driver.find("bannerText"));
    auto* banner = dynamic_cast<engine::RoundedRect*>(driver.find("banner"));
    ASSERT_TRUE(text && banner);
    EXPECT_FLOAT_EQ(banner->height, text->textObject->height + 24);
    ASSERT_TRUE(driver.tap("confirmationClose"));
    screen.reset();

    // Forty sentences make a text far taller than the banner may become.
    std::string longText;
    for (int i = 0; i < 40; ++i) {
        longText += "The enemy waits behind the ridge. ";
    }
    ASSERT_TRUE(openBattle(Record{{"text", longText}, {"enemies", Record::object()}}));
    // The second screen has its own objects, so both are looked up again; the earlier pointers
    // belong to the closed one.
    text = dynamic_cast<ui::TextObject*>(driver.find("bannerText"));
    banner = dynamic_cast<engine::RoundedRect*>(driver.find("banner"));
    ASSERT_TRUE(text && banner);
    // The banner stops growing at 150, and the text is scaled down to fit inside it. Its own
    // height stays unscaled, so it is multiplied by yScale to get the 117 units seen on the
    // screen.
    EXPECT_FLOAT_EQ(banner->height, 150);
    EXPECT_NEAR(text->textObject->height * text->yScale, 117, 0.5);
    EXPECT_TRUE(driver.isShown("The enemy waits")) << "an unknown key shows itself";
}

} // namespace
