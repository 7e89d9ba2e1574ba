// The main menu on a first start and with a save, and a page of the intro comic with its band and caption in
// English and Russian, drawn on offscreen GL with the shipped art.
#include "MenuScreenFixture.hpp"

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

} // namespace
