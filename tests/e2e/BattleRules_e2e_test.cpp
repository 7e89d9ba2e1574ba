// The battle's own rules played through the battle scene on the shipped data, headless, by the test driver's
// taps: every shipped battle set-up for three rounds with the enemies' own moves and then left by the back
// button; a robbery until the alarm and out by its dialogue with the loot saved; a generated planet's battle
// with a ship's shot and a repair paid for, won and left by the take-off; a battle lost to the enemy's moves
// that sends the player home.
#include "support/BattlePlay.hpp"
#include "support/BattleRoad.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

namespace {

using battle::UnitOwners;
using engine::Record;

using battlescene::NextScene;

// A battle set-up of the shipped content and where it comes from.
struct ShippedSetUp {
    std::string name;
    Record setUp;
};

void PrintTo(const ShippedSetUp& shipped, std::ostream* out)
{
    *out << shipped.name;
}

Record readContent(const std::string& file)
{
    std::ifstream in(std::filesystem::path(VORLUNE_TEST_SOURCE_DIR) / ".." / ".." / "content" / file);
    return Record::parse(in, nullptr, false);
}

std::string testName(std::string where)
{
    for (char& c : where) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return where;
}

// A generator template with every unit it may draw put on the enemy's columns and every tile it may draw on the
// middle ones; nothing when it places no enemy (a boarding overlay).
std::optional<Record> everyUnitOf(const Record& templ)
{
    Record setUp = engine::getRecord(templ, "start");
    int enemy = 0;
    int middle = 0;
    const auto at = [](int column, int slot) { return std::to_string(column) + "," + std::to_string(slot % 5 + 1); };
    const auto place = [&](const std::string& family, const Record& unit) {
        if (enemy < 10) {
            Record& list = setUp["enemies"][family];
            list = list.is_array() ? list : Record::array();
            list.push_back({{"id", engine::getId(unit, "id")}, {"params", {{"position", at(6 - enemy / 5, enemy)}}}});
            ++enemy;
        }
    };
    const auto units = [](const Record& entry) { return engine::getArray(entry, "units"); };
    for (const auto& [family, list] : engine::field(templ, "defaultEnemiesToRandPositions").items()) {
        for (const Record& unit : list) {
            place(family, unit);
        }
    }
    for (const auto& [kind, groups] : engine::field(templ, "defaultRandEnemiesToRandPositions").items()) {
        for (const auto& [family, list] : groups.items()) {
            for (const Record& unit : list) {
                place(family, unit);
            }
        }
    }
    for (const Record& entry : engine::getArray(templ, "randEnemiesToRandPositions")) {
        for (const Record& unit : units(entry)) {
            place(engine::getString(entry, "key"), unit);
        }
    }
    for (const Record& entry : engine::getArray(templ, "randEnemiesToAvaliablePositions")) {
        for (const Record& group : units(entry)) {
            for (const Record& unit : units(group)) {
                place(engine::getString(group, "key"), unit);
            }
        }
    }
    const auto middleCell = [&]() -> std::optional<std::string> {
        // Columns 3 and 4, clear of the tiles the start already holds.
        while (middle < 10) {
            const std::string cell = at(3 + middle / 5, middle);
            ++middle;
            bool taken = false;
            for (const Record& tile : engine::getArray(setUp, "tiles")) {
                taken = taken || engine::getString(engine::getRecord(tile, "params"), "position") == cell;
            }
            if (!taken) {
                return cell;
            }
        }
        return std::nullopt;
    };
    Record tiles = engine::getArray(setUp, "tiles");
    for (const Record& entry : engine::getArray(templ, "randTilesToRandPositions")) {
        for (const Record& unit : units(entry)) {
            if (const auto cell = middleCell()) {
                tiles.push_back({{"id", engine::getId(unit, "id")}, {"params", {{"position", *cell}}}});
            }
        }
    }
    setUp["tiles"] = tiles;
    for (const Record& entry : engine::getArray(templ, "randUnitTilesToRandPositions")) {
        for (const Record& unit : units(entry)) {
            if (const auto cell = middleCell()) {
                Record& list = setUp["unittiles"]["tiles"];
                list = list.is_array() ? list : Record::array();
                list.push_back({{"id", engine::getId(unit, "id")}, {"params", {{"position", *cell}}}});
            }
        }
    }
    if (enemy == 0) {
        return std::nullopt;
    }
    return setUp;
}

// Every battle set-up the shipped content holds: the planets' battle cells, the circumstances' battles, and each
// generator template with all its units.
std::vector<ShippedSetUp> shippedSetUps()
{
    std::vector<ShippedSetUp> found;
    std::function<void(const Record&, const std::string&)> walk = [&](const Record& value, const std::string& where) {
        if (value.is_object() && value.contains("enemies") && value["enemies"].is_object()) {
            found.push_back({testName(where), value});
        } else if (value.is_object()) {
            for (const auto& [key, child] : value.items()) {
                walk(child, where + "_" + key);
            }
        } else if (value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i) {
                walk(value[i], where + "_" + std::to_string(i));
            }
        }
    };
    const std::pair<const char*, const char*> files[] = {{"initData/Galaxy/PlanetSystem_1.json", "system1"},
                                                         {"initData/Galaxy/PlanetSystem_2.json", "system2"},
                                                         {"initData/Galaxy/PlanetSystem_3.json", "system3"},
                                                         {"initData/CircsEvents.json", "circs"}};
    for (const auto& [file, name] : files) {
        walk(readContent(file), name);
    }
    const Record generator = readContent("GenGalaxy/gen_galaxy.json");
    for (const auto& [name, templ] : engine::field(generator, "battles").items()) {
        if (auto setUp = everyUnitOf(templ)) {
            found.push_back({testName("generated_" + name), std::move(*setUp)});
        }
    }
    return found;
}

