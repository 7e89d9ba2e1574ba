// The space map's handling of what its screens hand back, over a recording host in place of the scene and its
// model, with the shipped galaxy and events: every row of the transition table, the gas-giant rule after it, the
// crew sent home, the probes of the battles and the tile-flip game's battle offer.
#include "support/SpaceGame.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameViews/SpaceScene/SpaceResults.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "Utils/Constants.hpp"

#include <engine/log.hpp>
#include <engine/prefs.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Stands in for the scene: a callback only notes that it was called, and nothing here touches the
// model. A change of location seen after a call therefore comes from the handler, and the order of
// its effects can be compared with one list of words.
class RecordingHost : public SpaceResultHost {
public:
    void showView(gameui::ShowViewParams params) override
    {
        // The word is put together before params is moved into shown below; the other way round it
        // would read a moved-from view. An isModal that was never set counts as a scene.
        calls.push_back("show " + params.view + (params.isModal.value_or(false) ? " modal" : " scene"));
        shown.push_back(std::move(params));
    }
    void configurePanels() override { calls.push_back("panels"); }
    void refresh() override { calls.push_back("refresh"); }
    void doLandToPvp(const Record& army) override
    {
        // Only noted, no landing takes place, so a test still finds the location as the handler
        // left it.
        calls.push_back("landToPvp");
        armies.push_back(army);
    }
    void doPvpAbordaz(const Record& army) override
    {
        calls.push_back("abordaz");
        armies.push_back(army);
    }
    void removeGasGigantQuest(const SpaceBodyPtr& planet, const std::string& questId) override
    {
        // A null planet is written as "none", so a removal without a current planet shows as a
        // wrong word in the list and not as a crash.
        calls.push_back("removeQuest " + (planet ? planet->id() : std::string("none")) + " " + questId);
    }
    void crewDied() override { calls.push_back("died"); }

    // One entry per callback, in order. Tests clear it between steps, often without clearing
    // shown.
    std::vector<std::string> calls;
    // Grows with showView alone, so index i is the i-th view shown and not the i-th call.
    std::vector<gameui::ShowViewParams> shown;
    // Filled by both doLandToPvp and doPvpAbordaz; calls tells which of the two an army came from.
    std::vector<Record> armies;
};

