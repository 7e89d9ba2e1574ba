// Production on the planet scene: which bubble shows, what a tap collects (partly, not at all, the ship's bomb,
// every building of the kind), and the citadel's and the factory's alerts.
#include "support/PlanetGame.hpp"

#include "GameViews/PlanetView/PlanetProduction.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// A producer with fixed numbers.
class FixedProducer : public Producer {
public:
    // Takes its numbers directly, so the choice of bubble can be tested without a planet, a clock
    // or a save. A capacity of nullopt stands for a building that produces nothing.
    FixedProducer(std::optional<GenerateCapacity> capacity, int64_t generated, int64_t store)
        : capacity_(std::move(capacity)), generated_(generated), store_(store)
    {
    }
    std::optional<GenerateCapacity> maxGenerateCapacity() const override { return capacity_; }
    int64_t currentGeneratedValue() const override { return generated_; }
    void setCurrentGeneratedValue(int64_t value) override { generated_ = value; }
    int64_t currentStoreValue() const override { return store_; }
    // A store cannot go below zero: setting -3 leaves 0. The generated value has no such limit.
    void setCurrentStoreValue(int64_t value) override { store_ = std::max<int64_t>(0, value); }

private:
    std::optional<GenerateCapacity> capacity_;
    int64_t generated_, store_;
};

TEST(ProductionBubble, TheImageFollowsWhatWaitsAndWhatIsLeft)
{
    // The farm is full at 20 and shows its bubble from 4 upwards, as the rows with 3, 4 and 20
    // waiting bear out.
    const GenerateCapacity farm{"food", 20, 4};
    const GenerateCapacity ship{"bombs", 1, 1};
    struct Case {
        std::optional<GenerateCapacity> capacity;
        bool isShip;
        int64_t generated, store;
        double bombs, bombsCapacity;
        std::optional<std::string> image;
    };
    // Two waiting is below the farm's 4, yet with 2 left in the store the bubble is green, since
    // waiting for more would bring nothing. With nothing waiting and nothing left it turns to the
    // end image. The ship differs: an empty store shows no end image, and red depends on the bombs
    // held, 5 of 5, and not on what was generated.
    const std::vector<Case> cases{
        {farm, false, 3, 50, 0, 0, std::nullopt},       {farm, false, 4, 50, 0, 0, "bubble_green_food"},
        {farm, false, 2, 2, 0, 0, "bubble_green_food"}, {farm, false, 0, 0, 0, 0, "bubble_end_any"},
        {farm, false, 20, 50, 0, 0, "bubble_red_food"}, {std::nullopt, false, 20, 50, 0, 0, std::nullopt},
        {ship, true, 0, 0, 0, 5, std::nullopt},         {ship, true, 1, 0, 2, 5, "bubble_green_bombs"},
        {ship, true, 1, 0, 5, 5, "bubble_red_bombs"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const FixedProducer producer(c.capacity, c.generated, c.store);
        EXPECT_EQ(productionBubbleImage(producer, c.isShip, c.bombs, c.bombsCapacity), c.image) << "case " << i;
    }
}

class PlanetProductionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::seedRandom(9);
        planetgame::clearDocuments();
        ASSERT_TRUE(planetgame::loadGame());
        // Without the buildings of the loaded game, each bubble and harvest comes from what the
        // test adds or from the ship.
        planetgame::ship()->buildings()->allBuildings().clear();
        planetgame::setCell("3,2");
        setBalance("food", 100);
        // Counts the messages without looking at what they say; the tests use it to tell whether a
        // tap was refused for lack of room.
        events = engine::runtime::addNamedEventListener("showBattleResult",
                                                        [this](const engine::runtime::NamedEvent&) { ++fullMessages; });
    }
    void TearDown() override
    {
        engine::runtime::removeListener(events);
        engine::scenes::removeScene(PlanetView::kPath);
        GameModel::resetInstance();
        resetGlobals();
    }
    std::shared_ptr<PlanetView> enter()
    {
        auto scene = planetgame::enterPlanet();
        driver.advanceMs(300);
        return scene;
    }
    static void setBalance(const std::string& name, double value)
    {
        // Uses at(), so a misspelt resource name throws instead of quietly adding a new balance.
        GameModel::instance().mainResources.at(name).setValue(value);
    }
    PlanetUnitView* viewAt(const PlanetView& scene, const std::string& position)
    {
        return dynamic_cast<PlanetUnitView*>(scene.view->findByName("unit_" + position));
    }
    // Gives the name of the image now drawn as the bubble, or an empty text when the view, its
    // holder or the image is missing. A building that is not there therefore reads like one
    // without a bubble, so tests also look for a bubble that does show.
    std::string bubbleAt(const PlanetView& scene, const std::string& name)
    {
        auto* view = dynamic_cast<PlanetUnitView*>(scene.view->findByName(name));
        if (!view || !view->resourceUpdatesView || view->resourceUpdatesView->numChildren() == 0) {
            return "";
        }
        return view->resourceUpdatesView->child(0)->name;
    }

    engine::testing::TestDriver driver;
    engine::ListenerId events = 0;
    int fullMessages = 0;
};

