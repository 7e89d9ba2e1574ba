// The settings as a player reaches them on the shipped data: sound and music switched from the menu and kept
// across starts, the language changed in a running game (the menu, the dialogues, the side menu, the planet
// texts and the generated system), the tutorial's road, the support page with its mail, and bad stored values.
#include "support/Launch.hpp"
#include "support/RecordingAudio.hpp"
#include "support/ScopedEnv.hpp"
#include "support/TestFolder.hpp"

#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/ComicsView.hpp"
#include "GameViews/ConfirmationView/ConfirmationViewModel.hpp"
#include "GameViews/DialogView.hpp"
#include "GameViews/Options/OptionsSupport.hpp"
#include "GameViews/Options/OptionsView.hpp"
#include "GameViews/SpaceScene.hpp"
#include "GameViews/menu.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/SupportMail.hpp"
#include "Utils/ui.hpp"

#include <engine/cipher.hpp>
#include <engine/platform.hpp>

#include <fstream>

namespace {

using engine::Record;
using launch::LaunchTest;

// Swaps in a recording audio backend, so a test can count the calls the game makes, and holds the
// taps the tests share. The static helpers ask the model, the stored preferences and the loaded
// modules afresh at each call, so they can be used again after a relaunch.
class SettingsPlay : public LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        recorder = std::make_shared<testsupport::RecordingAudio>();
        engine::setAudio(recorder);
    }
    void TearDown() override
    {
        // One test overrides the platform name. Clearing it here also covers a run that a failed
        // ASSERT cut short.
        engine::overridePlatformName(std::nullopt);
        LaunchTest::TearDown();
        engine::setAudio(nullptr);
        for (const char* key : {"lang", "is_sound_on", "is_music_on"}) {
            engine::prefs::remove("app", key);
        }
        // These are globals that outlive the fixture. Removing the stored keys does not change
        // them, so they are put back by hand, along with the English texts.
        audio::IS_SOUND = true;
        audio::IS_MUSIC = true;
        localesLanguage = "en";
        loadLocales("en");
    }
    static GameModel& model() { return GameModel::instance(); }
    // Null both when the module was never loaded and when it is loaded but closed. The isLoaded
    // check comes first so that asking does not itself bring the module in.
    static std::shared_ptr<OptionsView> settings()
    {
        if (!engine::modules::isLoaded(OptionsView::kPath)) {
            return nullptr;
        }
        auto screen = engine::modules::load<OptionsView>(OptionsView::kPath);
        return screen && screen->isOpen() ? screen : nullptr;
    }
    // Goes by the module being loaded, with no look at an open flag, so a closed dialogue counts
    // as closed only once it is unloaded.
    static bool dialogOpen() { return engine::modules::isLoaded(DialogView::kPath); }
    // "-" stands for a key with nothing stored, which lets a test tell "never written" from a
    // written "off".
    static std::string stored(const char* key) { return engine::prefs::getString("app", key).value_or("-"); }
    // Works only from the menu scene. An ASSERT that fails in here ends this helper, not the test
    // that called it.
    void openSettings()
    {
        ASSERT_EQ(current(), MenuScene::kPath);
        ASSERT_TRUE(driver.tap("settingsBtn"));
        driver.advanceMs(600);
        ASSERT_TRUE(settings());
    }
    // The language dialogue from the settings, answered with the n-th language.
    void chooseLanguage(int answer)
    {
        ASSERT_TRUE(driver.tap("optionsLanguage"));
        driver.advanceMs(1100);
        ASSERT_TRUE(dialogOpen());
        // The number is the answer's place in the dialogue. In the tests below 2 gives "ru" and 3
        // gives "de".
        ASSERT_TRUE(driver.tap("answer_" + std::to_string(answer)));
        // the settings spring open again
        driver.advanceMs(600);
    }
    // A game past its tutorial, saved, and the program started again on its menu.
    void savedGame()
    {
        launch();
        model().startGame({true});
        model().tutorial->finishTutorial();
        // The suspend event is what gets the game saved, so it comes after the tutorial is
        // finished and before the relaunch. The resume button then has a game to continue.
        engine::runtime::dispatchSystemEvent("applicationSuspend");
        relaunch(60);
        ASSERT_EQ(current(), MenuScene::kPath);
    }
    void resume()
    {
        ASSERT_TRUE(driver.tap("resumeBtn"));
        driver.advanceMs(700);
        ASSERT_EQ(current(), SpaceScene::kPath);
    }
    static float musicVolume(int channel) { return engine::audio().volume(channel); }
    // Looked up in the sound table rather than written as a number, so the tests follow the table
    // if the track moves to another channel.
    static int musicChannel() { return audio::sounds.entry("music", "gameMusic_1")->channel; }
    // Counts the recorded calls that begin with "play ". With position 0, rfind can match only at
    // the very start, so the same word later in a call adds nothing. The count runs from the last
    // clear() of the recorder.
    size_t plays() const
    {
        size_t n = 0;
        for (const std::string& call : recorder->calls) {
            n += call.rfind("play ", 0) == 0 ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<testsupport::RecordingAudio> recorder;
};

TEST_F(SettingsPlay, SoundAndMusicSwitchAtOnceAndAreReadBackAtTheNextStart)
{
    launch();
    openSettings();
    ASSERT_TRUE(recorder->isChannelPlaying(musicChannel())) << "the menu's track";
    ASSERT_TRUE(driver.tap("optionsSound"));
    EXPECT_FALSE(audio::IS_SOUND);
    EXPECT_EQ(stored("is_sound_on"), "off");
    driver.advanceMs(400);

    // The next click is silent; the music goes quiet but keeps playing.
    recorder->clear();
    ASSERT_TRUE(driver.tap("optionsMusic"));
    EXPECT_EQ(plays(), 0u) << "no click with sound off";
    EXPECT_EQ(stored("is_music_on"), "off");
    // Channels are numbered from 1, so the loop includes MUSIC_CHANNELS itself. Music is silenced
    // by volume on every one of them, not only on the one now playing.
    for (int channel = 1; channel <= audio::MUSIC_CHANNELS; ++channel) {
        EXPECT_FLOAT_EQ(musicVolume(channel), 0.0f) << channel;
    }
    EXPECT_TRUE(recorder->isChannelPlaying(musicChannel()));
    // No click and no stop of the track was recorded. The message is built only when the
    // expectation fails, which means the list has an element, so front() is never asked of an
    // empty list.
    EXPECT_TRUE(recorder->calls.empty()) << recorder->calls.front();
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("optionsMusic"));
    for (int channel = 1; channel <= audio::MUSIC_CHANNELS; ++channel) {
        EXPECT_FLOAT_EQ(musicVolume(channel), 0.7f) << channel;
    }
    EXPECT_EQ(plays(), 0u) << "the track is not started again";
    driver.advanceMs(400);
    // Music was switched on again above. This tap turns it off once more, so that the next start
    // has "off" stored for both switches.
    ASSERT_TRUE(driver.tap("optionsMusic"));

    relaunch(30);
    EXPECT_FALSE(audio::IS_SOUND);
    EXPECT_FALSE(audio::IS_MUSIC);
    EXPECT_FLOAT_EQ(musicVolume(musicChannel()), 0.0f) << "the menu's track starts silent";
    openSettings();
    // The page shows its captions in capitals, so the expected text goes through the same
    // ui::upper.
    EXPECT_TRUE(driver.isShown(ui::upper(optionsSwitchCaption(false, "options.sound"))));
    EXPECT_TRUE(driver.isShown(ui::upper(optionsSwitchCaption(false, "options.music"))));
}

