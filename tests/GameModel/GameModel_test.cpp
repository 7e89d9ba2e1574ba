/*
 * Checks how the game model changes, refuses, saves and displays the main resources, and how the
 * managers for ads, video, analytics and server behave when no real service is attached. Resource
 * tests set a ship's stock as the capacity and the player's amounts separately, send a batch
 * through incMainResources, and compare the result with the amounts in memory, the save file and
 * the recorded panel calls. The analytics and ads tests at the end need no game model and replace
 * the outside service with callbacks of their own.
 */
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAds.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "GameModel/ModelFixture.hpp"

#include <engine/log.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// Builds one batch entry; a negative value is a cost, a positive one a gain.
Resource amount(const char* name, double value)
{
    return Resource::newWithData(feature(name), Record{{"value", value}});
}

class MainResourcesTest : public fixture::ModelTest {
protected:
    // Sends a batch and returns what the callback received. The callback must run exactly once and
    // before incMainResources returns: it writes to local variables by reference, and the count is
    // checked right after the call.
    ResourceChangeResult apply(std::vector<Resource> batch, int* calls = nullptr)
    {
        ResourceChangeResult seen;
        int count = 0;
        const ResourceChangeResult returned =
            model().incMainResources({std::move(batch), [&](const ResourceChangeResult& result) {
                                          seen = result;
                                          ++count;
                                      }});
        EXPECT_EQ(count, 1);
        EXPECT_EQ(returned.value, seen.value);
        if (calls) {
            *calls = count;
        }
        return seen;
    }
    // Keeps the order and the repeats of the result, so two changes of one type stay two entries.
    static std::vector<std::pair<std::string, double>> added(const ResourceChangeResult& result)
    {
        std::vector<std::pair<std::string, double>> out;
        for (const Resource& r : result.resultAdded) {
            out.emplace_back(r.name(), engine::asNumber(r.getValue()));
        }
        return out;
    }
};

TEST_F(MainResourcesTest, BatchesAreCheckedWholeThenAppliedInOrderWithinTheCapacity)
{
    using Added = std::vector<std::pair<std::string, double>>;
    // refusedType is null when nothing was refused. "end" is the full set of amounts expected
    // afterwards, in memory and, if "saved" is true, in the file; a batch that changes nothing
    // must not write one.
    struct Case {
        const char* name;
        Record start;
        std::vector<Resource> batch;
        bool applied;
        Added added;
        const char* refusedType;
        Record end;
        bool saved;
    };
    const Record base = Record{{"energy", 10}, {"metals", 20}, {"food", 0}, {"science", 5}, {"bombs", 1}};
    // Copies the base amounts and replaces one of them.
    auto with = [&](const char* name, double value) {
        Record r = base;
        r[name] = value;
        return r;
    };
    // Each entry is checked alone against the amounts at the start, before any is applied. With 10
    // energy, two costs of 8 both pass; the first takes 8 and the second only the 2 that are left.
    // Results are held between 0 and the capacity, so 990 + 50 adds 10 at a capacity of 1000,
    // while 900 metals over a capacity of 500 lose 400 although the entry was a gain of 5. What is
    // reported is the real change, not the amount asked for.
    const std::vector<Case> cases = {
        {"empty batch", base, {}, true, {}, nullptr, base, false},
        {"two costs that fit alone",
         base,
         {amount("energy", -8), amount("energy", -8)},
         true,
         Added{{"energy", -8}, {"energy", -2}},
         nullptr,
         with("energy", 0),
         true},
        {"one entry below zero refuses all",
         base,
         {amount("metals", 5), amount("energy", -11)},
         false,
         {},
         "energy",
         base,
         false},
        {"gain cut at the capacity",
         with("energy", 990),
         {amount("energy", 50)},
         true,
         Added{{"energy", 10}},
         nullptr,
         with("energy", 1000),
         true},
        {"0.4 rounds away", base, {amount("energy", 0.4)}, true, {}, nullptr, base, false},
        {"0.5 rounds up", base, {amount("energy", 0.5)}, true, Added{{"energy", 1}}, nullptr, with("energy", 11), true},
        {"above a fallen capacity is cut down even by a gain",
         with("metals", 900),
         {amount("metals", 5)},
         true,
         Added{{"metals", -400}},
         nullptr,
         with("metals", 500),
         true},
        {"no stock value caps at 1000",
         with("science", 999),
         {amount("science", 7)},
         true,
         Added{{"science", 1}},
         nullptr,
         with("science", 1000),
         true},
        {"minerals are dropped", base, {amount("minerals", 40)}, true, {}, nullptr, base, false},
        {"an untyped entry is dropped", base, {Resource()}, true, {}, nullptr, base, false},
    };
    for (const Case& c : cases) {
        // Without this, a file saved by an earlier case would pass for one written by the current
        // case.
        fixture::clearDocuments();
        // Only energy and metals get a capacity here; the science case relies on the default of
        // 1000.
        loadShipWithStock(Record{{"energy", 1000}, {"metals", 500}});
        setMainResources(c.start);
        // Drops calls from the setup, so only those caused by the batch are compared.
        panel->calls.clear();
        const ResourceChangeResult result = apply(c.batch);
        EXPECT_EQ(result.value, c.applied) << c.name;
        EXPECT_EQ(added(result), c.added) << c.name;
        EXPECT_EQ(result.resourceType, c.refusedType ? feature(c.refusedType) : nullptr) << c.name;
        for (const auto& [name, value] : c.end.items()) {
            EXPECT_EQ(mainValue(name.c_str()), value.get<double>()) << c.name << " " << name;
        }
        const auto file = fixture::readSave("MainResources");
        EXPECT_EQ(file.has_value(), c.saved) << c.name;
        if (file) {
            // The whole set is saved, including the types the batch did not touch.
            EXPECT_EQ(*file, c.end) << c.name;
        }
        // The panel follows exactly the changed types.
        std::vector<std::string> changed;
        // A type changed twice is shown once, at the place of its first change: the two energy
        // costs give one panel call.
        for (const auto& [name, value] : added(result)) {
            if (std::find(changed.begin(), changed.end(), name) == changed.end()) {
                changed.push_back(name);
            }
        }
        EXPECT_EQ(panel->names(), changed) << c.name;
    }
}