TEST_F(PlanetProductionTest, ATapOnAFarmCollectsEveryFarmButNotThePlantAndTakesWhatFits)
{
    auto first = planetgame::addBuilding("farm_1", "1,3");
    auto second = planetgame::addBuilding("farm_1", "2,3");
    auto plant = planetgame::addBuilding("plant_1", "4,3");
    first->setCurrentGeneratedValue(6);
    second->setCurrentGeneratedValue(3);
    plant->setCurrentGeneratedValue(5);
    const int64_t store = first->currentStoreValue();
    // The capacity is asked of the model, not written as a number, so the test holds whatever the
    // loaded game allows.
    const double capacity = GameModel::instance().mainResourceCapacity(ResourceTypes::type("features", "food"));
    // room for 8 of the 9
    setBalance("food", capacity - 8);
    auto scene = enter();
    ASSERT_TRUE(scene);
    EXPECT_EQ(bubbleAt(*scene, "unit_1,3"), "bubble_green_food");
    EXPECT_EQ(bubbleAt(*scene, "unit_2,3"), "") << "3 waiting with a full store shows nothing";
    // One tap on the first farm collects from both. It gives its 6 and leaves room for 2, so the
    // second gives 2 of its 3 and keeps 1. The plant makes another resource and keeps its 5.
    ASSERT_TRUE(driver.tap("unitButton_1,3"));
    EXPECT_EQ(planetgame::balance("food"), capacity);
    EXPECT_EQ(first->currentGeneratedValue(), 0);
    // What is collected also comes off the farm's store, so the store falls by the 6 taken.
    EXPECT_EQ(first->currentStoreValue(), store - 6);
    EXPECT_EQ(second->currentGeneratedValue(), 1) << "the rest stays generated";
    EXPECT_EQ(plant->currentGeneratedValue(), 5);
    // Running out of room partway is no refusal: something was collected, so no message follows.
    EXPECT_EQ(fullMessages, 0);
    EXPECT_EQ(bubbleAt(*scene, "unit_1,3"), "");
}

TEST_F(PlanetProductionTest, AtCapacityTheMessageShowsOnceAndTheOtherFarmsWait)
{
    auto first = planetgame::addBuilding("farm_1", "1,3");
    auto second = planetgame::addBuilding("farm_1", "2,3");
    first->setCurrentGeneratedValue(6);
    second->setCurrentGeneratedValue(6);
    setBalance("food", GameModel::instance().mainResourceCapacity(ResourceTypes::type("features", "food")));
    auto scene = enter();
    // Both farms have 6 waiting and neither can give any. The message must come once for the tap,
    // not once for each farm.
    ASSERT_TRUE(driver.tap("unitButton_2,3"));
    EXPECT_EQ(fullMessages, 1);
    EXPECT_EQ(first->currentGeneratedValue(), 6);
    EXPECT_EQ(second->currentGeneratedValue(), 6);
}

