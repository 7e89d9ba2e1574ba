// The space scene's view model on the shipped galaxy: destinations, prices and durations of trips, the hook on
// a running flight, landings, pumps, the gas-giant quest rotation and the research probe of a tapped planet.
#include "support/SpaceGame.hpp"

#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "GameViews/SpaceScene/SpaceSceneModel.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/clock.hpp>
#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/runtime.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using engine::Record;

// Looks just at whether a file of that name exists in the documents directory, not at its content
// or age, so a file written earlier in the same test counts as well.
bool saved(const char* name)
{
    return std::filesystem::exists(engine::documentsDir() / name);
}

// Each test drives the model and then reads what its callbacks recorded: messages for flight
// progress, opened for requested views, refusals for pop-ups. The vectors keep growing through a
// test, so one that checks sizes or indexes after a second action has to clear them or count on.
class SpaceSceneModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seeded before the game starts, so that random draws from here on repeat from run to run.
        engine::seedRandom(27);
        // A failed assertion here skips the rest of SetUp and the test body, but TearDown still
        // runs, with model null and popups still 0.
        ASSERT_TRUE(spacegame::startGame());
        model = SpaceSceneModel::create({});
        // Stores a copy of the message, so its fields, endFinishAnimation included, can be read or
        // called after the model has moved on.
        model->spaceSceneModelShowFlyProgress = [this](FlyProgressMessage& message) { messages.push_back(message); };
        model->gameModelShowView = [this](gameui::ShowViewParams params) { opened.push_back(std::move(params)); };
        popups = engine::runtime::addNamedEventListener(
            "showBattleViewResult",
            [this](const engine::runtime::NamedEvent& event) { refusals.push_back(event.info); });
    }
    void TearDown() override
    {
        // The listener captures this fixture, so it must go before the fixture does; otherwise a
        // later event would push into a destroyed vector.
        engine::runtime::removeListener(popups);
        // Released by hand because members are destroyed in reverse order: the vectors its
        // callbacks write to would otherwise go before the model.
        model.reset();
        GameModel::resetInstance();
        resetGlobals();
    }

    static GameModel& game() { return GameModel::instance(); }
    // Storing the location is half the work: updateGalaxy then brings the cursor in line with it,
    // and planet() looks up its ids in that cursor.
    static void moveTo(const Record& location)
    {
        game().setSpaceLocation(location);
        game().updateGalaxy();
    }
    // Finds planets of the system the cursor shows, so the same id can give another body, or null,
    // after a move. Null also comes back when there is no cursor or it has no planets.
    static SpaceBodyPtr planet(const std::string& id)
    {
        const auto cursor = game().getGalaxy();
        return cursor && cursor->planets && cursor->planets->count(id) ? cursor->planets->at(id) : nullptr;
    }
    // The contents are a variant; get_if gives null when it holds something other than the keyed
    // map. Null contents, another kind of contents and an absent key therefore all end in a null
    // result.
    static GameObjectPtr keyed(const CapacityContents* contents, const std::string& key)
    {
        const auto* map = contents ? std::get_if<std::map<std::string, GameObjectPtr>>(contents) : nullptr;
        return map && map->count(key) ? map->at(key) : nullptr;
    }
    // Dereferences the option object unchecked, so the body must carry a visits option.
    static double visits(GameObject& body)
    {
        return engine::asNumber(body.getCurrentObjectForOption(ResourceTypes::type("features", "visits"))->getValue());
    }
    // Asks the event list afresh on each call, so the result follows flights being added and
    // removed; it is null when no flight is listed.
    std::shared_ptr<GameEvent> flyEvent() const { return game().events->dataForView("SpaceScene").flyEvent; }
    // Costs are negative values: -100 food means that a jump takes 100 from the stock.
    static TripPrice jumpPrice()
    {
        return {{"food", Resource::newWithData(ResourceTypes::type("features", "food"), Record{{"value", -100}})},
                {"energy", Resource::newWithData(ResourceTypes::type("features", "energy"), Record{{"value", -50}})}};
    }
    // Counts messages carrying the named part. A name other than start, progress or finish matches
    // nothing and gives 0.
    size_t count(const char* part) const
    {
        size_t n = 0;
        for (const FlyProgressMessage& m : messages) {
            n += (std::string(part) == "start" && m.start) || (std::string(part) == "progress" && m.progress) ||
                 (std::string(part) == "finish" && m.finish);
        }
        return n;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    engine::testing::TestDriver driver;
    SpaceSceneModelPtr model;
    std::vector<FlyProgressMessage> messages;
    std::vector<gameui::ShowViewParams> opened;
    std::vector<Record> refusals;
    engine::ListenerId popups = 0;
};

