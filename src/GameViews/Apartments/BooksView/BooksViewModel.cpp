/*
 * Loads one book and its texts, and answers the reader's questions about them. The constructor
 * settles the book and language, then puts the conversations with numeric ids in ascending order.
 * The label, name and page methods read those conversations and look their keys up in the loaded
 * texts. The chapter list holds bare pointers into the book, so _book must stay in place as long
 * as the list is used.
 */
#include "GameViews/Apartments/BooksView/BooksViewModel.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <algorithm>
#include <utility>

namespace {

// The number of a chapter id: digits only, from 1, without leading zeros.
std::optional<long> chapterNumber(const std::string& id)
{
    // At most nine digits keeps the value within any long, so stol cannot overflow. "12" gives 12,
    // while "", "012" and "1a" give nothing.
    if (id.empty() || id.size() > 9 || id[0] == '0' ||
        !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stol(id);
}

// A missing or non-text entry shows its key, so a gap in the texts stays visible.
std::string text(const Record& table, const std::string& key)
{
    const Record* found = engine::findField(table, key);
    return found && found->is_string() ? found->get<std::string>() : key;
}

} // namespace

BooksViewModel::BooksViewModel(const Record& params)
{
    _bookType = engine::getString(params, "bookType");
    // Only the id falls back to the default; _bookType keeps the value given, even when empty.
    const std::string id = _bookType.empty() ? kDefaultBook : _bookType;
    GameModel& model = GameModel::instance();
    // Starts as the current language and is passed by address, so the lookup can replace it.
    // page() later uses the result in the Manual's file names.
    _bookLanguage = localesLanguage;
    _book = model.objects ? model.objects->getBookById(id, &_bookLanguage) : nullptr;
    // (a text file without the current language is read in English)
    if (auto locale = loadBooksLocales(id)) {
        _locale = std::move(*locale);
    } else {
        engine::logLine("books: no texts for the book \"" + id + "\"; its keys are shown");
    }
    if (!_book) {
        return;
    }
    // A gap in the numbering must neither name a chapter that is not there nor hide the ones after it.
    std::vector<std::pair<long, const BaseConversation*>> numbered;
    for (const auto& [key, conversation] : _book->_conversations) {
        if (const auto number = chapterNumber(key)) {
            numbered.emplace_back(*number, &conversation);
        }
    }
    // Sorted by number, because as text "10" would come before "2".
    std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < numbered.size(); ++i) {
        // Ids 1, 2 and 4 report chapter 3 as absent, and 4 takes the third place. Only the first
        // gap is logged.
        if (numbered[i].first != static_cast<long>(i) + 1) {
            engine::logLine("books: the book \"" + id + "\" has no chapter " + std::to_string(i + 1) +
                            "; the chapters after the gap follow on");
            break;
        }
    }
    for (const auto& entry : numbered) {
        chapters_.push_back(entry.second);
    }
}

std::string BooksViewModel::localizedString(const std::string& key) const
{
    return text(_locale, key);
}

// Empty without a title, in which case the reader draws no tab.
std::string BooksViewModel::chapterLabel(const BaseConversation& chapter) const
{
    const BaseSpeech& question = chapter.question();
    return question.hasTitle() ? localizedString(question.title().text()) : std::string();
}

std::string BooksViewModel::chapterName(const BaseConversation& chapter) const
{
    const BaseSpeech& question = chapter.question();
    return question.hasTitle() && question.title().subTitle ? localizedString(*question.title().subTitle)
                                                            : std::string();
}

// Picture and text are independent: an answer may give either, both or neither.
BookPage BooksViewModel::page(const BaseConversation& chapter) const
{
    BookPage shown;
    if (chapter.answers().empty()) {
        return shown;
    }
    const BaseSpeech& answer = chapter.answers().front();
    if (answer.hasImage() && !answer.image().fileName().empty()) {
        const SpeechImage& image = answer.image();
        const auto size = image._size.value_or(std::pair<double, double>{kPictureWidth, kPictureHeight});
        const bool manual = _bookType == kManual;
        // The Manual has one picture per language: "map" with language "en" becomes map_en.jpg,
        // and in other books map.png. The Manual's picture is also 5 narrower, so the default 800
        // becomes 795.
        shown.picture = "GameResources/books/" + image.fileName() + (manual ? "_" + _bookLanguage + ".jpg" : ".png");
        shown.pictureWidth = manual ? size.first - 5 : size.first;
        shown.pictureHeight = size.second;
    }
    if (answer.hasTitle()) {
        shown.text = localizedString(answer.title().text());
    }
    return shown;
}
