/*
 * Checks that BaseDialog turns two JSON layouts, a dialogue file and a shorter quest book, into
 * the same kind of conversations, speeches and resources. The two constant records below are the
 * shared input: two tests build from them and read the result field by field, and the last one
 * damages copies of them at random. Another test feeds in records without a usable conversation
 * list, which must be refused. LogCapture collects the log lines, so the tests can count the
 * complaints a build makes.
 */
#include "BusinessLayer/BaseObjects/BaseDialog.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <gtest/gtest.h>

using engine::Record;

namespace {

// Each oddity here serves a check: ids written as number and as text, two conversations with id 3,
// an answer whose results hold a nested test, and an answer with an unknown group and an unknown
// type next to a good item.
const Record kDialogue = Record::parse(R"({
  "id": 4,
  "conversations": [
    {"id": "1",
     "questions": [{"id": 1, "titleData": {"key": "d.q1"}, "imageData": {"key": "gray1", "small": true}}],
     "answers": [
       {"id": 1, "titleData": {"key": "d.a1"},
        "conditions": {"features": [{"key": "food", "data": {"value": 5}}]},
        "results": {"features": [{"key": "food"}],
                    "transitions": [{"key": "conversation", "data": {"value": 3}}]}},
       {"id": 2,
        "results": {"conditions": {"features": [{"key": "food", "data": {"value": 5},
                                                 "results": {"true": {"transitions": [{"key": "shop", "data": {"finish": true}}]},
                                                             "false": {"features": [{"key": "energy", "data": {"value": -2}}]}}}]}},
        "conditionsOR": {"stock": [{"key": "spacesuits", "data": {"value": "3"}}]}},
       {"id": 3, "results": {"nosuchgroup": [{"key": "food"}], "features": [{"key": "nosuchtype"}, {"key": "metals", "data": {"value": 1}}]}}
     ]},
    {"id": 3, "questions": [{"id": 1, "titleData": {"key": "old"}}], "answers": []},
    {"id": "3", "questions": [{"id": 1, "titleData": {"key": "new"}}], "answers": []},
    {"id": 19, "questions": [{"id": 1, "titleData": {"key": "lang", "subTitle": "label"},
                              "imageData": {"key": "p", "small": false, "size": [400, 300]}}], "answers": []}
  ]})");

// The answers carry no ids, so the test can see them numbered from 1 in their order. The second
// answer's transition has flags but no key.
const Record kQuestBook = Record::parse(R"({
  "id": "e", "total": 12,
  "conversations": [
    {"i": 7, "t": "q7", "im": "planet1",
     "ans": [{"t": "q7.a1", "r": {"transitions": [{"key": "conversation", "data": {"value": 8}}]},
              "conditions": {"features": [{"key": "science", "data": {"value": 2}}]}},
             {"r": {"transitions": [{"data": {"finish": true}}]}}]},
    {"i": "8", "t": "q8", "ans": []}
  ]})");

} // namespace