TEST_F(SettingsPlay, ARussianChoiceInARunningGameRelabelsEveryTextAndStays)
{
    savedGame();
    resume();
    ASSERT_TRUE(driver.tap("sidemenu.menu"));
    driver.advanceMs(700);
    openSettings();
    chooseLanguage(2);
    EXPECT_EQ(stored("lang"), "ru");
    EXPECT_EQ(localesLanguage, "ru");
    ASSERT_TRUE(settings()) << "open again over the menu";
    // LOC reads the texts now in use, so this check would also pass if page and table had both
    // stayed English. The literal Russian caption on the next line rules that out.
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("menu.sett"))));
    EXPECT_TRUE(driver.isShown("НОВАЯ ИГРА"));
    ASSERT_TRUE(driver.tap("optionsClose"));
    driver.frames(3);

    // The menu's question before a new game speaks Russian; the player keeps playing.
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(1100);
    // Read straight from the Russian texts, so the expected question does not depend on the
    // language the game believes it is in.
    const auto texts = loadDialogsLocales("1", "ru");
    ASSERT_TRUE(texts);
    EXPECT_TRUE(driver.isShown(engine::getString(*texts, "d1.20.q")));
    // The second answer turns the new game down. The resume() that follows needs the menu still
    // current and the saved game still there.
    ASSERT_TRUE(driver.tap("answer_2"));
    driver.advanceMs(400);

    resume();
    driver.advanceMs(500);
    auto* menuButton = dynamic_cast<ui::Button*>(driver.find("sidemenu.menu"));
    // The cast gives null for a missing object and for one that is not a button, so this one check
    // covers both before the caption is read.
    ASSERT_TRUE(menuButton && menuButton->caption);
    EXPECT_EQ(menuButton->caption->getText(), "Меню");
    const auto system = loadGalaxyLocales("PlanetSystem_1", "ru");
    ASSERT_TRUE(system);
    EXPECT_EQ(ConfirmationViewModel::bannerText(Record{{"text", "ps1_p2_b1"}}),
              engine::getString(*system, "ps1_p2_b1"));

    relaunch(30);
    EXPECT_EQ(localesLanguage, "ru");
    EXPECT_TRUE(driver.isShown("ПРОДОЛЖИТЬ"));

    // Russian again: the same settings stay open and the menu is not rebuilt.
    openSettings();
    // The old settings are held in a shared pointer, so a rebuilt page could not take the same
    // address, and equality below means the very same object.
    const auto before = settings();
    const auto menu = engine::scenes::currentScene();
    chooseLanguage(2);
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(engine::scenes::currentScene(), menu);
    EXPECT_EQ(model().currentActiveViewData.view, OptionsView::kPanelKey);
}

