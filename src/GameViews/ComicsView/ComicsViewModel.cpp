#include "GameViews/ComicsView/ComicsViewModel.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

ComicsViewModel::ComicsViewModel()
{
    GameModel& model = GameModel::instance();
    _book = model.objects ? model.objects->getBookById(kBook) : nullptr;
    if (auto locale = loadBooksLocales(kBook)) {
        _locale = std::move(*locale);
    } else if (auto english = loadBooksLocales(kBook, std::string("en"))) {
        _locale = std::move(*english);
    }
}

void ComicsViewModel::logDesign(const std::string& eventId)
{
    GameModel& model = GameModel::instance();
    if (model.analytics) {
        model.analytics->logGA({"design", Record{{"eventId", eventId}}});
    }
}

const BaseConversation* ComicsViewModel::page() const
{
    return _book ? _book->conversationAtIndex(Record(_conversationId)) : nullptr;
}

std::vector<const BaseConversation*> ComicsViewModel::objects() const
{
    std::vector<const BaseConversation*> pages;
    for (int id = 1; _book; ++id) {
        const BaseConversation* next = _book->conversationAtIndex(Record(id));
        if (!next) {
            break;
        }
        pages.push_back(next);
    }
    return pages;
}

std::string ComicsViewModel::localizedString(const std::string& key) const
{
    const Record* text = engine::findField(_locale, key);
    return text && text->is_string() ? text->get<std::string>() : key;
}

void ComicsViewModel::showAnswer()
{
    const BaseConversation* current = page();
    const size_t index = static_cast<size_t>(_answerId) - 1;
    if (!current || !comicsViewModelUpdateAnswer) {
        return;
    }
    // a page without answers clears the caption of the page before
    comicsViewModelUpdateAnswer(index < current->answers().size() ? &current->answers()[index] : nullptr);
}

void ComicsViewModel::startConversation()
{
    const BaseConversation* current = page();
    if (!current) {
        engine::logLine("comics: the book \"Comics\" has no page " + std::to_string(_conversationId) +
                        "; on to the space map");
        leave("");
        return;
    }
    if (comicsViewModelUpdateQuestion) {
        comicsViewModelUpdateQuestion(current->question());
    }
    showAnswer();
}

void ComicsViewModel::answerTapped()
{
    if (finished_) {
        return;
    }
    ++_answerId;
    const BaseConversation* current = page();
    if (current && static_cast<size_t>(_answerId) <= current->answers().size()) {
        showAnswer();
        return;
    }
    logDesign("comic:step" + std::to_string(_conversationId));
    ++_conversationId;
    _answerId = 1;
    if (page()) {
        startConversation();
        return;
    }
    leave("comic:finish");
}

void ComicsViewModel::skipTapped()
{
    if (!finished_) {
        leave("comic:skip");
    }
}

void ComicsViewModel::leave(const std::string& designEvent)
{
    finished_ = true;
    if (!designEvent.empty()) {
        logDesign(designEvent);
    }
    if (gameModelShowView) {
        gameModelShowView(kSpaceScene, Record{{"planetSystemId", "current"}});
    }
}
