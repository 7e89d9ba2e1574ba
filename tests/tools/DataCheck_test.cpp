/*
 * Exercises the data check by building a small resource folder and source tree on disk, damaging
 * it, and reading the problem lines that come back. A test edits the fixture's records in a
 * callback; the check helper runs that callback first, then writes the records out and calls
 * runDataCheck on the result. The cases that expect a fault go through run, which looks for one
 * problem line holding several text parts, while counterexamples call check directly. Files and
 * records live as long as one test, so a test with several runs sees what its earlier runs left
 * behind. The later tests call single pieces of the checker without the fixture: path patterns,
 * source scanning and the battle set-ups.
 */
#include "datacheck/DataCheck.hpp"

#include "Utils/FileUtils.hpp"
#include "support/TestFolder.hpp"

#include <engine/files.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using engine::Record;
using tools::DataCheckOptions;
using tools::runDataCheck;

namespace {

// A small resource folder and source tree that pass every check; each case breaks one thing.
class DataCheckFixture : public testing::Test {
protected:
    // Fills the records in memory only; nothing reaches the disk until check() writes them, which
    // is why a test can still alter them in its callback. GoogleTest makes a new fixture object
    // for each test, so edits never leak from one test into another.
    void SetUp() override
    {
        // The folder is named after the running test and emptied here. It is not emptied again
        // between several check() calls of the same test, so a file written by one call is still
        // there for the next.
        root_ = testsupport::freshTestFolder();
        res_ = root_ / "res";
        src_ = root_ / "src";
        // The three languages hold the same four keys, and "shop.price" has the same %@ in each.
        // Both must stay so for the unbroken fixture to pass: a key gone from one language or a
        // differing placeholder is a problem of its own.
        interface_ = Record::parse(R"({
            "en": {"alert.incmaks": "Storage is full", "shop.price": "Price: %@", "worker_1_name": "Worker",
                   "worker_1_dscrp": "Carries"},
            "ru": {"alert.incmaks": "Склад полон", "shop.price": "Цена: %@", "worker_1_name": "Рабочий",
                   "worker_1_dscrp": "Носит"},
            "de": {"alert.incmaks": "Lager voll", "shop.price": "Preis: %@", "worker_1_name": "Arbeiter",
                   "worker_1_dscrp": "Trägt"}})");
        // Names one picture and one folder that check() creates, and one numeric feature. Any new
        // asset path put here needs a matching file in check(), or every test expecting a clean
        // report fails.
        catalogue_ = Record::parse(R"({"objects": {"1": {"image": "GameResources/units/u1.png",
                                        "folder": "GameResources/units/", "features": {"armor": 1}}},
                                        "updates": {}})");
        dialogLocales_ = Record::parse(R"({"en": {"1": {"text": "Hi %@"}}, "ru": {"1": {"text": "Привет %@"}},
                                        "de": {"1": {"text": "Hallo %@"}}})");
        // Names two keys of interface_ and one shipped picture. The space after the second bracket
        // is deliberate input: the call is written in both spacings. Tests append to this string,
        // so these lines stay valid beside the broken one.
        code_ = "void f() { showText(LOC(\"alert.incmaks\")); LOC( \"shop.price\", 5); }\n"
                "auto u = image(\"GameResources/units/u1.png\");\n";
    }

    // An existing file is replaced, which lets a repeated check() refresh the fixture. A failed
    // write is not reported here; it would show up later as a missing file in the report.
    void writeText(const fs::path& path, const std::string& text)
    {
        // An ofstream does not create folders, so without this the write to a new path would
        // silently produce nothing.
        fs::create_directories(path.parent_path());
        // Binary mode keeps line ends as given. The stream is a temporary, so the file is flushed
        // and closed at the end of this statement, before the check can read it.
        std::ofstream(path, std::ios::binary) << text;
    }

    // Writes a record in the form the check expects for files not listed in plainFiles. The path
    // is relative to the resource folder. It must return void because of the ASSERT inside, and a
    // failed ASSERT leaves only this helper: the calling test carries on.
    void writeEnciphered(const std::string& rel, const Record& record)
    {
        fs::create_directories((res_ / rel).parent_path());
        ASSERT_TRUE(writeObjectFile(res_ / rel, record, false));
    }

    // Writes the fixture, with `change` applied first, and runs the check on it.
    tools::DataCheckReport check(const std::function<void()>& change = {})
    {
        // The change runs before anything of the fixture is written. Edits to the records
        // therefore reach the disk, and files the callback writes itself survive unless one of the
        // writes below uses the same path.
        if (change) {
            change();
        }
        // A null record means "ship no interface texts", while an empty object would still be
        // written as a file. The texts go out as plain JSON, in step with plainFiles below.
        if (!interface_.is_null()) {
            writeText(res_ / "initData/Locales/Interface.json", interface_.dump());
        }
        // These paths are rewritten on each call, so a callback cannot replace them by writing the
        // file itself. It has to change catalogue_ or dialogLocales_, or put an entry in raw_.
        writeEnciphered("initData/Units/Workers_v3.json", catalogue_);
        writeEnciphered("initData/Locales/Dialogs/Dialog_1.json", dialogLocales_);
        // The pictures hold just a word, not image data. The complete fixture passes with them, so
        // for these files being there is what counts.
        writeText(res_ / "GameResources/units/u1.png", "png");
        writeText(res_ / "GameResources/units/workers/1/avatar.png", "png");
        // The worker's skeleton is one of the four files the clean fixture expects to be counted;
        // the atlas and pictures beside it are not.
        writeEnciphered("GameResources/units/workers/1/ani.json", Record{{"skeleton", {{"spine", "3.8.99"}}}});
        writeText(res_ / "GameResources/units/workers/1/ani.atlas", "atlas");
        writeText(res_ / "GameResources/interface/shop/shop-machinery-worker-1@2x.png", "png");
        for (const std::string& resource : priceIcons_) {
            writeText(res_ / ("GameResources/interface/price-" + resource + "@2x.png"), "png");
        }
        writeText(src_ / "GameViews/View.cpp", code_);
        // Written last so that an entry here wins over the fixture's own file at the same path.
        // This is how a test ships damaged or plain text where a record would otherwise be
        // written.
        for (const auto& [rel, text] : raw_) {
            writeText(res_ / rel, text);
        }
        DataCheckOptions options;
        options.resDir = res_;
        options.sourceDir = src_;
        // The one file that is read as plain JSON. The other data files are expected enciphered,
        // so plain JSON in one of them is reported as not deciphering.
        options.plainFiles = {"initData/Locales/Interface.json"};
        options.shippedGame = shipped_;
        return runDataCheck(options);
    }

    // Puts one problem on each line, for failure messages and for tests that assert a phrase
    // appears nowhere in the report.
    static std::string joined(const tools::DataCheckReport& report)
    {
        std::string text;
        for (const std::string& line : report.problems) {
            text += line + "\n";
        }
        return text;
    }

    // res_ and src_ lie side by side below root_, so a file placed directly in root_ exists on
    // disk but belongs to neither tree.
    fs::path root_, res_, src_;
    // The records that check() writes out. Changes made in a callback persist, so a test with
    // several runs must undo or overwrite an earlier break if it would disturb a later one.
    Record interface_, catalogue_, dialogLocales_;
    std::string code_;
    // Verbatim file contents by path relative to the resource folder. Entries stay for the rest of
    // the test and are written again by each check().
    std::map<std::string, std::string> raw_;
    // Checked as the shipped game: what the game opens by name must be there.
    bool shipped_ = false;
    // The order matters to the test that drops the last entry and then expects the "bombs" icon to
    // be missing.
    std::vector<std::string> priceIcons_ = {"energy", "food", "metals", "science", "bombs"};
};

