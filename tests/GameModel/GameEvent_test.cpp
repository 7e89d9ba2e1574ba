/*
 * Follows single game events from start to end on the virtual clock and checks the messages they
 * send, the timers they register and the data they leave behind. An event is created and added
 * through the events manager, gets its callback, and is then started; running the clock makes it
 * tick until it finishes or is deleted. Events without a callback report through the side menu's
 * badges instead.
 */
#include "GameModel/EventsFixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;
using eventsfixture::MessageLog;

class GameEventTest : public eventsfixture::EventsTest {};

TEST_F(GameEventTest, AnOverdueEventFinishesAtItsStartWithoutAStartMessage)
{
    // Started 10 s ago with a length of 4 s, so the time was up 6 s before start() is called.
    auto event = events().addEvent(events().newEvent(timed("fly", 10, 4)));
    MessageLog log;
    // Set before start(), because start() already sends messages.
    event->_timerCallBack = log.callback();
    event->start();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"finish"}));
    EXPECT_TRUE(event->finished());
    EXPECT_TRUE(engine::getBool(event->data(), "notify"));
    EXPECT_EQ(clock().eventTimersCount(), 0u);
    EXPECT_TRUE(events().events().empty());
}

TEST_F(GameEventTest, StartingTwiceRegistersOneTimerAndReportsTwice)
{
    // 100 of 600 s are gone, which leaves the 500 s in the messages below.
    auto event = events().addEvent(events().newEvent(timed("mailPresent", 100, 600)));
    MessageLog log;
    event->_timerCallBack = log.callback();
    event->start();
    event->start();
    EXPECT_EQ(clock().eventTimersCount(), 1u);
    // A restarted event shows 0 % until its first tick, whatever part of its time is gone.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start", "progress 0 500", "start", "progress 0 500"}));
    EXPECT_TRUE(event->running());
}

TEST_F(GameEventTest, OnlyATrueFinishedFlagSurvivesWrapping)
{
    struct Case {
        Record finished;
        bool kept;
    };
    for (const Case& c :
         {Case{true, true}, Case{false, false}, Case{Record(), false}, Case{"true", false}, Case{1, false}}) {
        Record data{{"t", "quest"}};
        // A null case leaves the key out altogether instead of storing a null.
        if (!c.finished.is_null()) {
            data["finished"] = c.finished;
        }
        EXPECT_EQ(GameEvent::newWithData(data)->finished(), c.kept) << c.finished.dump();
    }
    // Data that is not a record is replaced by a fresh one holding just the flag.
    EXPECT_EQ(GameEvent::newWithData(Record("not a record"))->data(), (Record{{"finished", false}}));
}

TEST_F(GameEventTest, ATickReportsTheShareOfTheTimeGoneAndTheEventEndsOnTheClock)
{
    // 600 s long, 150 s gone at the first tick.
    auto event = events().addEvent(events().newEvent(timed("mailPresent", 149, 600)));
    MessageLog log;
    event->_timerCallBack = log.callback();
    event->start();
    log.lines.clear();
    run(1);
    // 149 s before the start and 1 s run make 150 of 600: 25 %, with 450 s left.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"progress 25 450"}));
    EXPECT_EQ(event->leftSeconds(), 450);
    run(450);
    EXPECT_EQ(log.lines.back(), "finish");
    EXPECT_EQ(log.lines[log.lines.size() - 2], "progress 100 0");
    EXPECT_TRUE(event->finished());
    EXPECT_FALSE(event->running());
    EXPECT_EQ(event->leftSeconds(), 0);
}