// Runs the handler against the one shared GameModel, which is why a test first calls start or
// atGeneratedEnemy and why TearDown throws the model and the globals away.
class SpaceResults : public ::testing::Test {
protected:
    // The preference is kept apart from the model, so resetting the model would not clear an
    // answer left by an earlier test.
    void SetUp() override { engine::prefs::remove("app", "rated"); }
    void TearDown() override
    {
        engine::prefs::remove("app", "rated");
        GameModel::resetInstance();
        resetGlobals();
    }
    // Must run before dialog(), which takes its event from the started model. The host is made
    // last, so calls is empty when the test's first result is handled.
    void start(const Record& location)
    {
        ASSERT_TRUE(spacegame::startGame(location));
        // The circumstance templates the probes are matched against.
        GameModel::instance().events->startGame();
        // The cursor returned by getGalaxy follows the location only after updateGalaxy, so these
        // tests call the two as a pair whenever they move.
        GameModel::instance().setSpaceLocation(location);
        GameModel::instance().updateGalaxy();
        host = std::make_shared<RecordingHost>();
    }
    // A planet of the generated system with enemies, made the current one.
    void atGeneratedEnemy()
    {
        // No planetId yet: the system's planets are wanted here, and the one found below completes
        // the location.
        start(Record{{"planetSystemId", "0"}});
        const auto cursor = GameModel::instance().getGalaxy();
        ASSERT_TRUE(cursor && cursor->planets);
        for (const auto& [id, planet] : *cursor->planets) {
            // The cast gives null for a body of another class, which is then passed over.
            auto* generated = dynamic_cast<GeneratedPlanet*>(planet.get());
            if (generated && generated->enemy()) {
                GameModel::instance().setSpaceLocation(Record{{"planetSystemId", "0"}, {"planetId", id}});
                GameModel::instance().updateGalaxy();
                // Leaving at the first match also keeps the loop from walking on through a map
                // that the update may have replaced. The failure below is reached only when no
                // planet matched.
                return;
            }
        }
        FAIL() << "the generated system has no enemy planet";
    }
    // Builds what a closing dialogue hands back. The flags become the data of the transition, and
    // name picks its type among the "transitions" resources. The table below uses dialogId "e" for
    // the rows where the gas-giant rule applies and "1" for those where it does not.
    static gameui::ViewResult dialog(const Record& flags, const std::string& dialogId = "1",
                                     const Record& event = Record{{"t", "dialog"}}, const std::string& name = "")
    {
        gameui::ViewResult result;
        result.fromView = "GameViews.DialogView";
        result.dialogId = dialogId;
        result.gameEvent = GameModel::instance().events->newEvent(event);
        // Without a name the type is null, so the flags alone can select a row.
        const ResourceType* type = name.empty() ? nullptr : ResourceTypes::type("transitions", name);
        result.transitionData = Resource::newWithData(type, flags);
        return result;
    }
    static Record location() { return GameModel::instance().spaceLocation(); }
    static std::shared_ptr<GameEvent> eventOf(const gameui::ViewResult& result)
    {
        // The cast needs exactly this pointer type and throws on another. The event is shared with
        // the result, so marks the handler puts on it are visible through here afterwards.
        return std::any_cast<std::shared_ptr<GameEvent>>(result.gameEvent);
    }
    static size_t eventsOfType(const std::string& type)
    {
        size_t n = 0;
        for (const auto& event : GameModel::instance().events->events()) {
            // The comparison binds tighter than the conditional, so a matching event adds 1 and
            // another adds 0.
            n += engine::getString(event->data(), "t") == type ? 1 : 0;
        }
        return n;
    }

    // Shared because the button callback of a confirmation still reaches the host after
    // handleSpaceResult has returned.
    std::shared_ptr<RecordingHost> host;
    // Its list of opened addresses keeps growing during a test, so the table compares the size
    // before and after a case.
    engine::testing::TestDriver driver;
};

using Calls = std::vector<std::string>;

