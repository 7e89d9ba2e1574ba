// The settings over a recording opener on the headless backend: the switch captions, two presses of each
// switch, the steps of a language change in their order, and the closings that hand the opener nothing.
#include "GameViews/Options/OptionsSupport.hpp"
#include "GameViews/Options/OptionsView.hpp"
#include "support/RecordingAudio.hpp"
#include "support/StandInScreen.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/ui.hpp"

#include <engine/prefs.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

constexpr const char* kOpener = "GameViews.TestOpener";
constexpr const char* kDialog = "GameViews.DialogView";

// An opener that writes down each call it gets, with what the test wants to know at that moment.
class RecordingOpener : public gameui::SceneScreen {
public:
    void configurePanels() override { record("opener panels"); }
    void updateButtonsLocales() override { record("opener relabels"); }
    // The sender's name goes into the step, so a result that should not have reached the opener
    // shows up as an extra entry.
    void onViewResult(const gameui::ViewResult& result) override { record("opener result " + result.fromView); }

    // Left empty until the end of SetUp; steps recorded before that carry no state after them.
    std::function<std::string()> describe;
    std::vector<std::string> steps;

private:
    // The state is read while the opener is being called, not after the change has run through.
    // That is how a test can tell what was already done at each step.
    void record(const std::string& step) { steps.push_back(step + (describe ? " | " + describe() : "")); }
};

class OptionsTest : public ::testing::Test {
protected:
    // The order counts: the model and globals are reset before anything is put into them, and the
    // modules are registered before the opener's scene is entered by its path.
    void SetUp() override
    {
        GameModel::resetInstance();
        resetGlobals();
        // With the stored settings removed, stored() gives "-" until the code under test writes
        // something.
        for (const char* key : {"lang", "is_sound_on", "is_music_on"}) {
            engine::prefs::remove("app", key);
        }
        setLanguage("en");
        // Both switches start on, so the first press in a test turns one off.
        audio::IS_SOUND = true;
        audio::IS_MUSIC = true;
        recorder = std::make_shared<testsupport::RecordingAudio>();
        engine::setAudio(recorder);
        GameModel::instance().events = std::make_shared<ManagerEvents>();
        engine::modules::registerModule(OptionsView::kPath, [] { return std::make_shared<OptionsView>(); });
        engine::modules::registerModule(OptionsSupport::kPath, [] { return std::make_shared<OptionsSupport>(); });
        engine::modules::registerModule(kOpener, [] { return std::make_shared<RecordingOpener>(); });
        standin::registerStandIn(kDialog);
        ASSERT_TRUE(engine::scenes::gotoScene(kOpener));
        driver.frames(2);
        opener = std::dynamic_pointer_cast<RecordingOpener>(engine::scenes::getScene(kOpener));
        ASSERT_TRUE(opener);
        // Set once the opener is in place. The function captures the fixture, so it reads the live
        // settings each time it is called.
        opener->describe = [this] { return state(); };
    }
    void TearDown() override
    {
        opener.reset();
        standin::reset();
        engine::setAudio(nullptr);
        // The same three keys are cleared again, so that a language or switch stored here does not
        // reach the next test.
        for (const char* key : {"lang", "is_sound_on", "is_music_on"}) {
            engine::prefs::remove("app", key);
        }
        audio::IS_SOUND = true;
        audio::IS_MUSIC = true;
        setLanguage("en");
        GameModel::resetInstance();
        resetGlobals();
    }
    // Sets the language code and loads its texts, but leaves the stored preference alone. A test
    // can therefore see whether the settings themselves wrote it.
    static void setLanguage(const std::string& code)
    {
        localesLanguage = code;
        loadLocales(code);
    }
    // Gives null both when the module is not loaded and when its screen is loaded but not open.
    // Asking isLoaded first keeps this check from loading the settings itself.
    static std::shared_ptr<OptionsView> settings()
    {
        if (!engine::modules::isLoaded(OptionsView::kPath)) {
            return nullptr;
        }
        auto screen = engine::modules::load<OptionsView>(OptionsView::kPath);
        return screen && screen->isOpen() ? screen : nullptr;
    }
    // The dash stands for a key with no value, which keeps it apart from a stored "off" or "en".
    static std::string stored(const char* key) { return engine::prefs::getString("app", key).value_or("-"); }
    static std::string panels() { return GameModel::instance().currentActiveViewData.view; }
    // Whether the settings are open, the language in use and stored, a text of it, and the panel key.
    static std::string state()
    {
        // The parts can differ in the middle of a language change: "open, ru, stored -, Settings"
        // means that the code is Russian already while the preference and the texts are not.
        return std::string(settings() ? "open" : "closed") + ", " + localesLanguage + ", stored " + stored("lang") +
               ", " + LOC("menu.sett") + ", " + panels();
    }
    void openSettings()
    {
        opener->gameModelShowView({.view = OptionsView::kPath, .isModal = true});
        driver.advanceMs(600);
        ASSERT_TRUE(settings());
    }
    // A missing button or caption gives an empty text, so the comparison in the test fails instead
    // of a null pointer being followed.
    std::string caption(const std::string& name) const
    {
        auto* button = dynamic_cast<ui::Button*>(driver.find(name));
        return button && button->caption ? button->caption->getText() : "";
    }

