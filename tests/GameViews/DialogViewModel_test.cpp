/*
 * Drives a DialogViewModel through dialogue 77 and a small quest book, checking its texts, token
 * values, costs, transitions and pop-ups. The fixture's open() builds a PlainDialogEvent and a
 * model on it, then hooks the model's callbacks so that shown conversations, saves, closings and
 * stays land in fixture vectors and a counter. A test picks an answer, passes it to the model and
 * compares those records with the main resources and the event's record. Event and services are
 * shared state: the model moves the event's conversationId as the dialogue advances, and
 * dialogServices() is global, so the fixture resets it around each test.
 */
#include "GameViews/DialogView/DialogViewModel.hpp"

#include "BusinessLayer/GameObjects/ShipFixture.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/runtime.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::Record;
using fixture::feature;

// Conversation "1" asks with tokens; "2" has answers of every result kind; "3" is the end.
const Record kDialog = Record::parse(R"({"id": 77, "conversations": [
  {"id": 1, "questions": [{"id": 1, "titleData": {"key": "q.tokens"}}],
   "answers": [
     {"id": 1, "titleData": {"key": "a.cost"},
      "results": {"features": [{"key": "food", "data": {"value": -500}}, {"key": "energy", "data": {"value": 500}}],
                  "transitions": [{"key": "conversation", "data": {"value": 3}}]}},
     {"id": 2, "titleData": {"key": "a.raid"},
      "conditions": {"features": [{"key": "homeattack_res", "data": {"value": "@homeattack_res"}}]},
      "results": {"features": [{"key": "homeattack_res", "data": {"value": "@homeattack_res"}}],
                  "transitions": [{"key": "conversation", "data": {"value": 3}}]}},
     {"id": 3, "titleData": {"key": "a.branch"},
      "results": {"conditions": {"features": [{"key": "food", "data": {"value": 100},
                    "results": {"true": {"transitions": [{"key": "shop", "data": {"finish": true}}]},
                                "false": {"transitions": [{"key": "asteroid", "data": {"finish": true}}]}}}]},
                  "features": [{"key": "food", "data": {"value": 50}}],
                  "transitions": [{"key": "conversation", "data": {"value": 3}}]}},
     {"id": 4, "titleData": {"key": "a.test"},
      "results": {"transitions": [{"key": "conversation", "data": {"value": 3}},
                                  {"key": "asteroid", "data": {"finish": true}}]}},
     {"id": 5, "titleData": {"key": "a.lost"}, "results": {"transitions": [{"key": "conversation", "data": {"value": 99}}]}},
     {"id": 6, "titleData": {"key": "a.none"}, "results": {"features": [{"key": "food", "data": {"value": 1}}]}},
     {"id": 7, "titleData": {"key": "a.crew"},
      "conditions": {"stock": [{"key": "spacesuits", "data": {"value": "1"}}],
                     "features": [{"key": "metals", "data": {"value": 10}}, {"key": "autorunner"}]},
      "results": {"transitions": [{"key": "conversation", "data": {"value": 3}}]}},
     {"id": 8, "titleData": {"key": "a.random"},
      "results": {"features": [{"key": "food", "data": {"value": "-300,-50"}}],
                  "transitions": [{"key": "conversation", "data": {"value": 3}}]}},
     {"id": 9, "titleData": {"key": "a.twice"},
      "results": {"conditions": {"features": [
        {"key": "food", "data": {"value": 1}, "results": {"true": {"transitions": [{"key": "shop", "data": {"finish": true}}]},
                                                          "false": {"transitions": [{"key": "shop", "data": {"finish": true}}]}}},
        {"key": "metals", "data": {"value": 1}, "results": {"true": {"transitions": [{"key": "asteroid", "data": {"finish": true}}]},
                                                            "false": {"transitions": [{"key": "asteroid", "data": {"finish": true}}]}}}]}}}
   ]},
  {"id": 2, "questions": [{"id": 1}],
   "answers": [{"id": 1, "results": {"features": [{"key": "components", "data": {"value": 1}},
                                                   {"key": "metals", "data": {"value": "5:9"}}],
                                     "transitions": [{"key": "conversation", "data": {"value": 3}}]}}]},
  {"id": 3, "questions": [{"id": 1, "titleData": {"key": "q.end"}}], "answers": []}
]})");