// The rows that need nothing but the flags, at planet 3 of the home system.
TEST_F(SpaceResults, TheTableOfFlags)
{
    // One result and all its visible effects. An empty rated means that nothing was stored, an
    // empty url that no page was opened, and planetCleared that planetId is gone from the location
    // afterwards.
    struct Case {
        Record flags;
        std::string dialogId;
        std::string name;
        Calls calls;
        bool planetCleared;
        std::string rated;
        std::string url;
    };
    // With "e" the flag's own row runs first where it has one: finish gives "panels", then quest 7
    // is removed at planet 3, the planet is left and the map refreshed. With plitka the removal
    // comes before the game opens, and pvpGoLater refreshes once, not twice. An unknown flag does
    // nothing at "1" but still leaves the planet at "e". A flag has to be true, as snoozeRate
    // false shows, and finish wins over the asteroid type.
    const std::vector<Case> cases = {
        {{{"pvpGoLater", true}}, "1", "", {"refresh"}, true, "", ""},
        {{{"pvpToBombs", true}}, "1", "", {"show GameViews.PlitkaView modal"}, false, "", ""},
        {{{"finish", true}}, "1", "", {"panels"}, false, "", ""},
        {{{"finish", true}}, "e", "", {"panels", "removeQuest 3 7", "refresh"}, true, "", ""},
        {{{"plitka", true}}, "1", "", {"show GameViews.PlitkaView modal"}, false, "", ""},
        {{{"plitka", true}}, "e", "", {"removeQuest 3 7", "refresh", "show GameViews.PlitkaView modal"}, true, "", ""},
        {{{"pvpGoLater", true}}, "e", "", {"refresh"}, true, "", ""},
        {{{"noSuchFlag", true}}, "1", "", {}, false, "", ""},
        {{{"noSuchFlag", true}}, "e", "", {"refresh"}, true, "", ""},
        {{{"spaceForpostDeviation", true}}, "1", "", {"panels"}, false, "", ""},
        {{{"spaceDoLand", true}}, "1", "", {}, false, "", ""},
        {{{"dialogDied", true}}, "1", "", {"died"}, false, "", ""},
        {{{"writeUs", true}}, "1", "", {"panels"}, false, "yes", vkSupportString},
        {{{"cancelRate", true}}, "1", "", {"panels"}, false, "yes", ""},
        {{{"rateStore", true}}, "1", "", {"panels"}, false, "yes", reviewLink},
        {{{"snoozeRate", true}}, "1", "", {"panels"}, false, "", ""},
        {{{"snoozeRate", false}}, "1", "", {}, false, "", ""},
        {Record::object(), "1", "asteroid", {"show GameViews.DialogView modal"}, false, "", ""},
        {{{"finish", true}}, "1", "asteroid", {"panels"}, false, "", ""},
        {{{"toEarth", true}}, "1", "", {"show GameViews.ShuttleLandingView scene"}, false, "", ""},
    };
    const Record at{{"planetSystemId", "1"}, {"planetId", "3"}};
    start(at);
    for (const Case& c : cases) {
        const std::string label = c.flags.dump() + " " + c.dialogId + " " + c.name;
        // Some rows leave the planet and some store an answer, so both are put back before each
        // case; otherwise a row would depend on the one before it.
        GameModel::instance().setSpaceLocation(at);
        GameModel::instance().updateGalaxy();
        engine::prefs::remove("app", "rated");
        host->calls.clear();
        host->shown.clear();
        const size_t urls = driver.openedUrls().size();
        // The event's cellPosition 7 is the quest id expected in "removeQuest 3 7"; the 3 is the
        // current planet.
        const gameui::ViewResult result =
            dialog(c.flags, c.dialogId, Record{{"t", "quest"}, {"cellPosition", "7"}}, c.name);
        handleSpaceResult(host, result);
        EXPECT_EQ(host->calls, c.calls) << label;
        EXPECT_EQ(location().contains("planetId"), !c.planetCleared) << label;
        EXPECT_EQ(engine::prefs::getString("app", "rated").value_or(""), c.rated) << label;
        if (c.url.empty()) {
            EXPECT_EQ(driver.openedUrls().size(), urls) << label;
        } else {
            // The size is asserted before back() is read, so an address opened by an earlier row
            // cannot pass for this one.
            ASSERT_EQ(driver.openedUrls().size(), urls + 1) << label;
            EXPECT_EQ(driver.openedUrls().back(), c.url) << label;
        }
        // Of all these flags only spaceDoLand finishes the dialogue's event; in the other rows it
        // must stay unfinished.
        EXPECT_EQ(eventOf(result)->finished(), c.flags.contains("spaceDoLand")) << label;
    }
}