TEST_F(DataCheckFixture, CompleteDataPasses)
{
    const tools::DataCheckReport report = check();
    EXPECT_TRUE(report.ok()) << joined(report);
    // The interface texts, the worker catalogue, the dialogue texts and the worker's skeleton.
    EXPECT_EQ(report.filesChecked, 4u);
}

} // namespace

// Each case breaks one thing of the fixture and names the problem line it expects.
class DataCheckCases : public DataCheckFixture {
public:
    // Passes when at least one problem line holds all the expected parts, in any order. Further
    // problem lines are allowed, because a break often causes several and many cases ship only
    // part of the data. A test that must rule out other problems has to look at the report itself.
    void run(const std::function<void()>& change, const std::vector<std::string>& expected)
    {
        const tools::DataCheckReport report = check(change);
        // Stops here when nothing was reported, since there would be no line to search. The ASSERT
        // leaves only run(), so the remaining runs of a test still execute.
        ASSERT_FALSE(report.ok());
        const std::string text = joined(report);
        bool found = false;
        for (const std::string& line : report.problems) {
            bool all = true;
            // The parts have to meet in a single line. With "Dialog_1.json" in one line and
            // "missing in de" in another, the case still fails, which ties the message to the
            // right file and key.
            for (const std::string& part : expected) {
                all = all && line.find(part) != std::string::npos;
            }
            found = found || all;
        }
        EXPECT_TRUE(found) << "no problem line holds every expected part; got:\n" << text;
    }
};

TEST_F(DataCheckCases, TextKeyMissingInOneLanguage)
{
    // The key stays in en and ru, so the report has to name the one language that lacks it rather
    // than treat the key as unknown.
    run([&] { interface_["de"].erase("shop.price"); },
        {"initData/Locales/Interface.json", "\"shop.price\"", "missing in de"});
}

TEST_F(DataCheckCases, PlaceholdersDifferBetweenLanguages)
{
    // The Russian text is still there but no longer holds the %@ that the other two have, so this
    // is caught by comparing placeholders and not by a missing key.
    run([&] { interface_["ru"]["shop.price"] = "Цена"; }, {"\"shop.price\"", "%@", "ru"});
}

TEST_F(DataCheckCases, LanguageMissingInAContentTextFile)
{
    // The whole language goes, not a single text, and that is told as its own problem instead of
    // one line for each key.
    run([&] { dialogLocales_.erase("ru"); }, {"initData/Locales/Dialogs/Dialog_1.json", "no texts for ru"});
}

TEST_F(DataCheckCases, NestedContentTextMissing)
{
    // Nested keys are reported joined by dots: removing "text" from record "1" is named "1.text".
    // The now empty record "1" stays in German, so the language itself is still present.
    run([&] { dialogLocales_["de"]["1"].erase("text"); }, {"Dialog_1.json", "\"1.text\"", "missing in de"});
}

TEST_F(DataCheckCases, KeyTheCodeNamesIsMissing)
{
    // Appends to the source, so the fixture's valid calls remain. The expected path starts at
    // src/, which shows that a problem in code is told by its source file.
    run([&] { code_ += "auto t = LOC(\"planet.unknown\");\n"; },
        {"src/GameViews/View.cpp", "\"planet.unknown\"", "missing in en"});
}

TEST_F(DataCheckCases, AssetTheCodeNamesIsMissing)
{
    // The literal names a whole file, with its extension, that the fixture never writes. Literals
    // that are only the start of a path are passed over, as the source scanning test below shows.
    run([&] { code_ += "auto i = image(\"GameResources/interface/null@2x.png\");\n"; },
        {"src/GameViews/View.cpp", "\"GameResources/interface/null@2x.png\"", "missing"});
}

TEST_F(DataCheckCases, AMainResourceWithoutItsStoreIcon)
{
    run([&] { priceIcons_.pop_back(); },
        {"main resources", "\"GameResources/interface/price-bombs@2x.png\"", "missing"});
}

TEST_F(DataCheckCases, AssetTheDataNamesIsMissing)
{
    run(
        [&] {
            // Adds a second object and names the picture under "icon", where the fixture's own
            // object uses "image": the path has to be found under either key.
            catalogue_["objects"]["2"] = {{"icon", "GameResources/units/u2.png"}};
        },
        {"initData/Units/Workers_v3.json", "\"GameResources/units/u2.png\"", "missing"});
}

TEST_F(DataCheckCases, AssetFolderTheDataNamesIsMissing)
{
    // The value ends in a slash and so names a folder. Nothing is written below ships/9, so the
    // folder does not exist.
    run([&] { catalogue_["objects"]["1"]["folder"] = "GameResources/units/ships/9/"; },
        {"\"GameResources/units/ships/9/\"", "missing"});
}

TEST_F(DataCheckCases, AssetPathLeavingTheResourceFolderIsRefused)
{
    // The file exists, but outside res/: a path with ".." never counts as shipped.
    run(
        [&] {
            // Below res_, "GameResources/.." leads back to res_ and the second ".." to root_, so
            // the path below resolves to this very file. Without the file the case would prove
            // nothing, as the path would be missing anyway.
            writeText(root_ / "secret.png", "x");
            catalogue_["objects"]["1"]["image"] = "GameResources/../../secret.png";
        },
        {"\"GameResources/../../secret.png\"", "missing"});
}

TEST_F(DataCheckCases, CatalogueWithoutObjectRecords)
{
    // Two different depths of damage: first one object that is a number among valid ones, then a
    // catalogue that is a list and has no "objects" at all. The second assignment replaces the
    // whole record, so the first break does not carry over.
    run([&] { catalogue_["objects"]["3"] = 5; }, {"initData/Units/Workers_v3.json", "object \"3\" is not a record"});
    run([&] { catalogue_ = Record::array(); }, {"initData/Units/Workers_v3.json", "no \"objects\" map"});
}

