/*
 * Checks how event templates are matched against conditions, fetched by key and used up. A probe
 * names an event type and its conditions; templates of the given planet system are searched first,
 * then those under "any". An answer carries its template's address and count in "initParams", and
 * countDown uses them to write the remaining count into the user's data. That data is saved and
 * laid over the templates at the next start.
 */
#include "GameModel/CircsEvents.hpp"
#include "GameModel/ModelFixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;

// A template with count 0 is used up, while one without a count can still fire. Keys are positions
// counted from 1, so key "2" means index 1 of a list. The sets in "circs" are alternatives: one
// that fits is enough.
const Record kTemplates = Record::parse(R"({"galaxy": {"1": {"planetSystems": {
    "2": {"flyToHoles": [
            {"count": 0, "circs": [{"planetId": "1"}], "results": [{"eventParams": {"t": "quest", "dialogId": "0"}}]},
            {"count": 2, "circs": [{"planetId": "3", "holeIds": true}, {"planetId": 3}],
             "results": [{"eventParams": {"t": "quest", "dialogId": "5"}}, {"eventParams": {"dialogId": "6"}}]},
            {"circs": [], "results": [{"eventParams": {"t": "quest", "dialogId": "7"}}]}],
          "battle": [{"count": 0, "circs": [{"eventKey": "ambush"}], "results": [{"eventParams": {"t": "battle", "map": "2"}}]}]},
    "any": {"flyToHoles": [
            {"circs": [{"planetId": "3"}], "results": [{"eventParams": {"t": "quest", "dialogId": "any"}}]},
            {"results": [{"eventParams": {"t": "quest", "dialogId": "free"}}]}]}}}}})");

Record probe(const Record& conditions)
{
    return Record{{"t", "flyToHoles"}, {"circs", {{"circs", conditions}}}};
}

// Looks at the first record only; the records of a two-result answer are equal, as a test below
// checks.
std::string dialogOf(const std::optional<Record>& answer)
{
    return answer && !answer->empty() ? engine::getString((*answer)[0], "dialogId") : "nothing";
}

class CircsEventsTest : public fixture::ModelTest {
protected:
    CircsEvents circs;
    void SetUp() override
    {
        // The base fixture is set up first. Passing no user data then starts from the bare
        // templates, with their counts as written above.
        fixture::ModelTest::SetUp();
        circs.startWithData("1", kTemplates, std::nullopt);
    }
};

TEST_F(CircsEventsTest, MatchingConditionSetsAndTheSearchOrder)
{
    struct Case {
        const char* name;
        Record conditions;
        std::optional<std::string> system;
        const char* dialog;
    };
    // For planetId "1" in system "2", the first template would fit but has count 0, the second
    // wants planet 3 and the third has an empty list. Under "any" the first wants "3", so the one
    // without "circs" answers with "free".
    const std::vector<Case> cases = {
        // The later result's dialogId wins.
        {"a set of the system fits before any", Record{{"planetId", "3"}, {"holeIds", true}}, "2", "6"},
        {"every key of a set must be given", Record{{"planetId", "3"}}, "2", "any"},
        {"a text id and a number id differ", Record{{"planetId", 3}}, "2", "6"},
        {"a false value never matches", Record{{"planetId", "3"}, {"holeIds", false}}, "2", "any"},
        {"a used-up template is skipped", Record{{"planetId", "1"}}, "2", "free"},
        {"no planet system: only any", Record{{"planetId", "3"}, {"holeIds", true}}, std::nullopt, "any"},
        {"a system without templates: any", Record{{"planetId", "3"}}, "9", "any"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialogOf(circs.checkCircsForEvent(probe(c.conditions), c.system)), c.dialog) << c.name;
    }
    // A probe whose record has no conditions fits the first usable template of its type.
    EXPECT_EQ(dialogOf(circs.checkCircsForEvent(Record{{"t", "flyToHoles"}, {"circs", Record::object()}}, "2")), "6");
    // No circs record at all, or a type without templates: nothing.
    EXPECT_FALSE(circs.checkCircsForEvent(Record{{"t", "flyToHoles"}}, "2"));
    EXPECT_FALSE(circs.checkCircsForEvent(Record{{"t", "resources"}, {"circs", Record::object()}}, "2"));
}

TEST_F(CircsEventsTest, TheAnswerHoldsOneRecordPerResultWithTheTemplateInInitParams)
{
    const auto answer = circs.checkCircsForEvent(probe(Record{{"planetId", 3}}), "2");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 2u);
    // The eventParams of both results are merged and the later one wins: "t" comes from the first,
    // dialogId "6" from the second. Both records then hold that same merge.
    EXPECT_EQ((*answer)[0], (*answer)[1]);
    const Record& event = (*answer)[0];
    EXPECT_EQ(event["t"], "quest");
    EXPECT_EQ(event["dialogId"], "6");
    // This is the address countDown works from. Without the count and the key it could not tell
    // which template to lower, or from what number.
    EXPECT_EQ(event["initParams"],
              (Record{{"circsEventsKey", 2},
                      {"fromType", "flyToHoles"},
                      {"planetSystemKey", "2"},
                      {"count", 2},
                      {"circs", kTemplates["galaxy"]["1"]["planetSystems"]["2"]["flyToHoles"][1]["circs"]}}));
}

