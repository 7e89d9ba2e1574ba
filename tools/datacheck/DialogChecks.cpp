// The dialogue files and quest books: each builds, names known groups and types, moves only to conversations it
// holds, has its texts in every language and its avatars and pictures; and every conversation the game opens
// by id exists.
#include "datacheck/DataCheck.hpp"

#include "BusinessLayer/BaseObjects/BaseDialog.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tools {

namespace {

// Conversations the game opens by dialogue (or quest book) and id.
const std::map<std::string, std::vector<std::string>> kOpenedConversations = {
    {"initData/Dialogs/Dialog_0.json", {"1", "2"}},
    {"initData/Dialogs/Dialog_1.json", {"3", "10_gen", "13", "17", "18", "19", "20", "21_gen"}},
    {"initData/Dialogs/Dialog_31.json", {"4"}},
    {"initData/quests/quests_e.json", {"1", "7", "8"}},
};

// The settings' language choice.
const std::pair<std::string, std::string> kLanguageChoice = {"initData/Dialogs/Dialog_1.json", "19"};

// Title keys the openers replace through customQestions: the file names them, the texts need not.
const std::set<std::string> kReplacedKeys = {"genPlanetEnemyTitle_10_1"};

// The live values a dialogue text may name; a text shows only the first it holds, the others as typed.
const char* const kTokens[] = {"@homeattack_pvo", "@homeattack_res", "@gotMoneyPrice", "@unitIntellect",
                               "@halfFood",       "@halfMetals",     "@halfEnergy"};

// Counts distinct live values, not how often each occurs: a text with "@halfFood" twice passes,
// one with "@halfFood" and "@halfEnergy" is reported. The names are gathered in the order of
// kTokens, not of the text, and with three or more the message gives the first two. Entries of the
// table that are no strings are passed over.
void requireOneToken(const Record& table, const std::string& textsFile, const std::string& language,
                     DataCheckContext& ctx)
{
    for (const auto& [key, value] : table.items()) {
        if (!value.is_string()) {
            continue;
        }
        const std::string& text = value.get_ref<const std::string&>();
        std::vector<std::string> named;
        for (const char* token : kTokens) {
            if (text.find(token) != std::string::npos) {
                named.push_back(token);
            }
        }
        if (named.size() > 1) {
            ctx.problem(textsFile, "\"" + key + "\" in " + language + " holds the live values " + named[0] + " and " +
                                       named[1] + "; a text shows only the first, so each goes into a text of its own");
        }
    }
}

// Walks the whole results tree by recursion: its own transitions, then the nested trees, then the
// tree under each outcome, so a move buried below a condition is checked like one at the top.
// `where` grows by one bracket per outcome level: under outcome a and then b the report reads
// conversation "3" (a) (b).
void checkTree(const ResourceTree& tree, const BaseDialog& dialog, const std::string& where, const std::string& file,
               DataCheckContext& ctx)
{
    for (const Resource& transition : tree.list("transitions")) {
        if (transition.name() != "conversation") {
            continue;
        }
        const std::string target = engine::asString(transition.getValue());
        if (!dialog.conversationAtIndex(target)) {
            ctx.problem(file, where + " moves to the missing conversation \"" + target + "\"");
        }
    }
    // Nested trees keep `where` as it is, since they add no outcome to name; the recursion ends at
    // a tree that has neither nested trees nor results.
    for (const auto& [key, nested] : tree.trees) {
        checkTree(nested, dialog, where, file, ctx);
    }
    for (const auto& [data, outcomes] : tree.results) {
        for (const auto& [outcome, nested] : outcomes) {
            checkTree(nested, dialog, where + " (" + outcome + ")", file, ctx);
        }
    }
}

// The robbery's alarm: whatever the player answers, the battle ends with a retreat.
const std::pair<std::string, std::string> kRobberyAlarm = {"initData/Dialogs/Dialog_31.json", "4"};

// Reads the raw record, not the built dialogue. An answer passes as soon as one of its transitions
// sets battleFinishPanic or battleFinishDeviation to true. If the conversation itself is absent
// nothing is reported here; the table of opened conversations, which lists the same id for this
// file, covers that.
void requireBattleEnds(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    for (const Record& conversation : engine::getArray(record, "conversations")) {
        if (engine::getId(conversation, "id") != kRobberyAlarm.second) {
            continue;
        }
        for (const Record& answer : engine::getArray(conversation, "answers")) {
            bool ends = false;
            for (const Record& transition : engine::getArray(engine::getRecord(answer, "results"), "transitions")) {
                const Record data = engine::getRecord(transition, "data");
                // `ends ||` stands first so that a later transition without the flags cannot undo
                // an earlier one that ends the battle.
                ends = ends || engine::getBool(data, "battleFinishPanic") ||
                       engine::getBool(data, "battleFinishDeviation");
            }
            if (!ends) {
                ctx.problem(file, "the answer " + engine::getId(answer, "id") + " of conversation \"" +
                                      kRobberyAlarm.second +
                                      "\" ends no battle (battleFinishPanic or battleFinishDeviation)");
            }
        }
    }
}

// The settings' language choice: every language it offers has its texts in the interface file and in every
// dialogue and galaxy text file, or the game would show English after the switch.
void requireOfferedLanguages(const BaseDialog& dialog, const std::string& file, DataCheckContext& ctx)
{
    const BaseConversation* choice = dialog.conversationAtIndex(kLanguageChoice.second);
    // Silent on purpose: conversation "19" is also listed in kOpenedConversations for this file,
    // so checkDialogue reports its absence once.
    if (choice == nullptr) {
        return;
    }
    std::set<std::string> offered;
    for (const BaseSpeech& answer : choice->answers()) {
        if (!answer.hasResults()) {
            continue;
        }
        for (const Resource& transition : answer.results().list("transitions")) {
            if (!transition._data) {
                continue;
            }
            // A transition that settingsLanguageFor gives no language for is simply not an offer.
            // The set keeps a language offered by two answers from being reported twice.
            if (const std::optional<std::string> language = settingsLanguageFor(*transition._data)) {
                offered.insert(*language);
            }
        }
    }
    std::vector<std::string> textFiles = {"initData/Locales/Interface.json"};
    for (const char* folder : {"initData/Locales/Dialogs", "initData/Locales/Galaxy"}) {
        std::error_code ignored;
        // A directory is read in no fixed order, so the names pass through a sorted set to give
        // the same report on each run. With the error code a folder that cannot be opened yields
        // no entries instead of an exception.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(ctx.options().resDir / folder, ignored)) {
            if (entry.path().extension() == ".json") {
                names.insert(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
        textFiles.insert(textFiles.end(), names.begin(), names.end());
    }
    for (const std::string& texts : textFiles) {
        const std::optional<Record> record = ctx.loadShipped(texts);
        for (const std::string& language : offered) {
            const Record* table = record ? engine::findField(*record, language) : nullptr;
            // A file that did not load is skipped here; otherwise each offered language would add
            // a problem about the same file.
            if (record && (table == nullptr || !table->is_object())) {
                ctx.problem(file, "conversation \"" + kLanguageChoice.second + "\" offers \"" + language +
                                      "\", which " + texts + " has no texts for");
            }
        }
    }
}

// Both kinds of file take this one path; `quests` chooses the builder and the locale folder and
// switches on the check of the quest total. The built dialogue serves the checks of ids and moves,
// while the raw record is passed on for the robbery's alarm.
void checkDialogue(const Record& record, const std::string& file, DataCheckContext& ctx, bool quests)
{
    // Must be declared before the build: the lines logged while the dialogue is built are what
    // turns into problems just below.
    engine::LogCapture log;
    const BaseDialogPtr dialog =
        quests ? BaseDialog::newQuestWithData(record, file) : BaseDialog::newWithData(record, file);
    for (const std::string& line : log.lines()) {
        ctx.problem(file, line);
    }
    if (!dialog) {
        return;
    }
    // The texts live beside it under initData/Locales/.
    const std::string name = file.substr(file.find('/', std::string("initData/").size()) + 1);
    // For "initData/Dialogs/Dialog_1.json" the search for a slash starts behind "initData/" (9
    // characters) and finds the one at 16, so the name is "Dialog_1.json" and the texts are
    // "initData/Locales/Dialogs/Dialog_1.json". A quest book goes to "initData/Locales/quests/"
    // the same way.
    const std::string textsFile = std::string("initData/Locales/") + (quests ? "quests/" : "Dialogs/") + name;
    const std::optional<Record> texts = ctx.loadShipped(textsFile);
    // Without a texts file the lambda says nothing, or each title of the dialogue would repeat the
    // same gap. With one, a language whose table is absent counts as lacking the key.
    const auto requireText = [&](const std::string& key) {
        if (!texts || kReplacedKeys.count(key)) {
            return;
        }
        for (const std::string& language : kLanguages) {
            const Record* table = engine::findField(*texts, language);
            if (!table || !engine::hasField(*table, key)) {
                ctx.problem(textsFile, "has no \"" + key + "\" in " + language);
            }
        }
    };
    if (texts) {
        for (const std::string& language : kLanguages) {
            if (const Record* table = engine::findField(*texts, language); table && table->is_object()) {
                requireOneToken(*table, textsFile, language, ctx);
            }
        }
    }
    for (const auto& [id, conversation] : dialog->_conversations) {
        const std::string where = "conversation \"" + id + "\"";
        if (conversation.questionsCount() == 0) {
            ctx.problem(file, where + " has no question");
        }
        const BaseSpeech& question = conversation.question();
        if (question.hasTitle()) {
            requireText(question.title().text());
        }
        // This one image name is exempt from the file check. Other small images are looked for as
        // .png among the avatars, the large ones as .jpg among the images.
        if (question.hasImage() && question.image().fileName() != "genPlanetEnemyAvatar") {
            const std::string stem = question.image().fileName();
            ctx.requireAsset(question.image().isSmall() ? "GameResources/dialogs/avatars/" + stem + ".png"
                                                        : "GameResources/dialogs/images/" + stem + ".jpg",
                             file);
        }
        for (const BaseSpeech& answer : conversation.answers()) {
            if (answer.hasTitle()) {
                requireText(answer.title().text());
            }
            if (answer.hasImage()) {
                ctx.requireAsset("GameResources/dialogs/avatars/" + answer.image().fileName() + ".png", file);
            }
            // An answer may have its moves directly in "transitions" or deeper, below a
            // "conditions" tree; either is enough here, and checkTree then follows both. An answer
            // with neither has nothing to walk, hence the `continue`.
            if (!answer.hasResults() ||
                (answer.results().list("transitions").empty() && !answer.results().hasTree("conditions"))) {
                ctx.problem(file, where + " has an answer without a transition");
                continue;
            }
            checkTree(answer.results(), *dialog, where, file, ctx);
        }
    }
    // A quest book draws its quest from 1 to its total: a number without a quest would do nothing.
    if (quests && dialog->totalQuests().is_number()) {
        // With a total of 3 the ids "1", "2" and "3" must exist; a total of 0 asks for nothing.
        // Conversations beyond the total are not reported.
        const auto total = static_cast<int64_t>(engine::asNumber(dialog->totalQuests()));
        for (int64_t n = 1; n <= total; ++n) {
            if (!dialog->conversationAtIndex(std::to_string(n))) {
                ctx.problem(file, "counts " + std::to_string(total) + " quests but holds no quest \"" +
                                      std::to_string(n) + "\"");
            }
        }
    }
    if (file == kRobberyAlarm.first) {
        requireBattleEnds(record, file, ctx);
    }
    if (file == kLanguageChoice.first) {
        requireOfferedLanguages(*dialog, file, ctx);
    }
    // A file without a row in the table has no conversation that must exist, so ending the lookup
    // with no match is the normal case.
    if (const auto opened = kOpenedConversations.find(file); opened != kOpenedConversations.end()) {
        for (const std::string& id : opened->second) {
            if (!dialog->conversationAtIndex(id)) {
                ctx.problem(file, "lacks the conversation \"" + id + "\" the game opens");
            }
        }
    }
}

} // namespace

void checkDialogFile(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    checkDialogue(record, file, ctx, false);
}

void checkQuestBook(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    checkDialogue(record, file, ctx, true);
}

// Dialogues and quest books the game opens must ship at all.
void requireOpenedDialogues(DataCheckContext& ctx)
{
    for (const auto& [file, ids] : kOpenedConversations) {
        (void)ids;
        // a missing file is noted as missing
        ctx.loadShipped(file);
    }
}

} // namespace tools
