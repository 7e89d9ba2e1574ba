// The citadel after the tutorial, on the shipped data through the planet on the headless backend: a citadel built
// through the build panel and entered; a crew member's improve short of a type-2 component sends the slot to the
// factory's recipe, the craft turns the count green and enables the action, too little metal refuses it, and the
// evolution replaces the crew member under its name; the planet's bubble opens the window on its crew member's
// first evolution; a partner shows its detail and no button; a short slot without a factory does nothing.
#include "support/FactoryStock.hpp"
#include "support/PlanetSceneTest.hpp"

#include "GameViews/CitadelView.hpp"
#include "GameViews/FactoryView.hpp"
#include "Utils/gameui/Prices.hpp"

#include <engine/registry.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using engine::Record;
namespace fs = factorystock;

// Each test stocks its buildings and crew first and calls start() after that, because start()
// saves the game and resumes it: whatever the windows then show has been through a save. Balances
// are set after start(), on the resumed game.
class CitadelRoad : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a half-loaded
        // home.
        ASSERT_TRUE(planetgame::loadBareHome(45));
        // The lists are emptied so that the counts and entry numbers in the tests come only from
        // what each test adds.
        fs::clear();
        fs::list("spacesuits").clear();
        fs::list("partners").clear();
    }
    void TearDown() override
    {
        // Left to the fixture's destructor, the title recorder would outlive the base class's
        // TearDown, so it is dropped first.
        popups.reset();
        PlanetSceneTest::TearDown();
    }
    // The crew, saved and resumed as the main menu's "continue" resumes a game, and the planet entered.
    void start()
    {
        ASSERT_TRUE(planetgame::saveAndContinue());
        // Both windows are registered before the planet is entered, under the same kPath that
        // loaded() and the isLoaded checks ask about.
        engine::modules::registerModule(CitadelView::kPath, [] { return std::make_shared<CitadelView>(); });
        engine::modules::registerModule(FactoryView::kPath, [] { return std::make_shared<FactoryView>(); });
        planetgame::showPanels();
        popups.emplace();
        enter();
    }
    static void addCrew(const std::string& id, const std::string& name)
    {
        GameObjectPtr member = fs::build("spacesuits", {{"id", id}});
        member->customParams()["name"] = name;
        fs::list("spacesuits").push_back(member);
    }
    // Finds a member by name because an evolution keeps the name but changes the object and its
    // id. Gives null when no one has the name, and the first match if two share it.
    static GameObjectPtr crewNamed(const std::string& name)
    {
        for (const GameObjectPtr& member : fs::list("spacesuits")) {
            if (engine::getString(member->customParams(), "name") == name) {
                return member;
            }
        }
        return nullptr;
    }
    template <class T> static std::shared_ptr<T> loaded()
    {
        // Asking isLoaded first gives null for a window that did not open, so the caller's
        // ASSERT_TRUE tests the tap itself.
        return engine::modules::isLoaded(T::kPath) ? engine::modules::load<T>(T::kPath) : nullptr;
    }
    std::shared_ptr<CitadelView> enterCitadel(const std::string& position)
    {
        openPanel("unitButton_" + position);
        // A failed tap is recorded but does not stop here; the caller has to check the returned
        // pointer for null.
        EXPECT_TRUE(driver.tap("onenterbutton"));
        driver.advanceMs(500);
        return loaded<CitadelView>();
    }
    void tap(const std::string& name)
    {
        // ASSERT_TRUE leaves only this helper, so after a failed tap the test goes on with its
        // next line.
        ASSERT_TRUE(driver.tap(name)) << name;
        driver.advanceMs(400);
    }
    std::string text(const std::string& name) const
    {
        // dynamic_cast passes a null on, so a missing object and one without text both take the
        // fallback instead of being dereferenced.
        auto* shown = dynamic_cast<ui::TextObject*>(driver.find(name));
        return shown ? shown->getText() : "";
    }

    std::optional<fs::PopupTitles> popups;
};