TEST_F(CircsEventsTest, FetchingByKeyIgnoresTheCount)
{
    const auto event =
        circs.getEventByParams(Record{{"planetSystemId", "2"}, {"eventType", "battle"}, {"eventKey", "ambush"}});
    ASSERT_TRUE(event);
    EXPECT_EQ((*event)["map"], "2");
    // The template sits in the "battle" list, yet the event's fromType reads "quest", so the two
    // names must not be taken for one another.
    EXPECT_EQ((*event)["initParams"]["fromType"], "quest");
    EXPECT_EQ((*event)["initParams"]["count"], 0);
    // Probing refuses the same template, because its count is 0.
    EXPECT_FALSE(circs.checkCircsForEvent(Record{{"t", "battle"}, {"circs", Record::object()}}, "2"));
    EXPECT_FALSE(
        circs.getEventByParams(Record{{"planetSystemId", "any"}, {"eventType", "battle"}, {"eventKey", "ambush"}}));
    EXPECT_FALSE(circs.getEventByParams(Record{{"planetSystemId", "2"}, {"eventType", "battle"}, {"eventKey", "x"}}));
}

TEST_F(CircsEventsTest, CountDownFromTheCountTheEventWasMadeWithSurvivesARestart)
{
    // Both events have to be made before the first count-down, so that each carries the count 2.
    const Record first = (*circs.checkCircsForEvent(probe(Record{{"planetId", 3}}), "2"))[0];
    const Record second = (*circs.checkCircsForEvent(probe(Record{{"planetId", 3}}), "2"))[0];
    Record lost = first;
    // An event marked this way leaves the template's count as it was.
    lost["finishedNotSuccess"] = true;
    circs.countDown(lost);
    EXPECT_EQ(circs.circs["galaxy"]["1"]["planetSystems"]["2"]["flyToHoles"][1]["count"], 2);
    circs.countDown(first);
    circs.countDown(second);
    // Both were made at count 2: the template may fire once more, not zero times.
    EXPECT_EQ(circs.userCircsData->at("galaxy")["1"]["planetSystems"]["2"]["flyToHoles"]["2"], (Record{{"count", 1}}));
    EXPECT_EQ(circs.circs["galaxy"]["1"]["planetSystems"]["2"]["flyToHoles"][1]["count"], 1);
    // A count-down addressed at a place without a template is kept and fails nothing.
    circs.countDown(
        Record{{"initParams", {{"count", 4}, {"fromType", "quest"}, {"planetSystemKey", "2"}, {"circsEventsKey", 7}}}});
    circs.save();

    CircsEvents again;
    // startGame loads the templates that come with the game. The start after it puts the test's
    // own in their place and lays the saved counts over them.
    again.startGame("1");
    EXPECT_FALSE(again.circs.empty()) << "the shipped templates";
    again.startWithData("1", kTemplates, fixture::readSave("UserCircsEvents"));
    EXPECT_EQ(again.circs["galaxy"]["1"]["planetSystems"]["2"]["flyToHoles"][1]["count"], 1);
    // The event was made at count 4, so 3 is stored, although system "2" has no "quest" templates.
    EXPECT_EQ(again.userCircsData->at("galaxy")["1"]["planetSystems"]["2"]["quest"]["7"], (Record{{"count", 3}}));

    // A later override replaces the earlier one whole; one that uses the template up stops it firing.
    again.updateUserCircsEventsWithParams({"2", "flyToHoles", "2"},
                                          Record{{"circs", Record::array({Record{{"planet", "yes"}}})}, {"count", 1}});
    again.updateUserCircsEventsWithParams({"2", "flyToHoles", "2"}, Record{{"count", 0}});
    // The "circs" of the first override are gone as well, which shows that the two were not
    // merged.
    EXPECT_EQ(again.userCircsData->at("galaxy")["1"]["planetSystems"]["2"]["flyToHoles"]["2"], (Record{{"count", 0}}));
    // The template with an empty condition list never fits conditions, so "any" answers.
    EXPECT_EQ(dialogOf(again.checkCircsForEvent(probe(Record{{"planetId", 3}}), "2")), "free");
}

TEST_F(CircsEventsTest, AnEmptyConditionListNeverFitsAProbeWithConditions)
{
    // With template "2" used up, the one with the empty list is the last usable one in the system.
    // A probe with conditions passes it by and reaches "free" under "any", while a probe without
    // conditions takes it and gets "7".
    circs.updateUserCircsEventsWithParams({"2", "flyToHoles", "2"}, Record{{"count", 0}});
    EXPECT_EQ(dialogOf(circs.checkCircsForEvent(probe(Record{{"planetId", "8"}}), "2")), "free");
    EXPECT_EQ(dialogOf(circs.checkCircsForEvent(Record{{"t", "flyToHoles"}, {"circs", Record::object()}}, "2")), "7");
}

} // namespace
