// The factory's rules on a stock laid out by each test over the shipped catalogue: the craft offers and prices,
// crafting four into one, the trophy groups before and after a dismantling, the loot drawn once and kept in its
// event until it is taken, the containers' price and grant, and the bad input that changes nothing.
#include "support/FactoryStock.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameViews/FactoryView/FactoryViewModel.hpp"
#include "GameViews/PlanetView/PlanetProduction.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using engine::Record;
namespace fs = factorystock;

// Reads a resource's amount as a plain number through engine::asNumber, so prices, grants and loot
// can be compared with literals and with balances.
double valueOf(const Resource& resource)
{
    return engine::asNumber(resource.getValue());
}

// Keeps the price's own order, so an expected list checks the order of the resources as well as
// their amounts. Charges carry a minus sign: a craft of type 1 gives science -2, then metals -20.
std::vector<std::pair<std::string, double>> priceOf(const std::vector<Resource>& price)
{
    std::vector<std::pair<std::string, double>> listed;
    for (const Resource& entry : price) {
        listed.emplace_back(entry.name(), valueOf(entry));
    }
    return listed;
}

// Each test starts from a freshly loaded home with an emptied stock and lays out only the objects
// it needs. A test stands in for reopening the window by building a second FactoryViewModel over
// the same game.
class FactoryModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(planetgame::loadBareHome(11));
        fs::clear();
        // Built only after the stock is cleared, because constructing the model already deals with
        // waiting dismantling events, as the tests that rebuild it show.
        model = std::make_unique<FactoryViewModel>(gameui::SceneParams{});
    }
    void TearDown() override
    {
        // The model is released first, while the game it works on is still loaded.
        model.reset();
        planetgame::endGame();
        planetgame::clearDocuments();
    }
    // Only the category name matters for the list; the id 0 and the empty image merely fill the
    // other two fields.
    std::vector<FactoryEntry> entries(const std::string& category) { return model->itemsView_2({category, 0, ""}); }
    // Selects the first trophy group and dismantles its first trophy.
    std::shared_ptr<GameEvent> demountFirst()
    {
        const auto listed = entries("demount");
        // Guards the front() below. The null result makes the caller's ASSERT_TRUE stop the test
        // instead of reading an empty list.
        if (listed.empty()) {
            return nullptr;
        }
        // doDemount takes no argument and works on the trophy group chosen here, so this call has
        // to come before it.
        model->itemsView_3(listed.front());
        model->doDemount();
        const auto events = fs::demountEvents();
        // The newest event is the last one in the list, so the result is right even if earlier
        // events are still waiting.
        return events.empty() ? nullptr : events.back();
    }

    std::unique_ptr<FactoryViewModel> model;
};

// The ids 1, 2 and 3 are the numbers that factoryAlertCategory returns for waiting trophies and
// containers, and the window is opened on a category by the same numbers. Changing one here breaks
// those callers.
TEST_F(FactoryModel, TheThreeCategoriesInOrder)
{
    const auto rows = model->itemsView_1();
    // Has to stop the test on a wrong size, since the loop below indexes the expected list with
    // the same k.
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::tuple<std::string, int, std::string>> expected{
        {"demount", 1, "info-owndemount"}, {"craft", 2, "info-repair"}, {"containers", 3, "info-container"}};
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(std::tie(rows[k].category, rows[k].id, rows[k].image),
                  std::tie(std::get<0>(expected[k]), std::get<1>(expected[k]), std::get<2>(expected[k])));
    }
    // An unknown category gives an empty list rather than an error.
    EXPECT_TRUE(entries("other").empty());
}

