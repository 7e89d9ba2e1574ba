/*
 * Runs view names through the model's configurePanels and checks what reaches the resource panel
 * and the side menu. Both are replaced by fakes in GLOBALS that turn calls into short log lines,
 * so the order of calls can be compared as well as their content. The configure helper empties
 * both logs first, which leaves the effects of a single call to look at. The expectations follow
 * the rows of PanelsConfig::defaults(), then cover an active tutorial, a view with no row, button
 * presses and absent panels.
 */
#include "BusinessLayer/SideMenu.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ModelFixture.hpp"
#include "GameModel/PanelsTable.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Records show/hide/showFade as one line each: "show", "hide", "fade:1".
class PanelLog : public fixture::RecordingPanel {
public:
    // Keeps the model's callback so that a test can play a tap on a resource counter by calling
    // lastPress itself.
    void show(std::function<void(const std::string&)> onpress) override
    {
        log.push_back("show");
        lastPress = std::move(onpress);
    }
    void hide() override { log.push_back("hide"); }
    // Shares the log with show and hide, so a fade sent before the show would fail the comparison.
    void showFade(bool flag) override { log.push_back(flag ? "fade:1" : "fade:0"); }
    std::vector<std::string> log;
    std::function<void(const std::string&)> lastPress;
};

// Logs a menu of type "a" with the buttons menu and shop as "show a: menu shop", keys in the order
// given.
class SideMenuLog : public SideMenu {
public:
    void show(const SideMenuShowParams& params) override
    {
        std::string line = "show " + params.buttonsType + ":";
        for (const auto& button : params.buttons) {
            line += " " + button.key;
        }
        log.push_back(line);
        // The log line holds only the type and the keys; the button options and the onpress
        // callback are read from this copy.
        last = params;
    }
    void hide() override { log.push_back("hide"); }
    void notifyButtonWithEvent(const std::vector<std::string>& keys, const std::shared_ptr<GameEvent>&) override
    {
        log.push_back("notify " + std::to_string(keys.size()));
    }
    std::vector<std::string> log;
    // Neither hide nor clearing the log resets this, so configure a view that shows the menu
    // before reading it.
    SideMenuShowParams last;
};

class PanelsTableTest : public fixture::ModelTest {
protected:
    void SetUp() override
    {
        fixture::ModelTest::SetUp();
        resourcePanel = std::make_shared<PanelLog>();
        sideMenu = std::make_shared<SideMenuLog>();
        // The fixture keeps its own pointers to the fakes and reads their logs through those, not
        // through GLOBALS.
        GLOBALS.panel = resourcePanel;
        GLOBALS.sidemenu = sideMenu;
        model().tutorial = std::make_shared<ManagerTutorial>();
    }
    // Clears the logs before the call, never after, so the caller can inspect them until the next
    // configure.
    void configure(const std::string& view, std::function<void(const SidePanelButtonOption&)> callback = {})
    {
        resourcePanel->log.clear();
        sideMenu->log.clear();
        model().configurePanels({scene, view, std::move(callback)});
    }
    std::shared_ptr<PanelLog> resourcePanel;
    std::shared_ptr<SideMenuLog> sideMenu;
    // Owned here because the model's record of the active scene is read back through lock(); a
    // temporary scene could be gone by then.
    std::shared_ptr<PanelsScene> scene = std::make_shared<PanelsScene>();
};

struct RowCase {
    const char* view;
    std::vector<std::string> panel;
    std::vector<std::string> side;
};

