// The house after the tutorial, on the shipped data through the planet on the headless backend: a paid birth and
// one with too little food, a paid upgrade and one without the metals, the revival of a crew member the battle
// killed, and what the window hands back when it closes.
#include "support/HouseTutorial.hpp"
#include "support/PlanetSceneTest.hpp"

#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/runtime.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Record;

// Plays the house through the real planet scene. Pop-ups are collected in popups through runtime
// events, and the result of a window opened by openHeard() in results.
class HouseRoad : public planetgame::PlanetSceneTest {
protected:
    void SetUp() override
    {
        // The buildings are placed before the planet is entered, so the scene is built with them
        // standing. The house at "2,3" is what the button names and the tile lookup below rely on.
        ASSERT_TRUE(planetgame::loadBareHome(42));
        engine::modules::registerModule(ConverterView::kPath, [] { return std::make_shared<ConverterView>(); });
        planetgame::addBuilding("citadel_1", "1,1");
        house = planetgame::addBuilding("house_1", "2,3");
        ASSERT_TRUE(house);
        for (const char* name : {"showBattleResult", "showBattleViewResult"}) {
            // Each pop-up is kept as its event name, a colon and its title, the form popped()
            // looks for. The listener captures this, so TearDown has to remove it before the
            // fixture goes; name points to a string literal and stays valid.
            listeners.push_back(engine::runtime::addEventListener(name, [this, name](const Record& info) {
                popups.push_back(std::string(name) + ":" + engine::getString(info, "title"));
            }));
        }
        planetgame::showPanels();
        enter();
    }
    void TearDown() override
    {
        for (engine::ListenerId id : listeners) {
            engine::runtime::removeListener(id);
        }
        // the pop-ups still queued would hold the next play's
        gameui::resetResultQueues();
        PlanetSceneTest::TearDown();
    }
    GameModuleStock& stock() { return *planetgame::ship()->stock(); }
    // Through the house's information panel, as the player enters it.
    std::shared_ptr<ConverterView> enterHouse()
    {
        // The button is named after the house's cell. The result is null when the window didn't
        // open, so callers assert it first.
        openPanel("unitButton_2,3");
        EXPECT_TRUE(driver.tap("onenterbutton"));
        driver.advanceMs(600);
        return housetutorial::openHouse();
    }
    // The window opened by hand, its result heard here.
    std::shared_ptr<ConverterView> openHeard()
    {
        // Bypasses the information panel to supply its own callback: closing the window adds one
        // entry to results.
        gameui::SceneParams params;
        params.objects["unit"] = GameObjectPtr(house);
        params.parentView = scene->screenSelf();
        params.nextViewCallBack = [this](const gameui::ViewResult& result) { results.push_back(result); };
        gameui::showOverlay(ConverterView::kPath, {true, params});
        driver.advanceMs(600);
        return housetutorial::openHouse();
    }
    void tap(const std::string& name)
    {
        // A failed ASSERT leaves only this helper, not the calling test, so the steps after it
        // still run. The 400 ms let the window react before the next check.
        ASSERT_TRUE(driver.tap(name)) << name;
        driver.advanceMs(400);
    }
    bool popped(const std::string& entry) const
    {
        // Compares the whole entry, and popups isn't emptied during a test, so a second pop-up
        // with the same title can't be told from the first.
        return std::find(popups.begin(), popups.end(), entry) != popups.end();
    }
    // Puts an implant of type 1 straight into the stock's components, without a purchase or a
    // battle.
    GameObjectPtr part(const std::string& id)
    {
        auto built = GameModel::instance().objects->gameUnits(
            {Record::array({Record{{"id", id}, {"typeId", "1"}}}), "components"});
        stock().listNamed("components")->push_back(built.front());
        return built.front();
    }

    // The house as SetUp built it. An upgrade replaces the building by another object, so
    // afterwards the current one is the window model's _house.
    std::shared_ptr<GameBuilding> house;
    std::vector<engine::ListenerId> listeners;
    std::vector<std::string> popups;
    std::vector<gameui::ViewResult> results;
};