TEST_F(SpaceResults, WhatTheOpenedScreensAreGiven)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    // Kept in a variable so that its event can be compared with the one handed to the opened
    // screen.
    const gameui::ViewResult conversion = dialog(Record{{"plitka", true}});
    handleSpaceResult(host, conversion);
    ASSERT_EQ(host->shown.size(), 1u);
    EXPECT_TRUE(engine::getBool(host->shown[0].data.record, "convertion"));
    // Compares pointers: the screen has to get the dialogue's own event, not a copy with equal
    // data.
    EXPECT_EQ(std::any_cast<std::shared_ptr<GameEvent>>(host->shown[0].data.objects.at("gameEvent")),
              eventOf(conversion));

    handleSpaceResult(host, dialog(Record{{"pvpToBombs", true}}));
    ASSERT_EQ(host->shown.size(), 2u);
    // Both flags open PlitkaView, and only this key and the event tell the conversion game from
    // the other one.
    EXPECT_FALSE(host->shown[1].data.record.contains("convertion")) << "the bombing game";
    EXPECT_FALSE(host->shown[1].data.objects.count("gameEvent"));

    // No flag is set, so the type name alone selects the row. The screen gets a new quest event
    // here, not the event of the dialogue that closed.
    handleSpaceResult(host, dialog(Record::object(), "1", Record{{"t", "dialog"}}, "asteroid"));
    ASSERT_EQ(host->shown.size(), 3u);
    const auto asteroid = std::any_cast<std::shared_ptr<GameEvent>>(host->shown[2].data.objects.at("gameEvent"));
    EXPECT_EQ(engine::getString(asteroid->data(), "t"), "quest");
    EXPECT_EQ(engine::getString(asteroid->data(), "dialogId"), "0");
    EXPECT_EQ(engine::getString(asteroid->data(), "conversationId"), "2");
    EXPECT_FALSE(asteroid->running());
    EXPECT_EQ(eventsOfType("quest"), 0u) << "not stored";

    const gameui::ViewResult earth = dialog(Record{{"toEarth", true}});
    handleSpaceResult(host, earth);
    ASSERT_EQ(host->shown.size(), 4u);
    // Both cut-scene flags are switched off for this trip, while the landing before a battle asks
    // for the land animation.
    EXPECT_FALSE(host->shown[3].data.showLandAnimation);
    EXPECT_FALSE(host->shown[3].data.showLaunchAnimation);
    EXPECT_EQ(std::any_cast<std::shared_ptr<GameEvent>>(host->shown[3].data.objects.at("gameEvent")), eventOf(earth));
}

TEST_F(SpaceResults, TheDeviationsAndTheBoardingDeathKeepTheirCircumstance)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    // notSuccess is whether the dialogue's event must carry finishedNotSuccess once the result is
    // handled.
    struct Case {
        const char* flag;
        Calls calls;
        bool notSuccess;
    };
    // The two plain spaceAbordaz flags mark the event, the forpost death does not. A suffix such
    // as _47 still kills the crew but leaves the event unmarked, so the death is matched more
    // loosely than the mark.
    for (const Case& c : std::vector<Case>{{"spaceAbordazDeviation", {"panels"}, true},
                                           {"spaceAbordazDied", {"died"}, true},
                                           {"spaceForpostDied", {"died"}, false},
                                           {"spaceAbordazDied_47", {"died"}, false}}) {
        host->calls.clear();
        const gameui::ViewResult result = dialog(Record{{c.flag, true}});
        handleSpaceResult(host, result);
        EXPECT_EQ(host->calls, c.calls) << c.flag;
        EXPECT_EQ(engine::getBool(eventOf(result)->data(), "finishedNotSuccess"), c.notSuccess) << c.flag;
    }
}

TEST_F(SpaceResults, BadResultsEndWithOneLine)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    // Opened after start, so lines written while the game is set up are not counted.
    engine::LogCapture log;
    gameui::ViewResult bare;
    bare.fromView = "GameViews.DialogView";
    handleSpaceResult(host, bare);
    // Differs from bare in having a transition, but one whose record is taken away: first no
    // transition at all, then a transition without data. Only the copy is changed.
    gameui::ViewResult noData = bare;
    noData.transitionData = Resource::newWithData(nullptr);
    noData.transitionData->_data.reset();
    handleSpaceResult(host, noData);
    // No template of the home system fits these probes.
    handleSpaceResult(host, dialog(Record{{"spaceBattleAbordaz", true}}));
    handleSpaceResult(host, dialog(Record{{"spaceBattleFreeze", true}}));
    // The same request as in the test of the homeNews template, except for a key that no template
    // has.
    handleSpaceResult(
        host,
        dialog(Record{
            {"spaceReturnAndEvent", true}, {"eventKey", "noSuchKey"}, {"eventType", "researchPlanet"}, {"psId", "1"}}));
    gameui::ViewResult other;
    other.fromView = "GameViews.ConfirmationView";
    handleSpaceResult(host, other);
    EXPECT_TRUE(host->calls.empty()) << testing::PrintToString(host->calls);
    // Six results go in and five lines come out, one for each DialogView result, which leaves none
    // for the one from ConfirmationView.
    EXPECT_EQ(log.lines().size(), 5u) << testing::PrintToString(log.lines());
    EXPECT_EQ(eventsOfType("battle"), 0u);
}

