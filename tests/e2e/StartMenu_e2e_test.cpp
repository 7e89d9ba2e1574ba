// The game from launch, as a player uses it, on the headless backend with the shipped data: the menu, a new game
// through the comic, a new game over a save confirmed by the dialogue, resuming, and a restart.
#include "support/Launch.hpp"
#include "support/ScopedEnv.hpp"

#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/ComicsView.hpp"
#include "GameViews/DialogView.hpp"
#include "GameViews/menu.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/ui.hpp"

#include <map>

namespace {

using engine::Record;
using launch::LaunchTest;

// Launches the game, plays it by taps or by direct calls on the model, and relaunches it to see
// what the saves bring back. Saved files carry a game from one run to the next, so a test that
// resumes must first leave a game behind, which playAndLeave does after a launch. Results are read
// from the current scene, the scenes asked for, the counted design events and the log. The model
// is a singleton whose ship and galaxy are replaced by each new or resumed game, so tests fetch
// them again after every such step.
class StartMenu : public LaunchTest {
protected:
    static GameModel& model() { return GameModel::instance(); }
    // Null when there is no ship. The pointer does not own the ship, so it must not be kept across
    // a new game or a relaunch.
    static GameShip* ship() { return dynamic_cast<GameShip*>(model().getShip().get()); }
    // Null while another scene is current, so tests check current() before using it.
    std::shared_ptr<MenuScene> menu() const
    {
        return std::dynamic_pointer_cast<MenuScene>(engine::scenes::currentScene());
    }
    std::shared_ptr<DialogView> dialog() const
    {
        return engine::modules::isLoaded(DialogView::kPath) ? engine::modules::load<DialogView>(DialogView::kPath)
                                                            : nullptr;
    }
    // A game played past its tutorial and saved, with an immortal and a mortal partner, left the way it is left.
    void playAndLeave()
    {
        model().startGame({true});
        // A first game left inside its tutorial saves no ship, and resume would stay disabled on
        // the next run.
        model().tutorial->finishTutorial();
        for (const auto& [family, id] :
             std::vector<std::pair<std::string, std::string>>{{"gray", "1"}, {"soldiers", "3"}}) {
            auto unit = model().objects->gameUnits(GameUnitsParams{Record::array({Record{{"id", id}}}), family});
            // An ASSERT here returns from this helper alone, before the suspend event, and the
            // calling test carries on.
            ASSERT_EQ(unit.size(), 1u);
            ship()->stock()->addObjectForOption(unit.front(), ResourceTypes::type("stock", "partners"));
        }
        // Suspending is the moment at which the game writes its saves, as when the player leaves
        // the app.
        engine::runtime::dispatchSystemEvent("applicationSuspend");
    }
    // Pages through the comic to its end, tap by tap.
    void readComic()
    {
        // Stops as soon as another scene is current. The limit of 12 taps keeps a comic that never
        // ends from hanging the test; the caller then fails on the scene it expected.
        for (int tap = 0; tap < 12 && current() == ComicsView::kPath; ++tap) {
            driver.tap("comicsFull");
            driver.advanceMs(400);
        }
    }
};

TEST_F(StartMenu, TheFirstLaunchShowsTheMenuAndANewGameRunsThroughTheComic)
{
    launch();
    ASSERT_EQ(current(), MenuScene::kPath);
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("menu.newGame"))));
    EXPECT_TRUE(driver.find("privacyButton"));
    EXPECT_FALSE(menu()->resumeBtn->enabled());
    EXPECT_TRUE(GLOBALS.panel && GLOBALS.sidemenu);
    // The button can be tapped though it is disabled, so the check is that the tap has no effect.
    ASSERT_TRUE(driver.tap("resumeBtn"));
    EXPECT_EQ(current(), MenuScene::kPath) << "no save: resume does nothing";

    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(700);
    ASSERT_EQ(current(), ComicsView::kPath);
    EXPECT_EQ(designed("start:newGame"), 1u);
    EXPECT_TRUE(model().tutorial->isActive());
    EXPECT_TRUE(driver.find("comicsCaption"));
    readComic();
    EXPECT_TRUE(askedFor("GameViews.SpaceScene"));
    EXPECT_EQ(designed("comic:finish"), 1u);
    // Counted again after the comic: finishing it must not report a second new game.
    EXPECT_EQ(designed("start:newGame"), 1u);
}