// Each case puts a single stack into the stock and follows it from the craft list to its detail.
// The four slots fill one by one and stop at four: a count of 3 gives 1, 1, 1, 0, and a count of 6
// still gives 1, 1, 1, 1. Only four filled slots allow the craft. The price depends on the type
// alone: 2 and 20 for type 1, 10 and 100 for type 2, 20 and 200 for type 3.
TEST_F(FactoryModel, CraftOffersBySlotsCountsAndTypes)
{
    struct Case {
        std::string id, typeId;
        int count;
        std::vector<int> slots;
        bool canConvert;
        std::vector<std::pair<std::string, double>> price;
    };
    const std::vector<Case> cases{
        {"1", "1", 3, {1, 1, 1, 0}, false, {{"science", -2}, {"metals", -20}}},
        {"2", "1", 1, {1, 0, 0, 0}, false, {{"science", -2}, {"metals", -20}}},
        {"3", "1", 4, {1, 1, 1, 1}, true, {{"science", -2}, {"metals", -20}}},
        {"3", "2", 6, {1, 1, 1, 1}, true, {{"science", -10}, {"metals", -100}}},
        {"4", "3", 2, {1, 1, 0, 0}, false, {{"science", -20}, {"metals", -200}}},
    };
    for (const Case& c : cases) {
        // Without this the stacks of earlier cases would stay and the list would hold more than
        // one entry.
        fs::clear();
        fs::addComponents(c.id, c.typeId, c.count);
        const auto listed = entries("craft");
        ASSERT_EQ(listed.size(), 1u) << c.id << "/" << c.typeId;
        ASSERT_TRUE(listed.front().stack);
        // The stack carries the whole owned number, 6 in the fourth case, although only four of
        // them can fill slots.
        EXPECT_EQ(listed.front().stack->count, c.count);
        const FactoryDetail detail = model->itemsView_3(listed.front());
        ASSERT_TRUE(detail.craft) << c.id << "/" << c.typeId;
        std::vector<int> slots;
        for (const CraftSlot& slot : detail.craft->needResult) {
            slots.push_back(slot.needCount);
            EXPECT_EQ(slot.fileName, listed.front().stack->fileName);
        }
        EXPECT_EQ(slots, c.slots) << c.id << "/" << c.typeId;
        EXPECT_EQ(detail.craft->result.canConvert, c.canConvert);
        EXPECT_EQ(priceOf(detail.craft->result.price), c.price);
        ASSERT_TRUE(detail.craft->result.component);
        EXPECT_EQ(detail.craft->result.component->id(), c.id);
        // The result keeps the id and moves one type up, so a stack of 3/2 offers 3/3.
        EXPECT_EQ(detail.craft->result.component->typeId(), std::to_string(std::stoi(c.typeId) + 1));
        // The result names the kind it uses up, because doCreateComponent is handed nothing but
        // this result.
        EXPECT_EQ(detail.craft->result.removeComponent, (ComponentKind{c.id, c.typeId}));
    }
    // the top type crafts into nothing
    fs::clear();
    // Four pieces would fill every slot, so the empty detail below comes from the type and not
    // from a shortage.
    fs::addComponents("5", "4", 4);
    EXPECT_TRUE(model->itemsView_3(entries("craft").front()).empty());
    // A type without a price of its own falls back to one science and one metals.
    EXPECT_EQ(priceOf(FactoryViewModel::craftPrice("0")),
              (std::vector<std::pair<std::string, double>>{{"science", -1}, {"metals", -1}}));
}

// Eight kinds go in out of order. Ids 9, 10, 11 and 15 are left out, and the remaining four come
// back sorted by id and then by type, so 2/1 stands before 2/3 and both before 6/1.
TEST_F(FactoryModel, TheCraftColumnListsImplantsOnlyByIdThenType)
{
    for (const auto& [id, typeId] : std::vector<std::pair<std::string, std::string>>{
             {"9", "1"}, {"6", "2"}, {"10", "2"}, {"2", "3"}, {"11", "1"}, {"2", "1"}, {"15", "2"}, {"6", "1"}}) {
        fs::addComponents(id, typeId, 1);
    }
    std::vector<std::string> keys;
    for (const FactoryEntry& entry : entries("craft")) {
        keys.push_back(entry.stack->id + "/" + entry.stack->typeId);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"2/1", "2/3", "6/1", "6/2"}));
}