    engine::testing::TestDriver driver;
    std::shared_ptr<RecordingOpener> opener;
    std::shared_ptr<testsupport::RecordingAudio> recorder;
};

TEST_F(OptionsTest, EachSwitchCaptionOffersWhatAPressDoes)
{
    // The caption names the opposite of the current value: a sound that is on offers "Turn off
    // sound".
    const std::tuple<bool, const char*, const char*> cases[] = {
        {true, "options.sound", "Turn off sound"},
        {false, "options.sound", "Turn on sound"},
        {true, "options.music", "Turn off music"},
        {false, "options.music", "Turn on music"},
    };
    for (const auto& [on, what, expected] : cases) {
        EXPECT_EQ(optionsSwitchCaption(on, what), expected) << what << on;
    }
    // The function is called again after the texts change, which shows that it takes its words
    // from the language loaded at that moment.
    setLanguage("ru");
    EXPECT_EQ(optionsSwitchCaption(true, "options.music"), "Выключить музыку");
}

TEST_F(OptionsTest, TwoPressesOfASwitchRestoreItAndStoreItsValueAgain)
{
    openSettings();
    EXPECT_EQ(panels(), OptionsView::kPanelKey);
    // The pointer to the flag lets one loop check the live value, the stored value and the caption
    // of both switches.
    struct Case {
        const char* button;
        bool* flag;
        const char* key;
        const char* what;
    };
    for (const Case& c : {Case{"optionsSound", &audio::IS_SOUND, "is_sound_on", "options.sound"},
                          Case{"optionsMusic", &audio::IS_MUSIC, "is_music_on", "options.music"}}) {
        ASSERT_TRUE(driver.tap(c.button));
        EXPECT_FALSE(*c.flag) << c.button;
        EXPECT_EQ(stored(c.key), "off");
        // After the first press the sound is off, so the button must offer to turn it on, in upper
        // case. The expected text is put together from the same locale keys that the caption uses.
        EXPECT_EQ(caption(c.button), ui::upper(LOC("options.on") + " " + LOC(c.what)));
        driver.advanceMs(400);
        ASSERT_TRUE(driver.tap(c.button));
        EXPECT_TRUE(*c.flag) << c.button;
        EXPECT_EQ(stored(c.key), "on");
        EXPECT_EQ(caption(c.button), ui::upper(LOC("options.off") + " " + LOC(c.what)));
        driver.advanceMs(400);
    }
    // Two presses of both switches must leave the opener uncalled: no panels, no relabelling and
    // no result.
    EXPECT_TRUE(opener->steps.empty());
}

TEST_F(OptionsTest, TheMusicSwitchSilencesTheMusicChannelsAndBringsThemBack)
{
    openSettings();
    ASSERT_TRUE(driver.tap("optionsMusic"));
    // Music channels are counted from 1 up to and including MUSIC_CHANNELS, so a loop from 0 would
    // miss the last one.
    for (int channel = 1; channel <= audio::MUSIC_CHANNELS; ++channel) {
        EXPECT_FLOAT_EQ(recorder->volume(channel), 0.0f) << channel;
    }
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("optionsMusic"));
    for (int channel = 1; channel <= audio::MUSIC_CHANNELS; ++channel) {
        // The volume must come back to the current music volume, not merely to something above
        // zero.
        EXPECT_FLOAT_EQ(recorder->volume(channel), static_cast<float>(audio::MUSIC_VOLUME_CURRENT)) << channel;
    }
}

TEST_F(OptionsTest, TheLanguageButtonOpensTheLanguageQuestWithoutListingIt)
{
    openSettings();
    ASSERT_TRUE(driver.tap("optionsLanguage"));
    const auto dialog = standin::open(kDialog);
    ASSERT_TRUE(dialog);
    // The pointer form of any_cast gives null for another type instead of throwing, and the next
    // line checks both that pointer and the event it leads to.
    const auto* event = std::any_cast<std::shared_ptr<GameEvent>>(&dialog->params.objects.at("gameEvent"));
    ASSERT_TRUE(event && *event);
    const Record& data = (*event)->data();
    EXPECT_EQ(engine::getString(data, "t"), "quest");
    EXPECT_EQ(engine::getString(data, "dialogId"), "1");
    EXPECT_EQ(engine::getString(data, "conversationId"), "19");
    // The event travels in the dialogue's parameters alone. Adding it to the model's list as well
    // would leave the language quest among the game's events.
    EXPECT_TRUE(GameModel::instance().events->events().empty());
    // The settings must be the dialogue's parent, as its answer has to come back to them and not
    // to the opener.
    EXPECT_EQ(dialog->params.parentView.lock(), settings()->screenSelf());
}

