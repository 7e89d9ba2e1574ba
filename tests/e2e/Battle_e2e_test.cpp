// A battle of the home planet on the shipped data, past the tutorial, played headless through the recording
// presenter: set up in the scene's order, the squad dropped on the offered cells, begun and saved into its event,
// three rounds of skips and give-ups with a pause in an enemy's turn, then the game rebuilt from its saves and the
// battle reopened from its event without placement, and won when the enemy has no life left.

#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "Utils/FileUtils.hpp"
#include "support/BattleGame.hpp"
#include "support/RecordingBattleView.hpp"

#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using battle::UnitOwners;
using engine::Record;

struct UnitState {
    std::string uniqId;
    GridPosition position;
    std::optional<double> armor, life;
    bool operator==(const UnitState&) const = default;
};

std::vector<UnitState> statesOf(const BattleViewModel& battle)
{
    std::vector<UnitState> states;
    for (const auto& unit : battle.getUnits()) {
        const HpValues hp = unit->getHp();
        states.push_back({unit->uniqId(), unit->position, hp.kHpArmor, hp.kHpLife});
    }
    std::sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a.uniqId < b.uniqId; });
    return states;
}

// What the battle scene does when it opens, in its order; a fresh battle's squad is dropped on the first cell
// offered to each unit, and the fight begins once all stand.
std::shared_ptr<battletest::RecordingBattleView>
setUpAsTheScene(BattleViewModel& battle, const std::function<void(BattleViewModel&)>& beforeTheFight = {})
{
    auto view = battletest::RecordingBattleView::installOn(battle);
    battle.createTileMap();
    view->attachViews();
    battle.createUnitsPlayer(UnitOwners::unittiles, [&] { view->attachViews(); });
    battle.createUnitsPlayer(UnitOwners::ship, [&] { view->attachViews(); });
    const auto draw = [&] { view->attachViews(); };
    if (battle.isResumed()) {
        battle.createUnitsPlayer(UnitOwners::me, draw);
        battle.createUnitsPlayer(UnitOwners::enemy, draw);
        battle.beginFight(draw);
        return view;
    }
    battle.createUnitsPlayer(UnitOwners::me, draw);
    for (const auto& unit : battle.getUnits(UnitOwners::me)) {
        if (unit->position.x != 0) {
            continue;
        }
        const auto offered = battle.selectArrangeTilesForUnit(*unit);
        EXPECT_FALSE(offered.empty());
        if (!offered.empty()) {
            EXPECT_TRUE(battle.placeUnit(*unit, *offered.front()));
            unit->view =
                std::make_shared<battletest::PointView>(battletest::RecordingBattleView::pointOf(unit->position));
        }
    }
    EXPECT_TRUE(battle.squadPlaced());
    if (beforeTheFight) {
        beforeTheFight(battle);
    }
    battle.beginFight(draw);
    return view;
}

// The shipped game past the tutorial: two crew members saved with the ship, the player at home, and the set-up
// of the home planet's battle cell with its position.
std::pair<Record, std::string> homeBattleWithCrew()
{
    GameModel& model = battletest::loadGame();
    battletest::moveHome();
    GameModuleStock& stock = *dynamic_cast<GameShip&>(*model.getShip()).stock();
    for (const char* id : {"2", "1"}) {
        stock.addObjectForOption(battletest::liveUnit("spacesuits", id), ResourceTypes::type("stock", "spacesuits"));
    }
    model.saveShip();
    auto home = std::dynamic_pointer_cast<GameSpaceBodyPlanet>(model.getGalaxy()->planet);
    for (const auto& [key, cell] : std::get<std::map<std::string, GameObjectPtr>>(*home->cells())) {
        if (const Record* data = engine::findField(cell->customParams(), "battleData"); data && data->is_object()) {
            return {*data, dynamic_cast<GameSpaceBodyPlanetCell&>(*cell).position()};
        }
    }
    return {};
}

class BattleRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        battletest::clearDocuments();
        engine::seedRandom(2031);
    }
    void TearDown() override
    {
        battle.reset();
        GameModel::resetInstance();
        battletest::clearDocuments();
    }
    // Skips the player's turns and lets the enemies give up until the round count reaches `rounds`.
    void playUntilRound(int64_t rounds)
    {
        for (int guard = 0; guard < 200 && battle->_turns < rounds; ++guard) {
            ASSERT_TRUE(battle->selectedActor());
            if (battle->activeMolly || battle->selectedActor()->owner == UnitOwners::me) {
                ASSERT_TRUE(battle->onActionSkipTurn());
            } else {
                driver.advanceMs(400);
            }
        }
        ASSERT_EQ(battle->_turns, rounds);
    }

    engine::testing::TestDriver driver;
    std::unique_ptr<BattleViewModel> battle;
};