// A key missing here comes back unchanged as its own text, which the "plain.key" case relies on.
// The w.* entries are the resource words put after an amount, as in "4 energy".
const Record kTexts = Record::parse(R"({"en": {
  "q.tokens": "Give @halfFood food", "w.energy": "energy", "w.metals": "metals", "w.food": "food",
  "w.science": "science", "txt.price": "Price", "quest.required": "Required:",
  "raid": "They want @homeattack_res now", "pvo": "Shields down by @homeattack_pvo%",
  "money": "Take it@gotMoneyPrice", "mind": "Best mind @unitIntellect, @halfMetals and @halfEnergy",
  "twice": "@halfFood and @halfFood, @halfMetals"}})");

// The callbacks capture the fixture and write into its members, so a model must not outlive the
// test that opened it. The tests keep their models in locals for this reason.
class DialogViewModelTest : public shipfixture::ShipTest {
protected:
    // Prepares the files, the ship and the balances that the expected numbers in the tests are
    // worked out from. Changing a balance here shifts many of them: food 9, for instance, gives
    // the 4 of @halfFood and the 5 of the raid.
    void SetUp() override
    {
        shipfixture::ShipTest::SetUp();
        // The two units have equal armor and differ in intellect, 20 against 95, so unit 2 is the
        // best mind when both are aboard.
        res_.write("initData/Units/Spacesuits_v4.json", Record::parse(R"({"objects": {
            "1": {"features": {"armor": 30, "intellect": 20}}, "2": {"features": {"armor": 30, "intellect": 95}}}})"));
        res_.write("initData/Dialogs/Dialog_77.json", kDialog);
        res_.write("initData/Locales/Dialogs/Dialog_77.json", kTexts);
        ship = startShip();
        ASSERT_TRUE(ship);
        // The registry and the fixture hold the same ship, so crew added through the fixture's
        // pointer is seen by the model.
        objects().ship = ship;
        setMainResources(Record{{"energy", 7}, {"food", 9}, {"metals", 20}, {"science", 5}, {"bombs", 1}});
        // Both kinds of pop-up go into one list in order of arrival. A test that cares which kind
        // it got checks the event's name.
        for (const char* name : {"showResourceResult", "showQuestResourcesResult"}) {
            listeners.push_back(engine::runtime::addNamedEventListener(
                name, [this](const engine::runtime::NamedEvent& event) { popups.push_back(event); }));
        }
        // Starts from default services, so a planet or component generator has to be set by the
        // test that needs it.
        dialogServices() = DialogServices{};
    }
    void TearDown() override
    {
        // The listeners capture the fixture, so they are removed before it goes away; a later
        // event would otherwise write into a destroyed object.
        for (auto id : listeners) {
            engine::runtime::removeListener(id);
        }
        // Tests install lambdas that refer to their own local planet. Those locals are gone once
        // the test body ends, so the lambdas are dropped before the base teardown runs.
        dialogServices() = DialogServices{};
        shipfixture::ShipTest::TearDown();
    }

    // A model of dialogue 77 at a conversation, recording what it shows and hands back.
    std::unique_ptr<DialogViewModel> open(const std::string& conversation = "1", Record extra = Record::object())
    {
        Record data{{"t", "dialog"}, {"dialogId", "77"}, {"conversationId", conversation}};
        // Extra fields are written last and therefore replace a default of the same name.
        for (const auto& [key, value] : extra.items()) {
            data[key] = value;
        }
        // The event is kept in the fixture so that a test can alter its record after opening, or
        // build another model on it.
        event = std::make_shared<PlainDialogEvent>(data);
        // This hook belongs to the event, while the three below belong to the model. A second
        // model built on the same event still reports its saves here but needs its own model
        // callbacks.
        event->onSave = [this](const Record& saved) { saves.push_back(engine::getString(saved, "conversationId")); };
        auto model = std::make_unique<DialogViewModel>(event);
        model->dialogViewModelUpdateConversation = [this](BaseConversation& c) { shown.push_back(c.id()); };
        model->gameModelShowView = [this](const DialogCloseRecord& r) { closed.push_back(r); };
        model->dialogViewModelStay = [this] { ++stays; };
        return model;
    }
    // Positions count from 1 and match the answer ids in the dialogue data, so answer(model, 4) is
    // "a.test". The lookup goes through the current conversation, so the model must be at the one
    // that holds the answer.
    BaseSpeech& answer(DialogViewModel& model, size_t position)
    {
        return model.currentConversation()->answers().at(position - 1);
    }
    // A failed assertion in here leaves the helper and not the calling test, which then carries on
    // without the crew member.
    void addCrew(const char* id)
    {
        auto unit = build("spacesuits", id);
        ASSERT_TRUE(unit);
        ship->stock()->addObjectForOption(unit, ResourceTypes::type("stock", "spacesuits"));
    }
    // The {key, value} pairs of the last pop-up.
    Record lastPopup() const { return popups.empty() ? Record() : popups.back().info["resources"]; }

    std::shared_ptr<GameShip> ship;
    std::shared_ptr<PlainDialogEvent> event;
    // Ids of the conversations shown, and the conversationId found in each saved record, both in
    // call order.
    std::vector<std::string> shown, saves;
    // What the model handed back on each closing; the tests read the chosen transition's name and
    // its `finish` flag from it.
    std::vector<DialogCloseRecord> closed;
    // Counts the times the model kept the current conversation because it could not move on.
    int stays = 0;
    std::vector<engine::runtime::NamedEvent> popups;
    std::vector<engine::ListenerId> listeners;
};