TEST_F(SpaceSceneModelTest, TheWorkedDestinations)
{
    struct Case {
        const char* name;
        Record stored;
        // A function rather than a ready request, because planet() must run after moveTo has put
        // the cursor on the case's system.
        std::function<SpaceTripRequest()> request;
        // Expected twice in the event, under results.space and under circs.circs.
        Record destination;
        // The stored location right after building, before the trip has ended. A flight and a
        // landing leave it as it was, while a jump empties it at once.
        Record storedAfter;
    };
    // In the first case the player stands on hole 1 of planet 2; the destination must not inherit
    // the hole keys, yet the stored location keeps them.
    const Case cases[] = {
        {"fly to planet 3",
         {{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}},
         [] { return SpaceTripRequest{planet("3")}; },
         {{"planetSystemId", "1"}, {"planetId", "3"}},
         {{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}}},
        {"land on hole 1 of planet 2",
         {{"planetSystemId", "1"}, {"planetId", "2"}},
         [] {
             // Holes come as plain game objects and the request wants a space body. If the cast
             // fails, the target is null and the assertion on targetSpaceBody stops the test.
             SpaceTripRequest request{std::dynamic_pointer_cast<GameSpaceBody>(keyed(planet("2")->holes(), "1"))};
             request.toHoles = true;
             request.t = "landing";
             return request;
         },
         {{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}},
         {{"planetSystemId", "1"}, {"planetId", "2"}}},
        {"black-hole jump",
         {{"planetSystemId", "1"}, {"planetId", "7"}},
         [] {
             // The request names planet 5, yet the expected destination is system 0 with no
             // planet: a jump does not lead to the body it was asked with.
             SpaceTripRequest request{planet("5")};
             request.blackhole = true;
             return request;
         },
         {{"planetSystemId", "0"}},
         Record::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moveTo(c.stored);
        const SpaceTripRequest request = c.request();
        ASSERT_TRUE(request.targetSpaceBody);
        const auto event = model->buildSpaceEvent(request);
        ASSERT_TRUE(event);
        const Record& data = event->data();
        EXPECT_EQ(data["results"]["space"], c.destination);
        EXPECT_EQ(data["circs"]["circs"], c.destination);
        EXPECT_EQ(game().spaceLocation(), c.storedAfter);
        // For the jump the stored location is already empty at this point, yet its event must
        // still name system 1 as the origin.
        EXPECT_EQ(data["planetSystemId"], "1");
        EXPECT_EQ(data["finished"], false);
        EXPECT_EQ(data["blackhole"], request.blackhole);
        EXPECT_EQ(data["t"], request.t.value_or("fly"));
        // Of the three cases only the landing sets t, so the flight and the jump must have times
        // and the landing must not.
        EXPECT_EQ(data.contains("times"), !request.t) << "landings are untimed";
    }
    // The origin leaves out the planet the cursor does not show ("7" is no planet of system 1).
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    const auto event = model->buildSpaceEvent(SpaceTripRequest{planet("3")});
    EXPECT_EQ(event->data()["planetId"], "2");
}

TEST_F(SpaceSceneModelTest, TripPricesAndDurations)
{
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    // Taken before either trip, so the free flight is compared with the full stock and the jump
    // with exactly 100 and 50 less.
    const double food = spacegame::resource("food"), energy = spacegame::resource("energy");

    // A flight inside the system is free and takes 4 s, whatever price it is handed.
    TripPrice odd;
    // A price of 30 seconds that must not show up: the flight is expected to last 4.
    odd["seconds"] = Resource::newWithData(ResourceTypes::type("features", "seconds"), Record{{"value", 30}});
    model->doFly({planet("3"), odd});
    ASSERT_TRUE(flyEvent());
    EXPECT_EQ(flyEvent()->data()["times"]["progressTime"], 4);
    EXPECT_EQ(spacegame::resource("food"), food);
    EXPECT_TRUE(saved("GameShips"));
    // Drops the first flight from the list, so that flyEvent() below finds the jump and not the
    // flight to planet 3.
    game().events->events().clear();

    // The jump from a catalogue system costs 100 food and 50 energy and takes 3 s.
    SpaceTripRequest jump{planet("5"), jumpPrice()};
    jump.blackhole = true;
    model->doFly(jump);
    ASSERT_TRUE(flyEvent());
    EXPECT_EQ(flyEvent()->data()["times"]["progressTime"], 3);
    EXPECT_EQ(spacegame::resource("food"), food - 100);
    EXPECT_EQ(spacegame::resource("energy"), energy - 50);
    EXPECT_EQ(game().spaceLocation(), Record::object()) << "between systems the player is nowhere";
    EXPECT_TRUE(refusals.empty());
}

// In the energy round there is food enough, so unchanged food shows that the whole price is
// checked before any part of it is taken.
TEST_F(SpaceSceneModelTest, AJumpShortOfFoodOrEnergyTakesNothingAndShowsOnePopUp)
{
    for (const char* shortOf : {"food", "energy"}) {
        SCOPED_TRACE(shortOf);
        // Starts the game again for each round, in system 1 and on no planet, so the second round
        // is not affected by the stock set in the first.
        ASSERT_TRUE(spacegame::startGame(Record{{"planetSystemId", "1"}}));
        // The listener stays registered over both rounds, so the first round's pop-up has to go
        // before the size is compared with 1.
        refusals.clear();
        // One below the price in each round: 99 of 100 food, or 49 of 50 energy.
        spacegame::setResource(shortOf, std::string(shortOf) == "food" ? 99 : 49);
        const double food = spacegame::resource("food"), energy = spacegame::resource("energy");
        SpaceTripRequest jump{planet("5"), jumpPrice()};
        jump.blackhole = true;
        model->doFly(jump);
        EXPECT_EQ(spacegame::resource("food"), food);
        EXPECT_EQ(spacegame::resource("energy"), energy);
        EXPECT_FALSE(flyEvent());
        EXPECT_TRUE(game().events->events().empty());
        // No save file may exist after the refusal, which also relies on the restarted game having
        // left none behind.
        EXPECT_FALSE(saved("GameShips"));
        EXPECT_FALSE(saved("MainResources"));
        EXPECT_EQ(game().spaceLocation(), Record({{"planetSystemId", "1"}}));
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0]["title"], LOC("main.notEnoughtResource"));
        EXPECT_EQ(refusals[0]["resources"][0]["name"], shortOf);
    }
}