TEST_F(SpaceResults, AProbeThatFitsStartsItsBattle)
{
    // A place whose templates include a battle for this probe, unlike the home system used for the
    // failing probes above.
    start(Record{{"planetSystemId", "2"}, {"planetId", "2"}});
    handleSpaceResult(host, dialog(Record{{"spaceBattleAnubis", true}}));
    EXPECT_EQ(host->calls, Calls({"show GameViews.BattleView scene"}));
    ASSERT_EQ(eventsOfType("battle"), 1u);
    // Taken from what the view was given, so the checks below cover the event the battle really
    // runs on.
    const auto battle = std::any_cast<std::shared_ptr<GameEvent>>(host->shown[0].data.objects.at("gameEvent"));
    EXPECT_EQ(engine::getString(engine::getRecord(battle->data(), "params"), "text"), "ps2_p2_b1");
    // The template's initParams sit inside params and have to be repeated at the top level of the
    // event.
    EXPECT_EQ(engine::getRecord(battle->data(), "initParams"),
              engine::getRecord(engine::getRecord(battle->data(), "params"), "initParams"));

    // The same template through the landing: the cut-scene plays first.
    host->calls.clear();
    // The flag asks for the landing, while the probe to match sits in the dialogue event's own
    // data.
    handleSpaceResult(
        host, dialog(Record{{"spaceBattleForpost", true}}, "1", Record{{"t", "dialog"}, {"spaceBattleAnubis", true}}));
    EXPECT_EQ(host->calls, Calls({"show GameViews.ShuttleLandingView scene"}));
    // Read with back() because shown still holds the battle view of the first part.
    EXPECT_TRUE(host->shown.back().data.showLandAnimation);
}

TEST_F(SpaceResults, AReturnWithAnEventStartsTheTemplateFound)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    handleSpaceResult(
        host,
        dialog(Record{
            {"spaceReturnAndEvent", true}, {"eventKey", "homeNews"}, {"eventType", "researchPlanet"}, {"psId", "1"}}));
    EXPECT_TRUE(host->calls.empty()) << "only a battle changes the scene";
    ASSERT_EQ(eventsOfType("researchPlanet"), 1u);
    // The event just started is the last in the list; the count asserted above guarantees that
    // there is one.
    const auto& event = GameModel::instance().events->events().back();
    EXPECT_EQ(engine::getString(engine::getRecord(event->data(), "params"), "dialogId"), "2");
    // The started event notes that it came out of a dialogue.
    EXPECT_EQ(engine::getString(engine::getRecord(event->data(), "initParams"), "fromType"), "dialog");
}

