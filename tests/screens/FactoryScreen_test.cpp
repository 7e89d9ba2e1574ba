// The factory window drawn over the planet with the shipped data: a craft of three of four with its red and
// green counts, a trophy group's dismantling offer, the loot panel with two components and two resources and the
// trophy's badge (and with five components), a container's offer and its result, and the text of a component at
// its top type.
#include "PlanetScreenFixture.hpp"

#include "support/FactoryStock.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "GameViews/FactoryView.hpp"
#include "Utils/Constants.hpp"

namespace {

using namespace screentest;
namespace fs = factorystock;

// Draws the factory window over a bare home planet, with the stock emptied before each test. A
// test fills the stock, then opens the window on a component or a category, the choice being
// carried by the record given to open(). Most checks read the drawn picture or look up named
// objects. The loot tests go round twice: they start a dismantling through the model, replace the
// results held by its event, then close and reopen the window so that the panel shows the known
// loot.
class FactoryScreen : public PlanetScreenTest {
protected:
    void SetUp() override
    {
        PlanetScreenTest::SetUp();
        ASSERT_TRUE(planetgame::loadBareHome(43));
        fs::clear();
        engine::modules::registerModule(FactoryView::kPath, [] { return std::make_shared<FactoryView>(); });
        planetgame::showPanels();
        enter();
    }
    // The record selects the page: a componentId with its typeId opens that component's craft
    // page, a bubblecategoryId opens a category, 1 for trophies and 3 for containers in these
    // tests. A failed cast gives null, which callers assert.
    std::shared_ptr<FactoryView> open(Record record)
    {
        gameui::SceneParams params;
        params.objects["unit"] = GameObjectPtr(planetgame::addBuilding("factory_1", "4,3"));
        params.record = std::move(record);
        params.parentView = scene->screenSelf();
        auto shown = std::dynamic_pointer_cast<FactoryView>(gameui::showOverlay(FactoryView::kPath, {true, params}));
        run(40);
        return shown;
    }
    // Collects every direct child with the name, since several tiles share one name and a plain
    // lookup yields a single object. It does not descend into nested groups. A null group gives an
    // empty list, so a failed cast at the caller shows up as a wrong size rather than a crash.
    std::vector<engine::DisplayObject*> named(engine::Group* group, const std::string& name) const
    {
        std::vector<engine::DisplayObject*> found;
        for (size_t k = 0; group && k < group->numChildren(); ++k) {
            if (group->child(k)->name == name) {
                found.push_back(group->child(k).get());
            }
        }
        return found;
    }
};

TEST_F(FactoryScreen, ACraftOfThreeOfFour)
{
    fs::addComponents("2", "1", 3);
    auto screen = open({{"componentId", {{"id", "2"}, {"typeId", "1"}}}});
    ASSERT_TRUE(screen);
    draw("factory_craft");
    auto* panel = screen->detailPanel().get();
    ASSERT_TRUE(panel);
    // slots 1 to 3 are filled (green "1"), the fourth is not (red "0")
    for (int slot = 1; slot <= 4; ++slot) {
        auto* frame = dynamic_cast<engine::Group*>(panel->findByName("factorySlot_" + std::to_string(slot)));
        ASSERT_TRUE(frame) << slot;
        // The count is looked up inside its own slot's frame because all four slots use the same
        // name for it.
        auto* count = frame->findByName("factorySlotCount");
        ASSERT_TRUE(count);
        // With three components in stock, slots 1 to 3 pass the slot < 4 test and must show green,
        // and slot 4 must show red.
        EXPECT_TRUE(anyNear(count->contentBounds(), rgba(slot < 4 ? pColor.green : pColor.red))) << slot;
    }
    EXPECT_TRUE(panel->findByName("factoryCraftResult"));
    // the disabled button is drawn half transparent over the window
    auto* button = driver.find("factoryAction");
    ASSERT_TRUE(button);
    EXPECT_FLOAT_EQ(button->alpha, 0.5f);
}

TEST_F(FactoryScreen, TheDismantlingOfferOfAGroupOfTwo)
{
    // Two identical trophies fall into one group. One of them is taken out as the selected one, so
    // the group's count reads x1: 2 - 1 = 1.
    fs::addTrophy("zavr", "2");
    fs::addTrophy("zavr", "2");
    auto screen = open({{"bubblecategoryId", 1}});
    ASSERT_TRUE(screen);
    draw("factory_demount_offer");
    EXPECT_EQ(screen->column(1).skeletons.size(), 1u);
    EXPECT_EQ(screen->column(2).skeletons.size(), 1u);
    auto* count = dynamic_cast<ui::TextObject*>(driver.find("factoryCount"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->getText(), "x1") << "the selected one is out on the third column";
    // the category's caption turns green
    auto* tile = dynamic_cast<engine::Group*>(driver.find("factoryCategory_demount"));
    ASSERT_TRUE(tile);
    // The whole tile is searched, not the caption alone, with a tolerance of 30 on the green.
    EXPECT_TRUE(anyNear(tile->contentBounds(), rgba(pColor.green), 30));
    EXPECT_TRUE(driver.find("factoryAction"));
}

TEST_F(FactoryScreen, TheLootPanelWithItsBadge)
{
    // The first of the two trophies is kept because the dismantling is expected to run on it; the
    // assertion on its active event stops the test if another one was taken.
    const GameObjectPtr trophy = fs::addTrophy("gray", "1");
    fs::addTrophy("gray", "1");
    auto screen = open({{"bubblecategoryId", 1}});
    ASSERT_TRUE(screen);
    screen->model()->doDemount();
    const auto active = trophy->checkActiveEvents();
    ASSERT_TRUE(active && active->demountConverterEvent);
    // This is a reference into the event's own data, so the assignments below change what the
    // reopened window reads. Fixed loot also makes the tile and amount counts independent of what
    // the dismantling itself produced.
    Record& results = active->demountConverterEvent->data()["results"];
    results["componentsData"] =
        Record::array({Record{{"id", "1"}, {"typeId", "1"}}, Record{{"id", "10"}, {"typeId", "2"}}});
    results["resources"] =
        Record::array({Record{{"key", "metals"}, {"value", 30}}, Record{{"key", "food"}, {"value", 15}}});
    // The window already open was built before the results were replaced. It is closed, given a
    // few steps to go away, and opened again on the same category to build the loot panel from the
    // new data.
    screen->closeView();
    run(5);
    screen = open({{"bubblecategoryId", 1}});
    ASSERT_TRUE(screen);
    draw("factory_loot");
    auto* panel = dynamic_cast<engine::Group*>(screen->detailPanel().get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(named(panel, "factoryComponentTile").size(), 2u);
    const auto amounts = named(panel, "factoryLootResource");
    ASSERT_EQ(amounts.size(), 2u);
    EXPECT_TRUE(anyNear(amounts[0]->contentBounds(), rgba(pColor.green)));
    auto* badge = driver.find("factoryBadge");
    ASSERT_TRUE(badge);
    // the badge's gold ticket over the tile's dark backdrop
    EXPECT_TRUE(anyNear(badge->contentBounds(), {242, 193, 78, 255}));
}

TEST_F(FactoryScreen, FiveLootComponentsShowFourTiles)
{
    const GameObjectPtr trophy = fs::addTrophy("gray", "1");
    auto screen = open({{"bubblecategoryId", 1}});
    ASSERT_TRUE(screen);
    screen->model()->doDemount();
    const auto active = trophy->checkActiveEvents();
    ASSERT_TRUE(active && active->demountConverterEvent);
    Record five = Record::array();
    // Five different ids make five separate entries, one more than the panel shows: four tiles are
    // expected and the fifth component gets none.
    for (const char* id : {"1", "2", "3", "4", "5"}) {
        five.push_back({{"id", id}, {"typeId", "2"}});
    }
    active->demountConverterEvent->data()["results"]["componentsData"] = five;
    screen->closeView();
    run(5);
    screen = open({{"bubblecategoryId", 1}});
    draw("factory_loot_five");
    EXPECT_EQ(named(dynamic_cast<engine::Group*>(screen->detailPanel().get()), "factoryComponentTile").size(), 4u);
}

TEST_F(FactoryScreen, AContainerOfferAndItsResult)
{
    fs::addContainer("2", "3", "1");
    fs::addContainer("2", "3", "1");
    auto screen = open({{"bubblecategoryId", 3}});
    ASSERT_TRUE(screen);
    draw("factory_container_offer");
    // The offer names three possible resources, and each must have its own amount on the page,
    // drawn in green, before the container is opened.
    for (const char* kind : {"energy", "food", "metals"}) {
        auto* amount = driver.find(std::string("factoryChoice_") + kind);
        ASSERT_TRUE(amount) << kind;
        EXPECT_TRUE(anyNear(amount->contentBounds(), rgba(pColor.green))) << kind;
    }
    // Science is put into the balance after the offer is drawn and before the press, so the action
    // finds it there when it runs.
    planetgame::setBalance("science", 20);
    auto* button = dynamic_cast<ui::Button*>(driver.find("factoryAction"));
    ASSERT_TRUE(button);
    // The press goes straight to the button object instead of through a tap at its position, so
    // this step does not test whether a touch would reach it.
    button->manuallyPress();
    run(40);
    draw("factory_container_result");
    auto* granted = driver.find("factoryGranted");
    ASSERT_TRUE(granted);
    EXPECT_TRUE(anyNear(granted->contentBounds(), rgba(pColor.green)));
    EXPECT_TRUE(driver.find("factoryComponentTile"));
}

TEST_F(FactoryScreen, AComponentAtItsTopType)
{
    // Type 4 is the last one for this component, so even with two in stock there is nothing to
    // craft: the page shows the message in the main colour and has no action button.
    fs::addComponents("4", "4", 2);
    auto screen = open({{"componentId", {{"id", "4"}, {"typeId", "4"}}}});
    ASSERT_TRUE(screen);
    draw("factory_top_type");
    auto* text = dynamic_cast<ui::TextObject*>(driver.find("factoryTopType"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getText(), LOC("factory.maxcomponentlevel"));
    EXPECT_TRUE(anyNear(text->contentBounds(), rgba(pColor.main)));
    EXPECT_FALSE(driver.find("factoryAction"));
}

} // namespace