TEST_F(SettingsPlay, GermanInTheGeneratedSystemKeepsItsPlanetsAndItsSave)
{
    savedGame();
    ASSERT_TRUE(driver.tap("resumeBtn"));
    driver.advanceMs(700);
    model().setSpaceLocation(Record{{"planetSystemId", "0"}});
    model().updateGalaxy();
    // Saves the generated system, so that there is a file to compare once the language has
    // changed.
    engine::runtime::dispatchSystemEvent("applicationSuspend");
    const auto cursor = model().getGalaxy();
    ASSERT_TRUE(cursor && cursor->planetSystem && cursor->planets);
    const SpaceBodyPtr system = cursor->planetSystem;
    // The planets are kept as text by id, not as pointers. If the language change altered the live
    // objects, a list of pointers would change with them and the comparison would see nothing.
    std::map<std::string, std::string> planets;
    for (const auto& [id, planet] : *cursor->planets) {
        planets[id] = engine::dumpRecord(planet->customParams());
    }
    const auto save = loadObject(LoadObjectParams("GamePlanetSystem_0"));
    ASSERT_TRUE(save);

    ASSERT_TRUE(driver.tap("sidemenu.menu"));
    driver.advanceMs(700);
    openSettings();
    chooseLanguage(3);
    EXPECT_EQ(localesLanguage, "de");
    // The same object, not an equal one: a system generated anew would fail here even if its
    // planets came out alike.
    EXPECT_EQ(model().getGalaxy()->planetSystem, system);
    std::map<std::string, std::string> after;
    for (const auto& [id, planet] : *model().getGalaxy()->planets) {
        after[id] = engine::dumpRecord(planet->customParams());
    }
    EXPECT_EQ(after, planets);
    EXPECT_EQ(loadObject(LoadObjectParams("GamePlanetSystem_0")), save);
}

