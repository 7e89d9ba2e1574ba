// Dialogues played through the screen on the headless backend with the shipped data: the new-game question of
// the menu, and the gas giant's quest book.
#include "support/DialogGame.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/DialogView.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/platform.hpp>
#include <engine/registry.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>
#include <vector>

namespace {

using engine::Record;

// The scene that opens the dialogue and keeps what comes back.
class OpenerScene : public gameui::SceneScreen {
public:
    void onViewResult(const gameui::ViewResult& result) override
    {
        results.push_back(result);
        // The pointer form of any_cast gives null for another type instead of throwing. The flag
        // is read while the result is being handled, which lets a test tell whether the event
        // ended before or after that moment; both vectors share one index.
        const auto* held = std::any_cast<DialogEventPtr>(&result.gameEvent);
        finishedWhenHandled.push_back(held && *held && static_cast<PlainDialogEvent&>(**held).finished);
    }
    std::vector<gameui::ViewResult> results;
    std::vector<bool> finishedWhenHandled;
};

// The tests drive a real dialogue over OpenerScene and watch it from three sides: results that
// reach the opener, conversation ids passed to onSave, and refusals counted from a named runtime
// event. Virtual time moves only when a test asks the driver for frames or milliseconds.
class DialogPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialoggame::startGame());
        // The module is registered before gotoScene, which finds the scene by this name.
        engine::modules::registerModule("Tests.Opener", [] { return std::make_shared<OpenerScene>(); });
        ASSERT_TRUE(engine::scenes::gotoScene("Tests.Opener"));
        driver.frames(2);
        opener = std::dynamic_pointer_cast<OpenerScene>(engine::scenes::currentScene());
        ASSERT_TRUE(opener);
        // The listener captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        popupListener = engine::runtime::addNamedEventListener(
            "showQuestResourcesResult", [this](const engine::runtime::NamedEvent&) { ++refusals; });
    }
    void TearDown() override
    {
        engine::runtime::removeListener(popupListener);
        GameModel::resetInstance();
        resetGlobals();
    }

    void open(Record data)
    {
        // Each call makes a new event, while saves, refusals and the opener's results keep growing
        // across calls. The fixture holds the concrete type to read its record and finished flag
        // later.
        event = std::make_shared<PlainDialogEvent>(std::move(data));
        event->onSave = [this](const Record& saved) { saves.push_back(engine::getString(saved, "conversationId")); };
        dialoggame::open(DialogEventPtr(event));
    }
    std::shared_ptr<DialogView> dialog() const
    {
        // isLoaded is asked before load, so null means that the dialogue's module is not loaded;
        // the tests use this to see that the overlay has gone.
        return engine::modules::isLoaded(DialogView::kPath) ? engine::modules::load<DialogView>(DialogView::kPath)
                                                            : nullptr;
    }
    double science() { return engine::asNumber(GameModel::instance().mainResources.at("science").getValue()); }

    engine::testing::TestDriver driver;
    std::shared_ptr<OpenerScene> opener;
    std::shared_ptr<PlainDialogEvent> event;
    std::vector<std::string> saves;
    int refusals = 0;
    engine::ListenerId popupListener = 0;
};

TEST_F(DialogPlay, TheNewGameQuestionHandsBackFinishOnceBeforeTheEventEnds)
{
    open(Record{{"t", "quest"}, {"dialogId", "1"}, {"conversationId", "20"}});
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->textSize(), 31);
    // Answers ignore taps until they have faded in, so the test waits before it taps.
    driver.advanceMs(1100);
    EXPECT_TRUE(driver.isShown("Keep playing"));
    ASSERT_TRUE(driver.tap("answer_2"));
    driver.frames(3);
    ASSERT_EQ(opener->results.size(), 1u);
    const gameui::ViewResult& result = opener->results[0];
    EXPECT_EQ(result.fromView, "GameViews.DialogView");
    EXPECT_EQ(result.dialogId, "1");
    ASSERT_TRUE(result.transitionData);
    EXPECT_TRUE(engine::getBool(*result.transitionData->_data, "finish"));
    // The opener saw the event unfinished, and by now it is finished, which fixes the order: hand
    // the result over first, end the event second.
    EXPECT_FALSE(opener->finishedWhenHandled[0]) << "the event ends after the opener has acted";
    EXPECT_TRUE(event->finished);
    EXPECT_FALSE(dialog()) << "the overlay and its module are gone";
    EXPECT_FALSE(driver.isShown("Keep playing"));
    // Two more seconds must not bring a second result from the closing.
    driver.advanceMs(2000);
    EXPECT_EQ(opener->results.size(), 1u);
}

