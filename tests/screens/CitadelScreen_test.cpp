// The citadel window drawn over the planet with the shipped data: an evolution's detail with one component in
// stock (green) and one short (red), the action half transparent and the damage row's own weapon icon; a
// partner's detail in two columns in a fort, whose title shows the crew count alone.
#include "PlanetScreenFixture.hpp"

#include "support/FactoryStock.hpp"

#include "GameViews/CitadelView.hpp"
#include "Utils/Constants.hpp"
#include "Utils/gameui/Prices.hpp"

namespace {

using namespace screentest;
namespace fs = factorystock;

// Draws the citadel window over a bare home planet and checks texts, colours and positions in it.
// Each test first puts its crew, partners and components into the stock, then calls open(), which
// adds the building and shows the view as an overlay on the scene's screen; changes made after
// that may miss the window. Texts and frames are looked up by object name through the shared
// driver, while slots, tiles and the action come from the returned view. Colour checks follow
// draw(), since they look at the drawn picture.
class CitadelScreen : public PlanetScreenTest {
protected:
    void SetUp() override
    {
        PlanetScreenTest::SetUp();
        ASSERT_TRUE(planetgame::loadBareHome(44));
        fs::clear();
        // Both crew lists are emptied so that the title's count and the numbers of the entries
        // come from what a test adds itself.
        fs::list("spacesuits").clear();
        fs::list("partners").clear();
        engine::modules::registerModule(CitadelView::kPath, [] { return std::make_shared<CitadelView>(); });
        planetgame::showPanels();
        enter();
    }
    GameObjectPtr addCrew(const std::string& id, const std::string& name)
    {
        GameObjectPtr member = fs::build("spacesuits", {{"id", id}});
        member->customParams()["name"] = name;
        fs::list("spacesuits").push_back(member);
        return member;
    }
    // The bubble is passed on only when given: with it the window opens on that member's detail,
    // without it a test picks an entry by tapping. The result is null when the overlay is missing
    // or of another type, so callers assert it before use.
    std::shared_ptr<CitadelView> open(const std::string& building, const GameObjectPtr& bubble = nullptr)
    {
        gameui::SceneParams params;
        params.objects["unit"] = GameObjectPtr(planetgame::addBuilding(building, "4,3"));
        if (bubble) {
            params.objects["bubbleUnit"] = bubble;
        }
        params.parentView = scene->screenSelf();
        auto shown = std::dynamic_pointer_cast<CitadelView>(gameui::showOverlay(CitadelView::kPath, {true, params}));
        run(40);
        return shown;
    }
    // A missing object and one that is no text both give an empty string, so a wrong name fails
    // the comparison instead of crashing the test.
    std::string text(const std::string& name) const
    {
        auto* shown = dynamic_cast<ui::TextObject*>(driver.find(name));
        return shown ? shown->getText() : "";
    }
};

TEST_F(CitadelScreen, TheDetailWithAGreenAndARedCountAndTheHalfTransparentAction)
{
    addCrew("1", "spacesuit_name_2");
    // the shipped improve of "5" needs one 2/2 and two 3/1
    const GameObjectPtr member = addCrew("5", "spacesuit_name_1");
    // One 2/2 is in stock where one is needed, so its count is green; one 3/1 is in stock where
    // two are needed, so its count is red. That single shortage is enough to put the action at
    // half opacity.
    fs::addComponents("2", "2", 1);
    fs::addComponents("3", "1", 1);
    auto screen = open("citadel_1", member);
    ASSERT_TRUE(screen);
    draw("citadel_detail");
    EXPECT_EQ(text("citadelCrewTitle"), ui::upper(LOC("t.c.crew")) + ": 2/5");
    ASSERT_EQ(screen->slots().size(), 2u);
    // Both counts read "1", the amount in stock and not the amount needed, so only the colour
    // tells the met need from the unmet one.
    const std::vector<std::pair<std::string, PaletteColor>> counts{{"1", pColor.green}, {"1", pColor.red}};
    for (size_t k = 0; k < counts.size(); ++k) {
        const auto& count = screen->slots()[k].count;
        ASSERT_TRUE(count);
        EXPECT_EQ(count->getText(), counts[k].first);
        EXPECT_TRUE(anyNear(count->contentBounds(), rgba(counts[k].second))) << k;
    }
    ASSERT_TRUE(screen->actionButton());
    EXPECT_FLOAT_EQ(screen->actionButton()->alpha, 0.5f);
    EXPECT_EQ(screen->actionButton()->getText(), ui::upper(LOC("t.citadel.improve")));
    // the crew member's weapon "3" is drawn with the table's red star
    auto* damageIcon = driver.find("citadelFromIcon_2");
    ASSERT_TRUE(damageIcon);
    EXPECT_TRUE(anyNear(damageIcon->contentBounds(), {255, 112, 80, 255}, 50));
    EXPECT_EQ(text("citadelFromValue_1"), "55") << "the armor of catalogue entry 5";
}

TEST_F(CitadelScreen, AnActionWithThreePricesKeepsItsCaptionClearOfThem)
{
    // the shipped improve of "13" costs metals, science and energy
    const GameObjectPtr member = addCrew("13", "spacesuit_name_1");
    auto screen = open("citadel_1", member);
    ASSERT_TRUE(screen && screen->actionButton());
    draw("citadel_three_prices");
    const auto& action = screen->actionButton();
    ASSERT_TRUE(action->price);
    ASSERT_EQ(action->price->prices.size(), 3u);
    // The comparison is strict: the caption's right edge must lie left of the price block's left
    // edge, and even touching fails.
    EXPECT_LT(action->caption->contentBounds().xMax, action->price->contentBounds().xMin);
}

TEST_F(CitadelScreen, APartnersDetailInTwoColumnsInAFort)
{
    addCrew("1", "spacesuit_name_2");
    const GameObjectPtr partner = fs::build("pandalorec", {{"id", "4"}});
    // The partner goes into a list of its own. That gives two tiles, the crew member as entry 1
    // and the partner as entry 2, while the title counts the crew member alone.
    fs::list("partners").push_back(partner);
    auto screen = open("fort_1");
    ASSERT_TRUE(screen);
    EXPECT_EQ(text("citadelCrewTitle"), ui::upper(LOC("t.c.crew")) + ": 1") << "a fort shows no capacity";
    ASSERT_EQ(screen->crewTiles().size(), 2u);
    ASSERT_TRUE(driver.tap("citadelEntry_2"));
    run(10);
    draw("citadel_partner");
    EXPECT_FALSE(screen->evolutionsShown());
    ASSERT_TRUE(screen->partnerDetail());
    EXPECT_FALSE(driver.find("citadelAction")) << "a partner has no button";
    // the first half of the rows (rounded up) in the first column, the rest beside them from the top
    size_t rows = 0;
    // Rows are counted by probing the numbered names from 1 until one is missing, so a gap in the
    // numbering would end the count early.
    while (driver.find("citadelPartnerIcon_" + std::to_string(rows + 1))) {
        ++rows;
    }
    ASSERT_GE(rows, 4u) << "armor, damage, the extra weapon's damage and the heal at least";
    // Integer division rounds up here: 5 rows give 3 in the first column, 4 rows give 2. With at
    // least 4 rows asserted above, row firstColumn + 1 exists and opens the second column.
    const size_t firstColumn = (rows + 1) / 2;
    auto* first = driver.find("citadelPartnerIcon_1");
    auto* lastOfFirst = driver.find("citadelPartnerIcon_" + std::to_string(firstColumn));
    auto* beside = driver.find("citadelPartnerIcon_" + std::to_string(firstColumn + 1));
    ASSERT_TRUE(first && lastOfFirst && beside);
    EXPECT_FLOAT_EQ(lastOfFirst->contentBounds().xMin, first->contentBounds().xMin);
    EXPECT_GT(beside->contentBounds().xMin, first->contentBounds().xMax);
    EXPECT_FLOAT_EQ(beside->contentBounds().yMin, first->contentBounds().yMin);
    EXPECT_TRUE(anyNear(driver.find("citadelPartnerName")->contentBounds(), rgba(pColor.green)));
}

} // namespace