TEST_F(PanelsTableTest, EveryRowDrivesBothPanels)
{
    using V = std::vector<std::string>;
    // A hidden panel gets a lone hide with no fade call, while a shown one gets its fade flag even
    // when that is false.
    const V hidden{"hide"};
    const V shownFade{"show", "fade:1"};
    const V shownNoFade{"show", "fade:0"};
    const V sideA{"show a: menu shop"};
    const std::vector<RowCase> cases = {
        {"GameViews.ComicsView", hidden, hidden},
        {"GameViews.StartComicsView", hidden, hidden},
        {"GameViews.menu", hidden, hidden},
        {"GameViews.BattleView", hidden, hidden},
        {"GameViews.DialogView", hidden, hidden},
        {"GameViews.Runner.runner", hidden, hidden},
        {"GameViews.OptionsView", hidden, hidden},
        {"GameViews.OptionsSupport", hidden, hidden},
        {"GameViews.ShuttleLandingView", hidden, hidden},
        {"GameViews.InfoView", shownNoFade, hidden},
        {"GameViews.SaleShopView", shownNoFade, hidden},
        {"GameViews.ShipInfoView", shownFade, hidden},
        {"GameViews.ShipView", shownNoFade, hidden},
        {"GameViews.SpaceScene.GalaxyView", shownFade, hidden},
        {"GameViews.SpaceScene.PlanetSystemView", shownFade, sideA},
        {"GameViews.SpaceScene.PlanetView", shownFade, hidden},
        {"GameViews.SpaceScene.PlanetViewNotLanding", shownFade, hidden},
        {"GameViews.SpaceScene.HolesView", shownFade, hidden},
        {"GameViews.SpaceScene.FlyProgress", shownFade, hidden},
        // Hidden although it carries a fade option.
        {"GameViews.SpaceScene.FlyProgressPlanet", hidden, hidden},
        {"GameViews.Stock.StockView", shownFade, hidden},
        {"GameViews.ShipInsideView", shownFade, hidden},
        {"GameViews.Shop.ShopView", shownNoFade, hidden},
        {"GameViews.Stock.StockDetailView", shownNoFade, hidden},
        {"GameViews.Shop.ShopDetailView", shownNoFade, hidden},
        {"GameViews.PlanetView", shownFade, sideA},
        {"GameViews.CitadelView", hidden, hidden},
        {"GameViews.ConfirmationView", shownNoFade, hidden},
        {"GameViews.ConverterView", hidden, hidden},
        {"GameViews.PersonalsView", shownNoFade, hidden},
        {"GameViews.FactoryView", hidden, hidden},
        {"GameViews.PlitkaView", shownNoFade, hidden},
        {"GameViews.AlertView", shownNoFade, hidden},
    };
    // The loop indexes the table by the position of the case, so a difference in size has to stop
    // the test before it reads past the end.
    ASSERT_EQ(PanelsConfig::defaults().views.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // The order of the rows is checked too. Rows count from 1 in the message, so index 23 is
        // reported as row 24.
        EXPECT_EQ(PanelsConfig::defaults().views[i].view, cases[i].view) << "row " << i + 1;
        configure(cases[i].view);
        EXPECT_EQ(resourcePanel->log, cases[i].panel) << cases[i].view;
        EXPECT_EQ(sideMenu->log, cases[i].side) << cases[i].view;
        EXPECT_EQ(model().currentActiveViewData.view, cases[i].view);
    }
}

TEST_F(PanelsTableTest, BackKeyFlagsFollowTheTable)
{
    const PanelsConfig& config = PanelsConfig::defaults();
    std::vector<std::string> closing;
    for (const PanelViewRow& row : config.views) {
        // The flag is optional, and a row without it counts as not closing.
        if (row.manualOnPressClose.value_or(false)) {
            // Cuts the ten characters of the common prefix: "GameViews.Stock.StockDetailView"
            // becomes "Stock.StockDetailView".
            closing.push_back(row.view.substr(std::string("GameViews.").size()));
        }
    }
    const std::vector<std::string> expected = {
        "OptionsView",           "OptionsSupport",      "InfoView",    "SaleShopView",     "ShipView",
        "Stock.StockDetailView", "Shop.ShopDetailView", "CitadelView", "ConfirmationView", "ConverterView",
        "PersonalsView",         "FactoryView",         "PlitkaView",  "AlertView"};
    EXPECT_EQ(closing, expected);
    // Rows 24 and 25 carry empty side options.
    ASSERT_TRUE(config.rowForView("GameViews.Shop.ShopDetailView")->sidePanelOptions);
    // Options without buttons are distinct from no options at all, hence the check for presence
    // first.
    EXPECT_TRUE(config.rowForView("GameViews.Shop.ShopDetailView")->sidePanelOptions->buttons.empty());
    EXPECT_FALSE(config.rowForView("GameViews.Apartments.BooksView"));
}

