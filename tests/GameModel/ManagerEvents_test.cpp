/*
 * These tests drive the event list as the game does: records are written to the "Events" save or
 * added live, a virtual clock is moved by run() or restartAfter(), and the list, the player's
 * location and the save are compared afterwards. An event enters the list through startGame() from
 * the save, or through newEvent() followed by addEvent(). Finishing it applies its results and
 * tidies the list, and what remains is written back. The location and the quest storage live
 * beside the events in the same save, so many cases check both halves together.
 */
#include "GameModel/EventsFixture.hpp"

#include "BusinessLayer/GameObjects/ActiveEvents.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::readSave;
using fixture::writeSave;

// Only adds record and list helpers. The clock, the model and the badge recorder come from the
// base fixture.
class ManagerEventsTest : public eventsfixture::EventsTest {
protected:
    // Builds a flight of 4 seconds that began `ago` seconds before now. With ago = 100 it is 96
    // seconds overdue, with 0 it still needs run(4). The destination sits under results.space,
    // from where the finish copies it to the player's location.
    Record flight(int64_t ago, const Record& destination)
    {
        return timed("fly", ago, 4, Record{{"results", {{"space", destination}}}});
    }
    std::vector<std::string> types()
    {
        // Keeps list order, so comparisons against this vector check the order of events as well
        // as which ones are present.
        std::vector<std::string> out;
        for (const auto& event : events().events()) {
            out.push_back(event->type());
        }
        return out;
    }
};

TEST_F(ManagerEventsTest, OverdueFlightsEndAtTheStartAndARunningPresentGoesOn)
{
    // Both flights last 4 seconds and left 100 and 50 seconds ago, so both are over at load. The
    // present has used 10 of its 600 seconds. The flights end in list order, so planet "5" is the
    // location that stays.
    writeSave("Events", Record{{"events", Record::array({flight(100, {{"planetSystemId", "2"}, {"planetId", "3"}}),
                                                         flight(50, {{"planetSystemId", "2"}, {"planetId", "5"}}),
                                                         timed("mailPresent", 10, 600, Record{{"presentId", "7"}})})},
                               {"storage", {{"space", {{"planetSystemId", "1"}}}, {"quests", {{"seen", 2}}}}}});
    events().startGame();
    EXPECT_EQ(types(), (std::vector<std::string>{"mailPresent"}));
    EXPECT_TRUE(events().events().front()->running());
    // The second flight's destination, in planet system "1" as every loaded game starts.
    EXPECT_EQ(events().space(), (Record{{"planetSystemId", "1"}, {"planetId", "5"}}));
    EXPECT_EQ(events().storage()["quests"], (Record{{"seen", 2}}));
    // Loading also rewrites the save: the ended flights must be gone from the file, or the next
    // start would apply their results again.
    const auto saved = readSave("Events");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["events"].size(), 1u);
    EXPECT_EQ((*saved)["storage"]["quests"], (Record{{"seen", 2}}));
}

TEST_F(ManagerEventsTest, NoSaveMeansNoEventsAndTheHomeSystem)
{
    events().startGame();
    EXPECT_TRUE(events().events().empty());
    // The location has no planetId here, because without a save the player is in the system as a
    // whole.
    EXPECT_EQ(events().space(), (Record{{"planetSystemId", "1"}}));
}

TEST_F(ManagerEventsTest, ALandedFlightMovesThePlayerAndIsGoneFromTheSaveForGood)
{
    events().startGame();
    const Record destination{{"planetSystemId", "1"}, {"planetId", "4"}, {"holeIds", true}, {"holeId", "2"}};
    auto fly = events().addEvent(events().newEvent(flight(0, destination)));
    // start() is what saves the listed flight, so the file holds one event before any time has
    // passed.
    fly->start();
    EXPECT_EQ((*readSave("Events"))["events"].size(), 1u);
    run(4);
    EXPECT_TRUE(fly->finished());
    EXPECT_EQ(events().space(), destination);
    EXPECT_TRUE(events().events().empty());
    // The file drops the flight with the last event, and keeps the new location.
    const auto saved = readSave("Events");
    ASSERT_TRUE(saved);
    // An empty list is saved by leaving the "events" key out, not by writing an empty array.
    EXPECT_FALSE(saved->contains("events"));
    EXPECT_EQ((*saved)["storage"]["space"], destination);

    // An hour later the flight must not be replayed: the list stays empty and the location is the
    // landed one.
    restartAfter(3600);
    EXPECT_TRUE(events().events().empty());
    EXPECT_EQ(events().space(), destination);
}

