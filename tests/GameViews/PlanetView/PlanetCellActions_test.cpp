// The planet's quest, battle, walls and lake cells on the headless backend, with stand-ins answering for the
// dialogue, the confirmation and the tile-flip game, and the result handler for what each returning screen
// hands back.
#include "support/PlanetGame.hpp"
#include "support/StandInScreen.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "Utils/gameui/Confirmation.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

constexpr const char* kDialog = "GameViews.DialogView";
constexpr const char* kConfirmation = "GameViews.ConfirmationView";
constexpr const char* kPlitka = "GameViews.PlitkaView";

class PlanetCellActions : public ::testing::Test {
protected:
    // The saved documents are cleared before the game loads, so that a save from an earlier test
    // cannot shape this one. The seed makes random choices repeatable, and the ship's buildings
    // are removed to leave the planet to what each test puts there.
    void SetUp() override
    {
        engine::seedRandom(30);
        planetgame::clearDocuments();
        ASSERT_TRUE(planetgame::loadGame());
        standin::reset();
        for (const char* path : {kDialog, kConfirmation, kPlitka, "GameViews.ConverterView", "GameViews.FactoryView",
                                 "GameViews.CitadelView"}) {
            standin::registerStandIn(path);
        }
        planetgame::ship()->buildings()->allBuildings().clear();
        // Collects the titles of the result popups. Data of another type is passed over, and a
        // popup without a title is kept as an empty text so that it still counts.
        popups =
            engine::runtime::addNamedEventListener("showBattleResult", [this](const engine::runtime::NamedEvent& e) {
                if (const auto* info = std::any_cast<ResultInfo>(&e.data)) {
                    titles.push_back(info->title.value_or(""));
                }
            });
    }
    void TearDown() override
    {
        // The listener captures the fixture, so it has to go before the fixture does.
        engine::runtime::removeListener(popups);
        // The fixture's own reference is dropped first, so that it does not keep the planet alive
        // once the scene is removed.
        scene.reset();
        engine::scenes::removeScene(PlanetView::kPath);
        standin::reset();
        GameModel::resetInstance();
        resetGlobals();
    }
    // Tests set up their cells before calling this, so the scene is entered with them in place.
    void enter()
    {
        scene = planetgame::enterPlanet();
        ASSERT_TRUE(scene);
        driver.advanceMs(400);
    }
    // The position becomes part of the button's name: "2,1" taps cellButton_2,1. Time passes
    // first, so taps that follow each other are 400 ms apart.
    void tapCell(const std::string& position)
    {
        driver.advanceMs(400);
        ASSERT_TRUE(driver.tap("cellButton_" + position));
    }
    // Reads the cell from the saved planet rather than the live one, so a check through it fails
    // when a change was made but not saved.
    static Record savedCell(const std::string& position) { return planetgame::savedHomeCell(position); }
    // Gives null when the opening has no event or holds something else under that name, so callers
    // can assert on the result directly.
    static std::shared_ptr<GameEvent> eventGiven(const standin::Opening& opening)
    {
        const auto found = opening.params.objects.find("gameEvent");
        if (found == opening.params.objects.end()) {
            return nullptr;
        }
        const auto* event = std::any_cast<std::shared_ptr<GameEvent>>(&found->second);
        return event ? *event : nullptr;
    }
    // What the last confirmation was opened with.
    static gameui::ConfirmationParams asked()
    {
        // Takes the latest opening, so at least one screen must have been opened, and the
        // confirmation must be the last of them.
        return gameui::ConfirmationParams::fromSceneParams(standin::openings().back().params);
    }
    // The answer the confirmation gives when the player fires at a wall: the bombs used and the
    // damage they do.
    static gameui::ConfirmationAction walls(double bombs, double damage)
    {
        gameui::ConfirmationAction action;
        action.action = "walls";
        action.bombs = bombs;
        action.damage = damage;
        return action;
    }
    // A null record and an empty one differ here. Null flags leave the result without transition
    // data, while an empty object gives a transition with no flag set; the handler's table has a
    // row for each.
    static gameui::ViewResult dialogResult(const Record& flags, const Record& event)
    {
        gameui::ViewResult result;
        result.fromView = kDialog;
        if (!flags.is_null()) {
            result.transitionData = Resource::newWithData(nullptr, flags);
        }
        if (!event.is_null()) {
            result.gameEvent = GameModel::instance().events->newEvent(event);
        }
        return result;
    }

    std::shared_ptr<PlanetView> scene;
    engine::testing::TestDriver driver;
    engine::ListenerId popups = 0;
    std::vector<std::string> titles;
};

