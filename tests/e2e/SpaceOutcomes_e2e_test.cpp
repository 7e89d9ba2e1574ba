// What follows a dialogue on the space map, played on the headless backend with the shipped data: the bombing
// game before a fight for a generated planet and the battle offer it leads to, a gas-giant quest that ends, the
// rate request, and the crew's death with the new game after it.
#include "support/SpaceGame.hpp"

#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameViews/Apartments/DiedView.hpp"
#include "GameViews/ConfirmationView.hpp"
#include "GameViews/NewGameView.hpp"
#include "GameViews/PlitkaView.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "Utils/Constants.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/prefs.hpp>
#include <engine/random.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::Record;

// Each test starts a game at a chosen location, opens the map, and then either taps its way to an
// outcome or hands the scene a ready-made view result. What follows is read back from three
// places: the game model, the loaded modules and the scene's own fields. The driver supplies both
// taps and time, so nothing moves until a test advances frames or milliseconds. Game model,
// globals, result queues and the rating preference are shared by the whole process, which is why
// they are reset after each test.
class SpaceOutcomesPlay : public ::testing::Test {
protected:
    // A stored rating answer would suppress the request that the black hole's first tap brings up,
    // so every test begins without one.
    void SetUp() override { engine::prefs::remove("app", "rated"); }
    void TearDown() override
    {
        engine::prefs::remove("app", "rated");
        gameui::resetResultQueues();
        GameModel::resetInstance();
        resetGlobals();
    }
    // The ASSERTs in here leave only this helper, so a test goes on to its next line even when the
    // start failed.
    void start(const Record& location)
    {
        ASSERT_TRUE(spacegame::startGame(location));
        // The screens are registered by path before the map opens, because the map's follow-ups
        // are found under these paths.
        engine::modules::registerModule(PlitkaView::kPath, [] { return std::make_shared<PlitkaView>(); });
        engine::modules::registerModule(DiedView::kPath, [] { return std::make_shared<DiedView>(); });
        engine::modules::registerModule(NewGameView::kPath, [] { return std::make_shared<NewGameView>(); });
        engine::modules::registerModule(ConfirmationView::kPath, [] { return std::make_shared<ConfirmationView>(); });
        spacegame::showPanels();
        ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
        driver.frames(5);
        ASSERT_TRUE(scene() && scene()->map());
    }
    static std::shared_ptr<SpaceScene> scene()
    {
        return std::dynamic_pointer_cast<SpaceScene>(engine::scenes::getScene(SpaceScene::kPath));
    }
    static Record location() { return GameModel::instance().spaceLocation(); }
    // Tells which view is active: a screen's own path while it is open, the planet system view
    // once the player is back on the map.
    static std::string panels() { return GameModel::instance().currentActiveViewData.view; }
    // Starts a flight but does not wait for its end. The 30 frames give the bar time to appear
    // before its button is tapped; callers then advance 4200 ms, just past a flight of up to 4 s.
    void flyTo(const std::string& id)
    {
        ASSERT_TRUE(driver.tap("planetTap_" + id));
        driver.frames(30);
        ASSERT_TRUE(driver.tap("tripButton"));
        driver.frames(2);
    }
    // Asks isLoaded first, so that looking for a closed dialogue gives null and does not load one.
    static std::shared_ptr<DialogView> openDialog()
    {
        return engine::modules::isLoaded(DialogView::kPath) ? engine::modules::load<DialogView>(DialogView::kPath)
                                                            : nullptr;
    }
    static std::shared_ptr<PlitkaView> openGame()
    {
        return engine::modules::isLoaded(PlitkaView::kPath) ? engine::modules::load<PlitkaView>(PlitkaView::kPath)
                                                            : nullptr;
    }
    engine::testing::TestDriver driver;
};

using spacegame::talkingEnemyPlanet;