// Starts from five rather than four to show that the rest of the stack survives: 5 - 4 leaves one
// of 2/1 beside the new 2/2.
TEST_F(FactoryModel, CraftingFiveTakesFourAndAddsOneOfTheNextType)
{
    fs::addComponents("2", "1", 5);
    const FactoryDetail detail = model->itemsView_3(entries("craft").front());
    ASSERT_TRUE(detail.craft && detail.craft->result.canConvert);
    bool completed = false;
    // The callback runs before doCreateComponent returns, which is why the flag can be checked on
    // the next line.
    model->doCreateComponent(detail.craft->result, [&](bool done) { completed = done; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(fs::components("2", "1"), 1);
    EXPECT_EQ(fs::components("2", "2"), 1);
    std::vector<std::string> keys;
    for (const FactoryEntry& entry : entries("craft")) {
        keys.push_back(entry.stack->id + "/" + entry.stack->typeId + " x" + std::to_string(entry.stack->count));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"2/1 x1", "2/2 x1"}));
    // A finished craft marks the model as changed. The window hands these parameters back when it
    // closes.
    EXPECT_EQ(model->resultParams(), (Record{{"needUpdate", true}}));
    // the ship is saved with the crafted component
    planetgame::saveAndContinue();
    // Both counts are read again after the reload, so the removal of the four and the new
    // component must both have reached the save.
    EXPECT_EQ(fs::components("2", "2"), 1);
    EXPECT_EQ(fs::components("2", "1"), 1);
}

// The draw uses the engine's random generator, so seeding it with 1 to 200 gives the same 200
// draws on every run. Sets are enough here, since the test asks which kinds turn up and not how
// often.
TEST_F(FactoryModel, RandomLootDrawsTheFourRewardIdsAndFifteenIsAlwaysOfTypeTwo)
{
    std::set<std::string> ids;
    std::set<std::string> typesOfFifteen;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        engine::seedRandom(seed);
        const ComponentKind drawn = FactoryViewModel::randomLootComponent();
        ids.insert(drawn.id);
        EXPECT_TRUE(drawn.typeId == "1" || drawn.typeId == "2") << drawn.typeId;
        if (drawn.id == "15") {
            typesOfFifteen.insert(drawn.typeId);
        }
    }
    // Equality checks both directions: no other id is drawn, and each of the four turns up at
    // least once.
    EXPECT_EQ(ids, (std::set<std::string>{"9", "10", "11", "15"}));
    // This also fails if 15 was never drawn, because the set would then be empty.
    EXPECT_EQ(typesOfFifteen, (std::set<std::string>{"2"}));
}

// A group's key joins the trophy's kind and id, so the two soldiers with id 1 share one tile. The
// spacesuit added with false is one of the own dead and stays out, while the one added with true
// is listed.
TEST_F(FactoryModel, TrophyGroupsBeforeAndAfterADismantling)
{
    fs::addTrophy("soldiers", "1");
    fs::addTrophy("spacesuits", "1", false);
    fs::addTrophy("soldiers", "1");
    const GameObjectPtr enemySuit = fs::addTrophy("spacesuits", "2", true);
    fs::addTrophy("gray", "1");
    auto listed = entries("demount");
    std::vector<std::string> keys;
    for (const FactoryEntry& entry : listed) {
        keys.push_back(entry.key + " x" + std::to_string(entry.group.size()));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"gray-1 x1", "soldiers-1 x2", "spacesuits-2 x1"}))
        << "own dead crew is left to the house";

    // Taken before the dismantling, so that the check further down can tell that this very object
    // moved to the waiting group.
    const GameObjectPtr first = listed[1].group.front();
    model->itemsView_3(listed[1]);
    model->doDemount();
    // The list has to be asked for again; the one held so far describes the state before the
    // dismantling.
    listed = entries("demount");
    keys.clear();
    for (const FactoryEntry& entry : listed) {
        keys.push_back(entry.key + " x" + std::to_string(entry.group.size()));
    }
    // The dismantled soldier leaves its group, which falls from x2 to x1, and gets a tile of its
    // own at the front, ahead of the plain groups.
    EXPECT_EQ(keys, (std::vector<std::string>{"demountingIds100 x1", "gray-1 x1", "soldiers-1 x1", "spacesuits-2 x1"}));
    // Compares pointers: the trophy stays in the stock as the same object until its loot is taken.
    EXPECT_EQ(listed.front().group.front(), first);
    EXPECT_TRUE(dynamic_cast<GameUnit&>(*first).demounting);
    // Index 2 is now the soldiers group. Its remaining member must not carry the flag, or it would
    // look dismantled too.
    EXPECT_FALSE(dynamic_cast<GameUnit&>(*listed[2].group.front()).demounting);
    EXPECT_EQ(factoryAlertCategory(fs::stock()), std::optional<int>(1));
    (void)enemySuit;
}

