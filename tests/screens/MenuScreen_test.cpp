// The main menu on a first start and with a save, and a page of the intro comic with its band and caption in
// English and Russian, drawn on offscreen GL with the shipped art.
#include "MenuScreenFixture.hpp"
#include "ScreenShapes.hpp"

#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"

namespace {

using namespace screentest;

TEST_F(MenuScreen, AFirstStartWithTheResumeButtonFadedAndThePrivacyLink)
{
    openScene(MenuScene::kPath);
    draw("menu_first_start");
    auto menu = std::dynamic_pointer_cast<MenuScene>(engine::scenes::currentScene());
    ASSERT_TRUE(menu && menu->privacyButton);
    EXPECT_FLOAT_EQ(menu->resumeBtn->alpha, 0.5f);
    // The night sky at the top left, the blue planet at the right, the link's letters.
    EXPECT_TRUE(near(pixel(20, 8), {0x0b, 0x11, 0x31, 255}, 12));
    EXPECT_GT(count({0x3a, 0x6e, 0xa8, 255}, 1000, 400, 1300, 700, 20), 5000);
    EXPECT_GT(privacyPixels(), 30);
    // The new-game button is drawn fully, the resume button dimmer below it.
    const Rgba start = pixel(500, 395);
    const Rgba resume = pixel(500, 525);
    EXPECT_GT(start[0] + start[1] + start[2], resume[0] + resume[1] + resume[2]);
}

TEST_F(MenuScreen, TheMenuLeftAloneDrawsInPartsWhatItDrawsWhole)
{
    openScene(MenuScene::kPath);
    expectPartialFramesMatchWhole(30);
}

TEST_F(MenuScreen, WithASaveTheResumeButtonIsLitAndTheLinkIsGone)
{
    GameModel& model = GameModel::instance();
    model.startGame({true});
    model.tutorial->finishTutorial();
    model.saveShip();
    openScene(MenuScene::kPath);
    draw("menu_with_save");
    auto menu = std::dynamic_pointer_cast<MenuScene>(engine::scenes::currentScene());
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->privacyButton);
    EXPECT_FLOAT_EQ(menu->resumeBtn->alpha, 1.0f);
    EXPECT_EQ(privacyPixels(), 0);
}

TEST_F(MenuScreen, AComicPageWithItsBandAndCaptionInEnglishAndRussian)
{
    for (const char* code : {"en", "ru"}) {
        language(code);
        openScene(ComicsView::kPath);
        auto comic = std::dynamic_pointer_cast<ComicsView>(engine::scenes::currentScene());
        ASSERT_TRUE(comic && comic->caption && comic->picture);
        EXPECT_EQ(comic->caption->getText(), comic->model()->localizedString("comics.1.1"));
        draw(std::string("comic_page_") + code);
        // The caption's white letters in the band; the page's orange planet in the picture above it.
        EXPECT_GT(count(white(), 100, 560, 1234, 740, 30), 300) << code;
        EXPECT_GT(count({0xd8, 0x88, 0x4a, 255}, 700, 60, 1300, 540, 30), 3000) << code;
        // The band is darker than the picture's sky above it.
        const Rgba sky = pixel(60, 200);
        const Rgba band = pixel(60, 700);
        EXPECT_GE(sky[0] + sky[1] + sky[2], band[0] + band[1] + band[2]) << code;
        engine::scenes::removeScene(ComicsView::kPath);
        engine::scenes::gotoScene(MenuScene::kPath);
        run(5);
    }
}

TEST_F(MenuScreen, ACaptionTooHighForTheBandDropsToTheSmallSize)
{
    openScene(ComicsView::kPath);
    auto comic = std::dynamic_pointer_cast<ComicsView>(engine::scenes::currentScene());
    ASSERT_TRUE(comic && comic->caption);
    EXPECT_FLOAT_EQ(comic->caption->textObject->fontSize(), ComicsView::kCaptionSize);
    BaseSpeech longest;
    std::string text;
    for (int i = 0; i < 5; ++i) {
        text += "The old trade lanes are empty and robbers hide in the dust. ";
    }
    longest._title = SpeechTitle{text, std::nullopt};
    comic->model()->comicsViewModelUpdateAnswer(&longest);
    run(30);
    draw("comic_long_caption");
    ASSERT_TRUE(comic->caption);
    EXPECT_FLOAT_EQ(comic->caption->textObject->fontSize(), ComicsView::kSmallCaptionSize);
}

