// Timed gift presents on a virtual clock, over a small shop file of our own.
#include "GameModel/EventsFixture.hpp"
#include "GameModel/ManagerMails.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using engine::Record;
using eventsfixture::EventsTest;

// A present's price is the time it waits, given in seconds.
Record present(const std::string& id, int seconds)
{
    return Record{{"id", id}, {"price", {{"seconds", seconds}}}};
}

// Wraps the groups in the nesting under which the mails manager looks for them: surprises, then
// objects.
Record shopWith(const Record& groups)
{
    return Record{{"surprises", {{"objects", groups}}}};
}

// The first group has two presents, so that a group's first can be told from the rest. The last
// has no "objects" and must start nothing.
const Record kShop = shopWith(Record::array({
    Record{{"id", "presents"}, {"objects", Record::array({present("1", 600), present("2", 900)})}},
    Record{{"id", "sciencebox"}, {"objects", Record::array({present("sciencebox", 1200)})}},
    Record{{"id", "promocode"}},
}));

class MailsTest : public EventsTest {
protected:
    // The base SetUp runs first because it creates the model that receives the mails manager. The
    // shop file must exist before a test calls startGame() on the mails.
    void SetUp() override
    {
        EventsTest::SetUp();
        model().mails = std::make_shared<ManagerMails>();
        res.write("initData/Shop_v3.json", kShop);
    }

    // presentId -> seconds it waits, over every mail event.
    std::map<std::string, double> waits()
    {
        std::map<std::string, double> out;
        // The view is a named local because lists[...] returns a reference into it. Looping over a
        // temporary view's list would read destroyed memory.
        EventsView view = events().dataForView("Mails");
        for (const auto& event : view.lists["mailPresent"]) {
            // Two events for one present would collapse into one key here, so this map alone
            // cannot reveal a duplicate.
            out[engine::getId(event->data(), "presentId")] = engine::getNumber(event->data()["times"], "progressTime");
        }
        return out;
    }
    size_t ready()
    {
        size_t count = 0;
        EventsView view = events().dataForView("Mails");
        for (const auto& event : view.lists["mailPresent"]) {
            // Finished but unopened presents stay listed, which is why they can be counted here.
            count += event->finished() ? 1 : 0;
        }
        return count;
    }

    fixture::ScopedResourceDir res;
};

TEST_F(MailsTest, AFirstStartRunsEveryPresentAndTheFirstOfEachGroupIsSoonReady)
{
    events().startGame();
    model().mails->startGame();
    // The first present of each group waits 2 seconds in place of its own 600 or 1200, while
    // present "2" keeps its full 900.
    EXPECT_EQ(waits(), (std::map<std::string, double>{{"1", 2}, {"2", 900}, {"sciencebox", 2}}));
    EXPECT_TRUE(badges->badges.empty());
    run(2);
    EXPECT_EQ(ready(), 2u);
    ASSERT_FALSE(badges->badges.empty());
    EXPECT_EQ(badges->badges.back(), "shop:on");
}

TEST_F(MailsTest, PresentsSurviveARestartAndAreNeverStartedTwice)
{
    events().startGame();
    model().mails->startGame();
    run(3);
    // Closed for longer than present "2" waits: it is ready when the events come back.
    restartAfter(1000);
    // The restart has already brought the saved presents back. Starting the mails on top of them
    // must find each one and add none.
    model().mails->startGame();
    EXPECT_EQ(waits().size(), 3u);
    EXPECT_EQ(ready(), 3u);
    // Counts the saved array itself, where a present started twice would show up as a fourth
    // entry.
    EXPECT_EQ(fixture::readSave("Events")->at("events").size(), 3u);
}

TEST_F(MailsTest, AnOpenedPresentStartsAgainWithItsFullWait)
{
    events().startGame();
    model().mails->startGame();
    run(2);
    EventsView view = events().dataForView("Mails");
    for (const auto& event : view.lists["mailPresent"]) {
        if (engine::getId(event->data(), "presentId") == "1") {
            // Marking it as checked lets the next tidy-up drop it. Present "sciencebox" is ready
            // too but stays, as it was not opened.
            event->data()["checked"] = true;
        }
    }
    events().checkFinishedEventsAndNotify();
    EXPECT_EQ(waits().count("1"), 0u);
    ASSERT_TRUE(model().mails->startMailPresent(present("1", 600)));
    // The short first wait of 2 seconds is given only by startGame(). Started again, the present
    // waits its 600.
    EXPECT_EQ(waits().at("1"), 600);
}

TEST_F(MailsTest, OnlyTheFirstGroupOfANameCountsAndMissingGroupsStartNothing)
{
    res.write("initData/Shop_v3.json", shopWith(Record::array({
                                           Record{{"id", "presents"}, {"objects", Record::array({present("1", 600)})}},
                                           Record{{"id", "presents"}, {"objects", Record::array({present("9", 60)})}},
                                       })));
    events().startGame();
    model().mails->startGame();
    // Present "9" from the second group of the same name is missing, so the groups are not merged.
    EXPECT_EQ(waits(), (std::map<std::string, double>{{"1", 2}}));

    // This shop has no surprises at all. The one event that remains is present "1" restored from
    // the save.
    res.write("initData/Shop_v3.json", Record{{"levels", Record::object()}});
    restartAfter(10);
    model().mails->startGame();
    EXPECT_EQ(waits().size(), 1u);
}

} // namespace
