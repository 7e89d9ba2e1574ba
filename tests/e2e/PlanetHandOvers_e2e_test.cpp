// What the planet hands the screens it opens and what it does with their answers, on the shipped data, with
// stand-ins registered under the shop's and the house's module paths: the shop's ship swap, the house screen's
// improvement, and the information panel's generation bar following the production.
#include "support/PlanetSceneTest.hpp"

#include "Utils/gameui/Confirmation.hpp"

#include <engine/log.hpp>
#include <engine/registry.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Record;

// Keeps what it was opened with and closes when asked.
class StandIn : public gameui::OverlayView {
public:
    // Static because the module registry's factory creates the instance, so a test can read the
    // last opening without holding one. The values outlive a test, which is why SetUp clears them.
    static inline gameui::SceneParams opened{};
    static inline int openings = 0;
    void create(const gameui::OverlayOptions& options) override
    {
        opened = options.params;
        ++openings;
    }
};

// A test opens a screen through the planet, takes the callback out of StandIn::opened and calls it
// itself, playing the part of the screen that would answer.
class PlanetHandOvers : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        StandIn::opened = {};
        StandIn::openings = 0;
        ASSERT_TRUE(planetgame::loadBareHome(33));
        house = planetgame::addBuilding("house_1", "1,2");
        farm = planetgame::addBuilding("farm_1", "4,2");
        ASSERT_TRUE(house && farm);
        for (const char* path : {"GameViews.Shop.ShopDetailView", "GameViews.ConverterView"}) {
            engine::modules::registerModule(path, [] { return std::make_shared<StandIn>(); });
        }
        planetgame::showPanels();
        enter();
    }
    static void closeStandIn()
    {
        // isLoaded is asked first so that load only fetches the open screen and is not called when
        // there is none to close.
        if (engine::modules::isLoaded("GameViews.ConverterView")) {
            if (const auto open = engine::modules::load<gameui::OverlayView>("GameViews.ConverterView")) {
                open->close();
            }
        }
    }

    std::shared_ptr<GameBuilding> house, farm;
};

TEST_F(PlanetHandOvers, TheShopsShipReplacesTheShipOnItsCell)
{
    gameui::ShowViewParams shop;
    shop.view = "GameViews.Shop.ShopDetailView";
    shop.isModal = true;
    scene->gameModelShowView(std::move(shop));
    ASSERT_EQ(StandIn::openings, 1);
    const auto found = StandIn::opened.objects.find("boughtShipCallBack");
    ASSERT_NE(found, StandIn::opened.objects.end()) << "the planet hands the shop its ship swap";
    // any_cast on a pointer gives nullptr when the stored type is not exactly this one. The check
    // below also rules out an empty std::function, which would throw when called.
    const auto* swap = std::any_cast<std::function<void(const ChangeShipParams&)>>(&found->second);
    ASSERT_TRUE(swap && *swap);
    const auto next = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "3"}}}), "shopships"});
    ASSERT_FALSE(next.empty());
    (*swap)({"3", next.front()});
    driver.frames(2);
    EXPECT_EQ(GameModel::instance().getShip()->id(), "3");
    EXPECT_EQ(scene->model()->tileUnitShip->unit, GameModel::instance().getShip());
    EXPECT_EQ(scene->model()->tileUnitShip->position, (GridPosition{3, 2}));
    size_t ships = 0;
    // Ships are counted across all rows of the unit layer, so an old view left in another row
    // would be found too. A child that is not a group is skipped.
    for (size_t row = 0; row < scene->unitLayer()->numChildren(); ++row) {
        auto* group = dynamic_cast<engine::Group*>(scene->unitLayer()->child(row).get());
        for (size_t i = 0; group && i < group->numChildren(); ++i) {
            ships += group->child(i)->name == "ship" ? 1 : 0;
        }
    }
    EXPECT_EQ(ships, 1u) << "the old ship's view is gone";
}

TEST_F(PlanetHandOvers, TheHouseScreensImprovementStandsOnTheHousesCell)
{
    openPanel("unitButton_1,2");
    ASSERT_TRUE(driver.tap("onenterbutton"));
    driver.frames(2);
    ASSERT_EQ(StandIn::openings, 1);
    const auto found = StandIn::opened.objects.find("buttonCallback");
    ASSERT_NE(found, StandIn::opened.objects.end());
    const auto* answer = std::any_cast<gameui::ConfirmationCallback>(&found->second);
    ASSERT_TRUE(answer && *answer);
    closeStandIn();
    const auto next =
        GameModel::instance().objects->gameBuildings({Record::array({Record{{"id", "house_2"}}}), "human"});
    ASSERT_FALSE(next.empty());
    const std::string uniqId = house->uniqId();
    (*answer)({.action = "improve", .nextUnit = next.front(), .oldUnit = house});
    driver.advanceMs(1500);
    const PlanetTileUnitPtr standing = scene->model()->otherUnitInTile(*scene->model()->tileAtPosition({1, 2}));
    ASSERT_TRUE(standing);
    EXPECT_EQ(standing->unit->id(), "house_2");
    EXPECT_EQ(standing->unit->uniqId(), uniqId);
    EXPECT_FALSE(driver.find("spark"));
}

TEST_F(PlanetHandOvers, TheGenerationBarFollowsTheProductionWhileThePanelIsOpen)
{
    farm->setCurrentGeneratedValue(0);
    openPanel("unitButton_4,2");
    ASSERT_TRUE(scene->fillingScale);
    EXPECT_EQ(scene->fillingScale->number->getText(), "0");
    EXPECT_FALSE(scene->fillingScale->bar->isVisible);
    farm->setCurrentGeneratedValue(10);
    // The callback is called by hand in place of waiting for the production timer. The new value
    // has to be set before the call, as the bar only then picks it up.
    ASSERT_TRUE(farm->resourceUpdatesTimerCallback);
    farm->resourceUpdatesTimerCallback(Record::object());
    EXPECT_EQ(scene->fillingScale->number->getText(), "10");
    // With 10 of 20 produced, the bar is 140 of its full 280 wide.
    EXPECT_FLOAT_EQ(scene->fillingScale->bar->width, 280.0f * 10 / 20) << "half of the farm's capacity of 20";
}

} // namespace