TEST_F(HouseRoad, ABirthWaitsForItsFoodThenIsPaidAndSaved)
{
    auto window = enterHouse();
    ASSERT_TRUE(window) << "the house's enter button opens the real window";
    ASSERT_EQ(stock().listNamed("embrions")->size(), 1u);
    const GameObjectPtr embryo = stock().listNamed("embrions")->front();
    const std::string name = engine::getString(embryo->customParams(), "name");
    // A birth takes 10 food, as the fall from 50 to 40 below shows, so 5 is too little.
    planetgame::setBalance("food", 5);
    tap("houseEntry_1");
    ASSERT_EQ(window->model()->_container, embryo);
    // Counted before the slot is filled and unchanged after the refusal: a placed implant stays in
    // the stock until the birth is paid, and only then does the count fall by one.
    const size_t implants = stock().listNamed("components")->size();
    tap("houseImplantTap_1");
    ASSERT_EQ(window->model()->filledSlots(), 1);

    tap("houseAction");
    EXPECT_TRUE(popped("showBattleResult:" + LOC("main.notEnoughtResource")));
    EXPECT_EQ(window->model()->filledSlots(), 1) << "the slot keeps its implant";
    EXPECT_EQ(stock().listNamed("embrions")->size(), 1u);
    EXPECT_EQ(stock().listNamed("components")->size(), implants);
    EXPECT_EQ(planetgame::balance("food"), 5);

    planetgame::setBalance("food", 50);
    tap("houseAction");
    EXPECT_EQ(planetgame::balance("food"), 40);
    EXPECT_TRUE(stock().listNamed("embrions")->empty());
    EXPECT_EQ(stock().listNamed("components")->size(), implants - 1);
    ASSERT_EQ(stock().listNamed("spacesuits")->size(), 1u);
    const GameObjectPtr born = stock().listNamed("spacesuits")->front();
    EXPECT_EQ(engine::getString(born->customParams(), "name"), name);
    EXPECT_EQ(window->model()->_selectedUnit, born) << "the newborn's features and missions are shown";
    EXPECT_TRUE(driver.find("houseFeatureValue_1"));
    EXPECT_TRUE(driver.find("houseRank"));
    // Searched in the file by uniqId, so the check doesn't depend on where in the ship's record
    // the unit lies.
    const Record saved = planetgame::findRecord(*loadObject(LoadObjectParams("GameShips")), [&](const Record& r) {
        return engine::getString(r, "uniqId") == born->uniqId();
    });
    EXPECT_FALSE(saved.is_null()) << "the newborn is saved";
    tap("houseClose");
    EXPECT_FALSE(housetutorial::openHouse());
}

TEST_F(HouseRoad, AnUpgradeIsPaidAndKeepsTheHousesEmbryosOrIsRefused)
{
    auto window = enterHouse();
    ASSERT_TRUE(window);
    // The entries are numbered from 1 and the upgrade is the last, so the size of the list is its
    // number: with two entries it is houseEntry_2.
    const std::string upgrade = "houseEntry_" + std::to_string(window->crewEntries().size());
    planetgame::setBalance("metals", 0);
    tap(upgrade);
    ASSERT_TRUE(window->upgradePageShown());
    tap("houseUpgradeButton");
    // The refusal of an upgrade arrives by another event than that of a birth, which is why SetUp
    // listens to both.
    EXPECT_TRUE(popped("showBattleViewResult:" + LOC("main.notEnoughtResource")));
    EXPECT_TRUE(window->upgradePageShown()) << "the page stays";
    EXPECT_EQ(window->model()->_house, house);

    // The upgrade costs 160 metals: 300 before, 140 after.
    planetgame::setBalance("metals", 300);
    planetgame::setBalance("food", 300);
    // Kept to check that the upgraded house takes over the old identity although it is a new
    // object; embryos carry a houseUniqId, so a changed id would break that link.
    const std::string uniqId = house->uniqId();
    tap("houseUpgradeButton");
    EXPECT_EQ(planetgame::balance("metals"), 140);
    const GameObjectPtr next = window->model()->_house;
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id(), "house_2");
    EXPECT_EQ(next->uniqId(), uniqId);
    const PlanetTileUnitPtr standing = scene->model()->otherUnitInTile(*scene->model()->tileAtPosition({2, 3}));
    ASSERT_TRUE(standing);
    EXPECT_EQ(standing->unit, next) << "the planet put the new house on the old one's cell";
    EXPECT_FALSE(window->upgradePageShown());
    size_t embryos = 0;
    for (const CrewEntry& entry : window->crewEntries()) {
        // An entry may have no unit, so the pointer is tested before its type is read.
        embryos += entry.item.unit && entry.item.unit->unitType()->name == "embrions" ? 1 : 0;
    }
    EXPECT_EQ(embryos, 2u) << "the old house's embryo and the new one's are listed";
    EXPECT_TRUE(window->crewEntries().back().item.houseimprove) << "house_2 still has a next level";
}

