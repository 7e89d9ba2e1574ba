// The game's alert over the home planet of a real game on the shipped data, opened by the planet scene as any
// screen would open it: the panels while it shows, each way of closing and what the opener hears and gets back.
#include "support/PlanetSceneTest.hpp"

#include "GameViews/AlertView.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Record;

// Opens a modal alert through the planet scene and records what its callback delivers. SetUp saves
// a small home planet, enters it with both panels showing and keeps pointers to them. Each test
// then closes the alert in its own way, lets the clock run past the closing and checks the
// answers, the panels and the scene.
class AlertOverPlanet : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(planetgame::loadBareHome(47));
        ASSERT_TRUE(planetgame::addBuilding("farm_1", "1,2"));
        ASSERT_TRUE(planetgame::saveAndContinue());
        planetgame::showPanels();
        // The show request names the view by its path alone, so the path has to be registered
        // before an alert is opened.
        engine::modules::registerModule(AlertView::kPath, [] { return std::make_shared<AlertView>(); });
        enter();
        // Borrowed from GLOBALS, not owned; a panel of another type gives null, which the
        // assertion below catches.
        resourcePanel = dynamic_cast<gameui::ResourcePanelView*>(GLOBALS.panel.get());
        sideMenu = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
        ASSERT_TRUE(resourcePanel && sideMenu);
        ASSERT_TRUE(resourcePanel->isShowed && sideMenu->isShowed) << "the planet shows both panels";
    }
    void openAlert()
    {
        gameui::ShowViewParams params{.view = AlertView::kPath, .isModal = true};
        params.data.record =
            Record{{"imageParams",
                    {{"image", "GameResources/units/spacesuits/3/avatar.png"}, {"width", 160}, {"height", 160}}},
                   {"titleParams", {{"title", "Send the crew out?"}}},
                   {"buttonsParams", Record::array({Record{{"title", "main.alert.exitNo"}, {"action", "stay"}},
                                                    Record{{"title", "main.alert.exitYes"}, {"action", "go"}}})}};
        // Answers are appended, not overwritten, so a callback that fires twice shows up as two
        // records.
        params.data.buttonCallback = [this](const Record& answer) { answers.push_back(answer); };
        scene->gameModelShowView(std::move(params));
        // the side menu slides away in 500 ms
        driver.advanceMs(600);
        ASSERT_TRUE(engine::modules::isLoaded(AlertView::kPath));
        EXPECT_TRUE(driver.isShown("Send the crew out?"));
        EXPECT_TRUE(resourcePanel->isShowed) << "the resource panel stays";
        EXPECT_FALSE(sideMenu->isShowed) << "the side menu is hidden";
    }
    // Closed means that the module is unloaded, not merely hidden.
    bool alertOpen() const { return engine::modules::isLoaded(AlertView::kPath); }

    gameui::ResourcePanelView* resourcePanel = nullptr;
    gameui::SidePanelView* sideMenu = nullptr;
    std::vector<Record> answers;
};

TEST_F(AlertOverPlanet, TheSecondButtonAnswersItsActionOnce)
{
    openAlert();
    const auto before = planetgame::balance("metals");
    ASSERT_TRUE(driver.tap("alertBtn_2"));
    // Tapped again with no time in between; whether this tap lands is not checked, only that it
    // adds no second answer.
    driver.tap("alertBtn_2");
    driver.advanceMs(400);
    EXPECT_FALSE(alertOpen());
    EXPECT_EQ(answers, (std::vector<Record>{Record{{"action", "go"}}}));
    EXPECT_EQ(engine::scenes::currentSceneName(), PlanetView::kPath);
    EXPECT_EQ(planetgame::balance("metals"), before);
}

TEST_F(AlertOverPlanet, TheFirstButtonAnswersNothingAndThePlanetsSideMenuReturns)
{
    openAlert();
    ASSERT_TRUE(driver.tap("alertBtn_1"));
    driver.advanceMs(600);
    EXPECT_FALSE(alertOpen());
    // The first button carries the action "stay", yet closing by it never calls the opener back.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(sideMenu->isShowed);
    EXPECT_TRUE(resourcePanel->isShowed);
    EXPECT_EQ(GameModel::instance().currentActiveViewData.view, PlanetView::kPath) << "the back key is the planet's";
    // The planet takes taps again: a cell opens its panel.
    ASSERT_TRUE(planetgame::openInfoPanel(driver, *scene, "unitButton_1,2"));
}

TEST_F(AlertOverPlanet, TheCrossAndTheBackKeyAnswerAnEmptyRecord)
{
    for (const bool backKey : {false, true}) {
        // Both passes share one game, so without this the second would compare two records with
        // one.
        answers.clear();
        openAlert();
        if (backKey) {
            GameModel::instance().onBackKey();
        } else {
            ASSERT_TRUE(driver.tap("alertClose"));
        }
        driver.advanceMs(400);
        EXPECT_FALSE(alertOpen()) << backKey;
        // One call with an empty record lets the opener tell a dismissal from "go", which has an
        // action, and from the first button, which makes no call.
        EXPECT_EQ(answers, (std::vector<Record>{Record::object()})) << backKey;
        // the opener restores its panels when it needs them
        scene->configurePanels();
        driver.advanceMs(400);
        EXPECT_TRUE(sideMenu->isShowed);
    }
}

} // namespace
