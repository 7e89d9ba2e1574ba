// The reader's model on small books of its own: the chapters it lists (a gap in the numbering included), the
// page it builds of a chapter, the texts it looks up, the book it opens by default and the manual's language.
#include "GameModel/ModelFixture.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/Apartments/BooksView/BooksViewModel.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Record;

// A chapter: its question names it, its one answer is the page.
Record chapter(const std::string& id, Record answer)
{
    // For id "2" the question gets the keys "c2.label" and "c2.name", which match the table built
    // by texts(). A null answer becomes an empty array, not an array holding null, so such a
    // chapter has no page.
    return Record{{"id", id},
                  {"questions",
                   Record::array({Record{
                       {"id", 1}, {"titleData", {{"key", "c" + id + ".label"}, {"subTitle", "c" + id + ".name"}}}}})},
                  {"answers", answer.is_null() ? Record::array() : Record::array({answer})}};
}

// Turning a flag off leaves the whole entry out, rather than writing an empty one.
Record page(const std::string& id, bool picture = true, bool title = true)
{
    Record answer{{"id", 1}};
    if (picture) {
        // Key "pic_1" is expected to come back as "GameResources/books/pic_1.png" in the history
        // book.
        answer["imageData"] = {{"key", "pic_" + id}};
    }
    if (title) {
        answer["titleData"] = {{"key", "c" + id + ".text"}};
    }
    return answer;
}

Record book(const std::string& id, std::vector<Record> chapters)
{
    // Wraps the chapters as an array in the order given, which need not be the order of their
    // numbers.
    return Record{{"id", id}, {"conversations", Record(chapters)}};
}

// The texts of chapters 1 to 4 in one language.
Record texts(const std::string& language)
{
    // Each text starts with its language, as in "ru name 1", so a failed comparison shows which
    // table was read. There is nothing for chapter 5, which one case relies on.
    Record table = Record::object();
    for (const char* id : {"1", "2", "3", "4"}) {
        const std::string c = std::string("c") + id;
        table[c + ".label"] = language + " label " + id;
        table[c + ".name"] = language + " name " + id;
        table[c + ".text"] = language + " text " + id;
    }
    return table;
}

// One book on disk with the parameters and language it is opened in, followed by what the reader
// should make of it.
struct BookCase {
    const char* name;
    // writes the books and texts into the resource folder
    std::function<void(const fixture::ScopedResourceDir&)> write;
    // Handed to the view model as it is; a record without bookType opens the history book.
    Record params;
    std::string language = "en";
    // expected: the chapter ids in order, the first chapter's name and its page
    std::vector<std::string> chapters;
    // This and the page are compared only if a chapter is listed, so the cases without chapters
    // leave them empty.
    std::string firstName;
    BookPage firstPage;
    // the console lines, each holding this piece
    std::vector<std::string> lines;
};

// The texts exist in English and Russian only, so any other language has to fall back.
void writeHistory(const fixture::ScopedResourceDir& res, std::vector<Record> chapters)
{
    res.write("initData/Books/History.json", book("History", std::move(chapters)));
    res.write("initData/Locales/Books/History.json", Record{{"en", texts("en")}, {"ru", texts("ru")}});
}

// Unlike the history, one file holds a whole book for each language, here English and German.
void writeManual(const fixture::ScopedResourceDir& res)
{
    // Adds a size of 600 by 200 to the picture, which the model is expected to turn into 595 by
    // 200.
    Record sized = page("1");
    sized["imageData"]["size"] = Record::array({600, 200});
    // Both books hold the same chapter with the same picture key, so a difference in the file name
    // can only come from the language.
    res.write("initData/Books/Manual.json", Record{{"en", book("Manual-en", {chapter("1", sized)})},
                                                   {"de", book("Manual-de", {chapter("1", sized)})}});
    res.write("initData/Locales/Books/Manual.json", Record{{"en", texts("en")}, {"de", texts("de")}});
}

// The page of chapter 1 in English. Its picture record carries no size, and 800 by 296 is what the
// model gives then.
const BookPage kPage1{"GameResources/books/pic_1.png", 800, 296, "en text 1"};