TEST_F(PlanetProductionTest, NothingWaitingOpensTheInformationInstead)
{
    auto farm = planetgame::addBuilding("farm_1", "1,3");
    // Two waiting would normally be too few for a bubble, but they are all that the store has
    // left.
    farm->setCurrentGeneratedValue(2);
    farm->setCurrentStoreValue(2);
    auto scene = enter();
    EXPECT_EQ(bubbleAt(*scene, "unit_1,3"), "bubble_green_food") << "the store is running out";
    const double food = planetgame::balance("food");
    ASSERT_TRUE(driver.tap("unitButton_1,3"));
    EXPECT_EQ(planetgame::balance("food"), food + 2);
    // Taking the last 2 empties the store, which changes the bubble to the end image instead of
    // removing it.
    EXPECT_EQ(farm->currentStoreValue(), 0);
    EXPECT_EQ(bubbleAt(*scene, "unit_1,3"), "bubble_end_any");
    // the exhausted farm's tap collects nothing
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("unitButton_1,3"));
    EXPECT_EQ(planetgame::balance("food"), food + 2);
    EXPECT_EQ(fullMessages, 0);
}

TEST_F(PlanetProductionTest, TheShipsBombIsCollectedAndItsClockStartsAgain)
{
    auto ship = planetgame::ship();
    // Progress on the clock is set along with the finished bomb, so that the tap has something to
    // reset.
    ship->setCurrentGeneratedSeconds(200);
    ship->setCurrentGeneratedValue(1);
    setBalance("bombs", 0);
    auto scene = enter();
    EXPECT_EQ(bubbleAt(*scene, "ship"), "bubble_green_bombs");
    ASSERT_TRUE(driver.tap("shipButton"));
    EXPECT_EQ(planetgame::balance("bombs"), 1);
    EXPECT_EQ(ship->currentGeneratedValue(), 0);
    // The bound is 1 and not 0, which leaves room for a second counted after the tap.
    EXPECT_LE(ship->currentGeneratedSeconds(), 1);
    EXPECT_EQ(bubbleAt(*scene, "ship"), "");

    // with the bombs at capacity the bubble is red and a tap tells so
    const double most = GameModel::instance().mainResourceCapacity(ResourceTypes::type("features", "bombs"));
    setBalance("bombs", most);
    ship->setCurrentGeneratedValue(1);
    // Balances and values set by hand do not redraw anything, so the timer's callback is called
    // directly to bring the bubble up to date.
    scene->resourceUpdatesTimerCallback(*dynamic_cast<PlanetUnitView*>(scene->view->findByName("ship")));
    EXPECT_EQ(bubbleAt(*scene, "ship"), "bubble_red_bombs");
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("shipButton"));
    EXPECT_EQ(fullMessages, 1);
    // A refused tap must leave the bomb waiting, or the player would lose it.
    EXPECT_EQ(ship->currentGeneratedValue(), 1);
}