TEST_F(CitadelRoad, ABuiltCitadelSendsAShortSlotToTheFactoryThenEvolvesTheCrewMember)
{
    // The short slot can open the factory only because this building stands; the second test
    // leaves it out and the same kind of tap opens nothing.
    ASSERT_TRUE(planetgame::addBuilding("factory_1", "4,3"));
    planetgame::setCell("2,2");
    // the shipped improve of "4" needs one 1/2; "1" is of the first generation
    addCrew("1", "spacesuit_name_2");
    addCrew("4", "spacesuit_name_1");
    start();
    planetgame::setBalance("metals", 500);
    planetgame::setBalance("energy", 500);
    planetgame::setBalance("science", 100);

    tap("cellButton_2,2");
    ASSERT_TRUE(scene->arrangeView) << "a free grass cell opens the build panel";
    ASSERT_TRUE(driver.tap("arrange_citadel_1"));
    driver.frames(2);
    ASSERT_TRUE(driver.tap("buildButton"));
    driver.advanceMs(1200);
    auto citadel = enterCitadel("2,2");
    ASSERT_TRUE(citadel) << "the citadel's enter button opens the window";
    EXPECT_EQ(text("citadelCrewTitle"), ui::upper(LOC("t.c.crew")) + ": 2/5");

    // Entries follow the window's own order, not the stock's: "4" was added second and is entry 1.
    tap("citadelEntry_1");
    const GameObjectPtr member = crewNamed("spacesuit_name_1");
    ASSERT_EQ(citadel->model()->_selectedUnit, member) << "the second generation is listed first";
    tap("citadelEvolution_1");
    ASSERT_EQ(citadel->slots().size(), 1u);
    EXPECT_EQ(citadel->slots()[0].count->getText(), "0");
    ASSERT_TRUE(citadel->actionButton());
    // With no 1/2 in stock the slot counts 0 and the action is drawn at half alpha; after the
    // craft they become 1 and full alpha.
    EXPECT_FLOAT_EQ(citadel->actionButton()->alpha, 0.5f);

    // These arrive while the citadel is already open, and are enough for one craft of a 1/2.
    fs::addComponents("1", "1", 4);
    tap("citadelSlot_1");
    auto factory = loaded<FactoryView>();
    ASSERT_TRUE(factory) << "the short slot opens the factory";
    EXPECT_EQ(factory->model()->_category, "craft");
    auto* craft = dynamic_cast<ui::Button*>(driver.find("factoryAction"));
    ASSERT_TRUE(craft) << "the factory lands on the 1/1 recipe";
    EXPECT_EQ(craft->getText(), "CRAFT");
    tap("factoryAction");
    EXPECT_EQ(fs::components("1", "2"), 1);
    tap("factoryClose");
    EXPECT_FALSE(engine::modules::isLoaded(FactoryView::kPath));
    ASSERT_EQ(citadel->slots().size(), 1u);
    EXPECT_EQ(citadel->slots()[0].count->getText(), "1") << "the count follows the stock without reselecting";
    EXPECT_FLOAT_EQ(citadel->actionButton()->alpha, 1.0f);

    // 10 is below the 100 metals the evolution takes further down, where 500 becomes 400.
    planetgame::setBalance("metals", 10);
    // The next check compares the whole list, so titles gathered earlier must go first.
    popups->titles.clear();
    tap("citadelAction");
    EXPECT_EQ(popups->titles, (std::vector<std::string>{LOC("main.notEnoughtResource")}));
    EXPECT_EQ(crewNamed("spacesuit_name_1"), member) << "a refused price changes nothing";
    EXPECT_EQ(fs::components("1", "2"), 1);
    EXPECT_EQ(citadel->model()->_selectedUnit, member);
    EXPECT_TRUE(citadel->actionButton()) << "the selection is kept";

    planetgame::setBalance("metals", 500);
    // Read just before the evolution, so that the difference of 10 is its price alone, whatever
    // building and crafting did to the balance.
    const double science = planetgame::balance("science");
    tap("citadelAction");
    // Looked up again by name, since the old pointer still refers to the replaced member.
    const GameObjectPtr evolved = crewNamed("spacesuit_name_1");
    ASSERT_TRUE(evolved);
    EXPECT_NE(evolved, member);
    EXPECT_EQ(evolved->id(), "5");
    // Still two: the new member takes the old one's place and is not added beside it.
    EXPECT_EQ(fs::list("spacesuits").size(), 2u);
    EXPECT_EQ(fs::components("1", "2"), 0);
    EXPECT_EQ(planetgame::balance("metals"), 400);
    EXPECT_EQ(planetgame::balance("science"), science - 10);
    EXPECT_EQ(citadel->model()->_selectedUnit, evolved) << "the evolved crew member is selected";
    EXPECT_TRUE(citadel->evolutionsShown());
    EXPECT_FALSE(citadel->actionButton()) << "the detail area is empty";
    tap("citadelClose");
    EXPECT_FALSE(engine::modules::isLoaded(CitadelView::kPath));
}

TEST_F(CitadelRoad, TheBubbleOpensOnTheFirstEvolutionAPartnerHasNoButtonAndNoFactoryMeansNothing)
{
    ASSERT_TRUE(planetgame::addBuilding("citadel_1", "2,2"));
    addCrew("1", "spacesuit_name_2");
    addCrew("4", "spacesuit_name_1");
    // One 1/2 fills the slot of the improve of "4", so its action is at full alpha from the start.
    fs::addComponents("1", "2", 1);
    fs::list("partners").push_back(fs::build("pandalorec", {{"id", "2"}}));
    start();
    auto* shown = dynamic_cast<PlanetUnitView*>(driver.find("unit_2,2"));
    ASSERT_TRUE(shown && shown->bubbleUnit) << "the citadel's bubble names the crew member that can improve";
    // Nothing is tapped inside the window before the next checks: the selected member and
    // evolution come from opening it.
    auto citadel = enterCitadel("2,2");
    ASSERT_TRUE(citadel);
    EXPECT_EQ(citadel->model()->_selectedUnit, crewNamed("spacesuit_name_1"));
    ASSERT_TRUE(citadel->model()->_selectedEvolution) << "the window opens on the first evolution's detail";
    EXPECT_EQ(citadel->model()->_selectedEvolution->category, "improve");
    ASSERT_TRUE(citadel->actionButton());
    EXPECT_FLOAT_EQ(citadel->actionButton()->alpha, 1.0f);

    // the first generation's improve needs a 1/1 the stock lacks, and the ship has no factory
    tap("citadelEntry_2");
    tap("citadelEvolution_1");
    ASSERT_EQ(citadel->slots().size(), 1u);
    // start() registered the factory window in this test too, so it stays closed for want of the
    // building, not of the module.
    tap("citadelSlot_1");
    EXPECT_FALSE(engine::modules::isLoaded(FactoryView::kPath));

    // The partner comes after the two crew members, which makes it entry 3.
    tap("citadelEntry_3");
    EXPECT_TRUE(citadel->partnerDetail());
    EXPECT_FALSE(citadel->evolutionsShown());
    EXPECT_FALSE(driver.find("citadelAction"));
    tap("citadelClose");
    EXPECT_FALSE(engine::modules::isLoaded(CitadelView::kPath));
}

} // namespace