// The pattern stands for either -6 or -4. From 5 energy, -6 is refused and -4 leaves 1. If the
// amount were drawn again for the change, the check could pass with -4 and the change take -6,
// which would show as -5 added. Forty rounds give both draws a chance to turn up.
TEST_F(MainResourcesTest, APatternAmountIsDrawnOnceForTheCheckAndTheChange)
{
    loadShipWithStock(Record::object());
    for (int round = 0; round < 40; ++round) {
        setMainResources(Record{{"energy", 5}});
        Resource cost = Resource::newWithData(feature("energy"), Record{{"value", "-6,-4"}});
        const ResourceChangeResult result = apply({cost});
        if (result.value) {
            ASSERT_EQ(added(result), (std::vector<std::pair<std::string, double>>{{"energy", -4}}));
            EXPECT_EQ(mainValue("energy"), 1);
        } else {
            EXPECT_EQ(mainValue("energy"), 5);
        }
    }
}

TEST_F(MainResourcesTest, BeforeAGameIsLoadedNothingIsAMainResource)
{
    EXPECT_FALSE(model().isMainResourceOption(feature("energy")));
    EXPECT_EQ(model().mainResourceWithType(feature("energy")), nullptr);
    // Without main resources the entry is dropped as unknown, so the batch counts as empty and
    // succeeds instead of being refused for lack of energy.
    const ResourceChangeResult result = apply({amount("energy", -5)});
    EXPECT_TRUE(result.value);
    EXPECT_TRUE(result.resultAdded.empty());
    model().updateGamePanelValues(true);
    EXPECT_TRUE(panel->calls.empty());
    EXPECT_FALSE(fixture::readSave("MainResources"));
}

TEST_F(MainResourcesTest, RefusalIsReportedAsADesignEvent)
{
    model().analytics = std::make_shared<ManagerAnalytics>();
    // In debug mode the design event is written to the log, where the test can read it.
    GLOBALS.debugMode = true;
    setMainResources(Record{{"food", 1}});
    engine::LogCapture log;
    // A cost of 2 against 1 food; the event id ends with the type that was short.
    const ResourceChangeResult result = apply({amount("food", -2)});
    EXPECT_FALSE(result.value);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"-designEvent-", "eventId noresource:food", "---"}));
}

