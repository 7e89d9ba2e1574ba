/*
 * Checks ManagerTimes on a headless engine: its one-second tick, suspend and resume, idle time
 * between sessions, and record requests. Time has two sources kept apart: the wall clock returns
 * the fixture's `now`, which moves only when a test assigns it, while ticks come from advancing
 * the driver or calling tick(). Timers append their names to one shared journal, so a test
 * compares order and number of calls as a list. Request tests swap in a fake transport and must
 * call settle() before they look at requests or answers.
 */
#include "GameModel/ManagerTimes.hpp"

#include <engine/clock.hpp>
#include <engine/http.hpp>
#include <engine/prefs.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Base instant in whole seconds; tests write expected times as offsets from it.
constexpr int64_t kNow = 1'700'000'000;

// Writes its name into a shared journal on every tick and runs an optional action then.
class JournalTimer : public EventTimer {
public:
    // Keeps a reference to the journal, so the journal must outlive the timer.
    JournalTimer(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    void performTime(const EventTimerArgs& args) override
    {
        // The name goes in before the action runs, so a timer that throws or removes itself still
        // shows up in the journal.
        journal_.push_back(name_);
        lastTime = args.currentTime;
        if (action) {
            action();
        }
    }
    std::function<void()> action;
    int64_t lastTime = 0;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// A headless engine whose wall clock is ours to set, and no stored suspend time.
class ManagerTimesTest : public testing::Test {
protected:
    // Must run before a test builds its ManagerTimes, because the manager captures the stored
    // suspend time when it is constructed.
    void SetUp() override
    {
        // The lambda reads `now` on each call, so assigning `now` in mid-test takes effect at
        // once.
        engine::setWallClock([this] { return now; });
        engine::prefs::remove("app", "suspendTime");
    }
    void TearDown() override { engine::prefs::remove("app", "suspendTime"); }

    std::shared_ptr<JournalTimer> timer(const std::string& name)
    {
        return std::make_shared<JournalTimer>(name, journal);
    }
    // Advances the engine's timers only; `now` stays where it is.
    void seconds(int n) { driver.advanceMs(1000.0 * n); }

    engine::testing::TestDriver driver;
    int64_t now = kNow;
    std::vector<std::string> journal;
};

TEST_F(ManagerTimesTest, MasterTimerTicksEverySecondFromTheGameStart)
{
    ManagerTimes clock;
    clock.startGame();
    EXPECT_EQ(clock.currentTime(), kNow);
    auto a = timer("a");
    clock.addToEventTimers(true, a);
    seconds(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "a", "a"}));
    // `now` never moved, so the three extra seconds were counted by the ticks and not read from
    // the wall clock.
    EXPECT_EQ(a->lastTime, kNow + 3);
}

TEST_F(ManagerTimesTest, RemovalsDuringATickNeverMakeAnotherTimerMissIt)
{
    ManagerTimes clock;
    auto a = timer("a");
    auto b = timer("b");
    auto c = timer("c");
    auto d = timer("d");
    // a removes itself, b removes d (which has not had its turn), c adds a newcomer.
    a->action = [&] { clock.addToEventTimers(false, a); };
    b->action = [&] { clock.addToEventTimers(false, d); };
    auto late = timer("late");
    c->action = [&] {
        clock.addToEventTimers(true, late);
        // One shot: without this the second tick would register `late` again.
        c->action = nullptr;
    };
    // The local pointers keep the timers alive for the whole test; the manager does not own what
    // is registered with it.
    for (auto& t : {a, b, c, d}) {
        clock.addToEventTimers(true, t);
    }
    clock.tick();
    // b still gets its turn although a left the list just before it, d is gone before its turn
    // comes, and `late` has to wait for the next tick.
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));
    journal.clear();
    clock.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c", "late"}));
}

TEST_F(ManagerTimesTest, DuplicatesAndRemovalsOfUnknownTimers)
{
    ManagerTimes clock;
    auto a = timer("a");
    auto stranger = timer("stranger");
    clock.addToEventTimers(true, a);
    // A second registration is kept as a separate entry, so one tick calls `a` twice.
    clock.addToEventTimers(true, a);
    clock.addToEventTimers(false, stranger);
    clock.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "a"}));
    // Removes a single entry, not every match: two registrations minus one leave one call per
    // tick.
    clock.addToEventTimers(false, a);
    journal.clear();
    clock.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
    EXPECT_EQ(clock.eventTimersCount(), 1u);
}