// Follows the loot from the draw into the event. The event is finished at once with no time to
// wait, names its trophy by uniqId, and stays unchecked while the loot is waiting.
TEST_F(FactoryModel, TheDismantlingDrawsTheLootOnceIntoAFinishedEvent)
{
    fs::addTrophy("soldiers", "2");
    // A fixed seed keeps the drawn component the same on every run.
    engine::seedRandom(5);
    const std::shared_ptr<GameEvent> event = demountFirst();
    ASSERT_TRUE(event);
    const Record& data = event->data();
    EXPECT_TRUE(event->finished());
    EXPECT_FALSE(engine::getBool(data, "checked"));
    EXPECT_EQ(engine::getString(data, "unitType"), "soldiers");
    EXPECT_EQ(engine::getString(data, "uniqId"), fs::list("trophies").front()->uniqId());
    // The default of -1 tells a missing progressTime from a stored 0.
    EXPECT_EQ(engine::getNumber(engine::getRecord(data, "times"), "progressTime", -1), 0);
    const Record results = engine::getRecord(data, "results");
    const Record& catalogue = fs::list("trophies").front()->baseObject().convertationDataLootComponents;
    // The drawn list is as long as the catalogue's. Its first entry is copied unchanged, while the
    // second is replaced by one of the four reward ids.
    ASSERT_EQ(engine::getArray(results, "componentsData").size(), catalogue.size());
    EXPECT_EQ(engine::getArray(results, "componentsData")[0], catalogue[0]);
    const std::string drawnId = engine::getString(engine::getArray(results, "componentsData")[1], "id");
    EXPECT_TRUE(drawnId == "9" || drawnId == "10" || drawnId == "11" || drawnId == "15") << drawnId;
    std::vector<std::pair<std::string, double>> resources;
    for (const Record& entry : engine::getArray(results, "resources")) {
        resources.emplace_back(engine::getString(entry, "key"), engine::getNumber(entry, "value"));
    }
    std::vector<std::pair<std::string, double>> expected;
    for (const Resource& loot : fs::list("trophies").front()->baseObject().convertationData->lootResources) {
        expected.emplace_back(loot.name(), valueOf(loot));
    }
    // The resource amounts are the catalogue's own, in the same order; nothing about them is
    // random.
    EXPECT_EQ(resources, expected);
    EXPECT_EQ(fs::list("trophies").size(), 1u) << "nothing is granted before the loot is taken";

    // a reopening and a restart keep the loot as it was drawn
    model = std::make_unique<FactoryViewModel>(gameui::SceneParams{});
    // Opening the model again neither adds a second event nor drops the waiting one, because its
    // trophy is still there.
    ASSERT_EQ(fs::demountEvents().size(), 1u);
    EXPECT_EQ(engine::getRecord(fs::demountEvents().front()->data(), "results"), results);
    ASSERT_TRUE(planetgame::saveAndContinue());
    // The previous model was built over the game before the reload, so a new one is needed for the
    // continued game.
    model = std::make_unique<FactoryViewModel>(gameui::SceneParams{});
    ASSERT_EQ(fs::demountEvents().size(), 1u);
    EXPECT_EQ(engine::getRecord(fs::demountEvents().front()->data(), "results"), results);
    const auto listed = entries("demount");
    ASSERT_EQ(listed.size(), 1u);
    // The trophy is still shown as waiting after the restart, so the link between it and the event
    // survives the save.
    EXPECT_EQ(listed.front().key, "demountingIds100");
}