// A book of two chapters with its texts and picture, and the manual of one language, as the reader reads them.
Record bookChapter(const std::string& id, bool picture)
{
    // With id "1" the answer's text key is "h.1.text" and its picture key "history_1". The keys
    // have to match those built by bookTexts().
    Record answer{{"id", 1}, {"titleData", {{"key", "h." + id + ".text"}}}};
    if (picture) {
        answer["imageData"] = {{"key", "history_" + id}};
    }
    // The question carries two keys, a label and a name, so a chapter needs three texts in all.
    // The chapter id is a string, while the ids of the question and the answer are numbers.
    return Record{{"id", id},
                  {"questions",
                   Record::array({Record{
                       {"id", 1}, {"titleData", {{"key", "h." + id + ".label"}, {"subTitle", "h." + id + ".name"}}}}})},
                  {"answers", Record::array({answer})}};
}

// Builds the texts for both chapters in three languages: 3 languages by 2 chapters by 3 parts
// gives 18 entries. The value is just the language code, since only the presence of a text matters
// here.
Record bookTexts()
{
    Record texts = Record::object();
    for (const char* language : {"en", "ru", "de"}) {
        for (const char* id : {"1", "2"}) {
            for (const char* part : {".label", ".name", ".text"}) {
                texts[language][std::string("h.") + id + part] = language;
            }
        }
    }
    return texts;
}

TEST_F(DataCheckCases, BooksAreNumberedFromOneWithEveryTextAndPicture)
{
    // Each break gets the three records as they are before writing, so it can damage the book, its
    // texts or the manual without knowing the file paths.
    struct BookBreak {
        std::function<void(Record& book, Record& texts, Record& manual)> change;
        std::vector<std::string> expected;
    };
    // The picture cases show the two naming rules: the book's key "lost" becomes lost.png, while
    // the manual's key "x" in German becomes x_de.jpg. The "lost" case writes into chapter 2,
    // which has no picture until the assignment creates its imageData.
    const std::vector<BookBreak> cases{
        {[](Record& book, Record&, Record&) { book["conversations"][1]["id"] = "3"; },
         {"initData/Books/History.json", "chapter \"3\" stands where chapter \"2\" belongs"}},
        {[](Record&, Record& texts, Record&) { texts["de"].erase("h.2.name"); },
         {"initData/Books/History.json", "\"h.2.name\" is missing in de"}},
        {[](Record& book, Record&, Record&) { book["conversations"][1]["answers"][0]["imageData"]["key"] = "lost"; },
         {"initData/Books/History.json", "\"GameResources/books/lost.png\"", "missing"}},
        {[](Record&, Record&, Record& manual) { manual.erase("ru"); },
         {"initData/Books/Manual.json", "has no book in ru"}},
        {[](Record&, Record&, Record& manual) {
             manual["de"]["conversations"][0]["answers"][0]["imageData"]["key"] = "x";
         },
         {"initData/Books/Manual.json", "\"GameResources/books/x_de.jpg\"", "missing"}},
    };
    for (const BookBreak& c : cases) {
        run(
            [&] {
                // Built anew inside the callback, so a break of one case is gone in the next. Only
                // the first chapter has a picture, which makes chapter 2 cover the case of an
                // answer without one.
                Record book{{"id", "History"},
                            {"conversations", Record::array({bookChapter("1", true), bookChapter("2", false)})}};
                Record texts = bookTexts();
                Record manual = Record::object();
                for (const char* language : {"en", "ru", "de"}) {
                    // The manual holds a complete book under each language, unlike the history
                    // book, which is one book with its texts kept apart by language. Its picture
                    // is also shipped once for each language, as history_1_en.jpg and so on.
                    manual[language] =
                        Record{{"id", "Manual"}, {"conversations", Record::array({bookChapter("1", true)})}};
                    writeText(res_ / ("GameResources/books/history_1_" + std::string(language) + ".jpg"), "jpg");
                }
                // Has to come after the records are complete and before they are written;
                // otherwise the damage would be overwritten or never reach the disk.
                c.change(book, texts, manual);
                writeEnciphered("initData/Books/History.json", book);
                writeEnciphered("initData/Locales/Books/History.json", texts);
                writeEnciphered("initData/Books/Manual.json", manual);
                // The manual shares the history book's texts. The keys of chapter 2 are then left
                // unused by the manual.
                writeEnciphered("initData/Locales/Books/Manual.json", texts);
                writeText(res_ / "GameResources/books/history_1.png", "png");
            },
            c.expected);
    }
}

TEST_F(DataCheckCases, TheVideoIntrosUnitsAreCrewUnitsOfTheCatalogue)
{
    run(
        [&] {
            // The catalogue ships with unit "1" alone, so looking up unit "16" fails. In tests
            // that write no Spacesuits file this check raises nothing, as the plain fixture passes
            // without one.
            writeEnciphered("initData/Units/Spacesuits_v4.json", Record{{"objects", {{"1", {{"features", {}}}}}}});
        },
        {"initData/Units/Spacesuits_v4.json", "no unit \"16\" for the video intro"});
}

// A feature the game reads as a number but that holds a word reads as nothing: it is named, patterns are not.
TEST_F(DataCheckCases, AFeatureThatIsNoNumber)
{
    run([&] { catalogue_["objects"]["1"]["features"]["armor"] = "strong"; },
        {"initData/Units/Workers_v3.json", "object \"1\"", "feature \"armor\" is no number"});
    // The same rule one level down, in the features of a type. The "armor" break of the first run
    // is still in the record, which does no harm because run() only looks for its own line.
    run(
        [&] {
            catalogue_["objects"]["1"]["types"] = {{"2", {{"features", {{"damage", "much"}}}}}};
        },
        {"initData/Units/Workers_v3.json", "object \"1\" type \"2\"", "feature \"damage\""});
    // Takes the broken type out again. The loop below demands a clean report, and "much" would
    // fail it for each pattern; "armor" needs no such step because the loop overwrites it.
    catalogue_["objects"]["1"].erase("types");
    // Strings that are not plain numbers but are accepted as values, such as the range "1~2" and
    // the list "1,2,3". Each must leave the whole report empty, not just this feature.
    for (const char* pattern : {"3", "1~2", "3:6", "1,2,3", "x2"}) {
        catalogue_["objects"]["1"]["features"]["armor"] = pattern;
        const tools::DataCheckReport report = check();
        EXPECT_TRUE(report.ok()) << pattern << "\n" << joined(report);
    }
}