TEST_F(ManagerTimesTest, AFailingTimerEndsItsTickButNotTheClock)
{
    ManagerTimes clock;
    auto a = timer("a");
    auto bad = timer("bad");
    auto c = timer("c");
    bad->action = [] { throw std::runtime_error("broken event"); };
    for (auto& t : {a, bad, c}) {
        clock.addToEventTimers(true, t);
    }
    // startGame() was not called: the master timer already runs once the manager is constructed.
    seconds(2);
    // The exception leaves the tick at `bad`, so c is not reached in either second, yet the next
    // second starts again from a.
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "bad", "a", "bad"}));
    EXPECT_TRUE(engine::timer::isActive(clock.timerManager()));
}

TEST_F(ManagerTimesTest, ATimerWhoseOwnerIsGoneIsNeverCalled)
{
    ManagerTimes clock;
    auto a = timer("a");
    clock.addToEventTimers(true, a);
    // The temporary is the sole owner and dies at the end of this statement; the manager must
    // therefore hold its timers weakly.
    clock.addToEventTimers(true, timer("dropped"));
    clock.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
    EXPECT_EQ(clock.eventTimersCount(), 1u);
}

TEST_F(ManagerTimesTest, StartGameRunsItsBlockOnceAndClearsIt)
{
    ManagerTimes clock;
    int runs = 0;
    TimesStartArgs args{[&] { ++runs; }};
    // Set after construction, so the final check passes only if startGame() itself reads the wall
    // clock.
    now = kNow + 50;
    clock.startGame(&args);
    // The first call emptied the block inside the caller's own struct, so passing the same struct
    // again runs nothing.
    clock.startGame(&args);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(args.timeSyncedBlock);
    EXPECT_EQ(clock.currentTime(), kNow + 50);
}

