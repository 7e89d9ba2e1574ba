#pragma once
// The intro comic as pages: each conversation of the book "Comics" is a page, its question the picture and its
// answers, in order, the captions; a tap shows the next caption, then the next page, then the space map.

#include "BusinessLayer/BaseObjects/BaseDialog.hpp"

#include <engine/record.hpp>

#include <functional>
#include <string>
#include <vector>

using engine::Record;

class ComicsViewModel {
public:
    static constexpr const char* kBook = "Comics";
    static constexpr const char* kSpaceScene = "GameViews.SpaceScene";

    // Reads the book and its texts in the current language (English when it has none).
    ComicsViewModel();

    // Shows the current page and its first caption; without a page the comic is over at once.
    void startConversation();
    // The next caption, else the next page, else the end.
    void answerTapped();
    // Leaves the comic at once.
    void skipTapped();
    std::string localizedString(const std::string& key) const;
    // Every page in order.
    std::vector<const BaseConversation*> objects() const;
    void finishView() {}
    // True once the comic has handed over; later taps do nothing.
    bool finished() const { return finished_; }

    // Installed by the screen.
    std::function<void(const BaseSpeech& question)> comicsViewModelUpdateQuestion{};
    std::function<void(const BaseSpeech* answer)> comicsViewModelUpdateAnswer{};
    // Leaves the comic for the scene of that path with its parameter record.
    std::function<void(const std::string& view, const Record& params)> gameModelShowView{};

    BaseDialogPtr _book;
    Record _locale = Record::object();
    int _conversationId = 1;
    int _answerId = 1;

private:
    const BaseConversation* page() const;
    void showAnswer();
    void leave(const std::string& designEvent);
    static void logDesign(const std::string& eventId);

    bool finished_ = false;
};