TEST_F(DialogViewModelTest, OpensAtTheEventsConversationOrTheFirst)
{
    auto model = open("");
    // With no id in the record at the start, the first conversation of the list, 1, is shown.
    event->record.erase("conversationId");
    model->startConversation();
    EXPECT_EQ(shown, std::vector<std::string>{"1"});
    EXPECT_EQ(model->dialog()->id(), "77");

    // An unknown dialogue or conversation closes at once handing back `finish`, with a line naming it.
    for (const auto& [dialogId, conversation] : {std::pair{"404", "1"}, std::pair{"77", "55"}}) {
        // A fresh capture per pass keeps the lines of the first failure from satisfying the check
        // of the second.
        engine::LogCapture log;
        closed.clear();
        auto bad = open(conversation);
        event->record["dialogId"] = dialogId;
        // The model from open() was constructed for dialogue 77, so another is built once the id
        // has been changed. It has no callbacks yet, hence the hook on the next line.
        bad = std::make_unique<DialogViewModel>(event);
        bad->gameModelShowView = [this](const DialogCloseRecord& r) { closed.push_back(r); };
        bad->startConversation();
        ASSERT_EQ(closed.size(), 1u) << dialogId;
        EXPECT_TRUE(engine::getBool(*closed[0].transitionData->_data, "finish"));
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().back().find(dialogId == std::string("404") ? "Dialog_404" : "55"), std::string::npos);
    }
}

TEST_F(DialogViewModelTest, TokensAreShownStoredAndCharged)
{
    addCrew("1");
    addCrew("2");
    auto planet = build("spacesuits", "1");
    // A crew unit serves as the planet, since the test needs nothing of it but its customParams.
    // The lambda reads the local by reference, so the planet must live as long as the service is
    // used.
    dialogServices().currentPlanet = [&] { return planet; };
    auto model = open();

    struct Case {
        const char* key;
        const char* text;
        const char* token;
        const char* resource;
        double stored;
    };
    // The visit count sets the price in "money": 3 visits show -3 science, while the stored amount
    // is the positive 3.
    planet->customParams()["planetVisits"] = 3;
    // energy 7, food 9, metals 20; the ship is model 1; the best crew member has 95.
    for (const Case& c : {Case{"q.tokens", "Give 4 food", "@halfFood", "food", 4},
                          Case{"pvo", "Shields down by 10%", nullptr, nullptr, 0},
                          Case{"money", "Take it Price: -3 science", "@gotMoneyPrice", "science", 3},
                          Case{"mind", "Best mind 95, @halfMetals and @halfEnergy", "@unitIntellect", "intellect", 95},
                          Case{"twice", "4 and 4, @halfMetals", "@halfFood", "food", 4},
                          Case{"plain.key", "plain.key", nullptr, nullptr, 0}}) {
        EXPECT_EQ(model->localizedString(c.key), c.text) << c.key;
        // A null token marks a text that has no stored value to look up.
        if (c.token) {
            const auto* stored = model->special(c.token);
            ASSERT_TRUE(stored) << c.key;
            EXPECT_EQ(std::get<Resource>(*stored).name(), c.resource);
            EXPECT_EQ(std::get<Resource>(*stored).getValue(), c.stored) << c.key;
        }
    }
    planet->customParams()["planetVisits"] = 0;
    // With no visits the token is replaced by nothing and no price is shown.
    EXPECT_EQ(model->localizedString("money"), "Take it");

    // The raid asks for half of one of energy, metals and food, at least 1, in that resource's word.
    for (int round = 0; round < 12; ++round) {
        // The resource is drawn anew in each round, so the expected text is chosen by the name
        // just stored. Unlike @halfFood, the raid rounds halves up: energy 7 gives 4 and food 9
        // gives 5.
        const std::string text = model->localizedString("raid");
        const Resource& asked = std::get<Resource>(*model->special("@homeattack_res"));
        const std::map<std::string, std::string> expected = {{"energy", "They want 4 energy now"},
                                                             {"metals", "They want 10 metals now"},
                                                             {"food", "They want 5 food now"}};
        EXPECT_EQ(text, expected.at(asked.name()));
    }

    // Charged as results: half of the food, then the stored value is used up.
    ResourceTree halfFood = ResourceTree::newWithData(Record::parse(
        R"({"features": [{"key": "food", "data": {"value": "@halfFood"}}],
            "transitions": [{"key": "conversation", "data": {"value": 3}}]})"));
    // Showing the text must come first, because it stores the amount that the result then charges:
    // food 9 - 4 = 5. The second checkResults has no text shown before it and finds nothing to
    // charge.
    model->localizedString("q.tokens");
    model->checkResults(halfFood);
    EXPECT_EQ(mainValue("food"), 5);
    EXPECT_EQ(lastPopup(), Record::parse(R"([{"key": "food", "value": -4}])"));
    EXPECT_FALSE(model->special("@halfFood"));
    model->checkResults(halfFood);
    EXPECT_EQ(mainValue("food"), 5) << "no stored value, no charge";
}