TEST_F(SettingsPlay, TheTutorialHidesTheRoadHereAndSpeaksTheLanguageChosenBefore)
{
    launch();
    openSettings();
    chooseLanguage(2);
    ASSERT_TRUE(driver.tap("optionsClose"));
    driver.frames(3);
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(700);
    ASSERT_EQ(current(), ComicsView::kPath);
    const auto comics = loadBooksLocales("Comics", "ru");
    ASSERT_TRUE(comics);
    EXPECT_TRUE(driver.isShown(engine::getString(*comics, "comics.1.1")));
    ASSERT_TRUE(driver.tap("comicsSkip"));
    driver.advanceMs(1500);
    ASSERT_EQ(current(), SpaceScene::kPath);
    ASSERT_TRUE(model().tutorial->isActive());
    EXPECT_EQ(model().tutorial->currentId, "c_1");
    EXPECT_TRUE(driver.isShown(LOC("tutorial.c_1")));
    // Guards the line before last: if the screen and LOC both fell back to the bare key, that
    // check would still pass.
    EXPECT_NE(LOC("tutorial.c_1"), "tutorial.c_1");
    EXPECT_FALSE(driver.find("sidemenu.menu")) << "no way to the menu while the tutorial runs";
}

TEST_F(SettingsPlay, TheSupportMailFallsBackToTheWebPageAndTheBackKeyClosesPageBySettingsByPage)
{
    launch(true);
    engine::overridePlatformName("android");
    openSettings();
    ASSERT_TRUE(driver.tap("optionsSupport"));
    driver.frames(2);
    EXPECT_EQ(model().currentActiveViewData.view, OptionsSupport::kPanelKey);
    ASSERT_TRUE(driver.tap("supportMail"));
    EXPECT_EQ(driver.openedUrls().back(), gameui::supportMailAddress(gameui::kGameMailSubject));
    EXPECT_EQ(driver.openedUrls().back().rfind("mailto:", 0), 0u);
    // From here the mail link is refused, so the same button has to end at the web page. The last
    // opened address is the one that tells.
    driver.native().refuseUrlsStartingWith("mailto:");
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("supportMail"));
    EXPECT_EQ(driver.openedUrls().back(), supportUrl);

    // Each press closes only the topmost page: first the support page, with the settings left
    // open, later the dialogue, and last the settings themselves.
    driver.pressKey("back");
    driver.frames(2);
    EXPECT_FALSE(driver.find("supportWindow"));
    ASSERT_TRUE(settings());
    EXPECT_EQ(model().currentActiveViewData.view, OptionsView::kPanelKey);

    // The language dialogue closes by the key too, and changes nothing.
    ASSERT_TRUE(driver.tap("optionsLanguage"));
    driver.advanceMs(1100);
    ASSERT_TRUE(dialogOpen());
    driver.pressKey("back");
    driver.frames(2);
    EXPECT_FALSE(dialogOpen());
    ASSERT_TRUE(settings());
    EXPECT_EQ(stored("lang"), "-");
    EXPECT_EQ(model().currentActiveViewData.view, OptionsView::kPanelKey);

    driver.pressKey("back");
    driver.frames(2);
    EXPECT_FALSE(settings());
    EXPECT_EQ(current(), MenuScene::kPath);
    // The press that closed the settings must stop there and not go on to the menu's own handling,
    // such as a question about quitting.
    EXPECT_FALSE(driver.openAlert());
    EXPECT_FALSE(driver.quitRequested());
}