TEST_F(StartMenu, ANewGameOverASaveIsAskedFirstAndKeepsTheImmortals)
{
    launch();
    playAndLeave();
    std::string grayUniq;
    // Of the two partners only the immortal one may survive a new game, so its unique id is kept
    // to recognise the same unit later and not just one of its kind.
    for (const auto& unit : *ship()->stock()->listNamed("partners")) {
        if (isUnitImmortal(*unit)) {
            grayUniq = unit->uniqId();
        }
    }
    relaunch(60);
    ASSERT_EQ(current(), MenuScene::kPath);
    EXPECT_TRUE(menu()->resumeBtn->enabled());
    EXPECT_FALSE(driver.find("privacyButton"));
    // All saves as they are before the question, to be compared whole after the player declines.
    const auto before = saves();

    // The player declines: every save stays as it was.
    ASSERT_TRUE(driver.tap("startBtn"));
    ASSERT_TRUE(dialog());
    driver.advanceMs(1100);
    ASSERT_TRUE(driver.tap("answer_2"));
    driver.frames(3);
    EXPECT_FALSE(dialog());
    EXPECT_EQ(current(), MenuScene::kPath);
    EXPECT_EQ(saves(), before);

    // And then confirms.
    driver.advanceMs(400);
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(1100);
    ASSERT_TRUE(driver.tap("answer_1"));
    driver.advanceMs(700);
    EXPECT_EQ(current(), ComicsView::kPath);
    // The start button was tapped twice but one new game is counted: the declined one reports
    // nothing.
    EXPECT_EQ(designed("start:newGame"), 1u);
    ASSERT_TRUE(ship());
    const ObjectList* partners = ship()->stock()->listNamed("partners");
    ASSERT_TRUE(partners);
    // Two partners went in and one is left, so the mortal one was dropped.
    ASSERT_EQ(partners->size(), 1u);
    EXPECT_EQ(partners->front()->uniqId(), grayUniq);
    EXPECT_TRUE(model().tutorial->isActive());

    // The other way out of the comic: skipping reports comic:skip and must not report comic:finish
    // as well.
    ASSERT_TRUE(driver.tap("comicsSkip"));
    driver.advanceMs(400);
    EXPECT_TRUE(askedFor("GameViews.SpaceScene"));
    EXPECT_EQ(designed("comic:skip"), 1u);
    EXPECT_EQ(designed("comic:finish"), 0u);

    // Left during the tutorial: the next run resumes this game with the partner, without the tutorial.
    relaunch(60);
    ASSERT_EQ(current(), MenuScene::kPath);
    EXPECT_TRUE(menu()->resumeBtn->enabled());
    ASSERT_TRUE(driver.tap("resumeBtn"));
    driver.advanceMs(700);
    ASSERT_TRUE(ship());
    const ObjectList* resumed = ship()->stock()->listNamed("partners");
    ASSERT_TRUE(resumed);
    ASSERT_EQ(resumed->size(), 1u);
    EXPECT_EQ(resumed->front()->uniqId(), grayUniq);
    EXPECT_FALSE(model().tutorial->isActive());
}