TEST_F(DataCheckCases, BuildingsAreBuiltAndCheckedForTheirArtTextsLevelsAndProduction)
{
    const Record view{{"file", "farm_1"}};
    // A sound entry taken by itself: the price is negative, as a cost has to be, and "generate"
    // comes with both a capacity and a store. What it lacks is everything around it, namely art
    // and texts.
    const Record farm{{"generation", 1},
                      {"viewParams", view},
                      {"price", {{"metals", -10}}},
                      {"defaultFeatures", {{"capacity", {{"food", 10}}}, {"store", 50}, {"generate", {{"food", 3}}}}}};
    struct Case {
        Record entry;
        std::string problem;
    };
    // The first three cases and the last use the same sound entry and look for different lines of
    // one report, since none of its art, names or neighbouring buildings are shipped. The others
    // break the entry itself, for example a price of 10 metals where a cost would be -10.
    const std::vector<Case> cases = {
        {farm, "asset \"GameResources/buildings/human/farm_1/avatar.png\" is missing"},
        {farm, "GameResources/buildings/human/farm_1/ani.json"},
        {farm, "b_f_human_farm_1"},
        {Record{{"generation", 1}, {"viewParams", view}, {"defaultFeatures", {{"generate", {{"food", 3}}}}}},
         "building \"farm_1\" generates without a capacity and a store"},
        {Record{{"generation", 1}, {"viewParams", view}, {"nextLevelData", {{"nextLevel", "farm_2"}}}},
         "building \"farm_1\" leads to the missing next level \"farm_2\""},
        {Record{{"generation", 1}, {"viewParams", view}, {"price", {{"metals", 10}}}},
         "price of metals that is no cost"},
        {Record{{"generation", 1}, {"viewParams", {{"file", "castle_1"}}}},
         "view file \"castle_1\" of no building kind"},
        {farm, "has no building \"house_3\""},
    };
    for (const Case& c : cases) {
        run(
            [&] {
                // The file is rewritten for each case with "farm_1" as its only building. That is
                // why "farm_2" is missing as a next level and "house_3" is missing altogether.
                writeEnciphered("initData/Buildings/Human.json", Record{{"objects", {{"farm_1", c.entry}}}});
            },
            {"initData/Buildings/Human.json", c.problem});
    }
}

// A template's dialogue, and the conversation it names, must ship: else it closes as soon as it opens. That holds
// for one kept for a dialogue outcome's key (count 0) too.
TEST_F(DataCheckCases, APlanetTapTemplateOpeningAnUnshippedDialogue)
{
    // Writes one template under galaxy 1, system 1. The report counts templates from one, so the
    // first of the list is named "1.researchPlanet[1]".
    const auto circs = [this](int count, const char* conversation) {
        Record templ = Record::parse(R"({"circs": [{"eventKey": "news"}],
                                         "results": [{"eventParams": {"t": "quest", "dialogId": "2"}}]})");
        templ["count"] = count;
        templ["results"][0]["eventParams"]["conversationId"] = conversation;
        writeEnciphered(
            "initData/CircsEvents.json",
            Record{{"galaxy", {{"1", {{"planetSystems", {{"1", {{"researchPlanet", Record::array({templ})}}}}}}}}}});
    };
    // Ships dialogue 2 with a single conversation, "1". Its text tables are empty but present in
    // all three languages, since a language left out would be a problem of its own; the dialogue
    // names no text keys.
    const auto shipDialogue = [this] {
        writeEnciphered("initData/Dialogs/Dialog_2.json", Record::parse(R"({"id": 2, "conversations": [{"id": "1",
            "questions": [{"id": 1}], "answers": [{"id": 1, "results": {"transitions": [{"data": {"finish": true}}]}}]}]})"));
        writeEnciphered("initData/Locales/Dialogs/Dialog_2.json",
                        Record{{"en", Record::object()}, {"ru", Record::object()}, {"de", Record::object()}});
    };
    // These two runs must come before the first use of shipDialogue. The dialogue file stays in
    // the folder once written, and "not shipped" could then no longer be reported.
    run([&] { circs(1, "1"); }, {"initData/CircsEvents.json", "1.researchPlanet[1]", "Dialog_2.json", "not shipped"});
    run([&] { circs(0, "1"); }, {"initData/CircsEvents.json", "1.researchPlanet[1]", "Dialog_2.json", "not shipped"});
    // The dialogue is there now but holds only conversation "1", so asking for "3" is a different
    // fault from a missing file.
    run(
        [&] {
            circs(0, "3");
            shipDialogue();
        },
        {"initData/CircsEvents.json", "the conversation \"3\"", "Dialog_2.json", "does not hold"});
    // With the file shipped and the conversation present the whole report has to be clean. circs()
    // rewrites the template file, so the wrong conversation of the run before is gone.
    const tools::DataCheckReport shipped = check([&] {
        circs(1, "1");
        shipDialogue();
    });
    EXPECT_TRUE(shipped.ok()) << joined(shipped);
}

// A unit whose one standard weapon delivers a status that changes no hit points never hurts anybody; beside a
// damaging one it may stay.
TEST_F(DataCheckCases, AUnitFightingOnlyWithAStatusWeapon)
{
    // Ships two weapons, of which "26" has deliveredData and "1" has not, and arms worker "1" with
    // the given list. Weapon "26" has a damage range too, so that range alone does not make it
    // count as a damaging weapon.
    const auto armed = [this](const char* standard) {
        writeEnciphered("initData/Resources/Weapons_v3.json", Record::parse(R"({"updates": {}, "objects": {
            "1": {"info": {"attack": [[100]], "accuracy": [90], "damageDistribution": {"armor": 60, "life": 40}},
                  "types": {"1": {"features": {"damage": "10~20"}}}},
            "26": {"info": {"attack": [[100]], "accuracy": [85], "damageDistribution": {"life": 100},
                            "deliveredData": {"option": "telepat", "turns": 1}},
                   "types": {"1": {"features": {"damage": "6~12"}}}}}})"));
        catalogue_["objects"]["1"]["weaponsStandart"] = Record::parse(standard);
    };
    run([&] { armed(R"([{"id": "26", "typeId": "1"}])"); },
        {"initData/Units/Workers_v3.json", "unit \"1\" fights only with the weapon \"26\"", "status"});
    // Only the absence of this one message is asserted, not a clean report, so other findings
    // about these cut-down weapons would not fail the test.
    const tools::DataCheckReport beside =
        check([&] { armed(R"([{"id": "1", "typeId": "1"}, {"id": "26", "typeId": "1"}])"); });
    EXPECT_EQ(joined(beside).find("fights only with"), std::string::npos) << joined(beside);
}

// A dialogue text fills in only the first live value it names: a second one would show as typed.
TEST_F(DataCheckCases, ADialogueTextNamingTwoLiveValues)
{
    // Question and answer name the keys "raid" and "pay". Both need a text in each language, or
    // the clean counterexample at the end would fail for a missing key.
    const Record dialogue = Record::parse(R"({"id": 5, "conversations": [{"id": "1",
        "questions": [{"id": 1, "titleData": {"key": "raid"}}],
        "answers": [{"id": 1, "titleData": {"key": "pay"}, "results": {"transitions": [{"data": {"finish": true}}]}}]}]})");
    // The same table serves all three languages, so they cannot differ from one another and the
    // number of live values stays the only thing that varies.
    const auto texts = [](const char* raid) {
        Record table = {{"raid", raid}, {"pay", "Pay"}};
        return Record{{"en", table}, {"ru", table}, {"de", table}};
    };
    // The text names @homeattack_res first, yet the expected message lists @homeattack_pvo first:
    // the order in the report is not that of the text.
    run(
        [&] {
            writeEnciphered("initData/Dialogs/Dialog_5.json", dialogue);
            writeEnciphered("initData/Locales/Dialogs/Dialog_5.json",
                            texts("They want @homeattack_res; your guns cut them by @homeattack_pvo%"));
        },
        {"initData/Locales/Dialogs/Dialog_5.json", "\"raid\" in en", "@homeattack_pvo and @homeattack_res"});
    // The same dialogue with one live value has to pass completely, which shows that the count is
    // what was wrong and not the name.
    const tools::DataCheckReport one = check([&] {
        writeEnciphered("initData/Dialogs/Dialog_5.json", dialogue);
        writeEnciphered("initData/Locales/Dialogs/Dialog_5.json", texts("They want @homeattack_res"));
    });
    EXPECT_TRUE(one.ok()) << joined(one);
}