TEST_F(FactoryModel, AKindWithoutConversionDataDismantlesToNothing)
{
    const GameObjectPtr guard = fs::addTrophy("gray", "28");
    ASSERT_TRUE(guard);
    // Holds the premise of the test: if the catalogue ever gives this kind conversion data, the
    // test stops here instead of passing for the wrong reason.
    ASSERT_FALSE(guard->baseObject().convertationData);
    // The price takes no trophy, so it is 25 energy even for one that yields nothing.
    EXPECT_EQ(priceOf(FactoryViewModel::demountPrice()),
              (std::vector<std::pair<std::string, double>>{{"energy", -25}}));
    const std::shared_ptr<GameEvent> event = demountFirst();
    ASSERT_TRUE(event);
    const Record results = engine::getRecord(event->data(), "results");
    // The event is still made, with both lists empty, so taking such loot needs no special path.
    EXPECT_TRUE(engine::getArray(results, "componentsData").empty());
    EXPECT_TRUE(engine::getArray(results, "resources").empty());
}

// Two equal trophies are laid out so that a second take would have something wrong to remove. Only
// the one named by the event may go.
TEST_F(FactoryModel, TakingTheLootGrantsItOnceAndDropsTheEvent)
{
    fs::addTrophy("gray", "1");
    fs::addTrophy("gray", "1");
    const double metals = planetgame::balance("metals");
    const std::shared_ptr<GameEvent> event = demountFirst();
    ASSERT_TRUE(event);
    // Copied before the loot is taken, so that the later checks do not depend on what becomes of
    // the event.
    const Record results = engine::getRecord(event->data(), "results");
    model->takeLoot(event);
    EXPECT_EQ(fs::list("trophies").size(), 1u);
    EXPECT_TRUE(fs::demountEvents().empty());
    double gained = 0;
    for (const Record& entry : engine::getArray(results, "resources")) {
        if (engine::getString(entry, "key") == "metals") {
            gained = engine::getNumber(entry, "value");
        }
    }
    EXPECT_GT(gained, 0) << "the tutorial's gray trophy gives metals";
    // The grant stops at the storage capacity, so the expected balance is the smaller of the full
    // sum and the cap.
    EXPECT_EQ(planetgame::balance("metals"), std::min(metals + gained, GameModel::instance().mainResourceCapacity(
                                                                           ResourceTypes::type("features", "metals"))));
    EXPECT_EQ(fs::list("components").size(), engine::getArray(results, "componentsData").size());
    // a second take of the same event finds no trophy and grants nothing
    const size_t components = fs::list("components").size();
    // The test still holds the event although the stock has dropped it. Its trophy is gone, and
    // the other gray one must not be taken in its place.
    model->takeLoot(event);
    EXPECT_EQ(fs::list("trophies").size(), 1u);
    EXPECT_EQ(fs::list("components").size(), components);
}

// Recreates a stop between two steps: the first grants the loot and removes the trophy, the second
// drops the event. At the next opening an event without its trophy is the sign that the loot was
// already given.
TEST_F(FactoryModel, ALootAppliedBeforeAStopIsDroppedAtTheNextOpening)
{
    fs::addTrophy("gray", "1");
    const std::shared_ptr<GameEvent> event = demountFirst();
    ASSERT_TRUE(event);
    // the loot applied and the ship saved, then a stop before the event went
    GameModel::instance().doEndDemountConverterEvent(*event);
    ASSERT_TRUE(fs::list("trophies").empty());
    ASSERT_TRUE(planetgame::saveAndContinue());
    ASSERT_EQ(fs::demountEvents().size(), 1u);
    const size_t components = fs::list("components").size();
    engine::LogCapture log;
    // Construction does the cleaning up: it drops the leftover event, grants nothing and writes
    // exactly one log line.
    model = std::make_unique<FactoryViewModel>(gameui::SceneParams{});
    EXPECT_TRUE(fs::demountEvents().empty());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(fs::list("components").size(), components) << "nothing is granted twice";
}