TEST_F(DialogViewModelTest, CostsAreCutToTheBalanceAndGainsToTheCapacity)
{
    auto model = open();
    // Food is below the cost of 500, and energy has room for 200 of the 500 gained, so both limits
    // come into play in one answer.
    setMainResources(Record{{"energy", 300}, {"food", 200}, {"metals", 20}, {"science", 5}, {"bombs", 1}});
    model->checkResultsForAnswer(answer(*model, 1));
    // food 200 - 500 takes the 200; energy 300 + 500 stops at the stock's 500.
    EXPECT_EQ(mainValue("food"), 0);
    EXPECT_EQ(mainValue("energy"), 500);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].name, "showResourceResult");
    // The pop-up lists what really changed, -200 and 200, and not the 500 named in the answer's
    // data.
    EXPECT_EQ(lastPopup(), Record::parse(R"([{"key": "food", "value": -200}, {"key": "energy", "value": 200}])"));
    EXPECT_EQ(shown, std::vector<std::string>{"3"});
    EXPECT_EQ(saves, std::vector<std::string>{"3"});
    // The move reaches the event's record as well as the screen and the save, so a model opened on
    // this event later would resume at 3.
    EXPECT_EQ(engine::getString(event->record, "conversationId"), "3");
    ASSERT_TRUE(fixture::readSave("MainResources"));
}

TEST_F(DialogViewModelTest, ARandomCostIsDrawnOnceSoItIsCutAndChargedAsOne)
{
    // -300 or -50 with 100 in store: -300 takes the 100, -50 takes 50; the cost never fails.
    std::set<double> left;
    // Repeated draws let both costs turn up. The balance is refilled in each round, and any other
    // remainder, such as an untouched 100, would add a third value to the set and fail the
    // comparison.
    for (int i = 0; i < 40; ++i) {
        auto model = open();
        setMainResources(Record{{"energy", 7}, {"food", 100}, {"metals", 20}, {"science", 5}, {"bombs", 1}});
        model->checkResultsForAnswer(answer(*model, 8));
        left.insert(mainValue("food"));
    }
    EXPECT_EQ(left, (std::set<double>{0, 50}));
}

TEST_F(DialogViewModelTest, AnOutcomeThatClosesTheDialogueIsTheLastThingItDoes)
{
    auto model = open();
    // Each condition of this answer has the same outcome for true and false, so the balances do
    // not matter: the first leads to the shop, the second to the asteroid.
    model->checkResultsForAnswer(answer(*model, 9));
    ASSERT_EQ(closed.size(), 1u) << "the second condition's outcome never comes";
    EXPECT_EQ(closed[0].transitionData->name(), "shop");
    EXPECT_TRUE(shown.empty());
}