// Looks conversations up first, then reads the three answers of conversation 1, each of which
// covers another part of the format.
TEST(BaseDialog, DialogueFileBuildsItsRecords)
{
    // Must stand before the build, because the two lines counted further down are written while
    // the records are read.
    engine::LogCapture log;
    const BaseDialogPtr dialog = BaseDialog::newWithData(kDialogue, "Dialog_4.json");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->id(), "4");
    // The file has no "total", so the count stays null rather than 0.
    EXPECT_TRUE(dialog->totalQuests().is_null());

    // A null questionKey marks an index that must find nothing.
    struct Lookup {
        Record index;
        const char* questionKey;
    };
    // Numbers and texts find the same conversation; the later of two equal ids wins; unknown ids find nothing.
    for (const Lookup& c : {Lookup{1, "d.q1"}, Lookup{"1", "d.q1"}, Lookup{3, "new"}, Lookup{"3", "new"},
                            Lookup{"19", "lang"}, Lookup{"99", nullptr}, Lookup{Record(), nullptr}}) {
        const BaseConversation* conversation = dialog->conversationAtIndex(c.index);
        if (!c.questionKey) {
            EXPECT_FALSE(conversation) << c.index;
            continue;
        }
        ASSERT_TRUE(conversation) << c.index;
        EXPECT_EQ(conversation->question().title().text(), c.questionKey);
    }

    // The loop above has already stopped the test if "1" is not found, so the pointer can be
    // followed here.
    const BaseConversation& first = *dialog->conversationAtIndex("1");
    EXPECT_EQ(first.questionsCount(), 1u);
    // An ASSERT, because the checks below index the answers up to 2.
    ASSERT_EQ(first.answersCount(), 3u);
    const BaseSpeech& question = first.question();
    ASSERT_TRUE(question.hasImage());
    EXPECT_EQ(question.image().fileName(), "gray1");
    EXPECT_TRUE(question.image().isSmall());

    const BaseSpeech& a1 = first.answers()[0];
    EXPECT_TRUE(a1.hasTitle());
    EXPECT_FALSE(a1.hasImage());
    ASSERT_TRUE(a1.hasConditions());
    EXPECT_EQ(a1.conditions().list("features").at(0).getValue(), 5);
    ASSERT_TRUE(a1.hasResults());
    // An item without data holds the value 0.
    EXPECT_EQ(a1.results().list("features").at(0).name(), "food");
    EXPECT_EQ(a1.results().list("features").at(0).getValue(), 0);
    EXPECT_EQ(a1.results().list("transitions").at(0).name(), "conversation");
    EXPECT_FALSE(a1.hasConditionsOR());

    // The second answer keeps its "conditionsOR" apart from its results, and the "conditions"
    // inside those results become a tree of their own, not a list.
    const BaseSpeech& a2 = first.answers()[1];
    EXPECT_FALSE(a2.hasTitle());
    EXPECT_TRUE(a2.hasConditionsOR());
    ASSERT_TRUE(a2.results().hasTree("conditions"));
    const ResourceTree& branch = *a2.results().tree("conditions");
    // The outcome is asked for with the very item that carries it: this food item holds a "true"
    // branch leading to the shop and a "false" branch with energy -2. A word it has no branch for
    // gives null.
    const Resource& test = branch.list("features").at(0);
    ASSERT_TRUE(branch.outcome(test, "true"));
    EXPECT_EQ(branch.outcome(test, "true")->list("transitions").at(0).name(), "shop");
    ASSERT_TRUE(branch.outcome(test, "false"));
    EXPECT_EQ(branch.outcome(test, "false")->list("features").at(0).getValue(), -2);
    EXPECT_FALSE(branch.outcome(test, "maybe"));

    // An unknown group and an unknown type are skipped, each with a line naming the file.
    const BaseSpeech& a3 = first.answers()[2];
    EXPECT_FALSE(a3.results().has("nosuchgroup"));
    // Only metals is left of the two features: the bad item is dropped alone and does not take its
    // list with it.
    ASSERT_EQ(a3.results().list("features").size(), 1u);
    EXPECT_EQ(a3.results().list("features")[0].name(), "metals");
    // One line for "nosuchgroup" and one for "nosuchtype"; the rest of the dialogue, odd as it is,
    // must not add any.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("Dialog_4.json"), std::string::npos);

    const BaseSpeech& book = dialog->conversationAtIndex(19)->question();
    EXPECT_EQ(book.title().subTitle, "label");
    EXPECT_FALSE(book.image().isSmall());
    EXPECT_EQ(book.image()._size, std::make_pair(400.0, 300.0));
}

// Shows that the shorter layout ends in the same records, with the missing parts filled in by the
// builder.
TEST(BaseDialog, QuestBookBuildsItsRecords)
{
    const BaseDialogPtr book = BaseDialog::newQuestWithData(kQuestBook, "quests_e.json");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->id(), "e");
    EXPECT_EQ(book->totalQuests(), 12);

    const BaseConversation& q7 = *book->conversationAtIndex("7");
    // The 7 belongs to the conversation; its single question gets the id 1.
    EXPECT_EQ(q7.question().id(), 1);
    EXPECT_EQ(q7.question().title().text(), "q7");
    ASSERT_TRUE(q7.question().hasImage());
    // The image is given as a bare text here, with no size flag, and reads as not small.
    EXPECT_FALSE(q7.question().image().isSmall());
    ASSERT_EQ(q7.answersCount(), 2u);
    EXPECT_EQ(q7.answers()[0].id(), 1);
    EXPECT_EQ(q7.answers()[0].title().text(), "q7.a1");
    EXPECT_EQ(q7.answers()[0].conditions().list("features")[0].name(), "science");
    EXPECT_EQ(q7.answers()[0].results().list("transitions")[0].getValue(), 8);
    // Numbered by position: the second answer gets 2.
    EXPECT_EQ(q7.answers()[1].id(), 2);
    EXPECT_FALSE(q7.answers()[1].hasTitle());
    EXPECT_FALSE(q7.answers()[1].hasConditions());
    // A transition without a kind is kept with its flags.
    const Resource& closing = q7.answers()[1].results().list("transitions").at(0);
    EXPECT_EQ(closing.name(), "");
    // The item has a "data" record, so _data is set and can be followed although the name is
    // empty.
    EXPECT_TRUE(engine::getBool(*closing._data, "finish"));

    const BaseConversation& q8 = *book->conversationAtIndex(8);
    // No "im" in the record means no image at all, not an image with an empty name.
    EXPECT_FALSE(q8.question().hasImage());
    EXPECT_EQ(q8.answersCount(), 0u);
}