TEST_F(SpaceSceneModelTest, ShowingTheSceneAgainReHooksARunningFlightWithoutASecondTimer)
{
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    model->doFly({planet("3")});
    EXPECT_EQ(count("start"), 1u);
    // The first progress message comes at once, without waiting for time to pass, so messages[0]
    // is the start and messages[1] the progress at 0 percent.
    ASSERT_EQ(count("progress"), 1u);
    EXPECT_EQ(messages[1].progress->percents, 0);
    EXPECT_EQ(messages[0].targetObject, planet("3"));
    EXPECT_EQ(game().times->eventTimersCount(), 1u);
    // One second of a four-second flight gives 1 / 4 = 25 percent.
    driver.advanceMs(1000);
    ASSERT_EQ(count("progress"), 2u);
    EXPECT_NEAR(messages.back().progress->percents, 25, 1e-9);

    // The scene went and came back: a new model hooks the same flight.
    model->finishView();
    messages.clear();
    model = SpaceSceneModel::create({});
    model->spaceSceneModelShowFlyProgress = [this](FlyProgressMessage& message) { messages.push_back(message); };
    model->sceneShowCallBack("will");
    EXPECT_EQ(count("start"), 1u);
    ASSERT_EQ(count("progress"), 1u);
    EXPECT_EQ(messages[1].progress->percents, 0) << "the start is presented again";
    // Still one timer: hooking a flight that is already running must attach to its timer, since a
    // second one would report and finish the same trip twice.
    EXPECT_EQ(game().times->eventTimersCount(), 1u);
    model->sceneShowCallBack("did");
    // The start and progress from "will" are still the only two messages, so "did" must not
    // present the flight again.
    EXPECT_EQ(messages.size(), 2u);
    // Time counts from the original take-off: 1 s before the change of model plus 1 s now is 2 of
    // 4 s, hence 50 percent.
    driver.advanceMs(1000);
    EXPECT_NEAR(messages.back().progress->percents, 50, 1e-9) << "then the true progress";
    // Brings the total to 4 s, the full duration, so the finish arrives through the new model.
    driver.advanceMs(2000);
    ASSERT_EQ(count("finish"), 1u);
    EXPECT_EQ(messages.back().targetObject, planet("3"));
    EXPECT_EQ(game().spaceLocation(), Record({{"planetSystemId", "1"}, {"planetId", "3"}}));
    EXPECT_FALSE(flyEvent());
    EXPECT_EQ(game().times->eventTimersCount(), 0u);
}