TEST_F(SettingsPlay, BadStoredValuesAndAnUnwritableFolderCostNoStart)
{
    engine::prefs::setString("app", "lang", "xx");
    engine::prefs::setString("app", "is_music_on", "maybe");
    launch();
    EXPECT_EQ(localesLanguage, "en");
    // Nothing is stored for sound, and a missing value means on. A stored value that is neither
    // word, like "maybe" for music, means off.
    EXPECT_TRUE(audio::IS_SOUND);
    EXPECT_FALSE(audio::IS_MUSIC) << "only \"on\" is on";
    openSettings();

    // A documents folder below a regular file: the switch flips for this run, one line says why.
    const auto root = testsupport::freshTestFolder();
    // A regular file cannot have a folder below it, so creating "file/docs" fails whatever rights
    // the test runs with.
    std::ofstream(root / "file") << "x";
    {
        ScopedEnv data("VORLUNE_DATA_DIR", (root / "file" / "docs").c_str());
        // Makes the preferences turn to the folder just set. The log capture starts after it, so
        // the single line counted below comes from the tap.
        engine::prefs::reload();
        engine::LogCapture lines;
        ASSERT_TRUE(driver.tap("optionsSound"));
        EXPECT_FALSE(audio::IS_SOUND);
        EXPECT_TRUE(driver.isShown(ui::upper(optionsSwitchCaption(false, "options.sound"))));
        EXPECT_EQ(lines.lines().size(), 1u);
    }
    // The block has ended and the variable is back, so this reads the usual folder again and shows
    // that the failed write did not land there.
    engine::prefs::reload();
    EXPECT_EQ(stored("is_sound_on"), "-");
}

// The language dialogue damaged, or without its conversation: it closes by itself with one line, and the
// settings stay as they were.
TEST_F(SettingsPlay, ALanguageDialogueThatCannotOpenLeavesTheSettingsAsTheyWere)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlune-res-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path can be taken from pattern only after
    // this call.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path res = pattern;
    // The whole resource folder is copied because the program reads everything from there. Only
    // the copy's dialogue is changed.
    std::filesystem::copy(engine::resourceDir(), res, std::filesystem::copy_options::recursive);
    const std::filesystem::path dialogue = res / "initData/Dialogs/Dialog_1.json";
    const auto plain = engine::decryptFromBase64(engine::readFile(dialogue).value_or(""));
    ASSERT_TRUE(plain);
    Record withoutChoice = Record::parse(*plain);
    auto& conversations = withoutChoice["conversations"];
    conversations.erase(std::remove_if(conversations.begin(), conversations.end(),
                                       [](const Record& c) { return engine::getId(c, "id") == "19"; }),
                        conversations.end());
    // Two different failures: the first text is not an encrypted dialogue at all, while the second
    // decrypts and parses but lacks conversation 19.
    const std::pair<const char*, std::string> files[] = {
        {"damaged", "no dialogue"},
        {"without the choice", engine::encryptToBase64(withoutChoice.dump())},
    };
    // Set before the first launch and kept outside the loop, so both starts read the copied
    // resources.
    ScopedEnv folder("VORLUNE_RES_DIR", res.c_str());
    bool first = true;
    for (const auto& [what, text] : files) {
        SCOPED_TRACE(what);
        // Written before the program starts, so each start meets the changed dialogue. The first
        // pass launches and the second relaunches.
        ASSERT_TRUE(engine::writeFileAtomic(dialogue, text).ok);
        if (first) {
            launch();
        } else {
            relaunch(10);
        }
        first = false;
        openSettings();
        engine::LogCapture lines;
        ASSERT_TRUE(driver.tap("optionsLanguage"));
        driver.advanceMs(1100);
        EXPECT_FALSE(dialogOpen());
        EXPECT_GE(lines.lines().size(), 1u);
        ASSERT_TRUE(settings());
        EXPECT_EQ(model().currentActiveViewData.view, OptionsView::kPanelKey);
        EXPECT_EQ(stored("lang"), "-");
        EXPECT_EQ(localesLanguage, "en");
        ASSERT_TRUE(driver.tap("optionsClose"));
        driver.frames(3);
    }
    std::filesystem::remove_all(res);
}

} // namespace