TEST_F(BattleRoad, AHomeCellsBattleIsSavedWhenItBeginsAndReopensFromThatSaveAfterARestart)
{
    const auto [setUp, cellPosition] = homeBattleWithCrew();
    ASSERT_TRUE(setUp.is_object()) << "the home planet has a battle cell";
    ASSERT_TRUE(setUp.contains("text"));
    const Record initParams = {{"cellPosition", cellPosition}};
    auto event = battletest::battleEvent(setUp, initParams);

    battle = std::make_unique<BattleViewModel>(event);
    // A status that outlives the save: aged once by the beginning, then written with the battle.
    auto view = setUpAsTheScene(*battle, [](BattleViewModel& b) {
        b.getUnits(UnitOwners::me).front()->addToCurrentTilesDamageData({{"option", "protected"}, {"turns", 5}});
    });
    ASSERT_FALSE(battle->getUnits(UnitOwners::me).empty());
    ASSERT_FALSE(battle->getUnits(UnitOwners::enemy).empty());
    EXPECT_EQ(view->started, 1);

    const Record& data = event->data();
    EXPECT_FALSE(data["params"].contains("text"));
    EXPECT_FALSE(data["params"].contains("receivedBattleData"));
    EXPECT_TRUE(data["params"]["army"].contains("spacesuits"));
    EXPECT_EQ(data["initParams"], initParams);
    EXPECT_EQ(data["finishedNotSuccess"], true);
    const auto written = loadObject(LoadObjectParams("Events"));
    ASSERT_TRUE(written);
    EXPECT_NE(engine::dumpRecord(*written).find(battle->_selectedUnit->uniqId()), std::string::npos);

    const std::vector<UnitState> atTheStart = statesOf(*battle);
    const std::string firstUnit = battle->_selectedUnit->uniqId();
    const Record savedParams = data["params"];

    playUntilRound(1);
    // The pause during an enemy's turn: the step due meanwhile does nothing, "finish" starts the turn again.
    while (battle->activeMolly || battle->selectedActor()->owner == UnitOwners::me) {
        ASSERT_TRUE(battle->onActionSkipTurn());
    }
    const TileActor* pausedEnemy = battle->selectedActor();
    view->holdDialogs = true;
    ASSERT_TRUE(battle->backButtonTapped());
    ASSERT_EQ(view->shownViews.back().view, "GameViews.DialogView");
    driver.advanceMs(2000);
    EXPECT_EQ(battle->selectedActor(), pausedEnemy);
    const uint64_t selections = battle->selectionCount();
    view->holdDialogs = false;
    view->dialogFlag = "finish";
    gameui::ShowViewParams again = view->shownViews.back();
    view->gameModelShowView(again);
    driver.frames(2);
    EXPECT_FALSE(battle->_gameIsPaused);
    EXPECT_EQ(battle->selectionCount(), selections + 1) << "the enemy's turn starts again";
    playUntilRound(3);
    EXPECT_FALSE(battle->_gameFinished);
    EXPECT_EQ(event->data()["params"], savedParams) << "nothing is saved while the fight goes on";

    // The program closes; the next start rebuilds the game from its saves.
    battle.reset();
    GameModel& restarted = battletest::loadGame();
    restarted.events->startGame();
    battletest::moveHome();
    std::shared_ptr<GameEvent> reopened;
    for (const auto& listed : restarted.events->events()) {
        if (listed->type() == "battle") {
            reopened = listed;
        }
    }
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->data()["initParams"], initParams);
    battle = std::make_unique<BattleViewModel>(reopened);
    ASSERT_TRUE(battle->isResumed());
    view = setUpAsTheScene(*battle);
    EXPECT_EQ(statesOf(*battle), atTheStart);
    EXPECT_EQ(battle->_turns, 0);
    EXPECT_EQ(battle->_selectedUnit->uniqId(), firstUnit);
    const auto protectedOne = battle->getUnits(UnitOwners::me).front();
    EXPECT_TRUE(protectedOne->currentTilesDamageData.empty());
    driver.advanceMs(520);
    ASSERT_EQ(protectedOne->currentTilesDamageData.size(), 1u);
    EXPECT_EQ(protectedOne->currentTilesDamageData.front()->turnsInActive, 1);

    // Every enemy loses its life: the next turn's end decides for the player, and the end comes 500 ms later.
    for (const auto& foe : battle->getUnits(UnitOwners::enemy)) {
        HpValues none;
        none.kHpLife = 0;
        foe->setHp(none);
        foe->died = true;
    }
    while (!battle->_gameFinished) {
        if (battle->activeMolly || battle->selectedActor()->owner == UnitOwners::me) {
            ASSERT_TRUE(battle->onActionSkipTurn());
        } else {
            driver.advanceMs(400);
        }
    }
    EXPECT_TRUE(battle->finishRequests.empty());
    driver.advanceMs(520);
    ASSERT_EQ(battle->finishRequests.size(), 1u);
    EXPECT_EQ(battle->finishRequests.front().winner, UnitOwners::me);
}