TEST_F(MainResourcesTest, PanelShowsEveryMainResourceInOrderWithItsCapacity)
{
    setMainResources(Record{{"energy", 1}, {"food", 2}, {"metals", 3}, {"science", 4}, {"bombs", 5}});
    model().updateGamePanelValues(false);
    EXPECT_TRUE(panel->calls.empty()) << "no ship, no panel values";

    // Metals and science are left out of the stock, so their panel maximum falls back to 1000.
    loadShipWithStock(Record{{"energy", 400}, {"food", 300}, {"bombs", 9}});
    model().updateGamePanelValues(false);
    ASSERT_EQ(panel->names(), (std::vector<std::string>{"energy", "food", "metals", "science", "bombs"}));
    EXPECT_EQ(panel->calls[0].max, 400);
    EXPECT_EQ(panel->calls[2].max, 1000);
    EXPECT_EQ(panel->calls[4].value, 5);
    EXPECT_EQ(panel->calls[4].max, 9);
    EXPECT_FALSE(panel->calls[0].animated);

    panel->calls.clear();
    // With a list, only the named types are updated, and minerals are skipped because they are not
    // a main resource. The first argument reaches the panel as the animated flag.
    model().updateGamePanelValues(true, {feature("bombs"), feature("minerals")});
    ASSERT_EQ(panel->names(), std::vector<std::string>{"bombs"});
    EXPECT_TRUE(panel->calls[0].animated);
}

TEST_F(MainResourcesTest, ResetDropsTheModelWithItsObjects)
{
    // This shared pointer keeps the id register alive after the model is gone, so the test can see
    // that the objects took their ids out of it.
    auto ids = objects().uniqIds();
    loadShipWithStock(Record::object());
    setMainResources(Record{{"energy", 1}});
    EXPECT_GT(ids->size(), 0u);
    GameModel::resetInstance();
    // Has to come before the instance() calls below, which create a new, empty model.
    EXPECT_EQ(GameModel::existing(), nullptr);
    EXPECT_EQ(ids->size(), 0u);
    EXPECT_TRUE(GameModel::instance().mainResources.empty());
    EXPECT_FALSE(GameModel::instance().objects);
}

TEST_F(MainResourcesTest, QuietManagersDoWhatTheGameRelieson)
{
    ManagerAds ads;
    bool rewarded = false;
    // The reward arrives before the call returns, so the local flag can be checked on the next
    // line.
    ads.showRewardedVideo({[&](const RewardedVideoResult& result) { rewarded = result.reward; }});
    EXPECT_TRUE(rewarded);

    ManagerVideo video;
    EXPECT_FALSE(video.isActive());
    // The video manager reads the global flag at the time of the question, so the same object now
    // answers differently.
    GLOBALS.videoMode = true;
    EXPECT_TRUE(video.isActive());
    video.startGame();
    EXPECT_FALSE(video.getVideo("c_1"));

    // Milestones count once per install, whether or not a service runs.
    ManagerAnalytics analytics;
    // Preferences can outlast a test, so the flag is removed to make this visit the first.
    engine::prefs::remove("app", "anal_store_firstVisit");
    analytics.logGA({"shop", Record{{"eventId", "store:firstVisit"}}});
    EXPECT_EQ(engine::prefs::getBool("app", "anal_store_firstVisit"), true);
    analytics.logGA({"level", Record{{"eventId", "level:unknown"}}});
    EXPECT_FALSE(engine::prefs::getBool("app", "anal_level_firstFlyAway"));

    engine::prefs::setString("app", "objectId", "acc1");
    ManagerServer server(&objects());
    EXPECT_EQ(server.objectId(), "acc1");
    EXPECT_TRUE(server.isRegistered());
    // Debug mode makes the server report no registration even though it has an account id.
    GLOBALS.debugMode = true;
    EXPECT_FALSE(server.isRegistered());
    // The preferences still hold acc1 here, so the id in the user save wins over them.
    fixture::writeSave("user", Record{{"objectId", "acc2"}});
    EXPECT_EQ(ManagerServer(&objects()).objectId(), "acc2");
    // Removed so that a later test does not start with an account.
    engine::prefs::remove("app", "objectId");
}

} // namespace