TEST_F(HouseRoad, ACrewMemberKilledInBattleIsRevivedWhereTheHouseOpens)
{
    // a crew member of this house, born from its embryo, then lost in a battle as the battle's end leaves it
    auto crew = std::dynamic_pointer_cast<GameUnitSpacesuit>(
        GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "1"}}}), "spacesuits"}).front());
    const GameObjectPtr embryo = stock().listNamed("embrions")->front();
    crew->newBornUnitParamsFromEmbrion(*embryo);
    // These two fields tie the unit to this planet and this house, as they do for the embryo it
    // comes from.
    for (const char* key : {"planetId", "houseUniqId"}) {
        crew->customParams()[key] = embryo->customParams()[key];
    }
    crew->customParams()["name"] = "e21";
    // Read once the embryo's parameters are in, and before the pools are emptied: this is the life
    // the revival has to give back.
    const double bornLife = engine::getNumber(crew->customParams()["bornParams"], "life");
    crew->setBornParams();
    // Emptying armour and life comes after setBornParams(), so the unit enters the stock dead.
    for (const char* pool : {"armor", "life"}) {
        crew->setCurrentValueForOption(Record(0), ResourceTypes::type("features", pool));
    }
    stock().addObjectForOption(crew, ResourceTypes::type("stock", "trophies"));
    // The implant the revival will use. It is in the stock but in no slot yet, so the action
    // button is still dimmed when the window opens.
    part("9");
    planetgame::setBalance("science", 5);
    planetgame::setBalance("food", 50);

    auto window = enterHouse();
    ASSERT_TRUE(window);
    // No entry was tapped: the window chose the dead crew member by itself.
    ASSERT_EQ(window->model()->_container, crew) << "the house opens on its dead";
    ASSERT_TRUE(window->panel()->deadSps());
    EXPECT_LT(window->panel()->actionButton()->alpha, 1.0f) << "no revival without an implant";
    tap("houseImplantTap_1");
    tap("houseAction");
    // The revival costs 1 science and 10 food: 5 becomes 4 and 50 becomes 40.
    EXPECT_EQ(planetgame::balance("science"), 4);
    EXPECT_EQ(planetgame::balance("food"), 40);
    EXPECT_TRUE(stock().listNamed("trophies")->empty());
    ASSERT_EQ(stock().listNamed("spacesuits")->size(), 1u);
    // Compares pointers: the revived unit is the same object moved from the trophies to the crew,
    // not a copy.
    EXPECT_EQ(stock().listNamed("spacesuits")->front(), crew);
    const Resource* life = crew->getCurrentObjectForOption(ResourceTypes::type("features", "life"));
    ASSERT_TRUE(life);
    EXPECT_EQ(engine::asNumber(life->getValue()), bornLife) << "a class 9 implant of type 1 adds no life";
    const Resource* armor = crew->getCurrentObjectForOption(ResourceTypes::type("features", "armor"));
    EXPECT_GT(engine::asNumber(armor->getValue()), 0) << "armour full again";
    EXPECT_EQ(window->model()->_selectedUnit, crew);
}

TEST_F(HouseRoad, TheWindowTellsWhetherItWasUsed)
{
    // The first opening is closed untouched and has to report needUpdate false; the second runs
    // the action on the first entry and has to report true. Each closing adds one result, so
    // results[1] belongs to the second.
    ASSERT_TRUE(openHeard());
    tap("houseClose");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].fromView, ConverterView::kPath);
    EXPECT_EQ(results[0].params, (Record{{"needUpdate", false}}));
    EXPECT_FALSE(results[0].fromViewIsModal);

    ASSERT_TRUE(openHeard());
    tap("houseEntry_1");
    tap("houseAction");
    tap("houseClose");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].params, (Record{{"needUpdate", true}}));
}

TEST_F(HouseRoad, ARunningBirthShowsItsProgressAndEndsInTheNewborn)
{
    // no house job runs this long in the game: a stored one of two minutes stands for a birth under way
    const GameObjectPtr embryo = stock().listNamed("embrions")->front();
    ManagerEvents& events = *GameModel::instance().events;
    // The job is tied to the embryo by uniqId. It starts now and lasts 120 seconds; its components
    // entry is the implant the slot shows, and born describes the unit it ends in.
    auto job = events.newEvent(Record{{"t", "upgradeConverter"},
                                      {"uniqId", embryo->uniqId()},
                                      {"unitType", "embrions"},
                                      {"times", {{"startTime", ManagerTimes::ostime()}, {"progressTime", 120}}},
                                      {"results",
                                       {{"components", Record::array({Record{{"id", "2"}, {"typeId", "1"}}})},
                                        {"born", {{"id", "1"}, {"unitType", "spacesuits"}}}}}});
    // Added before the house is entered, so the window finds the job already running.
    events.addEvent(job);
    auto window = enterHouse();
    ASSERT_TRUE(window);
    tap("houseEntry_1");
    ASSERT_TRUE(window->panel()->progressShown()) << "the job's progress in place of the action";
    ASSERT_TRUE(window->panel()->speedButton());
    EXPECT_FALSE(window->panel()->actionButton()->isVisible);
    EXPECT_TRUE(driver.find("houseSlotImplant_1")) << "the job's implant shows in its slot";
    EXPECT_EQ(window->model()->filledSlots(), 1);
    tap("houseImplantTap_1");
    // The one filled slot is the job's own implant, and the tap must leave the count at 1.
    EXPECT_EQ(window->model()->filledSlots(), 1) << "no implant is placed while the job runs";
    // With 61 of the 120 seconds gone, just under a minute is left for the price. The 62 seconds
    // further down bring the total to 123, past the end of the job.
    driver.advanceMs(61000);
    EXPECT_EQ(window->panel()->speedButton()->price->prices.at("minerals").text->getText(), "-2")
        << "a minute left costs two minerals";
    driver.advanceMs(62000);
    EXPECT_FALSE(window->panel()->progressShown()) << "the panel is back once the job ended";
    EXPECT_TRUE(stock().listNamed("embrions")->empty());
    ASSERT_EQ(stock().listNamed("spacesuits")->size(), 1u);
    // The embryo that was selected no longer exists, so nothing may stay selected in its place.
    EXPECT_EQ(window->model()->_container, nullptr) << "the crew column was rebuilt";
}

} // namespace