using spacegame::resource;

class BattleRulesRoad : public battlescene::SceneRoad {
protected:
    BattleRulesRoad() : SceneRoad(4711, {"GameViews.PlanetView", "GameViews.SpaceScene"}) {}
    std::shared_ptr<BattleView> openPlaced(const Record& setUp)
    {
        auto scene = battlescene::open(battlescene::battleEvent(setUp));
        driver.frames(2);
        if (scene) {
            battlescene::placeSquad(*scene);
        }
        return scene;
    }
    // The ship's phase is skipped and the enemies play until an own unit's turn shows the back button.
    bool waitForTheBackButton(BattleView& scene)
    {
        BattleViewModel& battle = *scene.model();
        for (int i = 0; i < 300 && !scene.hud->backButtonShown() && !battle._gameFinished; ++i) {
            TileActor* actor = battle.selectedActor();
            if (battle.activeMolly && actor && !actor->bIsInAction && !battle.tileUnitShip->bIsInAction) {
                EXPECT_TRUE(driver.tap("battle.wait"));
            }
            driver.advanceMs(200);
        }
        return scene.hud->backButtonShown();
    }
    // The first cell marked for an attack whose target is an object of the side, if any.
    static TileData* markedAt(BattleViewModel& battle, int owner)
    {
        for (TileData* cell : battle.cellsInOrder()) {
            const auto* actor = dynamic_cast<const TileActor*>(battle.otherUnitInTile(*cell));
            if (cell->selectedForAttack && actor && actor->owner == owner) {
                return cell;
            }
        }
        return nullptr;
    }
    bool tapCell(const TileData& cell)
    {
        return driver.tap("cell_" + std::to_string(cell.position.x) + "_" + std::to_string(cell.position.y));
    }
    // The game rebuilt from what was saved, as the next start reads it.
    static GameModel& reloaded()
    {
        engine::scenes::removeScene(BattleView::kPath);
        GameModel::resetInstance();
        resetGlobals();
        EXPECT_TRUE(testsupport::fillShippedModel());
        return GameModel::instance();
    }
    static size_t stockCount(const char* list)
    {
        auto* ship = dynamic_cast<GameShip*>(GameModel::instance().getShip().get());
        const auto* listed = ship && ship->stock() ? ship->stock()->listNamed(list) : nullptr;
        return listed ? listed->size() : 0;
    }

    engine::testing::TestDriver driver;
};

class EveryShippedSetUp : public BattleRulesRoad, public ::testing::WithParamInterface<ShippedSetUp> {};

TEST_P(EveryShippedSetUp, PlaysThreeRoundsWithoutAConsoleLineAndIsLeftByTheBackButton)
{
    engine::LogCapture log;
    auto scene = openPlaced(GetParam().setUp);
    ASSERT_TRUE(scene);
    BattleViewModel& battle = *scene->model();
    ASSERT_FALSE(battle.getUnits(UnitOwners::enemy).empty());
    double longestTurn = 0;
    ASSERT_TRUE(battlescene::playUntil(
        *scene, driver, [&battle] { return battle._turns >= 3; }, &longestTurn));
    EXPECT_LT(longestTurn, 20000) << "a turn lasts over 20 s";
    if (!battle._gameFinished) {
        ASSERT_TRUE(waitForTheBackButton(*scene));
        ASSERT_TRUE(driver.tap("battle.back"));
        driver.advanceMs(1100);
        // The deviation: the squad leaves, and loses nobody unless someone fell already.
        ASSERT_TRUE(driver.tap("answer_2"));
    }
    driver.advanceMs(1500);
    if (scene->gameResultView) {
        ASSERT_TRUE(battlescene::closeResult(*scene, driver));
    }
    EXPECT_NE(engine::scenes::currentSceneName(), BattleView::kPath);
    for (const std::string& line : log.lines()) {
        ADD_FAILURE() << "console: " << line;
    }
}