// The loot is overwritten inside the event after the draw. The unknown id 77 is passed over, the
// known 3/2 behind it is still granted, and the trophy goes as usual, so one bad entry does not
// block the rest.
TEST_F(FactoryModel, ALootComponentTheCatalogueLacksStaysInTheEventAndIsSkipped)
{
    fs::addTrophy("gray", "1");
    const std::shared_ptr<GameEvent> event = demountFirst();
    ASSERT_TRUE(event);
    Record& components = event->data()["results"]["componentsData"];
    components = Record::array({Record{{"id", "77"}, {"typeId", "1"}}, Record{{"id", "3"}, {"typeId", "2"}}});
    model->takeLoot(event);
    EXPECT_EQ(fs::components("3", "2"), 1);
    EXPECT_EQ(fs::list("components").size(), 1u);
    EXPECT_TRUE(fs::list("trophies").empty());
}

// Containers are grouped by their first argument; the other two name the component inside. The two
// of kind 3 therefore share a group although they hold different components, and the first of them
// is the one opened.
TEST_F(FactoryModel, ContainersGroupPriceAndGrantOneOfTheirValues)
{
    fs::addContainer("3");
    fs::addContainer("1");
    fs::addContainer("3", "4", "2");
    const auto listed = entries("containers");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].key, "1");
    EXPECT_EQ(listed[1].key, "3");
    EXPECT_EQ(listed[1].group.size(), 2u);
    // The price falls as the id rises: 4 science for container 1, 3 for container 2 and 2 for
    // container 3.
    for (const auto& [id, science] : std::vector<std::pair<std::string, double>>{{"1", -4}, {"2", -3}, {"3", -2}}) {
        EXPECT_EQ(priceOf(FactoryViewModel::containerPrice(id)),
                  (std::vector<std::pair<std::string, double>>{{"science", science}}))
            << id;
    }
    const FactoryDetail detail = model->itemsView_3(listed[1]);
    ASSERT_TRUE(detail.job);
    EXPECT_EQ(priceOf(detail.job->price), (std::vector<std::pair<std::string, double>>{{"science", -2}}));
    // Kept so that the end of the test can check that this very container is gone and not its
    // neighbour.
    const GameObjectPtr container = detail.job->unit;
    std::map<std::string, double> before;
    for (const char* name : {"energy", "food", "metals", "science"}) {
        before[name] = planetgame::balance(name);
        // Equal starting balances make every change readable as a difference from 100.
        planetgame::setBalance(name, 100);
    }
    std::optional<ContainerResult> opened;
    model->doContainer([&](const ContainerResult& result) { opened = result; });
    ASSERT_TRUE(opened);
    const std::string granted = opened->resource.name();
    const std::map<std::string, double> holds{{"energy", 45}, {"food", 45}, {"metals", 70}};
    ASSERT_TRUE(holds.count(granted)) << granted;
    EXPECT_EQ(valueOf(opened->resource), holds.at(granted));
    for (const auto& [name, amount] : holds) {
        // Exactly one resource grows. If metals is drawn, it ends at 170 while energy and food
        // stay at 100.
        EXPECT_EQ(planetgame::balance(name), name == granted ? 100 + amount : 100) << name;
    }
    EXPECT_EQ(planetgame::balance("science"), 100) << "the model charges nothing itself";
    EXPECT_EQ(opened->resImage, "GameResources/interface/shop/shop-resources-" + granted + "-3@2x.png");
    ASSERT_TRUE(opened->component);
    EXPECT_EQ(opened->component->id(), "9");
    EXPECT_EQ(fs::components("9", "1"), 1);
    // The selection is cleared with the opening, so the model no longer points at a used
    // container.
    EXPECT_FALSE(model->_containerDemount);
    EXPECT_EQ(fs::list("containers").size(), 2u);
    EXPECT_EQ(std::count(fs::list("containers").begin(), fs::list("containers").end(), container), 0);
    // saved at once: a restart does not bring the container back
    ASSERT_TRUE(planetgame::continueGame());
    // The reload was done without saving first, so the count of two can only come from a save that
    // doContainer made itself.
    EXPECT_EQ(fs::list("containers").size(), 2u);
}