// Used by the plain TEST_F below as well, so the set-up must not ask for a parameter.
class BooksModel : public ::testing::TestWithParam<BookCase> {
protected:
    void SetUp() override
    {
        GameModel::resetInstance();
        GameModel& game = GameModel::instance();
        // Gives the new model an object manager built from its own ports before any test creates a
        // view model.
        game.objects = std::make_shared<ManagerObjects>(game.objectPorts());
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        // The language is global and not part of the model, so a case in German would otherwise
        // leak into later tests.
        localesLanguage = "en";
    }
    // A member, so each test gets its own folder, which exists before SetUp and lasts until after
    // TearDown.
    fixture::ScopedResourceDir res;
};

TEST_P(BooksModel, ListsTheChaptersAndBuildsTheFirstPage)
{
    const BookCase& c = GetParam();
    // The files and the language must be in place before the view model is constructed. The log
    // capture starts after the writing, so it holds only what follows.
    c.write(res);
    localesLanguage = c.language;
    engine::LogCapture log;
    BooksViewModel model(c.params);

    std::vector<std::string> ids;
    for (const BaseConversation* chapter : model.objects()) {
        ids.push_back(chapter->id());
    }
    // Compares the order as well as the ids.
    EXPECT_EQ(ids, c.chapters);
    // The cases of a missing or damaged manual list no chapters, and front() on an empty list
    // would be undefined.
    if (!model.objects().empty()) {
        const BaseConversation& first = *model.objects().front();
        EXPECT_EQ(model.chapterName(first), c.firstName);
        const BookPage shown = model.page(first);
        // Compared field by field, so a failure names the part of the page that differs.
        EXPECT_EQ(shown.picture, c.firstPage.picture);
        EXPECT_EQ(shown.pictureWidth, c.firstPage.pictureWidth);
        EXPECT_EQ(shown.pictureHeight, c.firstPage.pictureHeight);
        EXPECT_EQ(shown.text, c.firstPage.text);
    }
    // Counted after the name and page lookups, so lines they log are included. Asserted because
    // the loop below indexes the captured lines by the expected ones.
    ASSERT_EQ(log.lines().size(), c.lines.size()) << (log.lines().empty() ? "" : log.lines().front());
    for (size_t i = 0; i < c.lines.size(); ++i) {
        // Line i must contain piece i, so the order of the lines matters but not their full
        // wording.
        EXPECT_NE(log.lines()[i].find(c.lines[i]), std::string::npos) << log.lines()[i];
    }
}