TEST_F(SpaceSceneModelTest, AnOverdueFlightOnlyFinishesAndAFinishedOneIsSweptUp)
{
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    auto event = model->buildSpaceEvent(
        {planet("4"), TripPrice{{"seconds", Resource::newWithData(ResourceTypes::type("features", "seconds"),
                                                                  Record{{"value", 4}})}}});
    // Moves the start 60 s back; with a duration of 4 s the flight should have ended 56 s ago.
    event->data()["times"]["startTime"] = engine::wallClockSeconds() - 60;
    // Building an event does not list it, so it is added by hand for the check to find.
    game().events->events().push_back(event);
    model->checkForActiveProgressEvent();
    // One message in all: an overdue flight gets its finish without a start or progress before it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].finish);
    EXPECT_TRUE(messages[0].endFinishAnimation);
    // The player has already arrived although nobody has called endFinishAnimation, so arrival
    // does not wait for the view.
    EXPECT_EQ(game().spaceLocation()["planetId"], "4");
    EXPECT_FALSE(flyEvent());

    // A finished flight to a whole system still listed: the sweep and the galaxy save only.
    auto finished = model->buildSpaceEvent({game().getGalaxy()->planetSystem});
    finished->data()["finished"] = true;
    game().events->events().push_back(finished);
    messages.clear();
    model->checkForActiveProgressEvent();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(game().events->events().empty());
    EXPECT_TRUE(saved("GameGalaxy"));
}

TEST_F(SpaceSceneModelTest, AJumpPassesOnlyItsStartAndFinishAndRedrawsTheGeneratedSystem)
{
    int redraws = 0;
    std::string shownSystem;
    // The data pointer may be null; the shown system is then recorded as an empty id, which fails
    // the comparison with "0" below.
    model->showView = [&](const std::string& name, const SpaceViewData* data) {
        ++redraws;
        EXPECT_EQ(name, "PlanetSystemView");
        shownSystem = data && data->planetSystem ? data->planetSystem->id() : "";
    };
    SpaceTripRequest jump{planet("5"), jumpPrice()};
    jump.blackhole = true;
    model->doFly(jump);
    // Just past the 3 s of the jump. A flight would have sent progress as well, but here start and
    // finish must be the only two messages.
    driver.advanceMs(3100);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].start && messages[0].blackhole);
    EXPECT_TRUE(messages[1].finish && messages[1].blackhole);
    EXPECT_FALSE(messages[1].targetObject);
    EXPECT_EQ(game().spaceLocation(), Record({{"planetSystemId", "0"}}));
    ASSERT_TRUE(messages[1].endFinishAnimation);
    // Stands in for the view, which calls this when its finish animation is over; by then exactly
    // one redraw must have happened, showing the new system.
    messages[1].endFinishAnimation();
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(shownSystem, "0");
    EXPECT_EQ(model->currentView, "PlanetSystemView");
    EXPECT_TRUE(saved("GamePlanetSystem_0"));
    EXPECT_TRUE(saved("GameGalaxy"));
}