TEST_F(SpaceResults, TheLandingBattleOfAGeneratedPlanetIsConfirmedFirst)
{
    atGeneratedEnemy();
    // A copy of the location, needed because closing the confirmation below leaves the planet.
    const Record at = location();
    handleSpaceResult(host, dialog(Record{{"pvpToBattle", true}}));
    ASSERT_EQ(host->calls, Calls({"show GameViews.ConfirmationView modal"}));
    // Copied out of shown, so the callback stays usable whatever is appended to that list later.
    const gameui::ShowViewParams confirm = host->shown[0];
    EXPECT_EQ(engine::getString(confirm.data.record, "category"), "battle");
    const Record battleData = engine::getRecord(confirm.data.record, "battleData");
    EXPECT_EQ(engine::getString(battleData, "text"), "");
    EXPECT_FALSE(engine::getRecord(battleData, "enemies").empty());

    // The landing waits for this choice: until the button is pressed only the confirmation was
    // recorded. The army must hold the same enemies that were displayed, and the planet stays
    // current.
    confirm.data.buttonCallback(Record{{"action", "battle"}});
    EXPECT_EQ(host->calls.back(), "landToPvp");
    EXPECT_EQ(engine::getRecord(host->armies.back(), "enemies"), engine::getRecord(battleData, "enemies"));
    EXPECT_EQ(location(), at);
    // An empty record stands for closing without a button. The same callback is used a second
    // time, so it must not use up what it holds.
    confirm.data.buttonCallback(Record::object());
    EXPECT_EQ(host->calls.back(), "refresh") << "closed without a choice: the planet is left";
    EXPECT_FALSE(location().contains("planetId"));

    // The closed confirmation cleared the planet, and the boarding below needs it to be current
    // again.
    GameModel::instance().setSpaceLocation(at);
    GameModel::instance().updateGalaxy();
    host->calls.clear();
    handleSpaceResult(host, dialog(Record{{"pvpBattleAbordaz", true}}));
    // Boarding goes straight to the host, with no confirmation in between.
    EXPECT_EQ(host->calls, Calls({"abordaz"}));
}

TEST_F(SpaceResults, TheTileGamesBattleCarriesItsHandicaps)
{
    atGeneratedEnemy();
    gameui::ViewResult game;
    game.fromView = "GameViews.PlitkaView";
    // The handicaps won in the game travel in three steps: this result, then the battleData of the
    // confirmation, then the army given to doLandToPvp. The checks below look at the second and
    // the third.
    game.params = Record{{"success", true}, {"receivedBattleData", {{"enemy_life_-10", true}}}};
    handleSpaceResult(host, game);
    ASSERT_EQ(host->calls, Calls({"show GameViews.ConfirmationView modal"}));
    const Record battleData = engine::getRecord(host->shown[0].data.record, "battleData");
    EXPECT_EQ(engine::getRecord(battleData, "receivedBattleData"), Record({{"enemy_life_-10", true}}));
    host->shown[0].data.buttonCallback(Record{{"action", "battle"}});
    ASSERT_EQ(host->armies.size(), 1u);
    EXPECT_EQ(engine::getRecord(host->armies[0], "receivedBattleData"), Record({{"enemy_life_-10", true}}));

    // Without a current planet (a gas-giant quest left it) nothing follows; at a catalogue planet one line.
    host->calls.clear();
    // Only the planet is dropped and the system stays, so the next call meets a system without a
    // current planet.
    clearSpacePlanet();
    GameModel::instance().updateGalaxy();
    handleSpaceResult(host, game);
    EXPECT_TRUE(host->calls.empty());
    // A catalogue planet is no generated one, so no battle is offered: the map is refreshed, the
    // planet left and one line logged.
    GameModel::instance().setSpaceLocation(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    GameModel::instance().updateGalaxy();
    engine::LogCapture log;
    handleSpaceResult(host, game);
    EXPECT_EQ(host->calls, Calls({"refresh"}));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(location().contains("planetId"));
}

TEST_F(SpaceResults, TheCrewDiesIntoTheTrophiesAndTheShipGoesHome)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    const auto ship = std::dynamic_pointer_cast<GameShip>(GameModel::instance().getShip());
    // Pointers to the ship's live lists, so after the call they show what the handler did to them.
    ObjectList* crew = ship->stock()->listNamed("spacesuits");
    ObjectList* trophies = ship->stock()->listNamed("trophies");
    ASSERT_TRUE(crew && trophies);
    // The first house's crew, one of them wounded.
    ASSERT_TRUE(ship->buildings()->generateFirstBuildings({"1"}));
    ASSERT_EQ(crew->size(), 3u);
    const ResourceType* life = ResourceTypes::type("features", "life");
    ASSERT_TRUE(crew->front()->hasCurrentOption(life));
    // Life 1 makes one unit differ from the rest, so the zeros expected below have to be written
    // over a wounded unit as well as healthy ones.
    crew->front()->setCurrentValueForOption(Record(1), life);
    // Copies the list of pointers, because the handler empties the original; the units themselves
    // are the same objects and can be looked up among the trophies.
    const ObjectList before = *crew;
    const size_t trophiesBefore = trophies->size();
    // Sent with "e" on purpose: an ordinary row would then also leave the planet and refresh,
    // which would add calls and drop planetId.
    handleSpaceResult(host, dialog(Record{{"baseDiedSoldiers", true}}, "e"));
    EXPECT_EQ(host->calls, Calls({"show GameViews.PlanetView scene"})) << "the gas-giant rule leaves it alone";
    EXPECT_EQ(engine::getString(host->shown[0].data.record, "showSubview"), "house");
    EXPECT_EQ(host->shown[0].time, 200);
    EXPECT_TRUE(crew->empty());
    // Three suits in the crew, so the trophies grow by three.
    ASSERT_EQ(trophies->size(), trophiesBefore + before.size());
    for (const GameObjectPtr& unit : before) {
        EXPECT_NE(std::find(trophies->begin(), trophies->end(), unit), trophies->end());
        for (const char* option : {"armor", "life"}) {
            const ResourceType* type = ResourceTypes::type("features", option);
            ASSERT_TRUE(unit->hasCurrentOption(type)) << option;
            // An unreadable value turns into -1 and fails, so it cannot pass for the expected 0.
            EXPECT_EQ(engine::readNumber(unit->getCurrentObjectForOption(type)->getValue()).value_or(-1), 0) << option;
        }
    }
    // The crew died at planet 3, but the location ends in hole 1 of planet 2.
    EXPECT_EQ(location(), Record({{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}}));
}