TEST_F(DialogViewModelTest, ARefusedRaidChargeIsNotReportedAsTaken)
{
    auto model = open();
    setMainResources(Record{{"energy", 0}, {"food", 0}, {"metals", 0}, {"science", 5}, {"bombs", 1}});
    const std::string text = model->localizedString("raid");
    // Copied and not referenced, because the name is still needed after the charge, and charging
    // can use up the stored value. Half of an empty balance would be 0, so the minimum of 1
    // applies.
    const Resource asked = std::get<Resource>(*model->special("@homeattack_res"));
    EXPECT_EQ(asked.getValue(), 1);

    // As a condition the raid is refused and shown as the resource and amount, not as the token.
    EXPECT_FALSE(model->allowedConditionsForAnswer(answer(*model, 2)));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].name, "showQuestResourcesResult");
    EXPECT_EQ(engine::getString(popups[0].info, "title"), "Required:");
    EXPECT_EQ(lastPopup(), Record::parse(R"([{"key": ")" + asked.name() + R"(", "value": 1}])"));

    // Taken anyway (a lone answer), the charge of 1 is refused: the balance stays 0 and no cost is reported.
    model->checkResultsForAnswer(answer(*model, 2));
    EXPECT_EQ(mainValue(asked.name().c_str()), 0);
    // The one pop-up is still the refusal from the condition check above.
    EXPECT_EQ(popups.size(), 1u) << "nothing changed, so nothing is listed";
    // A refused charge does not hold the dialogue back; the transition is taken all the same.
    EXPECT_EQ(shown, std::vector<std::string>{"3"});
}

TEST_F(DialogViewModelTest, ConditionsOfStockFeaturesAndTheAutorunner)
{
    auto model = open();
    EXPECT_FALSE(model->allowedConditionsForAnswer(answer(*model, 7)));
    // Only the unmet condition is listed. Metals 20 covers the 10 asked, so the missing spacesuit
    // stands alone, its "1" turned into a number.
    EXPECT_EQ(lastPopup(), Record::parse(R"([{"key": "spacesuits", "value": 1}])"));
    // The autorunner condition leaves its flag among the special values even though the answer was
    // refused.
    EXPECT_TRUE(std::get<bool>(*model->special("@autorunner")));
    addCrew("1");
    EXPECT_TRUE(model->allowedConditionsForAnswer(answer(*model, 7)));
    setMainResources(Record{{"metals", 9}});
    EXPECT_FALSE(model->allowedConditionsForAnswer(answer(*model, 7)));
    // The pop-up gives the full amount required, 10, and not the shortfall of 1.
    EXPECT_EQ(lastPopup(), Record::parse(R"([{"key": "metals", "value": 10}])"));
    // An answer without conditions is always allowed.
    EXPECT_TRUE(model->allowedConditionsForAnswer(answer(*model, 1)));
}

TEST_F(DialogViewModelTest, AConditionsTreeAppliesOnlyItsOutcome)
{
    auto model = open();
    // Food 9 is below 100, so the false branch is taken. Had the features beside it been applied,
    // food would stand at 59.
    model->checkResultsForAnswer(answer(*model, 3));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].transitionData->name(), "asteroid");
    EXPECT_EQ(mainValue("food"), 9) << "the features beside the branch are not applied";
    EXPECT_TRUE(shown.empty());

    // 150 meets the 100 asked, so the same answer now takes the true branch.
    setMainResources(Record{{"food", 150}});
    model->checkResultsForAnswer(answer(*model, 3));
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[1].transitionData->name(), "shop");
    EXPECT_TRUE(engine::getBool(*closed[1].transitionData->_data, "finish"));
}