// The player's turns by taps: a container cell first, else the first marked target; without a target in reach the
// unit walks as far to the right as it may, and skips when that gives nothing. The enemies give up their turns.
void playByTaps(BattleViewModel& battle, engine::testing::TestDriver& driver)
{
    for (int guard = 0; guard < 3000 && !battle._gameFinished; ++guard) {
        TileActor* selected = battle.selectedActor();
        ASSERT_TRUE(selected);
        // The ship's phase holds the round's first unit until it is skipped.
        if (battle.activeMolly) {
            ASSERT_TRUE(battle.onActionSkipTurn());
            continue;
        }
        if (selected->owner != UnitOwners::me) {
            driver.advanceMs(400);
            continue;
        }
        const auto pickTarget = [&battle]() -> TileData* {
            TileData* target = nullptr;
            for (TileData* cell : battle.cellsInOrder()) {
                if (cell->selectedForAttack && cell->tileType->group == "kontainer") {
                    return cell;
                }
                if (cell->selectedForAttack && !target) {
                    target = cell;
                }
            }
            return target;
        };
        TileData* target = pickTarget();
        if (!target && !selected->movedThisTurn) {
            TileData* furthest = nullptr;
            for (TileData* cell : battle.cellsInOrder()) {
                if (cell->selectedForMovement && !battle.otherUnitInTile(*cell)) {
                    furthest = cell;
                }
            }
            if (furthest) {
                ASSERT_TRUE(furthest->onReleaseTouch());
                target = pickTarget();
            }
        }
        if (!target) {
            ASSERT_TRUE(battle.onActionSkipTurn());
            continue;
        }
        ASSERT_TRUE(target->onReleaseTouch());
        ASSERT_TRUE(target->onReleaseTouch());
    }
    ASSERT_TRUE(battle._gameFinished);
    driver.advanceMs(520);
}

// The squad is shielded for the whole fight, so the taps win whatever the enemy does.
void shieldSquad(BattleViewModel& battle)
{
    for (const auto& unit : battle.getUnits(UnitOwners::me)) {
        unit->addToCurrentTilesDamageData({{"option", "protected"}, {"turns", 99}});
    }
}

// The rules alone, with the presenter that calls every completion back at once: the same taps win, and the
// container shot first is collected.
TEST_F(BattleRoad, HomeBattleWonByTapsWithoutAScene)
{
    const auto [setUp, cellPosition] = homeBattleWithCrew();
    ASSERT_TRUE(setUp.is_object());
    battle = std::make_unique<BattleViewModel>(battletest::battleEvent(setUp, {{"cellPosition", cellPosition}}));
    auto view = setUpAsTheScene(*battle, shieldSquad);
    battle->installView(nullptr);
    playByTaps(*battle, driver);
    ASSERT_EQ(battle->finishRequests.size(), 1u);
    EXPECT_EQ(battle->finishRequests.front().winner, UnitOwners::me);
    EXPECT_EQ(battle->_collectedContainers.size(), 1u);
    for (const auto& enemy : battle->getUnits(UnitOwners::enemy)) {
        EXPECT_TRUE(enemy->died);
    }
}