TEST_F(PlanetProductionTest, TheProductionTimerRedrawsTheBubbleWhileTheSceneShows)
{
    auto farm = planetgame::addBuilding("farm_1", "1,3");
    auto scene = enter();
    EXPECT_EQ(bubbleAt(*scene, "unit_1,3"), "");
    // Three alone would show no bubble, as the second farm in the first collecting test has it.
    // The bubble below therefore needs both the timer's harvest on top and the redraw that
    // follows.
    farm->setCurrentGeneratedValue(3);
    // the next harvest of the production timer
    driver.advanceMs(61'000);
    EXPECT_EQ(bubbleAt(*scene, "unit_1,3"), "bubble_green_food");
}

TEST_F(PlanetProductionTest, TheCitadelAndTheFactoryInviteWhenTheStockAllows)
{
    planetgame::addBuilding("citadel_1", "1,3");
    planetgame::addBuilding("factory_1", "2,3");
    GameModel& model = GameModel::instance();
    GameModuleStock& stock = *planetgame::ship()->stock();
    // The loaded game may hold units that would already raise an alert, so the four lists the
    // invitations depend on are emptied first.
    for (const char* list : {"spacesuits", "components", "trophies", "containers"}) {
        stock.listNamed(list)->clear();
    }
    auto crew = model.objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", "1"}}}), "spacesuits"});
    ASSERT_EQ(crew.size(), 1u);
    stock.addObjectForOption(crew.front(), ResourceTypes::type("stock", "spacesuits"));
    auto scene = enter();
    PlanetUnitView* citadel = viewAt(*scene, "1,3");
    PlanetUnitView* factory = viewAt(*scene, "2,3");
    ASSERT_TRUE(citadel && factory);
    // A crew member alone is not enough; the citadel also wants a component, which comes next.
    EXPECT_FALSE(citadel->specialAlertView) << "no component for the evolution";
    EXPECT_FALSE(factory->specialAlertView);

    auto component =
        model.objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", "1"}, {"typeId", "1"}}}), "components"});
    ASSERT_EQ(component.size(), 1u);
    stock.addObjectForOption(component.front(), ResourceTypes::type("stock", "components"));
    // The calculation does more than answer: it also puts the alert on the citadel's view and
    // notes which unit can be raised. It is called by hand because adding to the stock is not
    // relied on to refresh the scene.
    EXPECT_TRUE(scene->calcCitadelCanUpdateUnits());
    EXPECT_TRUE(citadel->specialAlertView);
    EXPECT_EQ(citadel->bubbleUnit, crew.front());

    // A dead crew member of the player is no trophy to dismantle; an enemy's is, and a container too.
    auto dead = model.objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", "1"}}}), "spacesuits"});
    stock.listNamed("trophies")->push_back(dead.front());
    // The trophy list is not empty here, so counting its entries would be wrong: this unit lacks
    // the mark of an enemy.
    EXPECT_FALSE(scene->calcFactoryCanConvert());
    EXPECT_FALSE(factory->bubblecategoryId);
    auto containers =
        model.objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", "1"}, {"typeId", "1"}}}), "containers"});
    ASSERT_FALSE(containers.empty());
    stock.listNamed("containers")->push_back(containers.front());
    EXPECT_TRUE(scene->calcFactoryCanConvert());
    // With the container as the one usable thing, the factory's category is 3.
    EXPECT_EQ(factory->bubblecategoryId, 3);
    // The unit in the trophy list is this same object, so marking it here changes what the factory
    // finds. The container is still there, but the category becomes 1: an enemy trophy goes before
    // it.
    dead.front()->customParams()["drawAsEnemy"] = true;
    EXPECT_TRUE(scene->calcFactoryCanConvert());
    EXPECT_EQ(factory->bubblecategoryId, 1);
}

TEST_F(PlanetProductionTest, AMissingBuildingSkeletonCostsOneLineAndTheSceneStands)
{
    planetgame::addBuilding("farm_1", "1,3")->setCurrentGeneratedValue(5);
    // the farm's skeleton is looked for in a folder that is not shipped
    const SkeletonObjectLoader shipped = skeletonObjectLoader();
    skeletonObjectLoader() = [shipped](const Record& params, SkeletonAnimationRule rule) {
        // Only the folder is changed, and on a copy, so the caller's parameters stay as they were.
        Record moved = params;
        moved["fileName"] = "GameResources/buildings/human/nowhere/";
        return shipped(moved, std::move(rule));
    };
    engine::LogCapture log;
    auto scene = enter();
    // Put back before the first assertion, because one that fails leaves the test at once and
    // would hand the replaced loader to the tests after it.
    skeletonObjectLoader() = shipped;
    ASSERT_TRUE(scene);
    PlanetUnitView* farm = viewAt(*scene, "1,3");
    ASSERT_TRUE(farm);
    EXPECT_FALSE(farm->spineObject);
    EXPECT_EQ(bubbleAt(*scene, "unit_1,3"), "bubble_green_food") << "its harvest still shows and can be taken";
    // Counts the lines that name the folder, not all lines, so other messages from building the
    // scene do not matter.
    size_t named = 0;
    for (const std::string& line : log.lines()) {
        named += line.find("nowhere") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(named, 1u);
    const double food = planetgame::balance("food");
    ASSERT_TRUE(driver.tap("unitButton_1,3"));
    // The harvest of 5 arrives in full although the building has no skeleton, so the tap does not
    // depend on the drawing.
    EXPECT_EQ(planetgame::balance("food"), food + 5);
}

} // namespace
