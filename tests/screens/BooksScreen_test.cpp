// The book reader over the main menu and the video-mode intro, drawn on offscreen GL with the shipped art: the
// manual's first chapter in English and Russian with each language's band and the yellow name of the chosen
// chapter, its long page scrolled to the end with its bar, a page of the history book without a picture, and the
// intro at a burst's peak and on its final picture.
#include "ScreenFixture.hpp"

#include "GameModel/GameModel.hpp"
#include "GameViews/Apartments/BooksView.hpp"
#include "GameViews/VideoTempView.hpp"
#include "GameViews/menu.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/SpineLoader.hpp"

#include <engine/random.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <filesystem>

namespace {

using namespace screentest;

class BooksScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        engine::runtime::setFrameClock(nullptr);
        GameModel::resetInstance();
        resetGlobals();
        setScreenMetrics({});
        language("en");
        gameui::installSkeletonObjectLoader();
        GameModel::instance().applicationStart();
        engine::modules::registerModule(MenuScene::kPath, [] { return std::make_shared<MenuScene>(); });
        engine::modules::registerModule(BooksView::kPath, [] { return std::make_shared<BooksView>(); });
        engine::modules::registerModule(VideoTempView::kPath, [] { return std::make_shared<VideoTempView>(); });
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
        language("en");
        ScreenTest::TearDown();
    }
    static void language(const std::string& code)
    {
        localesLanguage = code;
        loadLocales(code);
    }
    // The reader over the menu, as the menu opens it.
    std::shared_ptr<BooksView> openBook(const char* bookType)
    {
        if (engine::scenes::currentSceneName() != MenuScene::kPath) {
            EXPECT_TRUE(engine::scenes::gotoScene(MenuScene::kPath));
            run(40);
        }
        gameui::OverlayOptions options{.isModal = true};
        options.params.record = Record{{"bookType", bookType}};
        options.params.parentView = std::dynamic_pointer_cast<MenuScene>(engine::scenes::currentScene());
        auto books = std::dynamic_pointer_cast<BooksView>(gameui::showOverlay(BooksView::kPath, options));
        run(40);
        return books;
    }
    static Rgba hex(unsigned value)
    {
        return {int(value >> 16 & 0xff), int(value >> 8 & 0xff), int(value & 0xff), 255};
    }
    int countIn(const engine::Bounds& box, const Rgba& want, int tolerance) const
    {
        return count(want, static_cast<int>(box.xMin), static_cast<int>(box.yMin), static_cast<int>(box.xMax),
                     static_cast<int>(box.yMax), tolerance);
    }
    // Yellow at half opacity over the dark tile.
    static Rgba chosenYellow() { return {148, 150, 17, 255}; }
};

TEST_F(BooksScreen, TheManualsFirstChapterInEnglishAndRussianWithItsBandAndTheChosenNameInYellow)
{
    for (const auto& [code, band] : {std::pair<const char*, unsigned>{"en", 0x3a6ea8}, {"ru", 0xc0392b}}) {
        language(code);
        auto books = openBook("Manual");
        ASSERT_TRUE(books && books->pagePicture) << code;
        EXPECT_EQ(books->pagePicture->path, std::string("GameResources/books/manual_1_") + code + ".jpg");
        draw(std::string("books_manual_") + code);
        // The picture's band along its bottom in the language's colour.
        const engine::Bounds picture = books->pagePicture->contentBounds();
        const engine::Bounds stripe{picture.xMin + 20, picture.yMax - 18, picture.xMax - 20, picture.yMax - 6};
        EXPECT_GT(countIn(stripe, hex(band), 24), 3000) << code;
        // The chosen chapter's name in yellow, the next one's not.
        ASSERT_GE(books->chapterNames.size(), 2u);
        EXPECT_GT(countIn(books->chapterNames[0]->contentBounds(), chosenYellow(), 30), 40) << code;
        EXPECT_EQ(countIn(books->chapterNames[1]->contentBounds(), chosenYellow(), 30), 0) << code;
        // The label's light tab at the tile's top left.
        const engine::Bounds list = books->chapterList->contentBounds();
        EXPECT_GT(countIn({list.xMin + 10, list.yMin + 18, list.xMin + 90, list.yMin + 42}, {177, 225, 95, 255}, 12),
                  200)
            << code;
        books->closeView();
        run(5);
    }
}