// A destination without a planetId is a whole system. While such a flight is under way the save
// must stay exactly as it was, so neither the flight nor the cleared location reaches the file
// before the landing.
TEST_F(ManagerEventsTest, DuringAFlightToAWholeSystemTheFileKeepsWhatItHad)
{
    events().startGame();
    events().saveEvents();
    const auto before = readSave("Events");
    ASSERT_TRUE(before);
    // The location is emptied in memory only. If start() saved now, the file would lose its last
    // good location and the comparison with `before` would fail.
    events().space() = Record::object();
    auto fly = events().addEvent(events().newEvent(flight(0, {{"planetSystemId", "0"}})));
    fly->start();
    EXPECT_EQ(readSave("Events"), before);
    run(4);
    // After the 4 seconds the landing writes the destination, and from here the file differs from
    // `before`.
    EXPECT_EQ((*readSave("Events"))["storage"]["space"], (Record{{"planetSystemId", "0"}}));
}

TEST_F(ManagerEventsTest, ATimedEventEndsAcrossARestartAndItsPresentWaitsForTheShop)
{
    events().startGame();
    auto present = events().addEvent(events().newEvent(timed("mailPresent", 0, 600, Record{{"presentId", "3"}})));
    present->start();
    // 100 seconds of play and 700 seconds closed make 800, more than the 600 the present waits, so
    // it ends during the restart and not while the clock runs.
    run(100);
    restartAfter(700);
    ASSERT_EQ(types(), (std::vector<std::string>{"mailPresent"}));
    auto restored = events().events().front();
    // A finished present stays listed until it is marked "checked". Dropping it at load would lose
    // the gift.
    EXPECT_TRUE(restored->finished());
    EXPECT_TRUE(engine::getBool(restored->data(), "notify"));
    // Exactly one badge call is expected, so a restart must not announce the same present twice.
    EXPECT_EQ(badges->badges, (std::vector<std::string>{"shop:on"}));
    // Opened in the shop: the next tidy-up removes it and clears the badge.
    restored->data()["checked"] = true;
    events().checkFinishedEventsAndNotify();
    EXPECT_TRUE(events().events().empty());
    EXPECT_EQ(badges->badges.back(), "shop:off");
    EXPECT_FALSE(readSave("Events")->contains("events"));
    restartAfter(10);
    EXPECT_TRUE(events().events().empty());
}