TEST_F(PlanetCellActions, AQuestCellOpensItsDialogueWithAnEventNamingTheCell)
{
    planetgame::setCell("2,1", "mountain_0", Record{{"questData", Record{{"qType", "1"}, {"questId", "1"}}}});
    enter();
    // Counted after entering, so the check below measures what the tap adds and not what was
    // already listed.
    const size_t events = GameModel::instance().events->events().size();
    tapCell("2,1");
    ASSERT_EQ(standin::count(kDialog), 1u);
    const std::shared_ptr<GameEvent> event = eventGiven(standin::openings().back());
    ASSERT_TRUE(event);
    EXPECT_EQ(engine::getString(event->data(), "t"), "quest");
    EXPECT_EQ(engine::getId(event->data(), "dialogId"), "1");
    // The conversation has to be filled in, but which one it is stays open, unlike the dialogue's
    // id.
    EXPECT_FALSE(engine::getId(event->data(), "conversationId").empty());
    EXPECT_EQ(engine::getString(event->data(), "cellPosition"), "2,1");
    EXPECT_EQ(GameModel::instance().events->events().size(), events + 1) << "the event is added";
}

TEST_F(PlanetCellActions, AQuestWhoseBookOrConversationIsMissingOpensNothing)
{
    // The two cells fail at different steps: "nobook" has no book to look in, while "1" has a book
    // but no conversation for quest 999.
    planetgame::setCell("2,1", "mountain_0", Record{{"questData", Record{{"qType", "nobook"}, {"questId", "1"}}}});
    planetgame::setCell("4,1", "mountain_0", Record{{"questData", Record{{"qType", "1"}, {"questId", "999"}}}});
    enter();
    // The capture starts after the scene is entered, so lines written while it was being built do
    // not count.
    engine::LogCapture log;
    tapCell("2,1");
    tapCell("4,1");
    EXPECT_EQ(standin::count(kDialog), 0u);
    std::string all;
    for (const std::string& line : log.lines()) {
        all += line + "\n";
    }
    // Each failed quest costs exactly one line, in the order of the taps, and the line names the
    // value that was not found.
    ASSERT_EQ(log.lines().size(), 2u) << all;
    EXPECT_NE(log.lines()[0].find("nobook"), std::string::npos) << all;
    EXPECT_NE(log.lines()[1].find("999"), std::string::npos) << all;
}

// What each returning screen's result does, in one table.
TEST_F(PlanetCellActions, TheResultHandlerActsByTheScreenAndTheFirstFlag)
{
    struct Case {
        std::string name;
        std::string from;
        Record flags;
        Record event;
        bool cleared;
        size_t plitka;
    };
    // Two events that differ in their cell: the first leads the handler to 2,1, the second gives
    // it no cell to clear.
    const Record onCell{{"t", "quest"}, {"dialogId", "1"}, {"conversationId", "1"}, {"cellPosition", "2,1"}};
    const Record noCell{{"t", "dialog"}, {"dialogId", "1"}, {"conversationId", "1"}};
    // Plitka and finish together open the game and clear the cell, while finish alone only clears
    // it. The last three rows repeat finish with a valid cell but another sender, so what stops
    // them is the screen's name.
    const std::vector<Case> cases{
        {"plitka opens the game and clears", kDialog, Record{{"plitka", true}, {"finish", true}}, onCell, true, 1},
        {"finish clears the cell", kDialog, Record{{"finish", true}}, onCell, true, 0},
        {"finish without a cell", kDialog, Record{{"finish", true}}, noCell, false, 0},
        {"save keeps the cell", kDialog, Record{{"save", true}}, onCell, false, 0},
        {"no flag", kDialog, Record::object(), onCell, false, 0},
        {"no transition", kDialog, Record(), onCell, false, 0},
        {"the tile-flip game", kPlitka, Record{{"finish", true}}, onCell, false, 0},
        {"another screen", "GameViews.ShopView", Record{{"finish", true}}, onCell, false, 0},
        {"no screen", "", Record{{"finish", true}}, onCell, false, 0},
    };
    for (const Case& c : cases) {
        standin::reset();
        // Set again for each row, because a row that clears the cell leaves grass behind.
        planetgame::setCell("2,1", "mountain_0", Record{{"questData", Record{{"qType", "1"}, {"questId", "1"}}}});
        enter();
        gameui::ViewResult result = dialogResult(c.flags, c.event);
        // dialogResult names the dialogue as the sender, so the row's own screen is put in its
        // place.
        result.fromView = c.from;
        scene->onViewResult(result);
        const bool cleared = planetgame::cellAt("2,1")->tileType() == "grass";
        EXPECT_EQ(cleared, c.cleared) << c.name;
        // Clearing has to remove the quest along with the tile; grass that still held questData
        // would remain a quest cell.
        EXPECT_EQ(!engine::hasField(planetgame::cellAt("2,1")->customParams(), "questData"), c.cleared) << c.name;
        if (c.cleared) {
            // The change must be in the saved planet too, or the quest would be back after the
            // next load.
            EXPECT_EQ(engine::getString(savedCell("2,1"), "_tileId"), "grass") << c.name << ": saved";
            auto* cellView = dynamic_cast<PlanetCellView*>(scene->view->findByName("cell_2,1"));
            ASSERT_TRUE(cellView);
            EXPECT_FALSE(cellView->typeView) << c.name << ": the pole and the tile go";
        }
        ASSERT_EQ(standin::count(kPlitka), c.plitka) << c.name;
        if (c.plitka) {
            // The game is the last screen opened in this row, so its parameters are at the end of
            // the list.
            const standin::Opening& game = standin::openings().back();
            EXPECT_TRUE(engine::getBool(game.params.record, "convertion"));
            EXPECT_TRUE(eventGiven(game)) << "the game gets the dialogue's event";
        }
        // The scene is taken down completely, with two frames to settle, so that the next row
        // builds a new one from its own cell.
        scene.reset();
        engine::scenes::removeScene(PlanetView::kPath);
        driver.frames(2);
    }
}