TEST_F(OptionsTest, ADialogueResultRunsTheLanguageChangeStepsInOrder)
{
    // The type is null, so the language flag is the only thing in the transition that the settings
    // can act on.
    const auto answer = [](const Record& flags) {
        gameui::ViewResult result;
        result.transitionData = Resource::newWithData(nullptr, flags);
        return result;
    };
    struct Case {
        const char* what;
        std::optional<gameui::ViewResult> result;
        // the opener's calls, each with the state at its moment
        std::vector<std::string> steps;
        std::string after;
    };
    const std::string settingsOpen = "open, en, stored -, Settings, GameViews.OptionsView";
    // In the Russian row the opener sets its panels when the code has changed but the texts are
    // still English and nothing is stored. By the relabelling the settings have closed, "ru" is
    // stored and the Russian texts are loaded. Relabelling earlier would draw the old words. In
    // the Polish row the code and the preference become "pl" although the texts stay English.
    const std::vector<Case> cases = {
        {"closed by the back key: only the settings' panels", gameui::ViewResult{}, {}, settingsOpen},
        {"no language flag", answer({{"finish", true}}), {}, settingsOpen},
        {"the language in use", answer({{"settingsLanguageToEnglish", true}}), {}, settingsOpen},
        {"Russian",
         answer({{"settingsLanguageToRussian", true}}),
         {"opener panels | open, ru, stored -, Settings, GameViews.OptionsView",
          "opener relabels | closed, ru, stored ru, Настройки, GameViews.OptionsView"},
         "open, ru, stored ru, Настройки, GameViews.OptionsView"},
        {"Polish, which the texts lack: English texts",
         answer({{"settingsLanguageToPolish", true}}),
         {"opener panels | open, pl, stored -, Settings, GameViews.OptionsView",
          "opener relabels | closed, pl, stored pl, Settings, GameViews.OptionsView"},
         "open, pl, stored pl, Settings, GameViews.OptionsView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openSettings();
        // The real menu opens the settings again when it relabels.
        opener->steps.clear();
        ASSERT_TRUE(driver.tap("optionsLanguage"));
        const auto dialog = standin::open(kDialog);
        ASSERT_TRUE(dialog);
        // The panel key is moved to the dialogue, so finding the settings' key afterwards proves
        // that they put their own panels back, even in the rows that change no language.
        GameModel::instance().currentActiveViewData.view = kDialog;
        dialog->finish(*c.result);
        EXPECT_EQ(opener->steps, c.steps);
        // A language change closes the settings. They are opened again here so that state() can be
        // compared as "open" and the close button below exists in every row.
        if (!c.steps.empty()) {
            EXPECT_FALSE(settings());
            openSettings();
        }
        EXPECT_EQ(state(), c.after);
        ASSERT_TRUE(driver.tap("optionsClose"));
        driver.frames(2);
        // The rows share one fixture, so the stored language and the texts go back to the start.
        // Otherwise the Polish row would begin in Russian.
        engine::prefs::remove("app", "lang");
        setLanguage("en");
    }
}

TEST_F(OptionsTest, AResultOfAnotherScreenChangesNothing)
{
    openSettings();
    // A key that no screen here uses: if the handler restored the settings' panels before checking
    // the sender, this value would be overwritten.
    GameModel::instance().currentActiveViewData.view = "elsewhere";
    gameui::ViewResult result;
    result.fromView = "GameViews.Shop.ShopDetailView";
    // The flag is one that would switch to Russian had it come from the dialogue, so the sender's
    // name is what must stop it.
    result.transitionData = Resource::newWithData(nullptr, Record{{"settingsLanguageToRussian", true}});
    settings()->onViewResult(result);
    EXPECT_EQ(panels(), "elsewhere");
    EXPECT_EQ(localesLanguage, "en");
    EXPECT_TRUE(opener->steps.empty());
}

TEST_F(OptionsTest, TheCrossAndTheBackKeyCloseWithTheOpenersPanelsAndNoResult)
{
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "cross");
        openSettings();
        // The opener outlives both passes, so the steps of the first closing are dropped before
        // the second is checked.
        opener->steps.clear();
        if (backKey) {
            GameModel::instance().onBackKey();
        } else {
            ASSERT_TRUE(driver.tap("optionsClose"));
        }
        driver.frames(2);
        EXPECT_FALSE(settings());
        // The opener's panels come while the window still stands; no result follows.
        EXPECT_EQ(opener->steps,
                  std::vector<std::string>{"opener panels | open, en, stored -, Settings, GameViews.OptionsView"});
        // Closing must not bring up an alert either, whichever way was used.
        EXPECT_FALSE(driver.openAlert());
    }
}

} // namespace