TEST_F(SpaceSceneModelTest, LandingOnAHoleMovesThePlayerCountsTheVisitsAndOpensTheLanding)
{
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    const GameObjectPtr hole = keyed(planet("2")->holes(), "1");
    ASSERT_TRUE(hole);
    model->doLandToHole(hole);
    EXPECT_EQ(game().spaceLocation(),
              Record({{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}}));
    // One landing counts on the hole and on the planet that holds it, each starting from 0.
    EXPECT_EQ(visits(*hole), 1);
    EXPECT_EQ(visits(*planet("2")), 1);
    EXPECT_TRUE(saved("GamePlanetSystem_1"));
    EXPECT_TRUE(game().events->events().empty()) << "a landing never enters the list";
    // Compares pointers: the cursor must hold the very same hole object, not an equal one.
    EXPECT_EQ(game().getGalaxy()->hole, hole);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].view, "GameViews.ShuttleLandingView");
    // The fallback is true, so a value left unset fails too; the landing has to say explicitly
    // that it is not modal.
    EXPECT_FALSE(opened[0].isModal.value_or(true));
    EXPECT_TRUE(opened[0].data.showLandAnimation);
    // The pointer form of any_cast gives null on another type instead of throwing, so the
    // assertion can report it; at() still throws if the key is absent.
    const auto* event = std::any_cast<std::shared_ptr<GameEvent>>(&opened[0].data.objects.at("gameEvent"));
    ASSERT_TRUE(event && *event);
    EXPECT_EQ((*event)->type(), "landing");
    // A landing has no duration, so its event is already finished when the view receives it.
    EXPECT_TRUE((*event)->finished());

    // Into a battle: the planet's hole "1", no visits counted, a started battle event that is not listed.
    model->doLandToPvp(Record{{"text", "x"}});
    EXPECT_EQ(visits(*hole), 1);
    ASSERT_EQ(opened.size(), 2u);
    const auto* battle = std::any_cast<std::shared_ptr<GameEvent>>(&opened[1].data.objects.at("gameEvent"));
    ASSERT_TRUE(battle && *battle);
    EXPECT_EQ((*battle)->type(), "battle");
    EXPECT_EQ((*battle)->data()["params"]["text"], "x");
    EXPECT_TRUE(game().events->events().empty());

    model->doPvpAbordaz(Record{{"text", "y"}});
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].view, "GameViews.BattleView");
}