// The settings' language choice offers only languages that every text file holds.
TEST_F(DataCheckCases, TheLanguageChoiceOffersALanguageTheTextsLack)
{
    // The offered language is given by the name of the flag, so the flag is set by key after
    // parsing. The dialogue is written as Dialog_1.json, whose texts the fixture already ships
    // with the key "1" that the question and answer use.
    const auto offering = [this](const char* flag) {
        Record answer =
            Record::parse(R"({"id": 1, "titleData": {"key": "1"}, "results": {"transitions": [{"data": {}}]}})");
        answer["results"]["transitions"][0]["data"][flag] = true;
        Record dialog = Record::parse(R"({"id": 1, "conversations": [{"id": "19",
                                          "questions": [{"id": 1, "titleData": {"key": "1"}}], "answers": []}]})");
        dialog["conversations"][0]["answers"].push_back(answer);
        writeEnciphered("initData/Dialogs/Dialog_1.json", dialog);
    };
    // One change is run twice because run() accepts a single matching line: the interface texts
    // and the dialogue texts each lack Polish and each have to be named in a line of their own.
    run([&] { offering("settingsLanguageToPolish"); },
        {"initData/Dialogs/Dialog_1.json", "offers \"pl\"", "initData/Locales/Interface.json"});
    run([&] { offering("settingsLanguageToPolish"); },
        {"initData/Dialogs/Dialog_1.json", "offers \"pl\"", "initData/Locales/Dialogs/Dialog_1.json"});
    // German is in both text files, so no "offers" line may appear. Other problems are not ruled
    // out.
    const tools::DataCheckReport german = check([&] { offering("settingsLanguageToDeutsch"); });
    EXPECT_EQ(joined(german).find("offers"), std::string::npos) << joined(german);
}