TEST_F(ManagerTimesTest, SuspendPausesAndStoresResumeRestartsExitOnlyStores)
{
    ManagerTimes clock;
    auto a = timer("a");
    clock.addToEventTimers(true, a);

    clock.applicationDidSuspend("applicationSuspend");
    // The time is stored as decimal text, in seconds.
    EXPECT_EQ(engine::prefs::getString("app", "suspendTime"), std::to_string(kNow));
    seconds(3);
    EXPECT_TRUE(journal.empty());

    // Only a resume wakes the clock; the start event does nothing here.
    clock.applicationDidResume("applicationStart");
    seconds(2);
    EXPECT_TRUE(journal.empty());
    now = kNow + 600;
    int synced = 0;
    TimesStartArgs args{[&] { ++synced; }};
    clock.applicationDidResume("applicationResume", &args);
    // A resume runs the block just as startGame() does, and takes the time from the wall clock:
    // 600 seconds on, although no ticks were counted while suspended.
    EXPECT_EQ(synced, 1);
    EXPECT_EQ(clock.currentTime(), kNow + 600);
    seconds(1);
    EXPECT_EQ(journal.size(), 1u);

    now = kNow + 900;
    clock.applicationDidSuspend("applicationExit");
    EXPECT_EQ(engine::prefs::getString("app", "suspendTime"), std::to_string(kNow + 900));
    seconds(1);
    // An exit stores the time but leaves the master timer running, hence a second journal entry.
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(ManagerTimesTest, CleanManagerStopsTheMasterTimer)
{
    ManagerTimes clock;
    clock.addToEventTimers(true, timer("a"));
    // Copied first because cleanManager() empties the manager's own handle; the copy still lets
    // the engine be asked about the stopped timer.
    const engine::Timer master = clock.timerManager();
    clock.cleanManager();
    EXPECT_FALSE(engine::timer::isActive(master));
    EXPECT_FALSE(clock.timerManager());
    seconds(2);
    EXPECT_TRUE(journal.empty());
}

// The idle time of every kind of start and return, on a manual clock.
TEST_F(ManagerTimesTest, IdleSecondsOfEveryKindOfStart)
{
    {
        // First start ever: one hour, then the (still absent) preference is read again.
        ManagerTimes clock;
        now = kNow + 10;
        // With nothing stored, the origin is fixed at construction as one hour earlier: (kNow +
        // 10) - (kNow - 3600) = 3610.
        EXPECT_EQ(clock.secondsFromLastSession(), 3610);
        // The captured origin serves one call only; this one counts an hour back from the present
        // moment.
        EXPECT_EQ(clock.secondsFromLastSession(), 3600);
    }
    {
        // Suspended at T1, killed, started later: the origin captured at launch is T1.
        now = kNow;
        engine::prefs::setString("app", "suspendTime", std::to_string(kNow - 500));
        // Built between the two writes on purpose: it captures kNow - 500 and must not see the
        // later value on its first call.
        ManagerTimes clock;
        engine::prefs::setString("app", "suspendTime", std::to_string(kNow - 100));
        EXPECT_EQ(clock.secondsFromLastSession(), 500);
        // A later resume reads the preference.
        EXPECT_EQ(clock.secondsFromLastSession(), 100);
    }
    {
        // The clock was set back.
        engine::prefs::setString("app", "suspendTime", std::to_string(kNow + 30));
        ManagerTimes clock;
        // The difference is not clamped, so callers have to expect negative values: kNow - (kNow +
        // 30) = -30.
        EXPECT_EQ(clock.secondsFromLastSession(), -30);
    }
    {
        engine::prefs::setString("app", "suspendTime", "yesterday");
        ManagerTimes clock;
        // Unreadable text differs from an absent value: it gives no result at all, not the
        // one-hour default.
        EXPECT_EQ(clock.savedSuspendTime(), std::nullopt);
        EXPECT_EQ(clock.secondsFromLastSession(), std::nullopt);
        EXPECT_EQ(clock.secondsFromLastSession(), std::nullopt);
    }
}

// A game that played from a suspension until it was closed is idle only from the close: the span played is not
// credited again.
TEST_F(ManagerTimesTest, IdleTimeAfterAnExitCountsFromTheExit)
{
    {
        ManagerTimes clock;
        clock.applicationDidSuspend("applicationSuspend");
        now = kNow + 1000;
        clock.applicationDidResume("applicationResume");
        now = kNow + 4000;
        // Overwrites the time stored by the suspension: 4300 - 4000 = 300, where the older mark
        // would have given 4300.
        clock.applicationDidSuspend("applicationExit");
    }
    now = kNow + 4300;
    ManagerTimes next;
    EXPECT_EQ(next.secondsFromLastSession(), 300);
}

// Answers with a scripted status and body and remembers what it was asked.
class FakeTransport : public engine::http::Transport {
public:
    // The lock is for calls made off the test's thread. Tests use the fields without it, so they
    // do so only before a request is made or after settle().
    engine::http::Response perform(const engine::http::Request& request, const std::atomic<bool>&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
        engine::http::Response response;
        response.status = status;
        response.text = text;
        return response;
    }
    std::mutex mutex;
    std::vector<engine::http::Request> requests;
    long status = 200;
    std::string text = R"({"objectId": "abc", "present": {"metals": 5}})";
};

class ParseRequestTest : public ManagerTimesTest {
protected:
    void SetUp() override
    {
        ManagerTimesTest::SetUp();
        fake = std::make_shared<FakeTransport>();
        engine::http::setTransport(fake);
    }
    void TearDown() override
    {
        // Drains outstanding answers while the fake is still installed.
        settle();
        engine::http::setTransport(nullptr);
        ManagerTimesTest::TearDown();
    }
    // Waiting and pumping are both needed: the first lets the requests finish, the second hands
    // the answers to their callbacks on the test's thread.
    void settle()
    {
        // A timeout here leaves only settle(), without pumping; the calling test goes on to its
        // own checks.
        ASSERT_TRUE(engine::http::waitForAnswers(5s));
        engine::http::pump();
    }
    std::shared_ptr<FakeTransport> fake;
};

TEST_F(ParseRequestTest, FetchAndDeleteOneRecordWithTheIdAsOneSegment)
{
    ManagerTimes clock;
    std::vector<ParseRequestResult> results;
    auto keep = [&](const ParseRequestResult& result) { results.push_back(result); };
    clock.getParseRequest({"Vorlune2Promocodes", "CODE7", keep});
    settle();
    // Changed only after the first request has settled, so the GET keeps its JSON body and the
    // DELETE gets an empty one with status 200.
    fake->text = "";
    clock.clearParseRequest({"Vorlune2Promocodes", "CODE7", keep});
    settle();

    ASSERT_EQ(fake->requests.size(), 2u);
    EXPECT_EQ(fake->requests[0].method, "GET");
    const std::string& url = fake->requests[0].url;
    EXPECT_NE(url.find("classes/Vorlune2Promocodes/CODE7"), std::string::npos) << url;
    EXPECT_EQ(fake->requests[1].method, "DELETE");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].value);
    EXPECT_EQ(results[0].data["objectId"], "abc");
    // A deletion answered without a JSON body does not count as done.
    EXPECT_FALSE(results[1].value);
}

