// The factory after the tutorial, on the shipped data: the planet's
// building panel opens the window on its bubble's category, a paid dismantling whose loot waits across a closing
// and is then taken, a container opened and done with, a craft, and a craft refused for too little science.
#include "support/FactoryStock.hpp"
#include "support/PlanetSceneTest.hpp"

#include "GameViews/FactoryView.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/registry.hpp>
#include <engine/runtime.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace {

using engine::Record;
namespace fs = factorystock;

// Each test starts from a bare home with a factory on cell 4,3 and an empty stock. It adds its
// goods and balances first and calls start afterwards, so the planet is entered with the goods
// already there for the building's bubble to show.
class FactoryRoad : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(planetgame::loadBareHome(43));
        engine::modules::registerModule(FactoryView::kPath, [] { return std::make_shared<FactoryView>(); });
        fs::clear();
        ASSERT_TRUE(planetgame::addBuilding("factory_1", "4,3"));
        popups.emplace();
    }
    void TearDown() override
    {
        // The optional lets the pop-up recorder be destroyed here, before the base class takes the
        // scene down.
        popups.reset();
        PlanetSceneTest::TearDown();
    }
    void start()
    {
        planetgame::showPanels();
        enter();
    }
    std::shared_ptr<FactoryView> openFactory()
    {
        // The button's name carries the cell on which SetUp placed the factory.
        openPanel("unitButton_4,3");
        EXPECT_TRUE(driver.tap("onenterbutton"));
        driver.advanceMs(500);
        return engine::modules::isLoaded(FactoryView::kPath) ? engine::modules::load<FactoryView>(FactoryView::kPath)
                                                             : nullptr;
    }
    void tap(const std::string& name)
    {
        // A fatal failure leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(driver.tap(name)) << name;
        driver.advanceMs(350);
    }
    std::string action() const
    {
        auto* button = dynamic_cast<ui::Button*>(driver.find("factoryAction"));
        // An empty text stands for no action button, so a comparison with a caption fails instead
        // of crashing.
        return button ? button->getText() : "";
    }
    static Record savedStockList(const std::string& name)
    {
        const std::optional<Record> ships = loadObject(LoadObjectParams("GameShips"));
        if (!ships) {
            return Record();
        }
        // The list is searched for by name in the stored ships, not in the live stock. A null
        // record means no save or no such list, which differs from the empty array of a list that
        // was saved empty.
        const Record found =
            planetgame::findRecord(*ships, [&](const Record& record) { return record.contains(name); });
        return found.is_null() ? Record() : found[name];
    }

    std::optional<fs::PopupTitles> popups;
};

TEST_F(FactoryRoad, APaidDismantlingWaitsAcrossAClosingAndIsTaken)
{
    fs::addTrophy("gray", "1");
    planetgame::setBalance("energy", 100);
    start();
    auto factory = openFactory();
    ASSERT_TRUE(factory) << "the building panel's enter opens the factory";
    EXPECT_EQ(factory->model()->_category, "demount") << "the bubble names the trophies";
    EXPECT_EQ(action(), "DISMANTLE");
    tap("factoryAction");
    // Dismantling costs 25 energy, 100 down to 75, and is paid at the start, not when the loot is
    // taken.
    EXPECT_EQ(planetgame::balance("energy"), 75);
    EXPECT_EQ(action(), "TAKE");
    tap("factoryClose");
    EXPECT_FALSE(factory->isOpen());
    // The view is unloaded on closing, so the waiting loot seen after reopening cannot come from
    // the old window.
    EXPECT_FALSE(engine::modules::isLoaded(FactoryView::kPath));

    factory = openFactory();
    ASSERT_TRUE(factory);
    EXPECT_TRUE(driver.find("factoryBadge")) << "the loot still waits";
    EXPECT_EQ(action(), "TAKE");
    const double metals = planetgame::balance("metals");
    tap("factoryAction");
    // Only a rise is checked, as the amount of metals in the loot is not fixed here.
    EXPECT_GT(planetgame::balance("metals"), metals);
    EXPECT_TRUE(fs::list("trophies").empty());
    EXPECT_FALSE(fs::list("components").empty());
    EXPECT_EQ(savedStockList("trophies"), Record::array()) << "the ship is saved without the trophy";
    EXPECT_EQ(savedStockList("components").size(), fs::list("components").size());
    tap("factoryClose");
    EXPECT_FALSE(engine::modules::isLoaded(FactoryView::kPath));
}

TEST_F(FactoryRoad, AContainerThenACraftThenTooLittleScience)
{
    fs::addContainer("1", "5", "1");
    fs::addComponents("1", "1", 8);
    planetgame::setBalance("science", 10);
    planetgame::setBalance("metals", 100);
    start();
    auto factory = openFactory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->model()->_category, "containers") << "the bubble names the containers";
    EXPECT_EQ(action(), "OPEN");
    tap("factoryAction");
    // Opening costs 4 science, 10 down to 6, and yields one component "5" of type "1".
    EXPECT_EQ(planetgame::balance("science"), 6);
    EXPECT_TRUE(fs::list("containers").empty());
    EXPECT_EQ(fs::components("5", "1"), 1);
    EXPECT_EQ(action(), "DONE");
    tap("factoryAction");
    EXPECT_EQ(factory->model()->_category, "containers");
    // Done clears the opened container from the column but keeps the player in the same category.
    EXPECT_TRUE(factory->column(1).viewItems.empty());

    tap("factoryCategoryButton_craft");
    tap("factoryEntryButton_1/1");
    EXPECT_EQ(action(), "CRAFT");
    tap("factoryAction");
    // The craft turns four components of type 1 into one of type 2: 8 becomes 4. It also takes 2
    // science, 6 to 4, and 20 metals, 100 to 80.
    EXPECT_EQ(fs::components("1", "1"), 4);
    EXPECT_EQ(fs::components("1", "2"), 1);
    EXPECT_EQ(planetgame::balance("science"), 4);
    EXPECT_EQ(planetgame::balance("metals"), 80);

    tap("factoryEntryButton_1/1");
    // One science is below the 2 needed, while 4 components and 80 metals would be enough, so
    // science alone causes the refusal.
    planetgame::setBalance("science", 1);
    // Titles of earlier pop-ups are dropped, so the exact comparison sees only what this tap
    // shows.
    popups->titles.clear();
    tap("factoryAction");
    EXPECT_EQ(popups->titles, (std::vector<std::string>{LOC("main.notEnoughtResource")}));
    // A refused craft must take nothing at all, not even the parts that were in sufficient supply.
    EXPECT_EQ(fs::components("1", "1"), 4);
    EXPECT_EQ(planetgame::balance("science"), 1);
    EXPECT_EQ(planetgame::balance("metals"), 80);
    tap("factoryClose");
}

} // namespace