TEST_F(PanelsTableTest, TutorialHidesTheSideMenuEverywhere)
{
    // One empty entry is enough to make the tutorial active. Without that the views below would
    // log "show a: menu shop".
    model().tutorial->startWithScript(Record::parse(R"({"c_1": {}})"));
    ASSERT_TRUE(model().tutorial->isActive());
    // These are the two views whose rows show the side menu; for the others a hide would prove
    // nothing.
    for (const char* view : {"GameViews.PlanetView", "GameViews.SpaceScene.PlanetSystemView"}) {
        configure(view);
        EXPECT_EQ(sideMenu->log, std::vector<std::string>{"hide"}) << view;
        EXPECT_EQ(resourcePanel->log, (std::vector<std::string>{"show", "fade:1"})) << view;
    }
    model().tutorial->finishTutorial();
    // The same view shows its menu again, so the tutorial only overrides the row while it runs.
    configure("GameViews.PlanetView");
    EXPECT_EQ(sideMenu->log, std::vector<std::string>{"show a: menu shop"});
}

TEST_F(PanelsTableTest, ViewWithoutRowIsRecordedAndTouchesNothing)
{
    // Records a view that has a row first, so the checks at the end can only pass if the second
    // call replaces it.
    configure("GameViews.PlanetView");
    configure("GameViews.Apartments.BooksView");
    EXPECT_TRUE(resourcePanel->log.empty());
    EXPECT_TRUE(sideMenu->log.empty());
    EXPECT_EQ(model().currentActiveViewData.view, "GameViews.Apartments.BooksView");
    EXPECT_EQ(model().currentActiveViewData.scene.lock(), scene);
}

TEST_F(PanelsTableTest, ButtonPressReachesTheCallerWithItsOption)
{
    std::vector<SidePanelButtonOption> pressed;
    configure("GameViews.PlanetView", [&](const SidePanelButtonOption& option) { pressed.push_back(option); });
    ASSERT_EQ(sideMenu->last.buttons.size(), 2u);
    EXPECT_EQ(sideMenu->last.buttons[1].buttonOption.view, "GameViews.Shop.ShopDetailView");
    EXPECT_EQ(sideMenu->last.buttons[1].buttonOption.isModal, true);
    // Pressed in reverse order, shop before menu, so the results must follow the option handed
    // over and not the button's position.
    sideMenu->last.onpress(sideMenu->last.buttons[1].buttonOption);
    sideMenu->last.onpress(sideMenu->last.buttons[0].buttonOption);
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed[0], PanelsConfig::defaults().sidePanelButtons.at("shop"));
    EXPECT_EQ(pressed[1].view, "GameViews.menu");
    EXPECT_EQ(pressed[1].isModal, false);

    // Without a caller's callback a press does nothing, and a tap on a resource counter does nothing either.
    configure("GameViews.SpaceScene.PlanetSystemView");
    // The callback of the first configure would still add to pressed, so a count that stays at two
    // also shows it was dropped.
    sideMenu->last.onpress(sideMenu->last.buttons[0].buttonOption);
    ASSERT_TRUE(resourcePanel->lastPress);
    resourcePanel->lastPress("metals");
    EXPECT_EQ(pressed.size(), 2u);

    const auto& actions = PanelsConfig::defaults().sidePanelButtons;
    EXPECT_EQ(actions.at("system").view, "doBackEvent");
    EXPECT_FALSE(actions.at("orbit").isModal);
    EXPECT_FALSE(actions.at("orbit").data);
}

TEST_F(PanelsTableTest, MissingPanelsAreSkipped)
{
    GLOBALS.panel.reset();
    GLOBALS.sidemenu.reset();
    // The view is recorded even when there is neither a panel nor a menu to call.
    model().configurePanels({scene, "GameViews.PlanetView", {}});
    EXPECT_EQ(model().currentActiveViewData.view, "GameViews.PlanetView");
}

} // namespace