// A shop with every part the game reads, then one part broken at a time.
TEST_F(DataCheckCases, TheShopIsCheckedForItsCategoriesOrderSwitchesRobotsPicturesAndTexts)
{
    // Short builders for the parts that repeat. The caller adds objects, class, price or result
    // afterwards where an entry needs them.
    const auto entry = [](const std::string& id, Record view) {
        return Record{{"id", id}, {"viewParams", std::move(view)}};
    };
    // One key serves title, description and bought title, so the tests need only a single
    // interface text, "t", to satisfy them all.
    const auto view = [](const std::string& key, const std::string& image) {
        return Record{{"title", key}, {"description", key}, {"boughtTitle", key}, {"image", image}};
    };
    const auto present = [](const std::string& id) { return Record{{"id", id}, {"price", {{"seconds", 60}}}}; };
    Record presents = entry("presents", view("t", "pic"));
    presents["objects"] = Record::array({present("1")});
    // Amounts may be a range, here 5 to 9 energy, as well as the plain number the science box
    // uses.
    presents["objects"][0]["result"] = Record{{"features", {{"energy", "5:9"}}}, {"components", "1:3"}};
    // A present is shown by a skeleton instead of a picture, so its view is written out by hand
    // and has "spine" but no "image".
    presents["objects"][0]["viewParams"] = Record{
        {"spine", "box"}, {"description", "t"}, {"infoOptions", Record::array({Record{{"k", "energy"}, {"v", "5"}}})}};
    Record science = entry("sciencebox", view("t", "pic"));
    science["objects"] = Record::array({present("sciencebox")});
    science["objects"][0]["result"] = Record{{"features", {{"science", 3}}}};
    science["objects"][0]["viewParams"] = view("t", "pic");
    science["objects"][0]["viewParams"]["infoOptions"] = Record::array({Record{{"k", "science"}, {"v", "+1"}}});
    // The two switches share the id "levels" and differ only in the object inside, "levelslow" or
    // "levelshard". Both have to be present exactly once.
    Record slow = entry("levels", view("t", "pic"));
    slow["objects"] = Record::array({entry("levelslow", view("t", "pic"))});
    Record hard = entry("levels", view("t", "pic"));
    hard["objects"] = Record::array({entry("levelshard", view("t", "pic"))});
    // Id "1" is the worker in the fixture's catalogue, and the picture "worker-1" is one that
    // check() writes under the shop-machinery prefix.
    Record worker = entry("1", view("t", "worker-1"));
    worker["class"] = "workers";
    Record generator = entry("moneygenerator", view("t", "pic"));
    generator["class"] = "resources";
    // Offers of a main resource and of two workers.
    Record food = entry("food", view("t", "pic"));
    food["class"] = "resources";
    food["price"] = Record{{"energy", -5}};
    food["result"] = Record{{"features", {{"food", "10:20"}}}};
    Record crew = entry("crew", view("t", "pic"));
    crew["class"] = "resources";
    crew["price"] = Record{{"energy", -5}};
    crew["result"] = Record{{"stock", {{"goods", {{"workers", Record::array({Record{{"id", "1"}, {"count", 2}}})}}}}}};
    // The cases below reach entries by position, so the order is part of the test. Surprises are
    // presents, science box, promocode, registration; levels are slow, hard, autorunner; robots
    // are worker, generator, food, crew.
    const Record good{
        {"surprises",
         {{"viewParams", view("t", "pic")},
          {"objects", Record::array({presents, science, entry("promocode", view("t", "pic")),
                                     entry("registration", view("t", "pic"))})}}},
        {"levels",
         {{"viewParams", view("t", "pic")},
          {"objects", Record::array({slow, hard, entry("autorunner", view("t", "pic"))})}}},
        {"robots", {{"viewParams", view("t", "pic")}, {"objects", Record::array({worker, generator, food, crew})}}}};
    // Turns a break into a callback for check(). The break is copied into the callback, but the
    // records around it are held by reference, so the callback must not outlive this test.
    const auto shop = [&](const std::function<void(Record&)>& breakIt) {
        return [&, breakIt] {
            for (const char* language : {"en", "ru", "de"}) {
                interface_[language]["t"] = "text";
            }
            // The same picture name is shipped in three forms, plain and with the prefixes
            // shop-machinery- and shop-resources-, because the file that is looked for depends on
            // where the entry stands.
            raw_["GameResources/interface/shop/pic@2x.png"] = "png";
            raw_["GameResources/interface/shop/shop-machinery-pic@2x.png"] = "png";
            raw_["GameResources/interface/shop/shop-resources-pic@2x.png"] = "png";
            raw_["GameResources/interface/info-energy@2x.png"] = "png";
            raw_["GameResources/interface/resourcePanel-food@2x.png"] = "png";
            // The box skeleton that opens, and one that does not.
            writeEnciphered("GameResources/animations/presents/box.json",
                            Record{{"animations", {{"idle", Record::object()}, {"open", Record::object()}}}});
            // This skeleton has "idle" but no "open". It is complete otherwise, with its atlas, so
            // the case that uses it can fail only for the missing animation.
            writeEnciphered("GameResources/animations/presents/still.json",
                            Record{{"animations", {{"idle", Record::object()}}}});
            raw_["GameResources/animations/presents/box@2x.atlas"] = "atlas";
            raw_["GameResources/animations/presents/still@2x.atlas"] = "atlas";
            // A copy, so each break starts from the sound shop and none of them add up.
            Record data = good;
            breakIt(data);
            writeEnciphered("initData/Shop_v3.json", data);
        };
    };
    // Proves the unbroken shop clean first. Without this a case could find its line for a reason
    // that has nothing to do with its break.
    const tools::DataCheckReport clean = check(shop([](Record&) {}));
    EXPECT_TRUE(clean.ok()) << joined(clean);

    struct Case {
        std::function<void(Record&)> breakIt;
        std::string problem;
    };
    // Each case names the words of the one line its break must cause. For example, erasing levels
    // object 1 removes the "hard" switch and leaves "slow" and the autorunner, which gives the
    // message about the two switches.
    const std::vector<Case> cases = {
        {[](Record& d) { d["levels"].erase("objects"); }, "the category \"levels\" has no list of objects"},
        {[](Record& d) { d["robots"]["viewParams"]["title"] = "nope"; }, "text key \"nope\" is missing in en"},
        {[](Record& d) { d["surprises"]["viewParams"]["image"] = "gone"; }, "shop/gone@2x.png\" is missing"},
        {[](Record& d) { std::swap(d["surprises"]["objects"][2], d["surprises"]["objects"][3]); }, "surprises are not"},
        {[](Record& d) { d["levels"]["objects"].erase(1); }, "the two switches"},
        {[](Record& d) { d["levels"]["objects"][0]["objects"][0]["id"] = "levelshard"; }, "once each"},
        {[](Record& d) { d["levels"]["objects"].erase(2); }, "no \"autorunner\""},
        {[](Record& d) { d["robots"]["objects"][0]["class"] = "dragons"; }, "of no known class"},
        {[](Record& d) { d["robots"]["objects"][0]["id"] = "9"; }, "id the workers catalogue lacks"},
        {[](Record& d) { d["robots"]["objects"][0]["viewParams"]["image"] = "worker-7"; },
         "shop-machinery-worker-7@2x.png\" is missing"},
        {[](Record& d) { d["robots"]["objects"][1]["viewParams"].erase("boughtTitle"); },
         "\"moneygenerator\") has no viewParams.boughtTitle"},
        {[](Record& d) { d["surprises"]["objects"][0]["objects"][0]["price"] = Record::object(); },
         "no whole price.seconds"},
        // What the shop sells and grants: main resources, stock that builds, boxes that open.
        {[](Record& d) {
             // "minerals" is not among the main resources, while the amount of -5 is a proper
             // cost, so it is the name that has to be refused.
             d["robots"]["objects"][2]["price"] = Record{{"minerals", -5}};
         },
         "(\"resources\" \"food\") price names \"minerals\", no main resource"},
        {[](Record& d) {
             // The reverse of the case before: a known resource with a word for its amount.
             d["robots"]["objects"][2]["price"] = Record{{"energy", "lots"}};
         },
         "price has no amount of energy"},
        {[](Record& d) { d["surprises"]["objects"][0]["objects"][0]["result"]["features"]["minerals"] = 1; },
         "presents \"1\" result.features names \"minerals\""},
        {[](Record& d) {
             d["surprises"]["objects"][1]["objects"][0]["result"]["features"] = {{"science", "x"}};
         },
         "sciencebox \"sciencebox\" result.features has no amount of science"},
        {[](Record& d) {
             // Metals are a valid main resource, but only the resource panel picture for food is
             // shipped, so what is missing here is the picture.
             d["robots"]["objects"][2]["result"]["features"] = {{"metals", 5}};
         },
         "resourcePanel-metals@2x.png\" is missing"},
        {[](Record& d) { d["robots"]["objects"][3]["result"]["stock"]["goods"]["workers"][0]["id"] = "9"; },
         "stock workers \"9\" cannot be built"},
        {[](Record& d) {
             // The family itself is unknown, whereas the case before keeps the workers and asks
             // for an id their catalogue does not hold. Both end in the same kind of message.
             d["robots"]["objects"][3]["result"]["stock"]["goods"]["dragons"] = Record::array({Record{{"id", "1"}}});
         },
         "stock dragons \"1\" cannot be built"},
        {[](Record& d) { d["surprises"]["objects"][0]["objects"][0]["result"]["components"] = "3:9"; },
         "components \"3:9\", neither"},
        {[](Record& d) { d["surprises"]["objects"][0]["objects"][0]["viewParams"]["spine"] = "still"; },
         "still.json has no animation \"open\""},
        {[](Record& d) { d["surprises"]["objects"][0]["objects"][0]["viewParams"].erase("spine"); },
         "names no box skeleton"},
        {[](Record& d) { d["surprises"]["objects"][1]["objects"][0]["viewParams"]["infoOptions"][0]["k"] = "gold"; },
         "price-gold@2x.png\" is missing"},
    };
    // The trace names the case in a failure, as all of them fail inside the same lines of run().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        run(shop(c.breakIt), {"initData/Shop_v3.json", c.problem});
    }

    // An empty container in a stock grant: the stock would refuse it after the price is paid.
    const auto containers = [&](double fullness) {
        // Replaces the crew's workers by one container and ships a catalogue for it whose only
        // type has the given fullness. The number is captured by value because the callback runs
        // after this lambda has returned.
        return shop([this, fullness](Record& d) {
            writeEnciphered("initData/Resources/Containers.json",
                            Record{{"objects", {{"1", {{"types", {{"1", {{"features", {{"fullness", fullness}}}}}}}}}}},
                                   {"updates", Record::object()}});
            d["robots"]["objects"][3]["result"]["stock"]["goods"] =
                Record{{"containers", Record::array({Record{{"id", "1"}, {"typeId", "1"}}})}};
        });
    };
    // Fullness 0 is reported as empty, and 2 below is not. The second line checks only for the
    // absence of that message.
    run(containers(0), {"initData/Shop_v3.json", "stock containers \"1\" is an empty container"});
    EXPECT_EQ(joined(check(containers(2))).find("empty container"), std::string::npos);
}

TEST_F(DataCheckCases, DamagedEncipheredFile)
{
    // raw_ writes the text as it stands, past the enciphering helper, so the file exists but
    // cannot be turned back into a record.
    run([&] { raw_["initData/Units/Soldiers_v3.json"] = "U2FsdGVkX1+not really a cipher text\n"; },
        {"initData/Units/Soldiers_v3.json", "does not decipher"});
}

