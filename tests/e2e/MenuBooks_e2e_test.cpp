// The manual from the main menu and the video-mode intro, from launch on the headless backend with the shipped
// data: the menu's question leads to the manual, its chapters and long page are read, it closes back to the
// menu, it follows the language, the back key over it asks to leave; in video mode the intro plays instead.
#include "support/Launch.hpp"

#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/Apartments/BooksView.hpp"
#include "GameViews/DialogView.hpp"
#include "GameViews/VideoTempView.hpp"
#include "GameViews/menu.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/ui.hpp"

#include <map>

namespace {

using engine::Record;
using launch::LaunchTest;

class MenuBooks : public LaunchTest {
protected:
    void TearDown() override
    {
        // the next test reads its texts in English again
        engine::prefs::remove("app", "lang");
        localesLanguage = "en";
        loadLocales("en");
        LaunchTest::TearDown();
    }
    static GameModel& model() { return GameModel::instance(); }
    std::shared_ptr<BooksView> reader() const
    {
        return engine::modules::isLoaded(BooksView::kPath) ? engine::modules::load<BooksView>(BooksView::kPath)
                                                           : nullptr;
    }
    // A game played past its tutorial and left; the program started again on the menu.
    void startWithASave(bool android = false)
    {
        launch(android);
        model().startGame({true});
        model().tutorial->finishTutorial();
        engine::runtime::dispatchSystemEvent("applicationSuspend");
        engine::runtime::dispatchSystemEvent("applicationExit");
        GameModel::resetInstance();
        engine::runtime::resetEngine();
        closed += 60;
        launch(android);
        ASSERT_EQ(current(), MenuScene::kPath);
    }
    // The menu's question, then its answer "How do I play?".
    void openManual()
    {
        ASSERT_TRUE(driver.tap("startBtn"));
        driver.advanceMs(1100);
        ASSERT_TRUE(driver.isShown(engine::getString(*loadDialogsLocales("1"), "d1.20.a3")));
        ASSERT_TRUE(driver.tap("answer_3"));
        driver.advanceMs(400);
        ASSERT_TRUE(reader());
        EXPECT_FALSE(engine::modules::isLoaded(DialogView::kPath));
    }
    bool panelShown() const
    {
        const auto* panel = dynamic_cast<gameui::ResourcePanelView*>(GLOBALS.panel.get());
        return panel && panel->isShowed;
    }
    bool sideMenuShown() const
    {
        const auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
        return side && side->isShowed;
    }
};

TEST_F(MenuBooks, HowDoIPlayOpensTheManualItsChaptersAndLongPageReadAndItClosesToTheMenu)
{
    startWithASave();
    const auto before = saves();
    openManual();
    const auto books = reader();
    EXPECT_EQ(books->model()->_bookType, "Manual");
    ASSERT_EQ(books->model()->objects().size(), 6u);
    EXPECT_EQ(books->selected(), std::optional<size_t>(0)) << "the first chapter opens selected";
    ASSERT_TRUE(books->pagePicture);
    EXPECT_EQ(books->pagePicture->path, "GameResources/books/manual_1_en.jpg");
    EXPECT_TRUE(driver.isShown(ui::upper(books->model()->localizedString("manual.1.name"))));
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(sideMenuShown()) << "the panels stay as the menu left them";

    // The third chapter's page is longer than the pane: a drag scrolls it and its bar.
    ASSERT_TRUE(driver.tap("chapter_3"));
    driver.frames(2);
    EXPECT_EQ(books->selected(), std::optional<size_t>(2));
    ASSERT_TRUE(books->pageText);
    EXPECT_EQ(books->pageText->getText(), books->model()->localizedString("manual.3.text"));
    EXPECT_EQ(books->pagePicture->path, "GameResources/books/manual_3_en.jpg");
    const auto& pane = books->pagePane;
    ASSERT_LT(pane->minY(), -100) << "the long page reaches past the pane";
    const auto bar = pane->verticalScrollBar();
    ASSERT_TRUE(bar && bar->isVisible);
    EXPECT_FLOAT_EQ(bar->y, 0);
    const engine::Bounds box = pane->contentBounds();
    const float x = (box.xMin + box.xMax) / 2;
    driver.drag(x, box.yMax - 40, x, box.yMin + 40, 8);
    driver.advanceMs(1500);
    EXPECT_LT(pane->getContentPosition().y, -100);
    EXPECT_GT(bar->y, 20) << "the bar went down with the page";

    // Back to the first chapter: the page starts at its top again.
    ASSERT_TRUE(driver.tap("chapter_1"));
    driver.frames(2);
    EXPECT_FLOAT_EQ(pane->getContentPosition().y, 0);

    ASSERT_TRUE(driver.tap("booksClose"));
    driver.advanceMs(400);
    EXPECT_FALSE(reader());
    EXPECT_FALSE(driver.find("booksWindow"));
    EXPECT_EQ(current(), MenuScene::kPath);
    EXPECT_EQ(model().currentActiveViewData.view, MenuScene::kPath) << "the menu has its panels back";
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(sideMenuShown());
    EXPECT_EQ(saves(), before) << "the reader writes nothing";
    // and the menu still works
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(1100);
    EXPECT_TRUE(engine::modules::isLoaded(DialogView::kPath));
}

TEST_F(MenuBooks, AfterTheSwitchToRussianTheManualIsRussianWithItsOwnPictures)
{
    startWithASave();
    // the settings' language switch: the second answer is Russian; the settings close by their cross
    ASSERT_TRUE(driver.tap("settingsBtn"));
    driver.advanceMs(600);
    ASSERT_TRUE(driver.tap("optionsLanguage"));
    driver.advanceMs(1100);
    ASSERT_TRUE(driver.tap("answer_2"));
    driver.advanceMs(600);
    ASSERT_EQ(localesLanguage, "ru");
    ASSERT_TRUE(driver.tap("optionsClose"));
    driver.frames(3);
    openManual();
    const auto books = reader();
    ASSERT_EQ(books->model()->objects().size(), 6u);
    EXPECT_EQ(books->pagePicture->path, "GameResources/books/manual_1_ru.jpg");
    EXPECT_TRUE(driver.isShown("КАРТА КОСМОСА"));
    EXPECT_TRUE(driver.isShown("Глава 1"));
    // The fifth tile lies below the list's end: a drag on the list brings it up.
    const engine::Bounds list = books->chapterList->contentBounds();
    const float x = (list.xMin + list.xMax) / 2;
    driver.drag(x, list.yMax - 30, x, list.yMin + 30, 8);
    driver.advanceMs(1500);
    EXPECT_EQ(books->selected(), std::optional<size_t>(0)) << "a drag over the tiles chooses none";
    ASSERT_LT(books->chapterList->getContentPosition().y, -200);
    ASSERT_TRUE(driver.tap("chapter_5"));
    driver.frames(2);
    EXPECT_EQ(books->selected(), std::optional<size_t>(4));
    EXPECT_EQ(books->pagePicture->path, "GameResources/books/manual_5_ru.jpg");
    EXPECT_NE(books->pageText->getText().find("6 на 5"), std::string::npos);
}

TEST_F(MenuBooks, TheBackKeyOverTheManualAsksToLeave)
{
    startWithASave(true);
    openManual();
    driver.pressKey("back");
    const auto* alert = driver.openAlert();
    ASSERT_TRUE(alert) << "the exit question";
    EXPECT_EQ(alert->message, LOC("main.alert.exitTitle"));
    ASSERT_TRUE(driver.answerAlert(2));
    EXPECT_FALSE(driver.quitRequested());
    EXPECT_TRUE(reader()) << "answering no keeps the manual open";
    ASSERT_TRUE(driver.tap("booksClose"));
    driver.advanceMs(400);
    EXPECT_FALSE(reader());
}

TEST_F(MenuBooks, InVideoModeTheIntroPlaysToItsFinalPictureAndSavesNothing)
{
    launch(false, true);
    ASSERT_EQ(current(), VideoTempView::kPath);
    auto intro = std::dynamic_pointer_cast<VideoTempView>(engine::scenes::currentScene());
    ASSERT_TRUE(intro);
    for (int second = 0; second < 60 && !intro->finalPicture; ++second) {
        driver.advanceMs(1000);
    }
    ASSERT_TRUE(intro->finalPicture) << "the intro reached its final picture";
    EXPECT_EQ(intro->bursts, 14);
    EXPECT_EQ(designed("start:gameReady"), 0u);
    EXPECT_FALSE(model().getShip()) << "no game was started";
    engine::runtime::dispatchSystemEvent("applicationSuspend");
    for (const auto& [name, record] : saves()) {
        EXPECT_EQ(record.dump().find("spacesuits"), std::string::npos) << name << " holds a crew unit";
    }
    driver.advanceMs(5000);
    EXPECT_EQ(current(), VideoTempView::kPath) << "nothing leads on from the intro";
}

} // namespace
