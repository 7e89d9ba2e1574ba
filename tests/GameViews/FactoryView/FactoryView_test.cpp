// The factory window over the planet on the headless backend: the selections at opening, the group counts of a
// tapped tile, each paid job (its check, what it writes, then the charge), the waiting loot across a closing,
// the tutorial's free step, what closing hands back, and the bad input that leaves the window as it was.
#include "support/FactoryStock.hpp"
#include "support/PlanetSceneTest.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "GameViews/FactoryView.hpp"
#include "Utils/gameui/Buttons.hpp"

#include <engine/log.hpp>
#include <engine/runtime.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace {

using engine::Record;
namespace fs = factorystock;

// The action button's place on the screen, where the tutorial's hole is.
constexpr float kButtonX = 667 + 220, kButtonY = 375 + 235;

// Runs the window over a live planet scene and drives it by taps and advanced time. Every answer
// the window gives on closing is collected in results, and the titles of popups are recorded from
// the end of the setup on.
class FactoryScene : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(planetgame::loadBareHome(3));
        fs::clear();
        // showOverlay finds the window by its path, so the path has to be registered before the
        // first open.
        engine::modules::registerModule(FactoryView::kPath, [] { return std::make_shared<FactoryView>(); });
        planetgame::showPanels();
        enter();
        factory = planetgame::addBuilding("factory_1", "4,3");
        popups.emplace();
    }
    void TearDown() override
    {
        // The recorder and the window are let go before the base class takes the scene down.
        popups.reset();
        screen.reset();
        PlanetSceneTest::TearDown();
    }
    // Opens the window on the fixture's factory with the given launch record. It returns null if
    // the overlay is not a FactoryView, which is why callers wrap it in ASSERT_TRUE.
    std::shared_ptr<FactoryView> open(Record record = Record::object())
    {
        gameui::SceneParams params;
        params.objects["unit"] = GameObjectPtr(factory);
        params.record = std::move(record);
        params.parentView = scene->screenSelf();
        // The flag is read when the window closes, not when it opens, so a test can switch the
        // forwarding on with the window already showing.
        params.nextViewCallBack = [this](const gameui::ViewResult& result) {
            results.push_back(result);
            if (forwardToPlanet) {
                scene->onViewResult(result);
            }
        };
        screen = std::dynamic_pointer_cast<FactoryView>(gameui::showOverlay(FactoryView::kPath, {true, params}));
        // the window's fade and the side menu sliding away
        driver.advanceMs(800);
        return screen;
    }
    // The assertion leaves only this helper, so after a missed tap the test goes on and its later
    // checks fail as well. The time advanced lets the window settle before they run.
    void tap(const std::string& name)
    {
        ASSERT_TRUE(driver.tap(name)) << name;
        driver.advanceMs(350);
    }
    // Lists the count of each tile in the second column from top to bottom. An empty text means
    // that the tile shows no number.
    std::vector<std::string> counts() const
    {
        std::vector<std::string> texts;
        for (const auto& tile : screen->column(1).viewItems) {
            texts.push_back(tile->countText->getText());
        }
        return texts;
    }
    // Gives an empty text when there is no action button, which the tests use as the sign that no
    // entry is selected.
    std::string action() const
    {
        auto* button = dynamic_cast<ui::Button*>(driver.find("factoryAction"));
        return button ? button->getText() : "";
    }

    static ManagerTutorial& tutorial() { return *GameModel::instance().tutorial; }

    std::shared_ptr<GameBuilding> factory;
    std::shared_ptr<FactoryView> screen;
    // Off by default, so closing the window does not set the planet moving in tests that only look
    // at the result.
    bool forwardToPlanet = false;
    std::vector<gameui::ViewResult> results;
    std::optional<fs::PopupTitles> popups;
};

// The selected container is taken off its group's count: three of kind 1 read x2 while one is
// selected and x3 once the other group is chosen. Kind 2 has one container and shows no number in
// either state.
TEST_F(FactoryScene, TheContainerBubbleOpensTheFirstGroupAndItsCountsFollowTheSelection)
{
    fs::addContainer("1");
    fs::addContainer("1");
    fs::addContainer("1");
    fs::addContainer("2");
    ASSERT_TRUE(open({{"bubblecategoryId", 3}}));
    EXPECT_EQ(counts(), (std::vector<std::string>{"x2", ""})) << "the selected one is out on the third column";
    EXPECT_EQ(action(), "OPEN");
    EXPECT_TRUE(driver.isShown(LOC("t.factory.contopen")));
    tap("factoryEntryButton_2");
    EXPECT_EQ(counts(), (std::vector<std::string>{"x3", ""}));
    tap("factoryEntryButton_1");
    EXPECT_EQ(counts(), (std::vector<std::string>{"x2", ""}));
}