// A page without answers takes the caption of the page before away: the band is left without letters.
TEST_F(MenuScreen, APageWithoutAnswersFadesOutTheCaptionBefore)
{
    openScene(ComicsView::kPath);
    auto comic = std::dynamic_pointer_cast<ComicsView>(engine::scenes::currentScene());
    ASSERT_TRUE(comic && comic->caption && comic->band);
    const engine::Bounds band = comic->band->contentBounds();
    const auto letters = [&] {
        return count(white(), static_cast<int>(band.xMin) + 100, static_cast<int>(band.yMin),
                     static_cast<int>(band.xMax) - 200, std::min(750, static_cast<int>(band.yMax)), 30);
    };
    draw("comic_caption_before");
    EXPECT_GT(letters(), 300);
    comic->model()->comicsViewModelUpdateAnswer(nullptr);
    run(40);
    draw("comic_caption_faded");
    EXPECT_FALSE(comic->caption);
    EXPECT_EQ(letters(), 0);
}

// The menu and the comic use the visible area whatever its shape: the letterbox margins are covered and the
// buttons and the band sit on the visible edges; no caption of any page runs under the comic's arrow.
TEST_F(MenuScreen, TheMenuAndTheComicLayOutOnTheVisibleAreaAtEveryShape)
{
    for (const char* code : {"en", "ru", "de"}) {
        for (const ScreenShape& shape : kScreenShapes) {
            SCOPED_TRACE(std::string(code) + " " + shape.what);
            language(code);
            setScreenMetrics(shape.metrics);
            const auto left = static_cast<float>(originX);
            const auto right = static_cast<float>(screenW - originX);
            const auto top = static_cast<float>(originY);
            const auto bottom = static_cast<float>(screenH - originY);

            openScene(MenuScene::kPath);
            auto menu = std::dynamic_pointer_cast<MenuScene>(engine::scenes::currentScene());
            ASSERT_TRUE(menu && menu->socialBtn);
            const engine::Bounds backdrop = menu->view->children().front()->contentBounds();
            EXPECT_LE(backdrop.xMin, left + 1);
            EXPECT_GE(backdrop.xMax, right - 1);
            EXPECT_LE(backdrop.yMin, top + 1);
            EXPECT_GE(backdrop.yMax, bottom - 1);
            const engine::Bounds social = menu->socialBtn->contentBounds();
            EXPECT_LE(social.yMax, bottom);
            EXPECT_GT(social.yMax, bottom - 40) << "the button stands at the visible bottom";
            if (menu->privacyButton) {
                EXPECT_LE(menu->privacyButton->contentBounds().yMax, bottom);
                EXPECT_GT(menu->privacyButton->contentBounds().yMax, bottom - 40);
            }

            openScene(ComicsView::kPath);
            auto comic = std::dynamic_pointer_cast<ComicsView>(engine::scenes::currentScene());
            ASSERT_TRUE(comic && comic->band && comic->nextButton && comic->skipButton);
            const engine::Bounds band = comic->band->contentBounds();
            EXPECT_NEAR(band.yMax, bottom, 1);
            EXPECT_LE(band.xMin, left + 1);
            EXPECT_GE(band.xMax, right - 1);
            const engine::Bounds arrow = comic->nextButton->contentBounds();
            const engine::Bounds skip = comic->skipButton->contentBounds();
            EXPECT_LE(arrow.xMax, right);
            EXPECT_GT(arrow.xMax, right - 40);
            EXPECT_LE(skip.xMax, right);
            EXPECT_GE(skip.yMin, top);
            size_t captions = 0;
            for (const auto* page : comic->model()->objects()) {
                for (const BaseSpeech& answer : page->answers()) {
                    comic->model()->comicsViewModelUpdateAnswer(&answer);
                    ++captions;
                    ASSERT_TRUE(comic->caption);
                    const engine::Bounds caption = comic->caption->contentBounds();
                    EXPECT_LT(caption.xMax, arrow.xMin) << comic->caption->getText();
                    EXPECT_GT(caption.xMin, left) << comic->caption->getText();
                }
            }
            EXPECT_GT(captions, 2u);
            engine::scenes::removeScene(ComicsView::kPath);
            engine::scenes::removeScene(MenuScene::kPath);
            run(5);
        }
    }
    setScreenMetrics({});
}

} // namespace