TEST_F(SpaceSceneModelTest, PumpBattlesDrawAnUnresearchedPumpAndResetWhenNoneIsLeft)
{
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "1"}});
    const SpaceBodyPtr giant = planet("1");
    ASSERT_TRUE(giant && giant->pomps());
    const ResourceType* researched = ResourceTypes::type("features", "researched");
    auto setResearched = [&](const char* id, int value) {
        keyed(giant->pomps(), id)->setCurrentValueForOption(Record(value), researched);
    };
    // With pumps 1 and 3 researched, pump 2 is the one candidate left; ten draws in a row must all
    // give it.
    setResearched("1", 1);
    setResearched("3", 1);
    for (int i = 0; i < 10; ++i) {
        const PompBattle draw = model->generatePompBattle(giant);
        ASSERT_TRUE(draw.pomp);
        EXPECT_EQ(draw.pomp->id(), "2");
    }
    // Now no candidate is left, so the next draw has to set all three back to 0 before choosing.
    setResearched("2", 1);
    std::set<std::string> drawn;
    // Forty draws make a missed pump very unlikely: with equal chances about 3 × (2/3)^40, below
    // one in a million.
    for (int i = 0; i < 40; ++i) {
        drawn.insert(model->generatePompBattle(giant).pomp->id());
    }
    EXPECT_EQ(drawn.size(), 3u) << "all three are drawn again after the reset";
    for (const char* id : {"1", "2", "3"}) {
        // Still 0 after forty draws, so drawing a pump does not itself mark it as researched.
        EXPECT_EQ(engine::asNumber(keyed(giant->pomps(), id)->getCurrentObjectForOption(researched)->getValue()), 0);
    }
    // The battle of the cell numbered like the pump.
    const PompBattle draw = model->generatePompBattle(giant);
    const GameObjectPtr cell = keyed(giant->cells(), draw.pomp->id());
    ASSERT_TRUE(cell);
    EXPECT_EQ(draw.battleData, engine::getRecord(cell->customParams(), "battleData"));

    // Moving onto the pump.
    model->doSelectPomp(draw.pomp);
    // A pump is stored under the same keys as a hole, holeIds and holeId, with the pump's own id.
    EXPECT_EQ(game().spaceLocation()["holeId"], draw.pomp->id());
    EXPECT_EQ(game().spaceLocation()["holeIds"], true);
    EXPECT_EQ(visits(*draw.pomp), 1);
    EXPECT_EQ(visits(*giant), 1);

    // A planet whose cells are gone: one console line, no battle.
    giant->_capacity->erase("cells");
    engine::LogCapture log;
    const PompBattle none = model->generatePompBattle(giant);
    // The pump is still drawn; it is the battle data, read from the cell, that comes back empty.
    EXPECT_TRUE(none.pomp);
    EXPECT_TRUE(none.battleData.empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SpaceSceneModelTest, TheGasGiantQuestRotation)
{
    const SpaceBodyPtr giant = planet("1");
    ASSERT_TRUE(giant);
    // Set right before the first request, because that request shuffles the quests; the same seed
    // is set again below to compare the order on planet 3.
    engine::seedRandom(5);
    const GasGigantQuest first = model->getGasGigantQuest(giant);
    const GasGigantQuest second = model->getGasGigantQuest(giant);
    // A copy, not a reference: the removals below change the planet's own list, while this one
    // keeps the original order of eight.
    const Record rotation = giant->customParams()["gasQests"];
    ASSERT_EQ(rotation["questIds"].size(), 8u);
    std::set<std::string> ids;
    for (const Record& id : rotation["questIds"]) {
        ids.insert(id.get<std::string>());
    }
    EXPECT_EQ(ids, (std::set<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(first.qType, "e");
    EXPECT_EQ(first.questId, rotation["questIds"][0]);
    EXPECT_EQ(second.questId, rotation["questIds"][1]);
    // The same seed shuffles the same way on another planet.
    engine::seedRandom(5);
    const SpaceBodyPtr other = planet("3");
    EXPECT_EQ(model->getGasGigantQuest(other).questId, first.questId);

    // Two quests were taken above, so these six calls use up the eight and the next one starts
    // over at the first.
    for (int call = 3; call <= 8; ++call) {
        model->getGasGigantQuest(giant);
    }
    EXPECT_EQ(model->getGasGigantQuest(giant).questId, rotation["questIds"][0]) << "the ninth call wraps";

    // A removed quest is passed over; with all of them removed the answer is "4".
    model->removeGasGigantQuest(giant, rotation["questIds"][1].get<std::string>());
    EXPECT_EQ(giant->customParams()["gasQests"]["questIds"].size(), 7u);
    // The ninth call took position 0, so the index stands at 1. With the second quest removed,
    // that position now holds the originally third one.
    EXPECT_EQ(giant->customParams()["gasQests"]["questIndex"], 1);
    // Goes through all eight ids although the second is already gone, so removing an absent id
    // must do no harm.
    for (const Record& id : rotation["questIds"]) {
        model->removeGasGigantQuest(giant, id.get<std::string>());
    }
    EXPECT_TRUE(giant->customParams()["gasQests"]["questIds"].empty());
    EXPECT_EQ(model->getGasGigantQuest(giant).questId, "4");
    // Asked twice to show that an empty list keeps giving the same answer instead of failing on
    // its index.
    EXPECT_EQ(model->getGasGigantQuest(giant).questId, "4");
}

TEST_F(SpaceSceneModelTest, TheResearchProbeOpensTheEggQuestOnlyWithAnEggInStock)
{
    int nones = 0;
    auto onNone = [&] { ++nones; };
    // No template answers: the bar opens.
    model->openPlanetInfoWindow(planet("2"), onNone);
    EXPECT_EQ(nones, 1);
    EXPECT_TRUE(opened.empty());

    // Installs a template for system 1 of galaxy 1 whose condition is eggNews and whose result is
    // a quest with dialogue 35.
    game().events->circsEvents.circs = Record::parse(R"({"galaxy": {"1": {"planetSystems": {"1": {"researchPlanet": [
        {"count": 1, "circs": [{"eventKey": "eggNews"}],
         "results": [{"eventParams": {"t": "quest", "dialogId": "35", "conversationId": "1"}}]}]}}}}})");
    model->openPlanetInfoWindow(planet("3"), onNone);
    EXPECT_EQ(nones, 2) << "no egg: as if nothing answered";
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(game().events->events().empty());

    auto* ship = dynamic_cast<GameShip*>(game().getShip().get());
    ASSERT_TRUE(ship && ship->stock());
    // The stock may lack an elements list; it is created here so that the pointer taken next is
    // not null.
    if (!ship->stock()->listNamed("elements")) {
        ship->stock()->_capacity->emplace("elements", ObjectList{});
    }
    ObjectList* elements = ship->stock()->listNamed("elements");
    ASSERT_TRUE(elements);
    // Builds the egg by hand with empty params and updates; the id is the part that distinguishes
    // it.
    auto data = std::make_shared<BaseData>();
    data->id = "egg";
    data->params = std::make_shared<Record>(Record::object());
    data->updates = std::make_shared<Record>(Record::object());
    data->ports = game().objectPorts();
    GameObjectPtr egg = GameObject::newWithData({std::nullopt, std::make_unique<BaseObject>(*data), data, data->ports});
    ASSERT_TRUE(egg);
    elements->push_back(egg);
    model->openPlanetInfoWindow(planet("3"), onNone);
    // Unchanged from before: when the quest opens, the callback for no answer must stay silent.
    EXPECT_EQ(nones, 2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].view, "GameViews.DialogView");
    EXPECT_TRUE(opened[0].isModal.value_or(false));
    const auto* event = std::any_cast<std::shared_ptr<GameEvent>>(&opened[0].data.objects.at("gameEvent"));
    ASSERT_TRUE(event && *event);
    EXPECT_EQ((*event)->data()["dialogId"], "35");
    EXPECT_EQ((*event)->data()["initParams"]["count"], 1);
    ASSERT_EQ(game().events->events().size(), 1u) << "the dialogue's event is listed";
    EXPECT_EQ(elements->size(), 1u) << "the egg is not taken here";
}