// The fields are positional: name, writer, parameters, language, chapter ids, first name, first
// page and console lines.
INSTANTIATE_TEST_SUITE_P(
    Books, BooksModel,
    ::testing::Values(BookCase{"OneChapter",
                               [](const auto& r) { writeHistory(r, {chapter("1", page("1"))}); },
                               Record{{"bookType", "History"}},
                               "en",
                               {"1"},
                               "en name 1",
                               kPage1,
                               {}},
                      BookCase{"HistoryByDefault",
                               [](const auto& r) {
                                   // Written as 2 then 1 but expected as 1 then 2, so the chapters
                                   // are listed by number and not in file order.
                                   writeHistory(r, {chapter("2", page("2")), chapter("1", page("1"))});
                               },
                               Record::object(),
                               "en",
                               {"1", "2"},
                               "en name 1",
                               kPage1,
                               {}},
                      BookCase{"NoPicture",
                               [](const auto& r) { writeHistory(r, {chapter("1", page("1", false))}); },
                               Record::object(),
                               "ru",
                               {"1"},
                               "ru name 1",
                               {"", 0, 0, "ru text 1"},
                               {}},
                      BookCase{"NoTitle",
                               [](const auto& r) { writeHistory(r, {chapter("1", page("1", true, false))}); },
                               Record::object(),
                               "en",
                               {"1"},
                               "en name 1",
                               {"GameResources/books/pic_1.png", 800, 296, ""},
                               {}},
                      BookCase{"NoAnswers",
                               [](const auto& r) { writeHistory(r, {chapter("1", Record())}); },
                               Record::object(),
                               "en",
                               {"1"},
                               "en name 1",
                               {},
                               {}},
                      BookCase{"AKeyWithoutText",
                               [](const auto& r) {
                                   // Built as chapter 5 to get the keys "c5.label" and "c5.name",
                                   // then renumbered to 1 so that it is listed. The table has no
                                   // such keys, so the name shown is the key itself, while the
                                   // page still finds "c1.text".
                                   Record other = chapter("5", page("1"));
                                   other["id"] = "1";
                                   writeHistory(r, {other});
                               },
                               Record::object(),
                               "en",
                               {"1"},
                               "c5.name",
                               kPage1,
                               {}},
                      // A gap must neither name a missing chapter nor drop the last one.
                      BookCase{"AGapInTheNumbering",
                               [](const auto& r) {
                                   // Chapter 3 costs one console line and 4 is still listed after
                                   // it. "4_old" is left out without a line of its own.
                                   writeHistory(r, {chapter("1", page("1")), chapter("2", page("2")),
                                                    chapter("4", page("4")), chapter("4_old", page("4"))});
                               },
                               Record::object(),
                               "en",
                               {"1", "2", "4"},
                               "en name 1",
                               kPage1,
                               {"no chapter 3"}},
                      BookCase{"NoTextFile",
                               [](const auto& r) {
                                   // Only the book is written, without its texts. The chapter is
                                   // still listed, its keys stand in for the texts, and one line
                                   // naming the book is logged.
                                   r.write("initData/Books/History.json", book("History", {chapter("1", page("1"))}));
                               },
                               Record::object(),
                               "en",
                               {"1"},
                               "c1.name",
                               {"GameResources/books/pic_1.png", 800, 296, "c1.text"},
                               {"History"}},
                      // The manual's own book and pictures in the current language, 5 narrower than its size.
                      BookCase{"TheManualInGerman",
                               writeManual,
                               Record{{"bookType", "Manual"}},
                               "de",
                               {"1"},
                               "de name 1",
                               {"GameResources/books/pic_1_de.jpg", 595, 200, "de text 1"},
                               {}},
                      // A language the manual lacks reads the English book, with its pictures.
                      BookCase{"TheManualInALanguageItLacks",
                               writeManual,
                               Record{{"bookType", "Manual"}},
                               "pl",
                               {"1"},
                               "en name 1",
                               {"GameResources/books/pic_1_en.jpg", 595, 200, "en text 1"},
                               {}},
                      BookCase{"TheManualMissing",
                               [](const auto&) {},
                               Record{{"bookType", "Manual"}},
                               "en",
                               {},
                               "",
                               {},
                               {"Manual.json", "Manual"}},
                      BookCase{"TheManualDamaged",
                               [](const auto& r) {
                                   // The file can be read but holds an array where a record of
                                   // languages is expected, so no chapters are listed.
                                   r.write("initData/Books/Manual.json", Record::array());
                                   // With the texts present only the book is reported, so one line
                                   // is expected here against two when both files are missing.
                                   r.write("initData/Locales/Books/Manual.json", Record{{"en", texts("en")}});
                               },
                               Record{{"bookType", "Manual"}},
                               "en",
                               {},
                               "",
                               {},
                               {"Manual.json"}}),
    [](const ::testing::TestParamInfo<BookCase>& info) { return std::string(info.param.name); });

TEST_F(BooksModel, ChapterLabelsAndTextsComeFromTheBooksTable)
{
    writeHistory(res, {chapter("1", page("1"))});
    localesLanguage = "ru";
    BooksViewModel model(Record::object());
    // The default is applied when the book is chosen and is not written back, so the type stays
    // empty although the history is open.
    EXPECT_EQ(model._bookType, "");
    ASSERT_TRUE(model._book);
    EXPECT_EQ(model._book->id(), "History");
    EXPECT_EQ(model.chapterLabel(*model.objects().front()), "ru label 1");
    // The book has chapter 1 only, yet this key is found: the lookup goes to the text table and
    // does not depend on the chapters.
    EXPECT_EQ(model.localizedString("c2.text"), "ru text 2");
    // An unknown key comes back unchanged, which is why names such as "c5.name" can appear above.
    EXPECT_EQ(model.localizedString("nothing.here"), "nothing.here");
    // a language the texts lack reads them in English
    localesLanguage = "de";
    // A new model is made after the language changes, so this checks the fallback for a book
    // opened in German.
    EXPECT_EQ(BooksViewModel(Record::object()).localizedString("c2.text"), "en text 2");
}

} // namespace