TEST_F(DataCheckCases, DataFileShippedPlainWhereTheGameExpectsItEnciphered)
{
    // The text is valid JSON, but the file is not listed in plainFiles. Being readable as it
    // stands does not help it: it is told as a file that does not decipher.
    run([&] { raw_["initData/Shop_v3.json"] = R"({"items": []})"; }, {"initData/Shop_v3.json", "does not decipher"});
}

TEST_F(DataCheckCases, MalformedPlainTextFile)
{
    run(
        [&] {
            // Keeps check() from writing the good texts, leaving the raw entry as the only source
            // of this file. The comma before the closing brace is what makes it invalid JSON.
            interface_ = Record();
            raw_["initData/Locales/Interface.json"] = "{\"en\": {\"a\": \"b\",}}";
        },
        {"initData/Locales/Interface.json", "not valid JSON"});
}

TEST_F(DataCheckCases, InterfaceTextsMissing)
{
    // A null record and no raw_ entry mean the file is never written, which must be told as
    // missing and not as malformed.
    run([&] { interface_ = Record(); }, {"initData/Locales/Interface.json", "is missing"});
}

TEST(DataCheckPieces, PatternsMatchOneFolderLevelPerStar)
{
    // The pairs fix two rules: a star does not cross a slash, and the pattern has to cover the
    // path to its end. So "Dialog_*.json" takes Dialog_12.json but not Dialog_12.jsonx, and a path
    // without a star does not match with ".bak" added.
    struct Case {
        const char* pattern;
        const char* path;
        bool match;
    };
    const Case cases[] = {
        {"initData/Locales/*.json", "initData/Locales/Interface.json", true},
        {"initData/Locales/*.json", "initData/Locales/Dialogs/Dialog_1.json", false},
        {"initData/Locales/*/*.json", "initData/Locales/Dialogs/Dialog_1.json", true},
        {"initData/Dialogs/Dialog_*.json", "initData/Dialogs/Dialog_12.json", true},
        {"initData/Dialogs/Dialog_*.json", "initData/Dialogs/Dialog_12.jsonx", false},
        {"initData/Shop_v3.json", "initData/Shop_v3.json", true},
        {"initData/Shop_v3.json", "initData/Shop_v3.json.bak", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tools::matchesPattern(c.pattern, c.path), c.match) << c.pattern << " vs " << c.path;
    }
}

TEST(DataCheckPieces, KeysOfLocCallsInSource)
{
    // Mixes calls that count with look-alikes: LOCALE and myLOC only contain the name, LOC(key)
    // has no literal, and the literal with escaped quotes is left out as well. White space, even a
    // line break, before or after the bracket does not matter, nor does a leading "::".
    const std::string code = "LOC(\"a.b\"); x = LOC (\n  \"c\", 3); LOCALE(\"no\"); myLOC(\"no2\");\n"
                             "LOC(key); LOC(\"with \\\"escape\\\"\"); ::LOC(\"d\");";
    EXPECT_EQ(tools::locKeysInSource(code), (std::vector<std::string>{"a.b", "c", "d"}));
    // Asset literals count only when they name a whole file.
    const std::string paths = "a(\"GameResources/units/\" + id); b(\"GameResources/i/x@2x.png\"); "
                              "c(\"GameResources/planets/planet_\"); d(\"GameResources/s/a.mp3\");";
    // "GameResources/units/" and "GameResources/planets/planet_" are only the beginnings of paths
    // completed while running, so they cannot be looked up and are passed over.
    EXPECT_EQ(tools::assetPathsInSource(paths),
              (std::vector<std::string>{"GameResources/i/x@2x.png", "GameResources/s/a.mp3"}));
}

namespace {

TEST(DataCheckBattles, ASetUpNamesKnownTilesUnitsOfItsFamiliesCellsOfTheGridAndAKnownGameType)
{
    // Works on the resource folder the engine itself uses, not on a fixture. The ids, the map and
    // the tile names in the good set-up therefore have to exist in that data, and changing it can
    // break this test.
    tools::DataCheckContext ctx(DataCheckOptions{engine::resourceDir(), {}, {}, false});
    const Record good = Record::parse(R"({
        "gameType": "single", "map": "14",
        "enemies": {"zavr": [{"id": "1", "params": {"position": "5,2", "drawAsEnemy": true}}]},
        "unittiles": {"tiles": [{"id": "1", "params": {"position": "4,4"}}]},
        "tiles": [{"id": "mountain_0", "params": {"position": "3,1"}}, {"id": "kontainer_rand", "params": {"position": "6,5"}}]})");
    tools::checkBattleSetUp(good, "battle", "f.json", ctx);
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list when the set-up is clean.
    EXPECT_TRUE(ctx.problems().empty()) << ctx.problems().front();

    const Record bad = Record::parse(R"({
        "gameType": "chess", "map": "nowhere",
        "enemies": {"zavr": [{"id": "99", "params": {"position": "5,2"}}, {"id": "1", "params": {"position": "7,1"}}]},
        "unittiles": {"tiles": [{"id": "1", "params": {"position": "4"}}]},
        "gen_army": {"gray": [{"id": "1"}]},
        "tiles": [{"id": "1", "params": {"position": "3,1"}}, {"id": "custom", "params": {"position": "0,0"}},
                  {"id": "mountain_0", "params": {"position": "2,2", "customImage": "nowhere"}}]})");
    // The same context collects both set-ups. The count below is right only because the first one
    // added nothing.
    tools::checkBattleSetUp(bad, "battle", "f.json", ctx);
    // unknown unit, off the grid, malformed, no position, a tile id that is no name, custom and its position,
    // the game type, the map, the tile's own picture
    EXPECT_EQ(ctx.problems().size(), 10u);
    for (const std::string& line : ctx.problems()) {
        // The missing picture is told as any missing asset.
        if (line.find("nowhere_battle-") == std::string::npos) {
            // Each line has to lead with the file and the label passed in, since that is how a
            // reader finds the set-up among many.
            EXPECT_NE(line.find("f.json: battle"), std::string::npos) << line;
        }
    }
}