// Container 3 costs 2 science. With 1 the check refuses before anything is written; with 10 the
// container is opened and 8 remain.
TEST_F(FactoryScene, OpeningAContainerChecksTheScienceThenGrantsThenCharges)
{
    fs::addContainer("3", "2", "1");
    ASSERT_TRUE(open({{"bubblecategoryId", 3}}));
    planetgame::setBalance("science", 1);
    // Read before the first attempt, so the sum below covers both taps and would also show a grant
    // made by the refused one.
    const double energy = planetgame::balance("energy"), food = planetgame::balance("food"),
                 metals = planetgame::balance("metals");
    tap("factoryAction");
    EXPECT_EQ(popups->titles, (std::vector<std::string>{LOC("main.notEnoughtResource")}));
    EXPECT_EQ(fs::list("containers").size(), 1u);
    EXPECT_EQ(planetgame::balance("science"), 1);
    EXPECT_EQ(action(), "OPEN") << "the window stays as it was";

    planetgame::setBalance("science", 10);
    tap("factoryAction");
    EXPECT_EQ(planetgame::balance("science"), 8);
    EXPECT_TRUE(fs::list("containers").empty());
    EXPECT_EQ(fs::components("2", "1"), 1);
    // Only one of the three resources is granted and the draw is not fixed, so adding up all three
    // differences finds the gain whichever it was.
    const double gained = planetgame::balance("energy") - energy + planetgame::balance("food") - food +
                          planetgame::balance("metals") - metals;
    EXPECT_GT(gained, 0);
    EXPECT_TRUE(driver.isShown(LOC("t.factory.bonus")));
    auto* granted = dynamic_cast<ui::TextObject*>(driver.find("factoryGranted"));
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->getText(), "+" + engine::numberToText(gained));
    EXPECT_EQ(action(), "DONE");
    // the tile stays until done and shows the result again
    tap("factoryEntryButton_3");
    EXPECT_EQ(action(), "DONE");
    // The same button now closes the result. Only then does the used container's tile leave the
    // column.
    tap("factoryAction");
    EXPECT_TRUE(screen->column(1).viewItems.empty()) << "no container is left";
    EXPECT_FALSE(driver.find("factoryDetail"));
}

// The launch record names a component. A type 0 or a kind not in stock still opens the craft
// category but selects nothing, while 2/1 is selected although three pieces are too few to craft.
TEST_F(FactoryScene, ACraftFromTheCitadelOpensOnItsStackAndPaysAfterCrafting)
{
    fs::addComponents("3", "1", 4);
    fs::addComponents("2", "1", 3);
    const std::vector<std::pair<Record, std::string>> cases{
        {{{"id", "3"}, {"typeId", "0"}}, ""},
        {{{"id", "6"}, {"typeId", "1"}}, ""},
        {{{"id", "2"}, {"typeId", "1"}}, "CRAFT"},
    };
    for (const auto& [componentId, shown] : cases) {
        ASSERT_TRUE(open({{"componentId", componentId}}));
        EXPECT_EQ(screen->model()->_category, "craft");
        EXPECT_EQ(action(), shown) << componentId.dump();
        // Each case needs a window of its own, because the selection from the record is made at
        // opening.
        screen->closeView();
        driver.advanceMs(100);
    }
    ASSERT_TRUE(open({{"componentId", {{"id", "3"}, {"typeId", "1"}}}}));
    planetgame::setBalance("science", 50);
    planetgame::setBalance("metals", 300);
    // Four of 3/1 become one 3/2 for 2 science and 20 metals, so 50 falls to 48 and 300 to 280.
    tap("factoryAction");
    EXPECT_EQ(fs::components("3", "1"), 0);
    EXPECT_EQ(fs::components("3", "2"), 1);
    EXPECT_EQ(planetgame::balance("science"), 48);
    EXPECT_EQ(planetgame::balance("metals"), 280);
    EXPECT_EQ(screen->model()->_category, "craft");
    EXPECT_FALSE(driver.find("factoryDetail")) << "no entry is selected after a craft";
}

// The button is there with three pieces, but a tap on it neither uses them nor charges. Science is
// set to 50, far above the price of 2, so a lack of it cannot be the reason.
TEST_F(FactoryScene, ThreeOfFourCannotBeCrafted)
{
    fs::addComponents("2", "1", 3);
    ASSERT_TRUE(open({{"componentId", {{"id", "2"}, {"typeId", "1"}}}}));
    planetgame::setBalance("science", 50);
    tap("factoryAction");
    EXPECT_EQ(fs::components("2", "1"), 3);
    EXPECT_EQ(planetgame::balance("science"), 50);
}