// The result must report the real gain and not the container's nominal value, since the window
// shows this number to the player.
TEST_F(FactoryModel, AFullStockShowsWhatTheContainerReallyAdded)
{
    fs::addContainer("3");
    model->itemsView_3(entries("containers").front());
    for (const char* name : {"energy", "food", "metals"}) {
        const double cap = GameModel::instance().mainResourceCapacity(ResourceTypes::type("features", name));
        // All three are brought to 5 below their caps because any one of them may be drawn. A gain
        // of 45 or 70 is then cut to 5 whichever it is.
        planetgame::setBalance(name, cap - 5);
    }
    std::optional<ContainerResult> opened;
    model->doContainer([&](const ContainerResult& result) { opened = result; });
    ASSERT_TRUE(opened);
    EXPECT_EQ(valueOf(opened->resource), 5);
}

// The missing component does not stop the opening: the callback still runs, the container is used
// up, and one log line is written.
TEST_F(FactoryModel, AContainerWithoutItsComponentGivesOnlyTheResource)
{
    fs::addContainer("2", "");
    model->itemsView_3(entries("containers").front());
    // Starts after the selection, so only what doContainer logs is counted.
    engine::LogCapture log;
    std::optional<ContainerResult> opened;
    model->doContainer([&](const ContainerResult& result) { opened = result; });
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->component);
    EXPECT_TRUE(fs::list("components").empty());
    EXPECT_TRUE(fs::list("containers").empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

// The counts are kept by id and then by type. A kind that is absent or is not an implant reads as
// 0.
TEST_F(FactoryModel, TheStockHelpersCountImplantsAndListTrophies)
{
    fs::addComponents("1", "1", 2);
    fs::addComponents("1", "2", 1);
    fs::addComponents("9", "1", 3);
    const ComponentCounts counts = fs::stock().componentCounts();
    EXPECT_EQ(countOf(counts, "1", "1"), 2);
    EXPECT_EQ(countOf(counts, "1", "2"), 1);
    EXPECT_EQ(countOf(counts, "9", "1"), 0) << "above the implant classes";
    EXPECT_EQ(countOf(counts, "4", "1"), 0);
    // Each entry also keeps the first component found of its kind beside the count.
    EXPECT_EQ(counts.at("1").at("1").first, fs::list("components").front());
    // Components alone raise no alert, even though there are implants in the stock.
    EXPECT_EQ(factoryAlertCategory(fs::stock()), std::nullopt);
    fs::addTrophy("spacesuits", "1", false);
    EXPECT_EQ(factoryAlertCategory(fs::stock()), std::nullopt) << "the own dead are the house's";
    fs::addContainer("1");
    EXPECT_EQ(factoryAlertCategory(fs::stock()), std::optional<int>(3));
    fs::addTrophy("spacesuits", "1", true);
    // The container is still there, yet the answer changes from 3 to 1: trophies come before
    // containers.
    EXPECT_EQ(factoryAlertCategory(fs::stock()), std::optional<int>(1));
    // Both spacesuits are in the stock, but only the enemy one counts as a factory trophy.
    EXPECT_EQ(fs::stock().factoryTrophies().size(), 1u);
}

} // namespace
