#pragma once
// A book to read chapter by chapter: each conversation of the book is a chapter, its question's title the
// chapter's label and name, its first answer the page (a picture and a text).

#include "BusinessLayer/BaseObjects/BaseDialog.hpp"

#include <engine/record.hpp>

#include <optional>
#include <string>
#include <vector>

using engine::Record;

// What the reader draws of one chapter, every text already looked up.
struct BookPage {
    // empty without a picture
    std::string picture{};
    double pictureWidth = 0, pictureHeight = 0;
    // empty without a title
    std::string text{};
};

class BooksViewModel {
public:
    static constexpr const char* kDefaultBook = "History";
    static constexpr const char* kManual = "Manual";
    static constexpr double kPictureWidth = 800, kPictureHeight = 296;

    // The book of `bookType` in the record (History without one) and its texts in the current language.
    explicit BooksViewModel(const Record& params);

    // The chapters in order: every conversation whose id is a whole number from 1, ascending.
    const std::vector<const BaseConversation*>& objects() const { return chapters_; }
    // The key's text in the book's texts, or the key itself.
    std::string localizedString(const std::string& key) const;
    void finishView() {}

    // The small label at the top of a chapter's tile, and its name.
    std::string chapterLabel(const BaseConversation& chapter) const;
    std::string chapterName(const BaseConversation& chapter) const;
    // The page of a chapter: its first answer (an empty page without one).
    BookPage page(const BaseConversation& chapter) const;

    std::string _bookType;
    BaseDialogPtr _book;
    Record _locale = Record::object();
    // the language of the Manual's entry that was read (the current one, or English standing in)
    std::string _bookLanguage;

private:
    std::vector<const BaseConversation*> chapters_;
};