TEST_F(GameEventTest, ChildrenAreRaisedOneATickAndWhatWaitsIsSentAtTheEnd)
{
    // alarmTime counts the seconds left, not the seconds gone. In an event of 20 s, child a with
    // 10 is due after 10 s and child b with 5 after 15 s.
    const Record children = Record::array(
        {Record{{"id", "a"}, {"circs", {{"alarmTime", 10}}}}, Record{{"id", "b"}, {"circs", {{"alarmTime", 5}}}},
         Record{{"id", "c"}, {"circs", {{"alarmTime", 0}}}}, Record{{"id", "d"}, {"circs", {{"alarmTime", 0}}}},
         Record{{"id", "never"}}});
    auto event =
        events().addEvent(events().newEvent(timed("quest", 0, 20, Record{{"results", {{"events", children}}}})));
    MessageLog log;
    // Progress comes with every tick and would bury the other messages, so it is filtered out
    // before the log.
    event->_timerCallBack = [&](EventProgressMessage& message) {
        if (!message.progress) {
            log.callback()(message);
        }
    };
    event->start();
    run(9);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start"}));
    run(1);
    EXPECT_EQ(log.lines.back(), "child a");
    run(5);
    EXPECT_EQ(log.lines.back(), "child b");
    // A child handed to the callback leaves the event's data: a and b are gone, three remain.
    EXPECT_EQ(event->data()["results"]["events"].size(), 3u);
    run(5);
    // The last tick raises c; d and the child without an alarm time are handed over with the end.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"start", "child a", "child b", "child c", "child d", "child never", "finish"}));
}

TEST_F(GameEventTest, WithoutAScreenAChildBadgesItsParentsButtonsAtItsVerySecond)
{
    const Record children = Record::array({Record{{"id", "gift"}, {"circs", {{"alarmTime", 5}}}}});
    auto event = events().addEvent(
        events().newEvent(timed("moneyBoxPresent", 0, 10, Record{{"results", {{"events", children}}}})));
    event->start();
    run(4);
    EXPECT_TRUE(badges->badges.empty());
    run(1);
    EXPECT_EQ(badges->badges, (std::vector<std::string>{"shop:on"}));
    EXPECT_EQ(engine::getString(badges->lastEvent->data(), "id"), "gift");
    run(1);
    EXPECT_EQ(badges->badges.size(), 1u);
    // Unlike a child sent to a callback, one that only raised a badge stays in the event's data.
    EXPECT_EQ(event->data()["results"]["events"].size(), 1u);

    // A second that the clock skips raises no badge.
    auto other = events().addEvent(
        events().newEvent(timed("moneyBoxPresent", 0, 10, Record{{"results", {{"events", children}}}})));
    other->start();
    run(4);
    // The clock jumps from 4 s to 7 s, so the time left goes from 6 to 3 and is never exactly the
    // 5 of the alarm.
    closedSeconds += 2;
    run(1);
    EXPECT_EQ(badges->badges.size(), 1u);
}

// dataForSave changes the event itself, so the circumstances must be used before the first save.
TEST_F(GameEventTest, SavingDropsTheCircumstancesForGood)
{
    auto event = GameEvent::newWithData(Record{{"t", "quest"}, {"circs", {{"circs", {{"planet", "yes"}}}}}});
    const Record saved = event->dataForSave();
    EXPECT_FALSE(saved.contains("circs"));
    EXPECT_FALSE(event->data().contains("circs"));
    EXPECT_EQ(saved["t"], "quest");
}

TEST_F(GameEventTest, DeletingARunningEventStopsItsTimerAndAppliesNothing)
{
    // Finishing the flight would apply this destination to the events manager's space, which makes
    // a late finish visible.
    const Record destination{{"planetSystemId", "1"}, {"planetId", "4"}};
    auto event =
        events().addEvent(events().newEvent(timed("fly", 0, 4, Record{{"results", {{"space", destination}}}})));
    event->start();
    event->deleteEventAndSave();
    EXPECT_EQ(clock().eventTimersCount(), 0u);
    EXPECT_TRUE(events().events().empty());
    // Runs well past the 4 s of the flight, so a timer still alive would have fired.
    run(10);
    EXPECT_FALSE(event->finished());
    EXPECT_EQ(events().space(), Record::object());
}

TEST_F(GameEventTest, FinishingAnUntimedEventWritesNoNotifyMark)
{
    // No times in the data means no timer: the event stays open until finish() is called, and the
    // notify mark of timed events is missing.
    auto quest = events().addEvent(events().newEvent(Record{{"t", "quest"}, {"dialogId", "7"}}));
    quest->start();
    EXPECT_EQ(clock().eventTimersCount(), 0u);
    EXPECT_FALSE(quest->finished());
    quest->finish();
    EXPECT_TRUE(quest->finished());
    EXPECT_FALSE(quest->data().contains("notify"));
    EXPECT_TRUE(events().events().empty());
}

} // namespace