// The 25 energy are paid when the dismantling starts, 100 falling to 75, while the loot waits in
// its event until it is taken. The window can be closed and opened in between without losing it.
TEST_F(FactoryScene, APaidDismantlingWaitsWithItsBadgeAcrossAClosing)
{
    fs::addTrophy("zavr", "1");
    fs::addTrophy("zavr", "1");
    planetgame::setBalance("energy", 100);
    ASSERT_TRUE(open({{"bubblecategoryId", 1}}));
    EXPECT_EQ(action(), "DISMANTLE");
    tap("factoryAction");
    EXPECT_EQ(planetgame::balance("energy"), 75);
    ASSERT_EQ(fs::demountEvents().size(), 1u);
    EXPECT_EQ(action(), "TAKE") << "the loot panel shows";
    EXPECT_TRUE(driver.find("factoryBadge"));
    // One tile is the waiting trophy and the other is the group with the trophy that is left.
    EXPECT_EQ(screen->column(1).viewItems.size(), 2u);
    screen->closeView();
    driver.advanceMs(100);
    ASSERT_EQ(results.size(), 1u);
    // Starting a dismantling counts as a change even though its loot has not been taken yet.
    EXPECT_EQ(results.back().params, (Record{{"needUpdate", true}}));

    // Opened without a category this time, so both the category and the waiting tile have to be
    // tapped to reach the loot.
    ASSERT_TRUE(open());
    tap("factoryCategoryButton_demount");
    EXPECT_TRUE(driver.find("factoryBadge"));
    EXPECT_FALSE(driver.find("factoryDetail"));
    tap("factoryEntryButton_demountingIds100");
    EXPECT_EQ(action(), "TAKE");
    const double metals = planetgame::balance("metals");
    // Copied before the tap, since taking the loot removes the event it is read from.
    const Record loot = engine::getRecord(fs::demountEvents().front()->data(), "results");
    tap("factoryAction");
    EXPECT_TRUE(fs::demountEvents().empty());
    EXPECT_EQ(fs::list("trophies").size(), 1u);
    EXPECT_GT(planetgame::balance("metals"), metals);
    EXPECT_EQ(fs::list("components").size(), engine::getArray(loot, "componentsData").size());
    EXPECT_EQ(action(), "DISMANTLE") << "the first tile is selected again";
    EXPECT_EQ(planetgame::balance("energy"), 75) << "taking the loot is free";
}

// A balance of 20 is below the price of 25, so one popup appears and neither the event nor the
// charge is made.
TEST_F(FactoryScene, TooLittleEnergyDismantlesNothing)
{
    fs::addTrophy("zavr", "2");
    planetgame::setBalance("energy", 20);
    ASSERT_TRUE(open({{"bubblecategoryId", 1}}));
    tap("factoryAction");
    EXPECT_TRUE(fs::demountEvents().empty());
    EXPECT_EQ(planetgame::balance("energy"), 20);
    EXPECT_EQ(popups->titles.size(), 1u);
    EXPECT_EQ(action(), "DISMANTLE");
}

// The panel has room for four component tiles, but that limits only the display: the grant goes
// through the whole list in the event.
TEST_F(FactoryScene, FiveLootComponentsShowFourTilesAndAllFiveAreGranted)
{
    fs::addTrophy("gray", "1");
    ASSERT_TRUE(open({{"bubblecategoryId", 1}}));
    tap("factoryAction");
    ASSERT_EQ(fs::demountEvents().size(), 1u);
    const std::shared_ptr<GameEvent> event = fs::demountEvents().front();
    Record five = Record::array();
    for (const char* id : {"1", "2", "3", "4", "5"}) {
        five.push_back({{"id", id}, {"typeId", "1"}});
    }
    event->data()["results"]["componentsData"] = five;
    // The panel on show was built from the loot as drawn. Choosing the category and then the entry
    // again builds it from the replaced list.
    tap("factoryCategoryButton_demount");
    EXPECT_EQ(action(), "") << "a category alone selects no entry";
    tap("factoryEntryButton_demountingIds100");
    auto* panel = dynamic_cast<engine::Group*>(screen->detailPanel().get());
    ASSERT_TRUE(panel);
    size_t tiles = 0;
    // Counts only the panel's direct children that carry the tile's name, as the panel holds other
    // items too.
    for (size_t k = 0; k < panel->numChildren(); ++k) {
        tiles += panel->child(k)->name == "factoryComponentTile" ? 1 : 0;
    }
    EXPECT_EQ(tiles, 4u);
    tap("factoryAction");
    EXPECT_EQ(fs::list("components").size(), 5u);
}