TEST_F(SpaceResults, APumpWonRaisesItsResearchAndLeavesIt)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "1"}, {"holeIds", true}, {"holeId", "1"}});
    // Held to the end of the test, because pomps points into the planet this cursor owns.
    const auto cursor = GameModel::instance().getGalaxy();
    ASSERT_TRUE(cursor && cursor->planet);
    // get_if gives null when the planet holds another kind of value. An empty map is refused as
    // well, since the loops below would then pass without checking anything.
    const auto* pomps = std::get_if<std::map<std::string, GameObjectPtr>>(cursor->planet->pomps());
    ASSERT_TRUE(pomps && !pomps->empty());
    const ResourceType* researched = ResourceTypes::type("features", "researched");
    std::map<std::string, double> before;
    for (const auto& [id, pomp] : *pomps) {
        const Resource* value = pomp->getCurrentObjectForOption(researched);
        // A pump that has no such option yet counts as 0, so it is expected at 1 after the win.
        before[id] = value ? engine::readNumber(value->getValue()).value_or(0) : 0;
    }
    handleSpaceResult(host, dialog(Record{{"spacePompFinishSuccess", true}}));
    EXPECT_EQ(host->calls, Calls({"refresh"}));
    // The win raises all pumps of the planet, each by exactly one.
    for (const auto& [id, pomp] : *pomps) {
        const Resource* value = pomp->getCurrentObjectForOption(researched);
        ASSERT_TRUE(value) << id;
        EXPECT_EQ(engine::readNumber(value->getValue()).value_or(0), before[id] + 1) << id;
    }
    // Only holeId is gone: the ship has left the hole but is still at the planet and its list of
    // holes.
    EXPECT_EQ(location(), Record({{"planetSystemId", "1"}, {"planetId", "1"}, {"holeIds", true}}));
}

} // namespace