TEST_F(DialogPlay, TheGasGiantQuestRefusesPaysMovesOnAndTakesOneOfTwoTaps)
{
    open(Record{{"t", "quest"}, {"dialogId", "e"}, {"conversationId", "1"}, {"cellPosition", "1.1"}});
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->textSize(), 34);
    driver.advanceMs(1100);
    EXPECT_FALSE(dialog()->pressLocked());

    // Without science the tanks cannot be drained: the pop-up shows, the quest stays and takes taps again.
    GameModel::instance().mainResources.at("science").setValue(0);
    // The driver reports a tap as done even when the dialogue refuses it, so the effect is checked
    // separately below.
    ASSERT_TRUE(driver.tap("answer_2"));
    driver.frames(2);
    EXPECT_EQ(refusals, 1);
    // A refused press has to release the lock again, or the player could not choose another
    // answer.
    EXPECT_FALSE(dialog()->pressLocked());
    EXPECT_EQ(engine::getString(event->record, "conversationId"), "1");
    EXPECT_TRUE(saves.empty());

    // With it the cost lands in the saved main resources and the quest moves on.
    GameModel::instance().mainResources.at("science").setValue(20);
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("answer_2"));
    // The answer costs 5: 20 becomes 15 in the live balance, and the stored MainResources read
    // next must agree.
    EXPECT_EQ(science(), 15);
    const std::optional<Record> saved = loadObject(LoadObjectParams("MainResources"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(engine::getNumber(*saved, "science"), 15);
    // One entry only: the refused try saved nothing and the paid one moved to conversation "2".
    EXPECT_EQ(saves, std::vector<std::string>{"2"});
    driver.advanceMs(1200);
    EXPECT_TRUE(driver.isShown("fill your cells"));
    // The lone answer's arrow closes the quest with finish.
    ASSERT_TRUE(driver.tap("next"));
    driver.frames(3);
    ASSERT_EQ(opener->results.size(), 1u);
    EXPECT_TRUE(engine::getBool(*opener->results[0].transitionData->_data, "finish"));
}

TEST_F(DialogPlay, NewAnswersTakeTapsOnlyOnceTheyHaveFadedIn)
{
    open(Record{{"t", "quest"}, {"dialogId", "e"}, {"conversationId", "1"}, {"cellPosition", "1.1"}});
    driver.advanceMs(1100);
    ASSERT_TRUE(driver.tap("answer_1"));
    EXPECT_EQ(saves, std::vector<std::string>{"7"});
    // A thousand ms after the press the new answers still wait; about 1050 ms after it they take taps.
    driver.advanceMs(950);
    EXPECT_TRUE(dialog()->pressLocked());
    // This tap falls in the locked time. It must neither close the dialogue nor save a move, which
    // the count of two saves at the end confirms.
    ASSERT_TRUE(driver.tap("answer_2"));
    EXPECT_TRUE(opener->results.empty());
    driver.advanceMs(150);
    EXPECT_FALSE(dialog()->pressLocked());

    // Two quick taps on two answers take only the first: the lock test, not the closing second answer.
    ASSERT_TRUE(driver.tap("answer_1"));
    ASSERT_TRUE(driver.tap("answer_2"));
    driver.frames(2);
    // The second answer would close the quest, so an empty list shows that its tap was dropped.
    EXPECT_TRUE(opener->results.empty());
    ASSERT_EQ(saves.size(), 2u);
    // Either target is accepted; what matters is that exactly one move followed the "7" saved
    // before.
    EXPECT_TRUE(saves[1] == "8" || saves[1] == "3") << saves[1];
}

// One conversation change of a shipped dialogue or quest book: the answer at `answer` of `from` moves on.
struct ConversationChange {
    std::string dialogId;
    bool questBook = false;
    std::string from;
    // Counted from 1, to match the answer_N names of the buttons.
    size_t answer = 0;
};

// The list is built from the shipped folders, so a newly added dialogue or quest book is covered
// without a change to the test.
std::vector<ConversationChange> shippedConversationChanges()
{
    std::vector<ConversationChange> changes;
    ManagerObjects& objects = *GameModel::instance().objects;
    for (const auto& [folder, prefix, questBook] :
         {std::tuple{"initData/Dialogs", "Dialog_", false}, std::tuple{"initData/quests", "quests_", true}}) {
        for (const auto& entry : std::filesystem::directory_iterator(engine::resourceDir() / folder)) {
            const std::string stem = entry.path().stem().string();
            // rfind from position 0 matches only at the start of the name. A stem of "quests_e"
            // passes for quest books and leaves the id "e".
            if (stem.rfind(prefix, 0) != 0) {
                continue;
            }
            const std::string id = stem.substr(std::string(prefix).size());
            const BaseDialogPtr dialog = questBook ? objects.getQuestsById(id) : objects.getDialogById(id);
            // An ASSERT cannot be used in a function that returns a value. A dialogue that fails
            // to load is reported, then treated as having no conversations, so the other files are
            // still walked.
            EXPECT_TRUE(dialog) << stem;
            for (const auto& [from, conversation] :
                 dialog ? dialog->_conversations : std::map<std::string, BaseConversation>{}) {
                for (size_t i = 0; i < conversation.answers().size(); ++i) {
                    const BaseSpeech& answer = conversation.answers()[i];
                    bool moves = false;
                    if (answer.hasResults()) {
                        for (const Resource& transition : answer.results().list("transitions")) {
                            // The flag is gathered over all transitions, so an answer with several
                            // of them still adds one entry.
                            moves = moves || transition.name() == "conversation";
                        }
                    }
                    if (moves) {
                        changes.push_back({id, questBook, from, i + 1});
                    }
                }
            }
        }
    }
    return changes;
}

// Taps the first answer of the conversation shown that takes a tap: the arrow of a lone answer, else the first
// answer with a caption.
bool tapFirstAnswer(engine::testing::TestDriver& driver, DialogView& dialog)
{
    BaseConversation* shown = dialog.model()->currentConversation();
    if (!shown) {
        return false;
    }
    // A lone answer is taken with the arrow, not with an answer_N button.
    if (shown->answersCount() == 1) {
        return driver.tap("next");
    }
    for (size_t i = 0; i < shown->answers().size(); ++i) {
        if (shown->answers()[i].hasTitle()) {
            // The number counts answers without a caption too: if only the second has one, the
            // name is answer_2.
            return driver.tap("answer_" + std::to_string(i + 1));
        }
    }
    return false;
}

TEST_F(DialogPlay, EveryShippedConversationChangeLeadsToAnswersThatTakeATap)
{
    const std::vector<ConversationChange> changes = shippedConversationChanges();
    // With an empty list the loop below would pass without testing anything.
    ASSERT_FALSE(changes.empty());
    for (const ConversationChange& change : changes) {
        SCOPED_TRACE(change.dialogId + " from \"" + change.from + "\" by answer " + std::to_string(change.answer));
        for (const char* name : {"energy", "food", "metals", "science", "bombs"}) {
            // Refilled for every change, since earlier answers may have spent some; otherwise a
            // refusal could come from an empty balance.
            GameModel::instance().mainResources.at(name).setValue(200);
        }
        Record data{{"t", change.questBook ? "quest" : "dialog"},
                    {"dialogId", change.dialogId},
                    {"conversationId", change.from}};
        if (change.questBook) {
            data["cellPosition"] = "1.1";
        }
        open(std::move(data));
        driver.advanceMs(1100);
        // This pointer keeps the view alive after it closes, so isOpen can still be asked below.
        auto shown = dialog();
        ASSERT_TRUE(shown);
        BaseConversation* conversation = shown->model()->currentConversation();
        ASSERT_TRUE(conversation);
        // The counter runs on over the whole loop, so it is compared with its value before the
        // tap.
        const int refusedBefore = refusals;
        ASSERT_TRUE(driver.tap(conversation->answersCount() == 1 ? std::string("next")
                                                                 : "answer_" + std::to_string(change.answer)));
        ASSERT_EQ(refusals, refusedBefore) << "the answer is taken";
        driver.advanceMs(1300);
        // The answer may have closed the dialogue as well; then there is no far side to check.
        if (shown->isOpen()) {
            EXPECT_NE(shown->model()->currentConversationId(), change.from);
            EXPECT_FALSE(shown->pressLocked()) << "the new answers take taps";
            const size_t results = opener->results.size();
            const size_t moved = saves.size();
            ASSERT_TRUE(tapFirstAnswer(driver, *shown));
            driver.advanceMs(1300);
            // A closing, a further move or a refusal for lack of resources each count as a
            // reaction; only a tap with no effect fails.
            EXPECT_TRUE(opener->results.size() > results || saves.size() > moved || refusals > refusedBefore)
                << "the tap on the far side acts";
            if (shown->isOpen()) {
                // A dialogue still open is closed by hand, so that the next change opens on a free
                // screen.
                shown->close();
            }
        }
        driver.advanceMs(500);
        saves.clear();
    }
}

TEST_F(DialogPlay, ADialogueThatCannotOpenClosesWithFinish)
{
    // The capture has to exist before the dialogue is opened, or the line about the missing
    // dialogue would not be in it.
    engine::LogCapture log;
    open(Record{{"t", "dialog"}, {"dialogId", "404"}});
    driver.frames(2);
    ASSERT_EQ(opener->results.size(), 1u);
    // The opener gets the same finish as from a normal ending, so it is not left waiting for a
    // dialogue that never showed.
    EXPECT_TRUE(engine::getBool(*opener->results[0].transitionData->_data, "finish"));
    EXPECT_FALSE(dialog());
    bool named = false;
    for (const std::string& line : log.lines()) {
        named = named || line.find("Dialog_404") != std::string::npos;
    }
    EXPECT_TRUE(named);
}

TEST_F(DialogPlay, TheBackKeyClosesOnlyTheLanguageChoiceOnAndroid)
{
    engine::overridePlatformName("android");
    open(Record{{"t", "quest"}, {"dialogId", "1"}, {"conversationId", "19"}});
    driver.advanceMs(1100);
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->sceneManualOnPressClose(), true);
    ASSERT_EQ(opener->results.size(), 1u);
    // Leaving with the back key chooses no answer, so the result carries no transition data, yet
    // the event still ends.
    EXPECT_FALSE(opener->results[0].transitionData);
    EXPECT_TRUE(event->finished);

    open(Record{{"t", "quest"}, {"dialogId", "1"}, {"conversationId", "18"}});
    driver.advanceMs(1100);
    ASSERT_TRUE(dialog());
    // The same dialogue refuses the back key at conversation "18", so the permission depends on
    // the conversation shown and not on the dialogue.
    EXPECT_EQ(dialog()->sceneManualOnPressClose(), false);
    EXPECT_TRUE(dialog()->isOpen());
    engine::overridePlatformName("linux");
    EXPECT_EQ(dialog()->sceneManualOnPressClose(), false);
}

} // namespace