TEST_F(BattleRoad, HomeBattleWonByTapsAPanicFlightAndAPumpWonToSpace)
{
    const auto [setUp, cellPosition] = homeBattleWithCrew();
    ASSERT_TRUE(setUp.is_object());
    auto event = battletest::battleEvent(setUp, {{"cellPosition", cellPosition}});
    battle = std::make_unique<BattleViewModel>(event);
    auto view = setUpAsTheScene(*battle, shieldSquad);
    const size_t enemies = battle->getUnits(UnitOwners::enemy).size();
    playByTaps(*battle, driver);
    ASSERT_EQ(view->results.size(), 1u);
    EXPECT_EQ(battle->finishRequests.front().winner, UnitOwners::me);
    EXPECT_EQ(battle->_collectedContainers.size(), 1u) << "the container cell was shot first";
    view->results[0].onComplete();
    EXPECT_EQ(view->shownViews.back().view, "GameViews.PlanetView");

    battle.reset();
    {
        GameModel& again = battletest::loadGame();
        again.events->startGame();
        battletest::moveHome();
        for (const auto& listed : again.events->events()) {
            EXPECT_NE(listed->type(), "battle") << "the battle event is finished";
        }
        auto planet = std::dynamic_pointer_cast<GameSpaceBodyPlanet>(again.getGalaxy()->planet);
        for (const auto& [key, cell] : std::get<std::map<std::string, GameObjectPtr>>(*planet->cells())) {
            if (dynamic_cast<GameSpaceBodyPlanetCell&>(*cell).position() == cellPosition) {
                EXPECT_EQ(dynamic_cast<GameSpaceBodyPlanetCell&>(*cell).tileType(), "grass");
                EXPECT_FALSE(engine::hasField(cell->customParams(), "battleData"));
            }
        }
        GameModuleStock& saved = *dynamic_cast<GameShip&>(*again.getShip()).stock();
        EXPECT_GE(saved.listNamed("trophies")->size(), enemies);
        EXPECT_EQ(saved.listNamed("containers")->size(), 1u);
    }

    // Left in panic: some of the squad is lost, seeded.
    engine::seedRandom(8);
    auto panic = battletest::battleEvent(
        {{"map", "7"}, {"enemies", {{"zavr", Record::array({{{"id", "1"}, {"params", {{"position", "6,3"}}}}})}}}});
    battle = std::make_unique<BattleViewModel>(panic);
    view = setUpAsTheScene(*battle);
    const size_t squad = battle->getUnits(UnitOwners::me).size();
    while (battle->activeMolly || battle->selectedActor()->owner != UnitOwners::me) {
        if (battle->activeMolly) {
            battle->onActionSkipTurn();
        } else {
            driver.advanceMs(400);
        }
    }
    view->dialogFlag = "battleFinishPanic";
    ASSERT_TRUE(battle->backButtonTapped());
    driver.frames(2);
    ASSERT_EQ(battle->finishRequests.size(), 1u);
    EXPECT_EQ(panic->data()["finishedNotSuccess"], true);
    EXPECT_TRUE(panic->finished());
    const size_t lost = view->results.empty() ? 0 : view->results[0].resultItems.size();
    EXPECT_EQ(GameModel::instance().getShip()
                  ? dynamic_cast<GameShip&>(*GameModel::instance().getShip()).stock()->listNamed("spacesuits")->size()
                  : 0,
              squad - lost);

    // A pump battle won: the pump is researched and the way out is space.
    battletest::moveTo({{"planetSystemId", "1"}, {"planetId", "1"}, {"holeIds", true}, {"holeId", "1"}});
    auto pump = battletest::battleEvent(
        {{"map", "14"}, {"enemies", {{"zavr", Record::array({{{"id", "1"}, {"params", {{"position", "4,3"}}}}})}}}},
        {{"pompId", "1"}, {"planetId", "1"}, {"pompVisits", 0}});
    battle = std::make_unique<BattleViewModel>(pump);
    view = setUpAsTheScene(*battle, shieldSquad);
    playByTaps(*battle, driver);
    ASSERT_EQ(view->results.size(), 1u);
    auto cursor = GameModel::instance().getGalaxy();
    const auto& pomps = std::get<std::map<std::string, GameObjectPtr>>(*cursor->planet->pomps());
    EXPECT_EQ(engine::asNumber(
                  pomps.at("1")->getCurrentObjectForOption(ResourceTypes::type("features", "researched"))->getValue()),
              1);
    view->results[0].onComplete();
    EXPECT_EQ(view->shownViews.back().view, "GameViews.SpaceScene");
}

} // namespace