TEST_F(SpaceOutcomesPlay, BombsBeforeTheFightForAGeneratedPlanet)
{
    std::string target;
    // Generated systems differ by seed, and not each has a hostile planet that talks. The first
    // seed of 1 to 30 that yields one ends the loop; if none does, target stays empty and the
    // assert below stops the test.
    for (int seed = 1; seed <= 30 && target.empty(); ++seed) {
        engine::seedRandom(seed);
        ASSERT_TRUE(spacegame::startGame(Record{{"planetSystemId", "0"}}));
        target = talkingEnemyPlanet();
    }
    ASSERT_FALSE(target.empty());
    // The same system again, now with the screens up.
    const Record systemSeed = location();
    start(systemSeed);
    // Looked up again because start has begun another game; the id from the search is not carried
    // over.
    target = talkingEnemyPlanet();
    ASSERT_FALSE(target.empty());
    // Five bombs cover the whole path: the answer takes one (4 left), the three tiles take one
    // each (1 left).
    spacegame::setResource("bombs", 5);
    // A crew to fight with: the first house's.
    const auto ship = std::dynamic_pointer_cast<GameShip>(GameModel::instance().getShip());
    ASSERT_TRUE(ship && ship->buildings()->generateFirstBuildings({"1"}));

    flyTo(target);
    driver.advanceMs(4200);
    driver.frames(60);
    auto dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->model()->currentConversationId(), "10_gen");
    ASSERT_TRUE(driver.tap("answer_2")) << "to the bombs";
    driver.frames(30);
    EXPECT_EQ(spacegame::resource("bombs"), 4) << "the answer's own bomb";
    auto game = openGame();
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->model()->_isConvertion);
    EXPECT_EQ(panels(), PlitkaView::kPath);
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(driver.tap("plitka_" + std::to_string(k)));
        driver.frames(20);
    }
    EXPECT_EQ(spacegame::resource("bombs"), 1) << "three tiles, three bombs";
    // Tiles plitka_1 to plitka_3 are indexes 0 to 2. A tile without battle data adds nothing and a
    // repeated one counts once, so the set can be smaller than three and is compared with the
    // offer's keys as a set.
    std::set<std::string> won;
    for (size_t k = 0; k < 3; ++k) {
        if (game->tiles()[k].battledata) {
            won.insert(*game->tiles()[k].battledata);
        }
    }
    game->infoWindow->closeBtn->manuallyPress();
    driver.frames(30);
    // Looks the module up at each call, so the same check serves for the offer being there and,
    // later, being gone.
    auto confirmation = [] {
        return engine::modules::isLoaded(ConfirmationView::kPath)
                   ? engine::modules::load<ConfirmationView>(ConfirmationView::kPath)
                   : nullptr;
    };
    ASSERT_TRUE(confirmation()) << "the battle offer follows the game";
    EXPECT_EQ(confirmation()->params().category, "battle");
    // Taken by value, since the received data is used again below after this confirmation has
    // closed.
    const Record battleData = confirmation()->params().battleData;
    EXPECT_FALSE(engine::getRecord(battleData, "enemies").empty());
    std::set<std::string> offered;
    const Record received = engine::getRecord(battleData, "receivedBattleData");
    for (const auto& [key, value] : received.items()) {
        offered.insert(key);
    }
    EXPECT_EQ(offered, won);

    // Leaving: the planet is cleared and the map redrawn.
    const auto mapBefore = scene()->map()->group;
    ASSERT_TRUE(driver.tap("outBattleButton"));
    driver.frames(30);
    EXPECT_FALSE(confirmation());
    EXPECT_FALSE(location().contains("planetId"));
    EXPECT_NE(scene()->map()->group, mapBefore);
    EXPECT_EQ(panels(), "GameViews.SpaceScene.PlanetSystemView");

    // The same offer again, and the fight: the landing plays and the battle follows it.
    GameModel::instance().setSpaceLocation(Record{{"planetSystemId", "0"}, {"planetId", target}});
    GameModel::instance().updateGalaxy();
    // Stands in for a finished game: the scene gets the result directly, with no second flight,
    // dialogue or round of tiles.
    gameui::ViewResult again;
    again.fromView = PlitkaView::kPath;
    again.params = Record{{"success", true}, {"receivedBattleData", received}};
    scene()->onViewResult(again);
    driver.frames(30);
    ASSERT_TRUE(driver.tap("toBattleButton"));
    driver.frames(10);
    EXPECT_EQ(engine::scenes::currentSceneName(), ShuttleLandingView::kPath);
}