TEST(DataCheckBattles, TheTutorialBattleKeepsTheFirstUnitsCellFreeAnEnemyWhereTheGunFiresAndOneMore)
{
    struct Case {
        const char* setUp;
        // The exact number of problem lines, so an extra finding fails the case just as a missing
        // one does.
        size_t problems;
    } cases[] = {
        {R"({"enemies": {"gray": [{"id": "1", "params": {"position": "5,2"}}, {"id": "1", "params": {"position": "6,4"}}]},
             "tiles": []})",
         0},
        // a lone enemy, which the tutorial's gun shot destroys before the player's first turn
        {R"({"enemies": {"gray": [{"id": "1", "params": {"position": "5,2"}}]}, "tiles": []})", 1},
        // the enemy one row off, and an obstacle on the first unit's cell
        {R"({"enemies": {"gray": [{"id": "1", "params": {"position": "5,3"}}, {"id": "1", "params": {"position": "6,4"}}]},
             "tiles": [{"id": "mountain_0", "params": {"position": "2,3"}}]})",
         2},
        // a neutral unit where the gun fires is no enemy (and none is left after the shot)
        {R"({"unittiles": {"tiles": [{"id": "1", "params": {"position": "5,2"}}]}})", 2},
    };
    // A fresh context for each case starts its count at zero. The cases differ by small steps:
    // with enemies on 5,2 and 6,4 nothing is reported, and taking away the second enemy gives one
    // problem.
    for (const Case& c : cases) {
        tools::DataCheckContext ctx(DataCheckOptions{engine::resourceDir(), {}, {}, false});
        tools::checkTutorialBattle(Record::parse(c.setUp), "tutorial", "f.json", ctx);
        EXPECT_EQ(ctx.problems().size(), c.problems) << c.setUp;
    }
}

} // namespace

// The files a new game reads first, damaged the ways the game would take silently: each is one problem line.
TEST_F(DataCheckCases, StartFilesOfTheWrongShape)
{
    // Holds galaxy "1" alone, which makes "9" an unknown model while the other galaxy cases can
    // fail only for their own break.
    const Record galaxyCatalogue = Record::parse(R"({"objects": {"1": {"features": {"visits": 0}}}})");
    struct Case {
        const char* file;
        Record record;
        const char* problem;
    };
    // Several kinds of damage lead to the same message on purpose: a list, or an empty map of
    // galaxies, is told as "holds no map of galaxies". The params cases use a list and a number,
    // both of which are present but are no record.
    const std::vector<Case> cases = {
        {"initData/StartGalaxy.json", Record::array(), "holds no map of galaxies"},
        {"initData/StartGalaxy.json", Record::parse(R"({"currentId": "1", "galaxy": {}})"), "holds no map of galaxies"},
        {"initData/StartGalaxy.json", Record::parse(R"({"currentId": "2", "galaxy": {"1": {"id": "1"}}})"),
         "the current galaxy \"2\" is not among the galaxies"},
        {"initData/StartGalaxy.json", Record::parse(R"({"currentId": "1", "galaxy": {"1": 7}})"),
         "galaxy \"1\" is not a record"},
        {"initData/StartGalaxy.json", Record::parse(R"({"currentId": "1", "galaxy": {"1": {"id": "9"}}})"),
         "galaxy \"1\" is no model of the galaxy catalogue"},
        {"initData/StartGalaxy.json",
         Record::parse(R"({"currentId": "1", "galaxy": {"1": {"id": "1", "params": [1]}}})"),
         "the params of galaxy \"1\" are not a record"},
        {"initData/Galaxy/PlanetSystem_3.json", Record::object(), "holds no planets"},
        {"initData/Galaxy/PlanetSystem_3.json", Record::array({1}), "holds no planets"},
        {"initData/Galaxy/PlanetSystem_3.json", Record::parse(R"({"1": "planet"})"), "planet \"1\" is not a record"},
        {"initData/StartShips_v3.json", Record::parse(R"({"currentId": "1", "ships": []})"), "holds no map of ships"},
        {"initData/StartShips_v3.json", Record::parse(R"({"currentId": "1", "ships": {"1": true}})"),
         "ship \"1\" is not a record"},
        {"initData/StartShips_v3.json", Record{{"currentId", "1"}, {"ships", {{"1", {{"id", "1"}, {"params", 3}}}}}},
         "the params of ship \"1\" are not a record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.record.dump());
        // The cases write different files, and one left over from an earlier case would add its
        // own problems to later reports. check() creates the folders again as it writes.
        fs::remove_all(res_);
        run(
            [&] {
                // Written for each case because the folder was just emptied; the galaxy models are
                // looked up in it.
                writeEnciphered("initData/Galaxy/Galaxy.json", galaxyCatalogue);
                writeEnciphered(c.file, c.record);
            },
            {c.file, c.problem});
    }
}

TEST_F(DataCheckCases, AFileTheGameReadsAtStartIsMissing)
{
    // The fixture has none of the start files, which passes as long as this flag is off. Turning
    // it on makes their absence a problem, with no other change needed, so both runs are given an
    // empty callback.
    shipped_ = true;
    run({}, {"initData/StartGalaxy.json", "the game reads it at start, but it is missing"});
    run({}, {"initData/Galaxy/PlanetSystem_1.json", "the game reads it at start, but it is missing"});
}

TEST_F(DataCheckCases, ACrewEvolutionNamesCrewTargetsAtMostThreeKnownImplantsAndCosts)
{
    // Builds one needed component by class and type; "1/2" in a message is class 1, type 2.
    auto need = [](const char* id, const char* typeId) { return Record{{"id", id}, {"typeId", typeId}, {"count", 1}}; };
    // Holds 1/1, 1/2 and 9/1. Class 9 is listed on purpose: its case then fails for lying outside
    // 1 to 6 and not for being absent from the catalogue.
    Record components = Record::object();
    components["objects"]["1"]["types"] = {{"1", Record::object()}, {"2", Record::object()}};
    components["objects"]["9"]["types"] = {{"1", Record::object()}};
    // The second case lists four needs but only two different components, so each entry of the
    // list counts towards the limit of three. The last case has a positive 50 where a cost has to
    // be negative.
    const std::vector<std::pair<Record, std::string>> cases{
        {{{"id", "99"}, {"components", Record::array()}}, "target \"99\" is no crew member"},
        {{{"id", "1"}, {"components", Record::array({need("1", "1"), need("1", "2"), need("1", "1"), need("1", "2")})}},
         "needs 4 kinds of components, not 3 at most"},
        {{{"id", "1"}, {"components", Record::array({need("9", "1")})}}, "component class \"9\" is not one of 1 to 6"},
        {{{"id", "1"}, {"components", Record::array({need("1", "3")})}}, "component \"1/3\" is not in the catalogue"},
        {{{"id", "1"}, {"components", Record::array()}, {"price", {{"metals", 50}}}},
         "price of \"metals\" is no cost (not negative)"},
    };
    for (const auto& [entry, expected] : cases) {
        SCOPED_TRACE(expected);
        // The entry is captured through an initialiser because a structured binding cannot be
        // captured by name before C++20.
        run(
            [&, entry = entry] {
                const Record evolution{{"improve", Record::array({entry})}};
                // Unit "1" is the only crew member and serves as both the owner and the target of
                // the evolution, so target "99" is unknown. The improvements are counted from one
                // in the message, which gives "improve 1".
                writeEnciphered(
                    "initData/Units/Spacesuits_v4.json",
                    Record{{"objects",
                            {{"1", {{"features", Record::object()}, {"convertation", {{"evolution", evolution}}}}}}}});
                writeEnciphered("initData/Resources/Components_v4.json", components);
            },
            {"initData/Units/Spacesuits_v4.json", "object \"1\" improve 1: ", expected});
    }
}