// At the first crew member's turn every cell marked for its attack takes a tap: the target is prepared, nothing
// is fired yet.
TEST_P(EveryShippedSetUp, EveryCellMarkedForTheCrewsAttackTakesATap)
{
    auto scene = openPlaced(GetParam().setUp);
    ASSERT_TRUE(scene);
    BattleViewModel& battle = *scene->model();
    for (int i = 0; i < 300 && !battle._gameFinished; ++i) {
        TileActor* actor = battle.selectedActor();
        if (actor && actor->owner == UnitOwners::me && !battle.activeMolly && !actor->bIsInAction) {
            break;
        }
        if (battle.activeMolly && actor && !battle.tileUnitShip->bIsInAction) {
            battle.onActionSkipTurn();
        }
        driver.advanceMs(200);
    }
    if (battle._gameFinished) {
        GTEST_SKIP() << "decided before a crew member's turn";
    }
    std::vector<TileData*> marked;
    for (TileData* cell : battle.cellsInOrder()) {
        if (cell->selectedForAttack) {
            marked.push_back(cell);
        }
    }
    for (TileData* cell : marked) {
        const std::string name = "cell_" + std::to_string(cell->position.x) + "_" + std::to_string(cell->position.y);
        ASSERT_TRUE(driver.tap(name)) << name;
        bool prepared = cell->preparedForAttack;
        for (const auto& unit : battle.getUnits()) {
            prepared = prepared || (unit->position == cell->position && unit->preparedForAttack);
        }
        EXPECT_TRUE(prepared) << name << " ignored the tap";
        EXPECT_FALSE(battle.selectedActor()->bIsInAction) << name << ": a first tap only previews";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryShippedSetUp, ::testing::ValuesIn(shippedSetUps()),
                         [](const ::testing::TestParamInfo<ShippedSetUp>& info) { return info.param.name; });

TEST_F(BattleRulesRoad, ARobberyTakenUpAgainShowsTheContainersChances)
{
    const Record setUp = {{"map", "7"},
                          {"gameType", "robberMode"},
                          {"tiles", Record::array({{{"id", "stockKontainer_1"}, {"params", {{"position", "4,2"}}}}})},
                          {"enemies", {{"zavr", Record::array({{{"id", "1"}, {"params", {{"position", "6,5"}}}}})}}}};
    std::shared_ptr<GameEvent> event = battlescene::battleEvent(setUp);
    auto scene = battlescene::open(event);
    driver.frames(2);
    ASSERT_TRUE(scene);
    battlescene::placeSquad(*scene);
    ASSERT_TRUE(scene->model()->isResumed()) << "the begun battle is written into its event";
    scene.reset();
    engine::scenes::removeScene(BattleView::kPath);
    driver.frames(2);

    scene = battlescene::open(event);
    driver.frames(2);
    ASSERT_TRUE(scene);
    TileData* box = scene->model()->tileAtPosition({4, 2});
    ASSERT_TRUE(box && box->view);
    const auto* view = dynamic_cast<GridObjectView*>(box->view.get());
    ASSERT_TRUE(view && view->unitInfo);
    bool chance = false;
    for (const auto& child : view->unitInfo->children()) {
        chance = chance || child->name == "hpResponse";
    }
    EXPECT_TRUE(chance) << "the robbery's chance stands on the container";
}

TEST_F(BattleRulesRoad, ARobberRobsUntilTheAlarmAndWithdrawsByItsDialogueWithTheLootSaved)
{
    const size_t containers = stockCount("containers");
    const size_t reagents = stockCount("reagents");
    auto scene =
        openPlaced({{"map", "7"},
                    {"gameType", "robberMode"},
                    {"tiles", Record::array({{{"id", "stockKontainer_1"}, {"params", {{"position", "4,2"}}}},
                                             {{"id", "stockKontainer_1"}, {"params", {{"position", "4,4"}}}},
                                             {{"id", "freezeKontainer_1"}, {"params", {{"position", "5,3"}}}}})},
                    {"enemies", {{"zavr", Record::array({{{"id", "1"}, {"params", {{"position", "6,5"}}}}})}}}});
    ASSERT_TRUE(scene);
    BattleViewModel& battle = *scene->model();
    const auto enemy = battle.getUnits(UnitOwners::enemy).front();
    // What each robbery took, by the container's type.
    std::map<std::string, size_t> robbed;
    // Next to a container the robber robs it, else it walks to the free cell nearest the first container left.
    for (int step = 0; step < 60 && !battle._gameIsPaused; ++step) {
        TileActor* robber = battle.selectedActor();
        if (!robber || robber->owner != UnitOwners::me || robber->bIsInAction) {
            driver.advanceMs(500);
            continue;
        }
        const auto left = battle.robberContainers();
        ASSERT_FALSE(left.empty());
        std::map<TileData*, std::string> types;
        for (TileData* cell : left) {
            types[cell] = cell->tileType->name;
        }
        const int64_t before = battle._robberContainers;
        if (std::any_of(left.begin(), left.end(), [](const TileData* cell) { return cell->selectedForAttack; })) {
            ASSERT_TRUE(driver.tap("battle.robber"));
        } else {
            TileData* walk = nullptr;
            const auto distance = [&left](const TileData* cell) {
                return BattleViewModel::getDistanceFromPointToPoint(cell->position, left.front()->position);
            };
            for (TileData* cell : battle.cellsInOrder()) {
                if (cell->selectedForMovement && !battle.otherUnitInTile(*cell) &&
                    (!walk || distance(cell) < distance(walk))) {
                    walk = cell;
                }
            }
            ASSERT_TRUE(walk);
            ASSERT_TRUE(tapCell(*walk));
        }
        driver.advanceMs(2000);
        for (const auto& [cell, type] : types) {
            robbed[type] += battle._robberContainers > before && cell->died ? 1 : 0;
        }
    }
    ASSERT_TRUE(battle._gameIsPaused) << "the alarm opened its dialogue";
    EXPECT_TRUE(battle.robberContainers().empty()) << "what was not robbed is blown up";
    EXPECT_EQ(enemy->position, (GridPosition{6, 5})) << "the enemy slept throughout";
    EXPECT_EQ(static_cast<size_t>(battle._robberContainers), robbed["stockKontainer_1"] + robbed["freezeKontainer_1"]);
    EXPECT_GE(battle._robberContainers, 1) << "the seeded robber takes something before the alarm";
    driver.advanceMs(1100);
    // The deviation: away with what was robbed.
    ASSERT_TRUE(driver.tap("answer_1"));
    driver.advanceMs(1500);
    ASSERT_EQ(battle.finishRequests.size(), 1u);
    EXPECT_EQ(battle.finishRequests[0].transition, "battleFinishDeviation");
    EXPECT_NE(engine::scenes::currentSceneName(), BattleView::kPath);
    scene.reset();
    reloaded();
    // Each robbed stock container gave an ore container, the freezer reagents.
    EXPECT_EQ(stockCount("containers"), containers + robbed["stockKontainer_1"]);
    EXPECT_EQ(stockCount("reagents") > reagents, robbed["freezeKontainer_1"] > 0);
}

// The first planet of the generated system held by an enemy; the player is put on it.
std::shared_ptr<GeneratedPlanet> generatedEnemyPlanet()
{
    battletest::moveTo({{"planetSystemId", "0"}});
    auto cursor = GameModel::instance().getGalaxy();
    for (const auto& [id, body] : *cursor->planets) {
        auto planet = std::dynamic_pointer_cast<GeneratedPlanet>(body);
        if (planet && planet->enemy() && engine::getString(planet->customParams(), "planetType") != "blackhole") {
            battletest::moveTo({{"planetSystemId", "0"}, {"planetId", id}});
            return planet;
        }
    }
    return nullptr;
}

TEST_F(BattleRulesRoad, AGeneratedPlanetsBattleWithAShipShotAndARepairPaidIsWonAndLeftByTheTakeOff)
{
    auto planet = generatedEnemyPlanet();
    ASSERT_TRUE(planet);
    // Both stores full, as far as the ship holds.
    GameModel& model = GameModel::instance();
    for (const char* name : {"bombs", "metals"}) {
        spacegame::setResource(name, model.mainResourceCapacity(ResourceTypes::type("features", name)));
    }
    const double bombsAtTheStart = resource("bombs");
    auto scene = openPlaced(planet->generateArmyParams());
    ASSERT_TRUE(scene);
    BattleViewModel& battle = *scene->model();
    ASSERT_TRUE(battle.tileUnitShip);
    for (int i = 0; i < 20 && !battle.activeMolly; ++i) {
        driver.advanceMs(200);
    }
    ASSERT_TRUE(battle.activeMolly) << "the first round opens with the ship's phase";
    driver.advanceMs(1000);

    // The gun at the first enemy in reach: the first tap previews, the second fires, paid in bombs.
    ASSERT_TRUE(driver.tap("battle.gun"));
    TileData* aim = markedAt(battle, UnitOwners::enemy);
    ASSERT_TRUE(aim);
    const double gun = battle.tileUnitShip->gunPrice();
    ASSERT_GT(gun, 0);
    ASSERT_TRUE(tapCell(*aim));
    // A pressed button takes no press for a moment.
    driver.advanceMs(500);
    ASSERT_TRUE(tapCell(*aim));
    driver.advanceMs(3000);
    EXPECT_FALSE(battle.activeMolly);
    EXPECT_EQ(resource("bombs"), bombsAtTheStart - gun);

    // A crew member's armour wears down; the next round's repair restores it for metals.
    const auto worn = battle.getUnits(UnitOwners::me).front();
    HpValues less;
    less.kHpArmor = worn->maxHp().kHpArmor.value_or(0) - 4;
    worn->setHp(less);
    ASSERT_TRUE(battlescene::playUntil(*scene, driver, [&battle] { return battle._turns >= 1; }));
    ASSERT_TRUE(battle.activeMolly);
    driver.advanceMs(1000);
    const double price = battle.calculateShipRepairWeapon().totalForArmor;
    ASSERT_GT(price, 0);
    const double metals = resource("metals");
    ASSERT_TRUE(driver.tap("battle.repair"));
    driver.advanceMs(3000);
    EXPECT_EQ(resource("metals"), metals - price);
    EXPECT_FALSE(battle.activeMolly);

    // The enemies are worn to their last life point, the squad is shielded, and the taps win.
    battlescene::weaken(*scene, UnitOwners::enemy);
    for (const auto& unit : battle.getUnits(UnitOwners::me)) {
        unit->addToCurrentTilesDamageData({{"option", "protected"}, {"turns", 99}});
    }
    ASSERT_TRUE(battlescene::playToTheEnd(*scene, driver));
    ASSERT_TRUE(battlescene::closeResult(*scene, driver));
    ASSERT_EQ(battle.finishRequests.size(), 1u);
    EXPECT_EQ(battle.finishRequests[0].winner, UnitOwners::me);
    const double bombs = resource("bombs");
    const double metalsLeft = resource("metals");
    EXPECT_EQ(engine::scenes::currentSceneName(), ShuttleLandingView::kPath) << "the take-off";
    EXPECT_TRUE(engine::getBool(planet->customParams(), "enemyWas"));
    scene.reset();
    planet.reset();

    // The ship and the main resources with the prices paid were saved.
    GameModel& again = reloaded();
    EXPECT_TRUE(again.getShip());
    EXPECT_EQ(resource("bombs"), bombs);
    EXPECT_EQ(resource("metals"), metalsLeft);
}

TEST_F(BattleRulesRoad, ABattleLostToTheEnemysMovesSendsThePlayerHome)
{
    ASSERT_TRUE(generatedEnemyPlanet());
    auto scene = openPlaced({{"map", "7"},
                             {"enemies",
                              {{"zavr", Record::array({{{"id", "3"}, {"params", {{"position", "4,2"}}}},
                                                       {{"id", "3"}, {"params", {{"position", "4,4"}}}}})}}}});
    ASSERT_TRUE(scene);
    BattleViewModel& battle = *scene->model();
    battlescene::weaken(*scene, UnitOwners::me);
    // The player only waits; the enemy's own moves decide the battle.
    ASSERT_TRUE(battlescene::playToTheEnd(*scene, driver, battlescene::Play::waitOnly));
    ASSERT_TRUE(battlescene::closeResult(*scene, driver));
    ASSERT_EQ(battle.finishRequests.size(), 1u);
    EXPECT_EQ(battle.finishRequests[0].winner, UnitOwners::enemy);
    EXPECT_EQ(engine::scenes::currentSceneName(), "GameViews.PlanetView");
    const Record location = GameModel::instance().spaceLocation();
    EXPECT_EQ(engine::getString(location, "planetSystemId"), "1");
    EXPECT_EQ(engine::getString(location, "planetId"), "2");
}

} // namespace
