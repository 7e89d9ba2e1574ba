// The settings over the main menu in English and, after the language switch, in Russian, and the support page,
// drawn on offscreen GL with the shipped art.
#include "MenuScreenFixture.hpp"

#include "GameViews/Options/OptionsSupport.hpp"
#include "GameViews/Options/OptionsView.hpp"

#include <engine/prefs.hpp>

namespace {

using namespace screentest;

class OptionsScreen : public MenuScreen {
protected:
    void SetUp() override
    {
        MenuScreen::SetUp();
        engine::modules::registerModule(OptionsView::kPath, [] { return std::make_shared<OptionsView>(); });
        engine::modules::registerModule(OptionsSupport::kPath, [] { return std::make_shared<OptionsSupport>(); });
        openScene(MenuScene::kPath);
        menu = std::dynamic_pointer_cast<MenuScene>(engine::scenes::currentScene());
        ASSERT_TRUE(menu);
    }
    void TearDown() override
    {
        menu.reset();
        engine::prefs::remove("app", "lang");
        MenuScreen::TearDown();
    }
    static std::shared_ptr<OptionsView> settings()
    {
        return engine::modules::isLoaded(OptionsView::kPath) ? engine::modules::load<OptionsView>(OptionsView::kPath)
                                                             : nullptr;
    }
    void openSettings()
    {
        menu->gameModelShowView({.view = OptionsView::kPath, .isModal = true});
        // past the 500 ms spring
        run(40);
        ASSERT_TRUE(settings());
    }
    // The menu's blue planet at the right, outside the window.
    int planetBeside() const { return count({0x3a, 0x6e, 0xa8, 255}, 1275, 450, 1330, 740, 20); }
    // The dimmed menu beside the window, the window's frame, caption bar and inside, its green caption, and the
    // five buttons.
    void checkSettingsPixels() const
    {
        EXPECT_EQ(planetBeside(), 0);
        EXPECT_TRUE(near(pixel(1300, 600), {13, 25, 39, 255}, 8));
        EXPECT_TRUE(near(pixel(69, 400), {137, 172, 88, 255}, 8));
        EXPECT_TRUE(near(pixel(300, 80), {46, 74, 42, 255}, 8));
        EXPECT_TRUE(near(pixel(667, 680), {29, 42, 48, 255}, 8));
        EXPECT_GT(count({0xb1, 0xe1, 0x5f, 255}, 400, 40, 934, 110, 40), 200) << "the caption's letters";
        EXPECT_GT(count({182, 198, 94, 255}, 150, 200, 1184, 620, 30), 30000) << "the five buttons";
    }

    std::shared_ptr<MenuScene> menu;
};

TEST_F(OptionsScreen, TheSettingsOverTheMenuInEnglishThenInRussian)
{
    draw("options_menu_behind");
    EXPECT_GT(planetBeside(), 10000) << "the menu's blue planet beside where the window stands";
    openSettings();
    draw("options_en");
    checkSettingsPixels();
    gameui::ViewResult result;
    result.fromView = "GameViews.DialogView";
    result.transitionData = Resource::newWithData(nullptr, engine::Record{{"settingsLanguageToRussian", true}});
    const auto first = settings();
    first->onViewResult(result);
    run(40);
    ASSERT_TRUE(settings());
    EXPECT_NE(settings(), first) << "opened again by the menu";
    draw("options_ru");
    checkSettingsPixels();
    EXPECT_EQ(menu->startBtn->caption->getText(), "НОВАЯ ИГРА");
}

TEST_F(OptionsScreen, TheSupportPageWithItsTextPanelAndTheMailButton)
{
    openSettings();
    settings()->openSupport();
    run(10);
    draw("options_support");
    EXPECT_EQ(planetBeside(), 0);
    EXPECT_TRUE(near(pixel(1300, 600), {6, 12, 19, 255}, 10)) << "under two dimming layers";
    // The frame's edge, the text panel inside it, and the black mail icon at the left of its button.
    EXPECT_TRUE(near(pixel(69, 400), {137, 172, 88, 255}, 8));
    EXPECT_TRUE(near(pixel(667, 330), {42, 46, 34, 255}, 8));
    EXPECT_GT(count({0, 0, 0, 255}, 440, 475, 520, 535, 10), 300) << "the envelope's outline";
    EXPECT_TRUE(near(pixel(479, 520), {166, 182, 80, 255}, 12)) << "the envelope is open inside";
    EXPECT_GT(count({0xb1, 0xe1, 0x5f, 255}, 400, 80, 934, 135, 40), 200) << "the green heading";
}

} // namespace