TEST_F(ManagerEventsTest, DamagedRecordsAreDroppedWithOneLineAndTheRestLoads)
{
    // Eight records, of which five are damaged: the bare 42, the flight with text for times, the
    // battle with a text start time, the numeric type and the quest with a number for results. An
    // unknown type is not damage, so "somethingNew" stays along with the quest and the present.
    writeSave(
        "Events",
        Record{{"events",
                Record::array({42, Record{{"t", "fly"}, {"times", "soon"}},
                               Record{{"t", "battle"}, {"times", {{"startTime", "x"}}}}, Record{{"t", 7}},
                               Record{{"t", "quest"}, {"results", 3}}, Record{{"t", "somethingNew"}, {"uniqId", "5"}},
                               Record{{"t", "quest"}, {"dialogId", "2"}}, timed("mailPresent", 0, 60)})}});
    engine::LogCapture log;
    events().startGame();
    EXPECT_EQ(types(), (std::vector<std::string>{"somethingNew", "quest", "mailPresent"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("5 damaged"), std::string::npos) << log.lines()[0];

    log.clear();
    // A new manager gives an empty list, so nothing loaded above can hide what the second save
    // does. The log is cleared first for the same reason.
    model().events = std::make_shared<ManagerEvents>();
    // A save that is valid but no record falls back to the start state, again with a single log
    // line.
    writeSave("Events", Record("garbage"));
    events().startGame();
    EXPECT_TRUE(events().events().empty());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(events().space(), (Record{{"planetSystemId", "1"}}));
}

// Types differ in what happens after the finish: the demounted converter waits until it is
// checked, while the converter upgrade and the quest leave the list at once.
TEST_F(ManagerEventsTest, TheTidyUpKeepsUncollectedOutcomesUntilChecked)
{
    events().startGame();
    auto loot = events().addEvent(events().newEvent(Record{{"t", "demountConverter"}, {"uniqId", "12"}}));
    auto birth = events().addEvent(events().newEvent(Record{{"t", "upgradeConverter"}, {"uniqId", "13"}}));
    auto quest = events().addEvent(events().newEvent(Record{{"t", "quest"}}));
    // finish() tidies by itself, so no separate call to checkFinishedEventsAndNotify() is needed
    // before the list is compared.
    loot->finish();
    birth->finish();
    EXPECT_EQ(types(), (std::vector<std::string>{"demountConverter", "quest"}));
    loot->data()["checked"] = true;
    events().checkFinishedEventsAndNotify();
    EXPECT_EQ(types(), (std::vector<std::string>{"quest"}));
    EXPECT_EQ((*readSave("Events"))["events"].size(), 1u);
    // A second finish only tidies.
    quest->finish();
    quest->finish();
    EXPECT_TRUE(events().events().empty());
}

TEST_F(ManagerEventsTest, DeletingAndUpdatingSaveOnlyWhatIsListed)
{
    events().startGame();
    // newEvent() alone does not list the event. Deleting one that is not listed must not even
    // create a save file.
    auto stray = events().newEvent(Record{{"t", "quest"}});
    events().deleteEventAndSave(*stray);
    EXPECT_FALSE(readSave("Events"));
    auto quest = events().addEvent(events().newEvent(Record{{"t", "quest"}, {"dialogId", "4"}}));
    // The new params are laid over the record: "conversationId" is added and "dialogId" goes from
    // "4" to "5". The change is saved at once.
    events().updateEventWithParams(*quest, Record{{"conversationId", "9"}, {"dialogId", "5"}});
    EXPECT_EQ((*readSave("Events"))["events"][0]["conversationId"], "9");
    EXPECT_EQ((*readSave("Events"))["events"][0]["dialogId"], "5");
    events().deleteEventAndSave(*quest);
    EXPECT_TRUE(events().events().empty());
    EXPECT_FALSE(readSave("Events")->contains("events"));
}

TEST_F(ManagerEventsTest, ViewsOfTheList)
{
    events().startGame();
    // The battle is first in the list but already finished, so it must not be picked as the active
    // event.
    auto battle = events().addEvent(events().newEvent(Record{{"t", "battle"}, {"finished", true}}));
    auto quest = events().addEvent(events().newEvent(Record{{"t", "quest"}}));
    auto first = events().addEvent(events().newEvent(Record{{"t", "fly"}}));
    auto second = events().addEvent(events().newEvent(Record{{"t", "fly"}}));
    auto upgrade = events().addEvent(events().newEvent(Record{{"t", "upgrade"}, {"uniqId", "77"}}));
    auto mail = events().addEvent(events().newEvent(Record{{"t", "mailPresent"}}));
    auto unknown = events().addEvent(events().newEvent(Record{{"t", "mystery"}}));

    EXPECT_EQ(events().dataForView("ShipView").activeEvent, quest);
    const EventsView space = events().dataForView("SpaceScene");
    // With two flights listed, the later one is the one shown.
    EXPECT_EQ(space.flyEvent, second);
    ASSERT_TRUE(space.viewInfo);
    // viewInfo is a copy of the location. The next lines write a planetId into one view and check
    // that the manager's own record does not change.
    EXPECT_EQ(*space.viewInfo, (Record{{"planetSystemId", "1"}}));
    (*events().dataForView("SpaceScene").viewInfo)["planetId"] = "9";
    EXPECT_EQ(events().space(), (Record{{"planetSystemId", "1"}}));
    const EventsView info = events().dataForView("InfoView");
    EXPECT_EQ(info.lists.size(), 6u);
    EXPECT_EQ(info.lists.at("upgradeEvents"), (EventList{upgrade}));
    // All six lists exist even when no event belongs to them, so a view can use at() without
    // checking for the key.
    EXPECT_TRUE(info.lists.at("repairConverterEvents").empty());
    EXPECT_EQ(events().dataForView("Mails").lists.at("mailPresent"), (EventList{mail}));
    const EventsView other = events().dataForView("Elsewhere");
    EXPECT_TRUE(other.lists.empty());
    EXPECT_FALSE(other.viewInfo || other.flyEvent || other.activeEvent);

    // The live objects find their running jobs by their unique id.
    EXPECT_EQ(findInfoViewEvent("upgradeEvents", "77"), upgrade);
    EXPECT_EQ(findInfoViewEvent("upgradeEvents", "78"), nullptr);
    // Lookup must also survive a model without an events manager and then give null.
    model().events.reset();
    EXPECT_EQ(findInfoViewEvent("upgradeEvents", "77"), nullptr);
}

TEST_F(ManagerEventsTest, ALandingMovesThePlayerWithoutBeingListed)
{
    events().startGame();
    const Record hole{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}};
    auto landing = events().newEvent(Record{{"t", "landing"}, {"results", {{"space", hole}}}});
    // The landing is never added to the list, yet finish() still moves the player and saves the
    // new location.
    landing->finish();
    EXPECT_EQ(events().space(), hole);
    EXPECT_EQ((*readSave("Events"))["storage"]["space"], hole);
    // A landing without a destination leaves the player where he is.
    events().newEvent(Record{{"t", "landing"}})->finish();
    EXPECT_EQ(events().space(), hole);
}

} // namespace