// Whatever a typed code holds, it travels as one escaped segment and names that one record; "." and ".." are
// escaped too, since the client would fold them away as path steps.
TEST_F(ParseRequestTest, EveryIdTravelsAsOneEscapedSegment)
{
    ManagerTimes clock;
    // Pairs of id and expected segment. A percent sign is itself escaped, so "x%2e", which already
    // looks escaped, becomes "x%252e" and keeps its literal meaning. Non-ASCII text goes byte by
    // byte: six UTF-8 bytes give six escapes. Letters, digits, hyphen, underscore and tilde stay
    // as they are.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a/b?c#d e", "a%2Fb%3Fc%23d%20e"},
        {"100%", "100%25"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"x%2e", "x%252e"},
        {"\xd0\x9a\xd0\xbe\xd0\xb4", "%D0%9A%D0%BE%D0%B4"},
        {"Ab-_~9", "Ab-_~9"},
    };
    for (const auto& [id, segment] : cases) {
        // Emptied for each case so that index 0 is this case's request.
        fake->requests.clear();
        std::optional<ParseRequestResult> result;
        clock.getParseRequest({"Vorlune2Promocodes", id, [&](const ParseRequestResult& r) { result = r; }});
        settle();
        ASSERT_EQ(fake->requests.size(), 1u) << id;
        const std::string& url = fake->requests[0].url;
        const std::string tail = "classes/Vorlune2Promocodes/" + segment;
        // Compares the end of the address, so nothing may follow the segment. The min() keeps the
        // subtraction from wrapping below zero when the address is shorter than the tail.
        EXPECT_EQ(url.substr(url.size() - std::min(url.size(), tail.size())), tail) << id;
        ASSERT_TRUE(result) << id;
        EXPECT_TRUE(result->value) << id;
    }
}

// Only an empty id is refused: it would name the whole collection. The caller hears of it on a later frame.
TEST_F(ParseRequestTest, AnEmptyIdIsNotSentAndFails)
{
    ManagerTimes clock;
    std::vector<ParseRequestResult> results;
    auto keep = [&](const ParseRequestResult& result) { results.push_back(result); };
    clock.clearParseRequest({"Vorlune2Promocodes", "", keep});
    clock.getParseRequest({"Vorlune2Promocodes", "", keep});
    // An empty collection name is refused in the same way as an empty id.
    clock.getParseRequest({"", "CODE7", keep});
    EXPECT_TRUE(results.empty()) << "never inside the call";
    // Nothing was sent, but the refusals are still delivered through the pump like ordinary
    // answers.
    settle();
    ASSERT_EQ(results.size(), 3u);
    for (const auto& result : results) {
        EXPECT_FALSE(result.value);
        EXPECT_TRUE(result.data.is_null());
    }
    EXPECT_TRUE(fake->requests.empty());
}

TEST_F(ParseRequestTest, AFailedAnswerGivesFalseAndNoData)
{
    ManagerTimes clock;
    fake->status = 404;
    // Valid JSON on purpose: the failure must come from the status, and the error body must not
    // reach the caller as data.
    fake->text = R"({"error": "not found"})";
    std::optional<ParseRequestResult> result;
    clock.getParseRequest({"Vorlune2Promocodes", "GONE", [&](const ParseRequestResult& r) { result = r; }});
    settle();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->value);
    EXPECT_TRUE(result->data.is_null());
}

} // namespace