TEST_F(StartMenu, ANewGameAfterAFirstGameLeftInItsTutorialStartsFromTheStartData)
{
    launch();
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(700);
    ASSERT_EQ(current(), ComicsView::kPath);
    ASSERT_TRUE(model().tutorial->isActive());
    // The first game gets on: it spends, wins its first battle cell, and is closed mid-tutorial.
    model().incMainResources(
        {{"metals", Resource::newWithData(ResourceTypes::type("features", "metals"), Record{{"value", -140}})}});
    // The galaxy's planet follows the location, so both calls are needed before the home planet
    // can be read.
    model().setSpaceLocation(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    model().updateGalaxy();
    const auto home = std::dynamic_pointer_cast<GameSpaceBodyPlanet>(model().getGalaxy()->planet);
    ASSERT_TRUE(home);
    for (const auto& [key, cell] : std::get<std::map<std::string, GameObjectPtr>>(*home->cells())) {
        // Cells that carry battleData are the ones still to be fought for. Clearing them plays the
        // part of the won battle, and the count at the end shows whether the new game brings one
        // back.
        if (engine::findField(cell->customParams(), "battleData")) {
            dynamic_cast<GameSpaceBodyPlanetCell&>(*cell).clearCell();
        }
    }
    relaunch(60);
    ASSERT_FALSE(menu()->resumeBtn->enabled()) << "no ship was saved";

    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(700);
    ASSERT_EQ(current(), ComicsView::kPath);
    EXPECT_TRUE(model().tutorial->isActive());
    // The complete set of starting values, compared one by one; a resource missing from the model
    // would throw in at().
    const std::map<std::string, double> start = {
        {"metals", 250}, {"energy", 250}, {"food", 250}, {"bombs", 1}, {"science", 50}};
    for (const auto& [name, value] : start) {
        EXPECT_EQ(engine::asNumber(model().mainResources.at(name).getValue()), value) << name;
    }
    model().setSpaceLocation(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    model().updateGalaxy();
    const auto fresh = std::dynamic_pointer_cast<GameSpaceBodyPlanet>(model().getGalaxy()->planet);
    ASSERT_TRUE(fresh);
    size_t battles = 0;
    for (const auto& [key, cell] : std::get<std::map<std::string, GameObjectPtr>>(*fresh->cells())) {
        battles += engine::findField(cell->customParams(), "battleData") ? 1 : 0;
    }
    EXPECT_GE(battles, 1u) << "the tutorial's battle cell waits again";
}

TEST_F(StartMenu, ResumingOpensTheSceneOfTheSavedPlaceAndARestartKeepsTheGame)
{
    launch();
    playAndLeave();
    const std::string shipUniq = ship()->uniqId();
    // holeIds is set but no holeId names a landing site, which is the case that resumes on the
    // space map.
    Record location{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}};
    model().setSpaceLocation(location);
    model().updateGalaxy();
    // The values are copied out now, because the relaunch replaces the model they come from.
    const Record resources = [] {
        Record out = Record::object();
        for (const auto& [name, value] : model().mainResources) {
            out[name] = value.getValue();
        }
        return out;
    }();
    const size_t events = model().events->events().size();
    // playAndLeave saved before the location was set, so the game has to be suspended again for
    // the new place to reach the files.
    engine::runtime::dispatchSystemEvent("applicationSuspend");

    relaunch(120);
    ASSERT_TRUE(driver.tap("resumeBtn"));
    driver.advanceMs(700);
    EXPECT_EQ(designed("start:resumeGame"), 1u);
    ASSERT_TRUE(ship());
    EXPECT_EQ(ship()->uniqId(), shipUniq);
    for (const auto& [name, value] : resources.items()) {
        EXPECT_EQ(model().mainResources.at(name).getValue(), value) << name;
    }
    EXPECT_EQ(model().events->events().size(), events);
    EXPECT_EQ(engine::getId(model().spaceLocation(), "planetId"), "2");
    // No landing site: the space map.
    EXPECT_TRUE(askedFor("GameViews.SpaceScene"));
}

TEST_F(StartMenu, OnAndroidTheBootSceneBuildsThePanelsOnceAndTheBackKeyLeaves)
{
    launch(true);
    EXPECT_EQ(current(), MenuScene::kPath);
    // Both the boot scene and the menu come up in this launch, so the panels are counted in the
    // shared group: two would mean that they were built twice.
    size_t panels = 0;
    for (const auto& child : GLOBALS.group->children()) {
        panels += std::dynamic_pointer_cast<gameui::ResourcePanelView>(child) ? 1 : 0;
    }
    EXPECT_EQ(panels, 1u);
    EXPECT_EQ(designed("start:gameReady"), 1u) << "by the boot scene";
    driver.pressKey("back");
    EXPECT_TRUE(driver.quitRequested());
    EXPECT_FALSE(driver.openAlert());
}

TEST_F(StartMenu, OnAndroidTheBackKeyInTheComicLeavesWithoutAQuestion)
{
    launch(true);
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(700);
    ASSERT_EQ(current(), ComicsView::kPath);
    driver.pressKey("back");
    EXPECT_TRUE(driver.quitRequested());
    // No alert may be open: the back key quits at once here, just as it does in the menu.
    EXPECT_FALSE(driver.openAlert());
}

TEST_F(StartMenu, InVideoModeTheShowcaseIsAskedForInsteadOfTheMenu)
{
    launch(false, true);
    EXPECT_TRUE(askedFor("GameViews.VideoTempView"));
    EXPECT_NE(current(), MenuScene::kPath);
    EXPECT_EQ(designed("start:gameReady"), 0u);
    // The menu's new game goes straight to the space map, without tutorial or comic.
    ASSERT_TRUE(engine::scenes::gotoScene(MenuScene::kPath));
    driver.advanceMs(300);
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(300);
    EXPECT_TRUE(askedFor("GameViews.SpaceScene"));
    EXPECT_NE(current(), ComicsView::kPath);
    // A game was really started, even though the comic and the tutorial were left out.
    EXPECT_TRUE(model().getShip());
    EXPECT_FALSE(model().tutorial->isActive());
}

TEST_F(StartMenu, ALanguageChangeRelabelsTheMenu)
{
    launch();
    // LOC reads the loaded locale, so the labels expected below are the Russian ones. They appear
    // only after the menu is told to update its buttons.
    localesLanguage = "ru";
    loadLocales("ru");
    menu()->updateButtonsLocales();
    driver.frames(1);
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("menu.newGame"))));
    EXPECT_TRUE(driver.isShown(LOC("menu.privacypolicytext")));
    EXPECT_TRUE(engine::modules::isLoaded("GameViews.Options.OptionsView")) << "the settings are open again";
    // The language is global and later tests expect English. The checks above are EXPECTs, which
    // do not return, so these lines run even after one fails.
    localesLanguage = "en";
    loadLocales("en");
}