// Covers null, an array, a plain number, an object without conversations and one whose
// conversations are a text. Both builders must answer null for each.
TEST(BaseDialog, RecordsThatAreNoDialogueAreRefusedWithALine)
{
    for (const Record& bad :
         {Record(), Record::array(), Record(5), Record{{"id", 1}}, Record{{"id", 1}, {"conversations", "x"}}}) {
        // A new capture for each record, so the count below starts from zero: one line from each
        // builder makes two.
        engine::LogCapture log;
        EXPECT_FALSE(BaseDialog::newWithData(bad, "Dialog_9.json")) << bad;
        EXPECT_FALSE(BaseDialog::newQuestWithData(bad, "quests_9.json")) << bad;
        ASSERT_EQ(log.lines().size(), 2u) << bad;
        EXPECT_NE(log.lines()[0].find("Dialog_9.json"), std::string::npos);
    }
}

namespace {

// One random change somewhere in the record: a value replaced by another kind, a field dropped, or an array
// entry duplicated.
void mutate(Record& record, int depth = 0)
{
    // One value of each kind a field might wrongly hold. The draw below runs from 0 to 5 and must
    // be kept in step with the number of entries.
    const Record replacements[] = {Record(), Record(7), Record("x"), Record::array(), Record::object(), Record(true)};
    // A plain value or an empty container has nothing to descend into, so it is replaced. The
    // depth limit ends the recursion, and the one in five draw lets whole branches be replaced
    // too, even the root.
    if (!record.is_structured() || record.empty() || depth > 8 || engine::random(1, 5) == 1) {
        record = replacements[engine::random(0, 5)];
        return;
    }
    if (record.is_object()) {
        auto it = record.begin();
        // The emptiness check above keeps the upper bound from falling to -1.
        std::advance(it, engine::random(0, static_cast<int>(record.size()) - 1));
        if (engine::random(1, 6) == 1) {
            // Erasing invalidates the iterator, so the function leaves at once instead of going on
            // to it.value().
            record.erase(it.key());
            return;
        }
        // value() is a reference into the record, so the change made further down lands in the
        // caller's copy.
        mutate(it.value(), depth + 1);
        return;
    }
    // Only arrays get this far: plain values were replaced and objects have returned.
    const size_t index = static_cast<size_t>(engine::random(0, static_cast<int>(record.size()) - 1));
    if (engine::random(1, 6) == 1) {
        // A doubled entry brings in equal ids, which the dialogue must cope with as it does with
        // the two conversations 3.
        record.push_back(record[index]);
        return;
    }
    mutate(record[index], depth + 1);
}

} // namespace

// Most of the worth lies in reaching the end of 2000 rounds; a refused file is as good a result as
// a built one.
TEST(BaseDialog, MutatedFilesBuildOrAreRefusedWithoutACrash)
{
    // A fixed seed gives the same changes on each run, so a failing round can be repeated.
    engine::seedRandom(24);
    engine::LogCapture log;
    for (int round = 0; round < 2000; ++round) {
        // Fresh copies each round, because mutate works in place and damage would otherwise pile
        // up until little of the format was left.
        Record dialogue = kDialogue;
        Record quests = kQuestBook;
        for (int changes = engine::random(1, 4); changes > 0; --changes) {
            mutate(dialogue);
            mutate(quests);
        }
        if (const BaseDialogPtr built = BaseDialog::newWithData(dialogue)) {
            // Whatever was built must still be consistent: looking up a stored id has to give the
            // address of that same stored conversation, not a copy or another one.
            for (const auto& [id, conversation] : built->_conversations) {
                (void)conversation.question().hasTitle();
                EXPECT_EQ(built->conversationAtIndex(id), &conversation);
            }
        }
        (void)BaseDialog::newQuestWithData(quests);
        // Damaged files log freely; emptying the capture keeps it from growing over all the
        // rounds.
        log.clear();
    }
}