TEST_F(SpaceSceneModelTest, SpeedUpPricesAndTheMapTexts)
{
    struct Case {
        double left;
        double minerals, energy;
    };
    // The price goes by started minutes, each costing 2 minerals or 15 energy: 4 s and 60 s are
    // one minute, 61 s is two, giving -4 and -30, and 0 s costs nothing.
    for (const Case& c : {Case{4, -2, -15}, Case{0, 0, 0}, Case{60, -2, -15}, Case{61, -4, -30}}) {
        SCOPED_TRACE(c.left);
        const SpeedUpPrices prices = SpaceSceneModel::forcePricesAtSeconds(c.left, true);
        ASSERT_EQ(prices.main.size(), 1u);
        EXPECT_EQ(prices.main[0].name(), "minerals");
        EXPECT_EQ(prices.main[0].getValue(), c.minerals);
        ASSERT_TRUE(prices.secondary);
        EXPECT_EQ((*prices.secondary)[0].name(), "energy");
        EXPECT_EQ((*prices.secondary)[0].getValue(), c.energy);
    }
    // Without the second argument set there is no energy price at all, rather than one of zero.
    EXPECT_FALSE(SpaceSceneModel::forcePricesAtSeconds(4, false).secondary);

    EXPECT_EQ(model->localizationForKey(std::nullopt), "");
    EXPECT_EQ(model->localizationForKey("plain"), "plain");
    const Record& texts = game().getGalaxy()->locales["planetSystem"];
    ASSERT_FALSE(texts.empty());
    // Takes whichever key comes first in the loaded texts, so the test does not depend on a
    // particular entry.
    const std::string key = texts.items().begin().key();
    // The brackets around the placeholder must survive: only the ${...} part is replaced by its
    // text.
    EXPECT_EQ(model->localizationForKey("<${" + key + "}>"), "<" + engine::asString(texts[key]) + ">");
}

TEST_F(SpaceSceneModelTest, AStoredLocationNamingNoSystemOrPlanetIsOneConsoleLine)
{
    // The first location names an unknown system, the second a known system with an unknown
    // planet.
    for (const Record& location :
         {Record{{"planetSystemId", "77"}}, Record{{"planetSystemId", "1"}, {"planetId", "99"}}}) {
        SCOPED_TRACE(location.dump());
        game().setSpaceLocation(location);
        // Opened after the location is stored, so the one expected line has to come from
        // updateViews.
        engine::LogCapture log;
        const SpaceViewData* shown = nullptr;
        bool called = false;
        model->showView = [&](const std::string&, const SpaceViewData* data) {
            called = true;
            shown = data;
        };
        model->updateViews();
        EXPECT_TRUE(called);
        // Tested for null and not dereferenced, as the data belongs to the call that has already
        // returned. The view must still be shown with data despite the bad location.
        EXPECT_TRUE(shown);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

} // namespace