TEST_F(SpaceOutcomesPlay, AGasGiantQuestThatEndsLeavesThePlanetAndDropsTheQuest)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    // Seeded after the start, so the random draws made while starting do not shift those of the
    // flight and the dialogue.
    engine::seedRandom(2);
    flyTo("1");
    driver.advanceMs(4200);
    driver.frames(60);
    auto dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->model()->dialogId(), "e");
    const std::string questId = dialog->model()->currentConversationId();
    // Held here because the location loses its planet when the quest ends, while the list must
    // still be read afterwards.
    const auto giant = GameModel::instance().getGalaxy()->planet;
    ASSERT_TRUE(giant);
    // An id may be stored as text or as a number, so "7" matches both "7" and 7; text that is no
    // number falls back to -1. The parameters are read afresh at each call, which lets the same
    // check pass before the quest and fail after it.
    auto listed = [&] {
        const Record ids = engine::getArray(engine::getRecord(giant->customParams(), "gasQests"), "questIds");
        return std::find(ids.begin(), ids.end(), Record(questId)) != ids.end() ||
               std::find(ids.begin(), ids.end(), Record(engine::textToNumber(questId).value_or(-1))) != ids.end();
    };
    ASSERT_TRUE(listed()) << giant->customParams().dump() << " " << questId;
    // The last answer of every quest of the set ends it.
    int last = 0;
    // Probes answer_1, answer_2 and so on until one is missing: with three answers last ends at 3.
    // It stays 0 when there are none, and the dialogue is then moved on by its next button.
    while (driver.find("answer_" + std::to_string(last + 1))) {
        ++last;
    }
    if (last > 0) {
        ASSERT_TRUE(driver.tap("answer_" + std::to_string(last)));
    } else {
        driver.advanceMs(1000);
        ASSERT_TRUE(driver.tap("next"));
    }
    driver.frames(30);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_FALSE(listed());
    EXPECT_EQ(location(), Record({{"planetSystemId", "1"}}));
    EXPECT_EQ(panels(), "GameViews.SpaceScene.PlanetSystemView");
    EXPECT_FALSE(scene()->isDialog);
}

TEST_F(SpaceOutcomesPlay, TheRateRequestOpensTheStorePage)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "2"}});
    // Tapped directly and not through flyTo, because the tap alone opens this dialogue and no
    // flight takes place.
    ASSERT_TRUE(driver.tap("planetTap_5"));
    driver.frames(60);
    auto dialog = openDialog();
    ASSERT_TRUE(dialog) << "the first tap on the black hole asks for a rating";
    EXPECT_EQ(dialog->model()->currentConversationId(), "3");
    ASSERT_TRUE(driver.tap("answer_1"));
    driver.frames(20);
    EXPECT_EQ(engine::prefs::getString("app", "rated").value_or(""), "yes");
    ASSERT_FALSE(driver.openedUrls().empty());
    EXPECT_EQ(driver.openedUrls().back(), reviewLink);
    EXPECT_EQ(panels(), "GameViews.SpaceScene.PlanetSystemView");
}

TEST_F(SpaceOutcomesPlay, ADeadCrewFadesToTheDeathScreenAndANewGame)
{
    start(Record{{"planetSystemId", "1"}, {"planetId", "3"}});
    // The death is given as a dialogue's result with dialogDied set, so no deadly conversation has
    // to be played.
    gameui::ViewResult died;
    died.fromView = DialogView::kPath;
    died.dialogId = "1";
    died.transitionData = Resource::newWithData(nullptr, Record{{"dialogDied", true}});
    scene()->onViewResult(died);
    ASSERT_TRUE(scene()->deathFade);
    // Halfway through the fade the alpha only has to lie between 0.1 and 0.9, and the death screen
    // must not be there yet. After 1100 ms in all the fade is full and the screen is loaded.
    driver.advanceMs(500);
    EXPECT_GT(scene()->deathFade->alpha, 0.1f);
    EXPECT_LT(scene()->deathFade->alpha, 0.9f);
    EXPECT_FALSE(engine::modules::isLoaded(DiedView::kPath));
    driver.advanceMs(600);
    driver.frames(5);
    EXPECT_FLOAT_EQ(scene()->deathFade->alpha, 1.0f);
    ASSERT_TRUE(engine::modules::isLoaded(DiedView::kPath));
    EXPECT_EQ(panels(), DiedView::kPath);
    ASSERT_TRUE(driver.tap("diedButton"));
    driver.frames(5);
    EXPECT_FALSE(engine::modules::isLoaded(DiedView::kPath));
    driver.advanceMs(1500);
    driver.frames(10);
    // The scene name alone proves little, as the old map had the same one; the missing deathFade
    // shows that this is another map.
    EXPECT_EQ(engine::scenes::currentSceneName(), SpaceScene::kPath) << "the new game's space map";
    ASSERT_TRUE(scene());
    EXPECT_FALSE(scene()->deathFade) << "a fresh map";
    EXPECT_TRUE(GameModel::instance().isNewGame() || GameModel::instance().tutorial->isActive());
}

} // namespace
