// The comic's pages on the shipped book: the analytics events read to the end and on skip, taps after the end,
// and a comic whose book cannot be read.
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/ComicsView/ComicsViewModel.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

namespace {

// The model reports through callbacks, and the fixture turns each one into a string: analytics
// events go to log, pages and captions to shown, and the views asked for to left. Tests can then
// compare whole sequences, which also catches extra or repeated calls.
class ComicsModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The game model is a single shared instance, so it is reset on both sides of a test to
        // keep state from leaking.
        GameModel::resetInstance();
        loadLocales("en");
        localesLanguage = "en";
        GameModel& game = GameModel::instance();
        game.analytics = std::make_shared<ManagerAnalytics>();
        game.analytics->setDesignEventSink(
            [this](const Record& data) { log.push_back(engine::getString(data, "eventId")); });
        game.objects = std::make_shared<ManagerObjects>(game.objectPorts());
    }
    void TearDown() override { GameModel::resetInstance(); }

    std::unique_ptr<ComicsViewModel> open()
    {
        auto comic = std::make_unique<ComicsViewModel>();
        comic->comicsViewModelUpdateQuestion = [this](const BaseSpeech& question) {
            shown.push_back("page " + (question.hasImage() ? question.image().fileName() : std::string()));
        };
        // The callback keeps the raw pointer because the local unique_ptr is gone once open()
        // returns, while the object it owned stays at the same address. A null answer or one
        // without a title is recorded as a dash.
        comic->comicsViewModelUpdateAnswer = [this, raw = comic.get()](const BaseSpeech* answer) {
            shown.push_back(answer && answer->hasTitle() ? raw->localizedString(answer->title().text()) : "-");
        };
        comic->gameModelShowView = [this](const std::string& view, const Record& params) {
            left.push_back(view + " " + engine::getString(params, "planetSystemId"));
        };
        return comic;
    }

    std::vector<std::string> log, shown, left;
};

TEST_F(ComicsModel, ReadToTheEndEveryPageIsSteppedThenTheSpaceMapOpens)
{
    auto comic = open();
    const auto pages = comic->objects();
    ASSERT_EQ(pages.size(), 3u);
    comic->startConversation();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "page comic_1");
    EXPECT_EQ(shown[1], "The colony world Tessar went silent forty years ago.");
    // One tap is spent on each caption, so the last tap goes past the final caption and finishes
    // the comic. The count comes from the book and not from a fixed number.
    size_t captions = 0;
    for (const auto* page : pages) {
        captions += page->answers().size();
    }
    for (size_t tap = 0; tap < captions; ++tap) {
        comic->answerTapped();
    }
    // A step is logged once for a page, however many captions it has.
    EXPECT_EQ(log, (std::vector<std::string>{"comic:step1", "comic:step2", "comic:step3", "comic:finish"}));
    EXPECT_EQ(left, std::vector<std::string>{"GameViews.SpaceScene current"});
    EXPECT_TRUE(comic->finished());
    comic->answerTapped();
    comic->skipTapped();
    EXPECT_EQ(left.size(), 1u) << "taps after the end do nothing";
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ComicsModel, SkippingLeavesAtOnceWithoutFinishing)
{
    auto comic = open();
    comic->startConversation();
    comic->answerTapped();
    comic->skipTapped();
    // One tap came before the skip, yet neither a step nor the finish is logged.
    EXPECT_EQ(log, std::vector<std::string>{"comic:skip"});
    EXPECT_EQ(left.size(), 1u);
}

TEST_F(ComicsModel, TextsFollowTheLanguageAndAMissingKeyShowsItself)
{
    localesLanguage = "ru";
    auto comic = open();
    EXPECT_EQ(comic->localizedString("comics.1.1"), "Колония Тессар замолчала сорок лет назад.");
    EXPECT_EQ(comic->localizedString("comics.nothing"), "comics.nothing");
    // The language is a global that outlives the fixture, so it is put back for later tests.
    localesLanguage = "en";
}

TEST_F(ComicsModel, ABookThatCannotBeReadGoesOnToTheSpaceMap)
{
    // Without the objects manager there is no book to read. The capture starts before the comic is
    // opened, so a line logged at any stage is counted.
    GameModel::instance().objects.reset();
    engine::LogCapture capture;
    auto comic = open();
    comic->startConversation();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(left, std::vector<std::string>{"GameViews.SpaceScene current"});
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("Comics"), std::string::npos);
}

} // namespace