TEST_F(PlanetCellActions, FinishAtACellThatIsNoGridPositionClearsNothing)
{
    planetgame::setCell("2,1", "mountain_0", Record{{"questData", Record{{"qType", "1"}, {"questId", "1"}}}});
    enter();
    engine::LogCapture log;
    // Three ways to be wrong: no numbers, numbers outside the grid, and one coordinate without the
    // other. Each must be reported with one line and leave the real quest cell alone.
    for (const char* position : {"abc", "9,9", "2"}) {
        scene->onViewResult(dialogResult(Record{{"finish", true}}, Record{{"t", "quest"}, {"cellPosition", position}}));
    }
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(planetgame::cellAt("2,1")->tileType(), "mountain_0");
}

TEST_F(PlanetCellActions, ABattleCellIsLeftOrFoughtAsTheConfirmationAnswers)
{
    // The same record is compared again in the confirmation and in the event, so it must pass
    // through both unchanged.
    const Record battle{{"text", "ps1_p2_b1"}, {"enemies", Record{{"gray", Record::array({Record{{"id", "1"}}})}}}};
    planetgame::setCell("5,3", "mountain_1", Record{{"battleData", battle}});
    enter();
    ManagerEvents& events = *GameModel::instance().events;
    const size_t before = events.events().size();
    tapCell("5,3");
    ASSERT_EQ(standin::count(kConfirmation), 1u);
    gameui::ConfirmationParams confirm = asked();
    EXPECT_EQ(confirm.category, "battle");
    EXPECT_EQ(confirm.battleData, battle);
    ASSERT_TRUE(confirm.buttonCallback);
    // Three ways of not fighting: the answer "outbattle", an answer with no action, and closing
    // the window. None of them may add an event or touch the cell.
    confirm.buttonCallback({"outbattle"});
    confirm.buttonCallback({});
    standin::open(kConfirmation)->finish();
    EXPECT_EQ(events.events().size(), before) << "leaving changes nothing";
    EXPECT_EQ(planetgame::cellAt("5,3")->tileType(), "mountain_1");

    tapCell("5,3");
    // The second tap opens a new confirmation, and its own callback is used rather than the one
    // kept from the first.
    confirm = asked();
    engine::LogCapture log;
    confirm.buttonCallback({"battle"});
    ASSERT_EQ(events.events().size(), before + 1);
    const Record& added = events.events().back()->data();
    EXPECT_EQ(engine::getString(added, "t"), "battle");
    // The cell's battle data becomes the event's params, while the position goes separately into
    // initParams.
    EXPECT_EQ(engine::field(added, "params"), battle);
    EXPECT_EQ(engine::getString(engine::field(added, "initParams"), "cellPosition"), "5,3");
    bool unknown = false;
    for (const std::string& line : log.lines()) {
        unknown = unknown || line.find("GameViews.BattleView") != std::string::npos;
    }
    EXPECT_TRUE(unknown) << "the battle scene is not registered here";
}