TEST_F(DialogViewModelTest, TheIntellectTestPicksByTheBestCrewMember)
{
    // A seed whose first draw from 1 to 100 is the wanted number.
    const auto seedFor = [](int64_t wanted) {
        // The search uses up the generator's draws, so callers must seed again with the number
        // returned. Zero comes back if no seed in the range fits.
        for (uint64_t seed = 1; seed < 100000; ++seed) {
            engine::seedRandom(seed);
            if (engine::random(1, 100) == wanted) {
                return seed;
            }
        }
        return uint64_t(0);
    };
    struct Case {
        double intellect;
        int64_t draw;
        const char* kind;
    };
    // The test passes when the draw is at most intellect plus 10: 50 passes at 60 and fails at 61,
    // and 90 passes at 100. Intellect 0 gets no such margin, since even a draw of 1 fails.
    for (const Case& c : {Case{0, 1, "asteroid"}, Case{50, 60, "conversation"}, Case{50, 61, "asteroid"},
                          Case{90, 100, "conversation"}, Case{100, 100, "conversation"}}) {
        closed.clear();
        shown.clear();
        auto model = open();
        // The value is stored directly, so no crew and no text with the token are needed.
        model->_dialogSpecialResources["@unitIntellect"] =
            Resource::newWithData(feature("intellect"), Record{{"value", c.intellect}});
        // Seeding comes right before the answer, after the model is built, so that the test's draw
        // is the first one taken from the seed.
        engine::seedRandom(seedFor(c.draw));
        model->checkResultsForAnswer(answer(*model, 4));
        const bool first = std::string(c.kind) == "conversation";
        EXPECT_EQ(shown.size(), first ? 1u : 0u) << c.intellect << " " << c.draw;
        EXPECT_EQ(closed.size(), first ? 0u : 1u) << c.intellect << " " << c.draw;
        // The stored intellect is replaced by the outcome: 1 for the first transition, 2 for the
        // second.
        EXPECT_EQ(std::get<Resource>(*model->special("@unitIntellect")).getValue(), first ? 1 : 2);
    }

    // Quest book "e", conversations 7 and 8: the test runs at 50 whatever the crew.
    res_.write("initData/quests/quests_e.json", Record::parse(R"({"id": "e", "total": 9, "conversations": [
        {"i": 7, "t": "q7", "ans": [{"t": "a", "r": {"transitions": [{"key": "conversation", "data": {"value": 8}},
                                                                    {"key": "asteroid", "data": {}}]}}]},
        {"i": 8, "t": "q8", "ans": [{"t": "a", "r": {"transitions": [{"key": "conversation", "data": {"value": 7}},
                                                                    {"key": "asteroid", "data": {}}]}}]}]})"),
               true);
    // With this unit's 95 a draw of 61 would pass. That it fails below shows that the crew is not
    // consulted.
    addCrew("2");
    for (const auto& [conversation, draw, moves] :
         {std::tuple{"7", 60, true}, std::tuple{"7", 61, false}, std::tuple{"8", 61, false}}) {
        shown.clear();
        closed.clear();
        auto book = open(conversation, Record{{"cellPosition", "2,3"}});
        // As with the unknown dialogue, the first model merely supplies the event; the one under
        // test is built after the id points to the book.
        event->record["dialogId"] = "e";
        book = std::make_unique<DialogViewModel>(event);
        book->dialogViewModelUpdateConversation = [this](BaseConversation& c) { shown.push_back(c.id()); };
        book->gameModelShowView = [this](const DialogCloseRecord& r) { closed.push_back(r); };
        ASSERT_TRUE(book->isQuestBook());
        engine::seedRandom(seedFor(draw));
        book->checkResultsForAnswer(book->currentConversation()->answers().front());
        EXPECT_EQ(shown.size(), moves ? 1u : 0u) << conversation << " " << draw;
    }
}

TEST_F(DialogViewModelTest, WithoutAStoredIntellectEveryTransitionIsEquallyLikely)
{
    // The fixed seed makes the counts repeatable from run to run.
    engine::seedRandom(3);
    auto model = open();
    for (int round = 0; round < 600; ++round) {
        // A round that moves on leaves the record at conversation 3, which has no answers, so it
        // is put back to 1 before answer 4 is looked up again.
        event->record["conversationId"] = "1";
        model->checkResultsForAnswer(answer(*model, 4));
    }
    // No text has stored @unitIntellect, so the two transitions share the rounds evenly, about 300
    // each. The bounds leave 60 on either side.
    EXPECT_GT(shown.size(), 240u);
    EXPECT_LT(shown.size(), 360u);
    EXPECT_EQ(shown.size() + closed.size(), 600u);
}