TEST_F(BooksScreen, TheLongPageScrolledToItsEndWithItsBar)
{
    auto books = openBook("Manual");
    ASSERT_TRUE(books);
    books->selectChapter(2);
    const auto& pane = books->pagePane;
    ASSERT_LT(pane->minY(), -100);
    pane->scrollToPosition(0, pane->minY());
    run(2);
    draw("books_manual_long_page");
    const auto bar = pane->verticalScrollBar();
    ASSERT_TRUE(bar && bar->isVisible);
    const engine::Bounds shown = bar->contentBounds();
    const engine::Bounds box = pane->contentBounds();
    EXPECT_NEAR(shown.yMax, box.yMax, 1) << "the bar stands at the pane's bottom";
    // The bar in the caption green over the pane, the page's last lines above the pane's bottom.
    EXPECT_GT(countIn({shown.xMin + 1, shown.yMin + 2, shown.xMax - 1, shown.yMax - 2}, {150, 190, 84, 255}, 30), 40);
    EXPECT_GT(countIn({box.xMin + 30, box.yMax - 120, box.xMax - 40, box.yMax - 20}, {177, 225, 95, 255}, 40), 200);
}

TEST_F(BooksScreen, AHistoryPageWithoutAPictureStartsAtTheTop)
{
    auto books = openBook("History");
    ASSERT_TRUE(books);
    ASSERT_EQ(books->model()->objects().size(), 4u);
    books->selectChapter(2);
    run(2);
    draw("books_history_no_picture");
    EXPECT_FALSE(books->pagePicture);
    ASSERT_TRUE(books->pageText);
    const engine::Bounds text = books->pageText->contentBounds();
    const engine::Bounds box = books->pagePane->contentBounds();
    EXPECT_LT(text.yMin - box.yMin, 40) << "the text stands at the pane's top";
    EXPECT_GT(countIn({box.xMin + 30, box.yMin + 20, box.xMax - 40, box.yMin + 80}, {177, 225, 95, 255}, 40), 200);
    EXPECT_FALSE(books->pagePane->verticalScrollBar()->isVisible) << "a short page has no bar";
}

TEST_F(BooksScreen, TheIntroAtABurstsPeakAndOnItsFinalPicture)
{
    engine::seedRandom(47);
    ASSERT_TRUE(engine::scenes::gotoScene(VideoTempView::kPath));
    run(1);
    auto intro = std::dynamic_pointer_cast<VideoTempView>(engine::scenes::currentScene());
    ASSERT_TRUE(intro);
    // The first burst, at the frame its first flash stands at four times its size.
    engine::DisplayObject* peak = nullptr;
    for (int frame = 0; frame < 60 * 5 && !peak; ++frame) {
        run(1);
        if (intro->burstGroup && !intro->burstGroup->isRemoved()) {
            for (const auto& flash : intro->burstGroup->children()) {
                if (flash->xScale > 3.99f && flash->alpha > 0.99f) {
                    peak = flash.get();
                }
            }
        }
    }
    ASSERT_TRUE(peak);
    ASSERT_TRUE(intro->currentUnit);
    draw("video_intro_burst");
    const engine::Bounds flash = peak->contentBounds();
    EXPECT_NEAR(flash.xMax - flash.xMin, 320, 1);
    const float cx = (flash.xMin + flash.xMax) / 2, cy = (flash.yMin + flash.yMax) / 2;
    EXPECT_GT(count({245, 245, 245, 255}, int(cx - 60), int(cy - 60), int(cx + 60), int(cy + 60), 12), 8000)
        << "a flash at its peak is white";

    for (int frame = 0; frame < 60 * 40 && !intro->finalPicture; ++frame) {
        run(1);
    }
    ASSERT_TRUE(intro->finalPicture);
    run(30);
    draw("video_intro_final");
    // The final emblem, 1.8 times its size, in the middle over the background.
    EXPECT_GT(count({240, 168, 48, 255}, 567, 100, 767, 300, 50), 5000);
    const Rgba sky = pixel(40, 40);
    EXPECT_LT(sky[0] + sky[1] + sky[2], 160) << "the dark background behind";
}

} // namespace