TEST_F(StartMenu, BadFilesLeaveTheMenuUsableAndTheComicGoesOn)
{
    launch();
    playAndLeave();
    // The file is damaged as part of the relaunch: after the save has been written and before the
    // new run's menu reads it.
    relaunch(10, [] { ASSERT_TRUE(engine::writeFileAtomic(engine::documentsDir() / "GameShips", "damaged").ok); });
    ASSERT_EQ(current(), MenuScene::kPath);
    EXPECT_FALSE(menu()->resumeBtn->enabled()) << "a damaged ship save reads as no save";
    // A new game then starts as on a first start.
    ASSERT_TRUE(driver.tap("startBtn"));
    driver.advanceMs(700);
    EXPECT_EQ(current(), ComicsView::kPath);
    // No question is asked, since an unreadable save leaves nothing to overwrite.
    EXPECT_FALSE(dialog());
}

TEST_F(StartMenu, MissingAndDamagedFilesGiveOneLineEachAndTheGameGoesOn)
{
    // A resource folder of its own, copied from the build's, with the music, the comic and a dialogue broken.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlune-res-XXXXXX").string();
    // mkdtemp writes the folder's real name over the six X in place, so the string must be
    // writable and the path is taken from it only afterwards.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path res = pattern;
    // Copied before the environment variable is set, while resourceDir still gives the build's own
    // folder.
    std::filesystem::copy(engine::resourceDir(), res, std::filesystem::copy_options::recursive);
    // This file stays but cannot be parsed, while the comic and the music are gone altogether, so
    // damaged and missing files are both covered.
    ASSERT_TRUE(engine::writeFileAtomic(res / "initData/Dialogs/Dialog_1.json", "no dialogue").ok);
    std::filesystem::remove(res / "initData/Books/Comics.json");
    std::filesystem::remove(res / "GameResources/sounds_ios/music/gameMusic_1.mp3");
    {
        // Must be set before launch looks for its resources. It lasts to the end of the block, and
        // the copy is deleted only after that.
        ScopedEnv folder("VORLUNE_RES_DIR", res.c_str());
        // Counts the log lines that contain the piece at the time of the call, so later calls
        // include what was logged since.
        const auto lines = [this](const std::string& piece) {
            return std::count_if(log->lines().begin(), log->lines().end(),
                                 [&](const std::string& line) { return line.find(piece) != std::string::npos; });
        };
        launch();
        ASSERT_EQ(current(), MenuScene::kPath);
        // Exactly one line: the missing track is reported once and not on every attempt to play
        // it.
        EXPECT_EQ(lines("gameMusic_1"), 1) << "the menu is silent";

        ASSERT_TRUE(driver.tap("startBtn"));
        // No tap is made on the comic: without its pages it moves on by itself within this time.
        driver.advanceMs(1200);
        EXPECT_TRUE(askedFor("GameViews.SpaceScene")) << "the comic goes on to the space map";
        EXPECT_GE(lines("Comics"), 1);

        // With a save the menu's question cannot be read: it closes and the menu stays.
        model().tutorial->finishTutorial();
        model().saveShip();
        ASSERT_TRUE(engine::scenes::gotoScene(MenuScene::kPath));
        driver.advanceMs(400);
        ASSERT_TRUE(driver.tap("startBtn"));
        driver.advanceMs(1200);
        // A question that cannot be read counts as no consent: no new game starts and the player
        // stays in the menu.
        EXPECT_FALSE(dialog());
        EXPECT_EQ(current(), MenuScene::kPath);
        EXPECT_GE(lines("Dialog_1"), 1);
        EXPECT_TRUE(driver.find("resumeBtn"));
        // The game is dropped while the copied resources still exist.
        GameModel::resetInstance();
    }
    // With an error code remove_all does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(res, ignored);
}

} // namespace