TEST_F(DialogViewModelTest, ThePreviewAddsTheComponentItShowed)
{
    // Supplies a fixed component, so preparing one does not depend on a random choice.
    dialogServices().generateComponent = [] { return std::optional<Record>(Record{{"id", 1}, {"typeId", 1}}); };
    auto planet = build("spacesuits", "1");
    auto model = open("2");
    // Conversation 2 has a single answer, whose two results are a component and metals in the
    // range 5 to 9.
    const auto features = model->smallPanelResources();
    ASSERT_TRUE(features);
    ASSERT_EQ(features->size(), 2u);
    // At no planet no flag is set, and the component is still prepared.
    ASSERT_TRUE(model->_smallResourcesComponent);
    const double metals = engine::asNumber((*features)[1].getValue());
    EXPECT_GE(metals, 5);
    EXPECT_LE(metals, 9);
    // Reading an unfrozen range could give a new number each time, and the panel would then
    // promise an amount other than the one paid out.
    EXPECT_EQ((*features)[1].getValue(), (*features)[1].getValue()) << "frozen";

    dialogServices().currentPlanet = [&] { return planet; };
    auto second = open("2");
    second->smallPanelResources();
    // With a current planet the preview also marks it as having given its reward.
    EXPECT_TRUE(engine::getBool(planet->customParams(), "gotMoney"));
    // Kept before the answer is applied, to compare identity later: the ship must receive this
    // very object and not another with the same id.
    const GameObjectPtr previewed = second->_smallResourcesComponent;
    BaseSpeech& lone = answer(*second, 1);
    second->checkResultsForAnswer(lone);
    ObjectList* components = ship->stock()->listNamed("components");
    ASSERT_TRUE(components);
    ASSERT_EQ(components->size(), 1u);
    EXPECT_EQ(components->front(), previewed);
    // The preview fixed the range, so reading it after the payment still gives the amount added,
    // and metals end between 25 and 29.
    EXPECT_EQ(mainValue("metals"), 20 + engine::asNumber(lone.results().list("features")[1].getValue()));
    EXPECT_EQ(model->smallPanelResources().has_value(), true);
    EXPECT_FALSE(open("1")->smallPanelResources()) << "several answers, no preview";
}

TEST_F(DialogViewModelTest, MissingTargetsAndMissingTransitionsNeverStrandTheDialogue)
{
    engine::LogCapture log;
    auto model = open();
    // The target 99 does not exist, so the model stays where it is: nothing is shown or saved, and
    // the record keeps 1. That is why answer 6 can still be picked from the same model below.
    model->checkResultsForAnswer(answer(*model, 5));
    EXPECT_EQ(stays, 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(saves.empty());
    EXPECT_EQ(engine::getString(event->record, "conversationId"), "1");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().back().find("99"), std::string::npos);

    // This answer has a food result but no transition, so the model closes with `finish`.
    model->checkResultsForAnswer(answer(*model, 6));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(engine::getBool(*closed[0].transitionData->_data, "finish"));
    EXPECT_EQ(mainValue("food"), 10) << "its results are applied before it closes";

    model->finishView();
    EXPECT_TRUE(event->finished);
}

TEST_F(DialogViewModelTest, CustomQuestionsReplaceKeysAndImages)
{
    auto model = open(
        "1", Record{{"customQestions", {{"genPlanetEnemyTitle_10_1", "raid"}, {"genPlanetEnemyAvatar", "gray1"}}}});
    // The replaced key leads to the raid text, whose token is then filled in as usual. The
    // resource is random, so the check covers just the beginning of the sentence.
    EXPECT_EQ(model->localizedString("genPlanetEnemyTitle_10_1").rfind("They want ", 0), 0u);
    EXPECT_EQ(model->customQuestionImage("genPlanetEnemyAvatar"), "gray1");
    // A name without a replacement is returned as it is.
    EXPECT_EQ(model->customQuestionImage("other"), "other");
}

TEST_F(DialogViewModelTest, TheBestMindGainsIntellect)
{
    auto model = open();
    // An empty ship has no best mind, and the result is null.
    EXPECT_FALSE(model->getPersonWithMaxIntellect());
    addCrew("1");
    addCrew("2");
    const GameObjectPtr best = model->getPersonWithMaxIntellect();
    ASSERT_TRUE(best);
    ResourceTree gain = ResourceTree::newWithData(Record::parse(
        R"({"features": [{"key": "intellect", "data": {"value": 3}}],
            "transitions": [{"key": "conversation", "data": {"value": 3}}]})"));
    // Intellect is not a main resource: the gain goes to the best crew member, 95 + 3 = 98, and is
    // listed in the pop-up like the others.
    model->checkResults(gain);
    EXPECT_EQ(best->getCurrentObjectForOption(feature("intellect"))->getValue(), 98);
    EXPECT_EQ(lastPopup(), Record::parse(R"([{"key": "intellect", "value": 3}])"));
}

} // namespace