// The result carries an empty record, not a needUpdate set to false, so a receiver has to treat
// the missing key as no change.
TEST_F(FactoryScene, ClosingWithoutAJobHandsBackNoNeedUpdate)
{
    ASSERT_TRUE(open());
    tap("factoryClose");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().fromView, FactoryView::kPath);
    EXPECT_EQ(results.front().params, Record::object());
    EXPECT_FALSE(screen->isOpen());
}

// Puts the game at tutorial step c_19 before the window is opened and collects the ids of the
// design events sent to analytics.
class FactoryTutorial : public FactoryScene {
protected:
    void SetUp() override
    {
        // Must run first: the tutorial and the analytics used below belong to the game it loads.
        FactoryScene::SetUp();
        GameModel& model = GameModel::instance();
        model.tutorial->startGame();
        // Set after startGame, so that the step chosen here is the one in force when the window
        // opens.
        model.tutorial->currentId = "c_19";
        model.analytics->setDesignEventSink(
            [this](const Record& data) { design.push_back(engine::getString(data, "eventId")); });
    }
    std::vector<std::string> design;
};

// Walks through both steps inside the window. The first answers only to a tap in the hole over the
// action button, the second to a tap anywhere, and the energy balance stays untouched throughout.
TEST_F(FactoryTutorial, TheStepDismantlesForFreeAndTakesTheLootOnAnyTap)
{
    fs::addTrophy("gray", "1");
    fs::addTrophy("gray", "1");
    fs::addContainer("1");
    const double energy = planetgame::balance("energy");
    ASSERT_TRUE(open());
    ASSERT_TRUE(screen->tutorialMask) << "the step shows after the fade-in";
    EXPECT_EQ(screen->model()->_category, "demount");
    EXPECT_EQ(action(), "DISMANTLE") << "the gray group is selected";
    driver.tapAt(200, 200);
    driver.advanceMs(400);
    EXPECT_TRUE(fs::demountEvents().empty()) << "only the button's hole moves on";
    EXPECT_EQ(tutorial().currentId, "c_19");

    // Lands at 887, 610, inside the hole. The tap starts the dismantling and moves the tutorial to
    // c_20 in one go.
    driver.tapAt(kButtonX, kButtonY);
    driver.advanceMs(400);
    EXPECT_EQ(tutorial().currentId, "c_20");
    ASSERT_EQ(fs::demountEvents().size(), 1u);
    EXPECT_EQ(planetgame::balance("energy"), energy) << "the tutorial's dismantling is free";
    EXPECT_EQ(action(), "TAKE");
    ASSERT_TRUE(screen->tutorialMask);

    // Far from the button, yet this tap takes the loot and removes the mask.
    driver.tapAt(400, 120);
    driver.advanceMs(400);
    EXPECT_FALSE(screen->tutorialMask);
    EXPECT_TRUE(fs::demountEvents().empty());
    EXPECT_EQ(fs::list("trophies").size(), 1u);
    EXPECT_FALSE(fs::list("components").empty());
    EXPECT_EQ(tutorial().currentId, "c_20") << "the planet moves on when the window closes";
    EXPECT_EQ(action(), "DISMANTLE");
    tap("factoryCategoryButton_containers");
    EXPECT_EQ(screen->model()->_category, "demount") << "the category tiles take no taps";

    EXPECT_EQ(design, std::vector<std::string>{"tutor:step9"});
    // Up to here the planet has heard nothing from the window. With forwarding on, the closing
    // reaches the scene, which moves on to c_21 and shows its own mask.
    forwardToPlanet = true;
    tap("factoryClose");
    EXPECT_EQ(tutorial().currentId, "c_21");
    EXPECT_TRUE(scene->tutorialMask);
}

// With no trophy to dismantle the tutorial must not get stuck: the tap on the empty place writes
// one log line, makes no event and still leads to c_20.
TEST_F(FactoryTutorial, WithoutATrophyTheStepGoesOnAndNothingIsDismantled)
{
    fs::addContainer("1");
    ASSERT_TRUE(open());
    ASSERT_TRUE(screen->tutorialMask);
    EXPECT_EQ(action(), "");
    engine::LogCapture log;
    driver.tapAt(kButtonX, kButtonY);
    driver.advanceMs(400);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(fs::demountEvents().empty());
    EXPECT_EQ(tutorial().currentId, "c_20");
    // The second step ends as well although there is no loot to take, and the container in the
    // stock is left alone.
    driver.tapAt(400, 120);
    driver.advanceMs(400);
    EXPECT_FALSE(screen->tutorialMask);
    EXPECT_EQ(fs::list("containers").size(), 1u);
}

} // namespace