TEST_F(PlanetCellActions, RocketsTakeTheDamageOffTheWallAndTheSecondHitClearsIt)
{
    // With 100 armour and 60 damage a volley, the first leaves 40 and the second takes the wall
    // below zero, which clears the cell.
    planetgame::setCell("4,1", "mountain_2", Record{{"wallsData", Record{{"armor", 100}, {"maxarmor", 100}}}});
    enter();
    tapCell("4,1");
    ASSERT_EQ(standin::count(kConfirmation), 1u);
    gameui::ConfirmationParams confirm = asked();
    EXPECT_EQ(confirm.category, "walls");
    EXPECT_EQ(engine::getNumber(confirm.wallsData, "armor"), 100);
    ASSERT_TRUE(confirm.tileData);
    EXPECT_EQ(confirm.tileData->confirmationArmor(), 100);
    // The answer comes first and the window closes after it; the volley is looked for once both
    // are done.
    confirm.buttonCallback(walls(1, 60));
    standin::open(kConfirmation)->finish();
    EXPECT_TRUE(driver.find("rocket")) << "the volley flies";
    auto* cellView = dynamic_cast<PlanetCellView*>(scene->view->findByName("cell_4,1"));
    ASSERT_TRUE(cellView);
    // The wall takes the damage and the planet is saved as the rockets leave; their landing only shows it.
    EXPECT_EQ(cellView->tileData->totalHp(), 40);
    EXPECT_EQ(engine::getNumber(engine::field(savedCell("4,1"), "wallsData"), "armor"), 40) << "saved at once";
    EXPECT_FALSE(cellView->unitInfo) << "the bar waits for the rockets";
    driver.advanceMs(3000);
    // Still 40 after the landing: taking the damage off again there would give -20 and clear the
    // wall with one volley.
    EXPECT_EQ(cellView->tileData->totalHp(), 40);
    ASSERT_TRUE(cellView->unitInfo) << "the bar shows";
    // 40 of 100 armour is 40 percent, which is measured against maxarmor and not against the
    // armour before the hit.
    EXPECT_DOUBLE_EQ(cellView->tileData->hpPercent(), 40);
    EXPECT_EQ(engine::getNumber(engine::field(savedCell("4,1"), "wallsData"), "armor"), 40) << "saved";

    tapCell("4,1");
    asked().buttonCallback(walls(1, 60));
    standin::open(kConfirmation)->finish();
    driver.advanceMs(3000);
    EXPECT_EQ(planetgame::cellAt("4,1")->tileType(), "grass");
    // The same cell view stays in the scene after the wall is gone, but its bar has to be removed
    // with the wall.
    EXPECT_FALSE(cellView->unitInfo);
    EXPECT_EQ(engine::getString(savedCell("4,1"), "_tileId"), "grass") << "saved";
    EXPECT_FALSE(engine::hasField(savedCell("4,1"), "wallsData"));
}

TEST_F(PlanetCellActions, AWallAtNoArmourGoesAtOnceAndOneWithoutArmourIsRefused)
{
    // Armour of 0 and no armour field are different cases. The first is a wall already beaten,
    // which is cleared without a question; the second is incomplete data, which costs one log line
    // and leaves the tile as it was.
    planetgame::setCell("4,1", "mountain_2", Record{{"wallsData", Record{{"armor", 0}, {"maxarmor", 3000}}}});
    planetgame::setCell("2,1", "mountain_2", Record{{"wallsData", Record{{"maxarmor", 3000}}}});
    enter();
    tapCell("4,1");
    EXPECT_EQ(standin::count(kConfirmation), 0u);
    EXPECT_EQ(planetgame::cellAt("4,1")->tileType(), "grass");
    EXPECT_EQ(engine::getString(savedCell("4,1"), "_tileId"), "grass");

    // Started after the first tap, so the single line expected belongs to the wall without armour.
    engine::LogCapture log;
    tapCell("2,1");
    EXPECT_EQ(standin::count(kConfirmation), 0u);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(planetgame::cellAt("2,1")->tileType(), "mountain_2");
}

TEST_F(PlanetCellActions, TheLakeWantsACrewMember)
{
    planetgame::setCell("1,1", "hole_0");
    // The pointer leads to the ship's live list. The crew is emptied before the first tap and
    // filled through the same pointer before the second, with no need to enter the scene again.
    ObjectList* crew = planetgame::ship()->stock()->listNamed("spacesuits");
    crew->clear();
    enter();
    tapCell("1,1");
    EXPECT_EQ(standin::count(kConfirmation), 0u);
    // The refusal is a popup, and the confirmation does not open behind it.
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], LOC("alert.noarmy"));

    auto born = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "3"}}}), "spacesuits"});
    ASSERT_FALSE(born.empty());
    // One crew member is enough to get the question instead of the refusal.
    crew->push_back(born.front());
    tapCell("1,1");
    ASSERT_EQ(standin::count(kConfirmation), 1u);
    const gameui::ConfirmationParams confirm = asked();
    EXPECT_EQ(confirm.category, "lake");
    EXPECT_EQ(confirm.tileData->confirmationTileType(), "hole_0");
}

} // namespace