namespace {

// Each milestone is sent once and then remembered by a flag in the preferences, while design
// events are sent every time.
TEST(ManagerAnalyticsTest, DesignEventsReachTheSinkAndMilestonesGoOncePerFlag)
{
    ManagerAnalytics analytics;
    std::vector<Record> sent;
    analytics.setDesignEventSink([&](const Record& data) { sent.push_back(data); });
    // Flags left by an earlier run would silence the milestones, so they are cleared first.
    for (const char* flag : {"anal_level_firstFlyAway", "anal_level_firstRaid", "anal_store_firstVisit"}) {
        engine::prefs::remove("app", flag);
    }

    analytics.logGA({"design", Record{{"eventId", "start:gameReady"}}});
    analytics.logGA({"design", Record{{"eventId", "comic:step"}, {"value", 2}}});
    for (int round = 0; round < 2; ++round) {
        analytics.logGA({"level", Record{{"eventId", "level:firstFlyAway"}}});
        analytics.logGA({"level", Record{{"eventId", "level:firstRaid"}}});
        analytics.logGA({"shop", Record{{"eventId", "store:firstVisit"}}});
        // Known ids under the wrong kind, and unknown kinds, send nothing.
        analytics.logGA({"shop", Record{{"eventId", "level:firstRaid"}}});
        analytics.logGA({"other", Record{{"eventId", "start:newGame"}}});
    }
    // Two design events and three milestones from the first round; the second round finds all the
    // flags set and adds nothing.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[1], Record({{"eventId", "comic:step"}, {"value", 2}}));
    EXPECT_EQ(engine::getString(sent[2], "eventId"), "level:firstFlyAway");
    EXPECT_EQ(engine::getString(sent[4], "eventId"), "store:firstVisit");

    // A new game clears the flags, and the milestones go out once more.
    engine::prefs::setBool("app", "anal_level_firstRaid", false);
    // The first call sends the event and sets the flag again, so the second stays silent and the
    // total grows by one.
    analytics.logGA({"level", Record{{"eventId", "level:firstRaid"}}});
    analytics.logGA({"level", Record{{"eventId", "level:firstRaid"}}});
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(engine::getString(sent[5], "eventId"), "level:firstRaid");
    for (const char* flag : {"anal_level_firstFlyAway", "anal_level_firstRaid", "anal_store_firstVisit"}) {
        engine::prefs::remove("app", flag);
    }
}

TEST(ManagerAdsTest, RewardIsGrantedAtOnceAndTheTrackingQuestionOnlyWhileUnanswered)
{
    ManagerAds ads;
    // An empty callback is accepted, and the block flag is down again afterwards.
    ads.showRewardedVideo({});
    EXPECT_FALSE(ads._rewardedBlock);
    int calls = 0;
    // Counting 1 for a reward and 100 for none lets one number prove both that the callback ran
    // once and that it granted the reward.
    ads.showRewardedVideo({[&](const RewardedVideoResult& result) { calls += result.reward ? 1 : 100; }});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ads._rewardedBlock);
    EXPECT_FALSE(ads.isRewardedVideoLoaded());

    // Desktop has no tracking question.
    EXPECT_FALSE(ads.needCheckATTStatus());
    // With no permission functions attached, this must simply return.
    ads.checkATTStatusIfNeeded();

    std::string status = "notDetermined";
    int asked = 0;
    // Stands in for the platform's permission dialog. The status is read through a reference, so
    // changing the local variable below changes the answer, and done() is called at once as if the
    // player had replied.
    ads._att = ManagerAds::TrackingPermission{[&] { return status; },
                                              [&](std::function<void()> done) {
                                                  ++asked;
                                                  done();
                                              }};
    EXPECT_TRUE(ads.needCheckATTStatus());
    ads.checkATTStatusIfNeeded();
    // Once there is an answer, the second check asks nothing and the count stays at 1.
    status = "authorized";
    EXPECT_FALSE(ads.needCheckATTStatus());
    ads.checkATTStatusIfNeeded();
    EXPECT_EQ(asked, 1);
}

} // namespace
