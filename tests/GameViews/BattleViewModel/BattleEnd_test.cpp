// The battle's end: casualties into trophies, survivors' counters, immortals, the rewards of a win, the costs of a
// lost home attack, the ways out, and a settlement that runs once.

#include "BattleFixture.hpp"
#include "support/KillAtWrite.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/gameui/WeaponInfoIcon.hpp"

#include <engine/log.hpp>

namespace {

using battle::UnitOwners;
using engine::Record;

// The cast is to a reference, so a ship of another type throws instead of giving null.
GameShip& ship()
{
    return dynamic_cast<GameShip&>(*GameModel::instance().getShip());
}

// Hands out the live list by reference, so clearing it changes the ship itself. The name must be
// one that the stock knows.
ObjectList& stockList(const char* name)
{
    return *ship().stock()->listNamed(name);
}

double mainResource(const char* name)
{
    return engine::asNumber(GameModel::instance().mainResources.at(name).getValue());
}

// A unit without the counter gives 0, the same as one whose counter stands at 0.
double missionOf(GameObject& unit, const char* name)
{
    Resource* value = unit.getCurrentObjectForOption(ResourceTypes::type("missions", name));
    return value ? engine::asNumber(value->getValue()) : 0;
}

class BattleEnd : public BattleFixture {
protected:
    void SetUp() override
    {
        BattleFixture::SetUp();
        open();
    }
    // The same live object goes into the ship's stock and into the battle, so a test can follow
    // what the settlement does to it in the stock lists. Families other than spacesuits are filed
    // under partners.
    std::shared_ptr<TileUnit> crew(const std::string& family, const std::string& id, GridPosition at)
    {
        auto live = battletest::liveUnit(family, id);
        const char* list = family == "spacesuits" ? "spacesuits" : "partners";
        ship().stock()->addObjectForOption(live, ResourceTypes::type("stock", list));
        auto unit = battle->createTileUnit(UnitOwners::me, live);
        unit->setPosition(at.x, at.y);
        battle->_units.push_back(unit);
        return unit;
    }
    void settle(const BattleFinishParams& params) { battle->finishGameWithParams(params); }
};

TEST_F(BattleEnd, AWinBooksTheDeadOfBothSidesAsTrophiesThenTheContainers)
{
    // Emptied first, so that the list holds only the crew this test adds.
    stockList("spacesuits").clear();
    open({{"map", "7"}}, {{"cellPosition", "9,9"}});
    auto lost = crew("spacesuits", "1", {1, 1});
    auto survivor = crew("spacesuits", "2", {1, 2});
    auto immortal = crew("soldiers", "34", {1, 3});
    auto foe = add(UnitOwners::enemy, "zavr", "1", {5, 5});
    lost->died = true;
    foe->died = true;
    immortal->died = true;
    HpValues scratched;
    // Five points below the current life, which is the amount the healLife counter must show after
    // the win.
    scratched.kHpLife = *survivor->getHp().kHpLife - 5;
    survivor->setHp(scratched);
    battle->_collectedContainers.push_back(GameModel::instance().generateContainerWithComponent(Record("1")));
    const size_t trophies = stockList("trophies").size();
    settle({true, UnitOwners::me, std::nullopt});
    ASSERT_EQ(view->results.size(), 1u);
    const BattleResultParams& result = view->results[0];
    // Two dead units and one container, in that order. The immortal soldier is left out although
    // he is flagged as dead, and the trophies list grows by two because the container does not
    // belong there.
    ASSERT_EQ(result.resultItems.size(), 3u);
    EXPECT_EQ(result.resultItems[0], lost->unit);
    EXPECT_EQ(result.resultItems[1], foe->unit);
    EXPECT_EQ(stockList("trophies").size(), trophies + 2);
    EXPECT_EQ(std::count(stockList("spacesuits").begin(), stockList("spacesuits").end(), lost->unit), 0);
    EXPECT_EQ(lost->unit->getCurrentObjectForOption(ResourceTypes::type("features", "armor"))->getValue(), 0);
    EXPECT_EQ(missionOf(*survivor->unit, "healLife"), 5);
    EXPECT_EQ(missionOf(*survivor->unit, "survivedInBattles"), 1);
    EXPECT_EQ(missionOf(*immortal->unit, "survivedInBattles"), 0) << "immortals are never booked";
    EXPECT_EQ(std::count(stockList("partners").begin(), stockList("partners").end(), immortal->unit), 1);
    EXPECT_EQ(event->data()["finishedNotSuccess"], false);
    EXPECT_TRUE(event->finished());
    // Survivors keep the values they had before the battle.
    EXPECT_EQ(survivor->unit->getCurrentObjectForOption(ResourceTypes::type("features", "life"))->getValue(),
              *survivor->maxHp().kHpLife);

    // A retreat answered while the decided end waits changes nothing more.
    settle({std::nullopt, std::nullopt, "battleFinishPanic"});
    EXPECT_EQ(view->results.size(), 1u);
    EXPECT_EQ(stockList("trophies").size(), trophies + 2);
    EXPECT_FALSE(battle->backButtonTapped());
}

TEST_F(BattleEnd, APanicFlightLosesSurvivorsByASeededHalfChance)
{
    stockList("spacesuits").clear();
    open();
    std::vector<std::shared_ptr<TileUnit>> squad;
    // The sixth unit shares the cell (1, 5) with the fifth.
    for (int i = 1; i <= 6; ++i) {
        squad.push_back(crew("spacesuits", "1", {1, i <= 5 ? i : 5}));
    }
    add(UnitOwners::enemy, "zavr", "1", {5, 5});
    // Seeded directly before the settlement, so the same units are lost on every run. The limits
    // only ask that some are lost and some stay; with a fair half chance, all or none of six would
    // happen in 2 of 64 draws.
    engine::seedRandom(5);
    settle({std::nullopt, std::nullopt, "battleFinishPanic"});
    ASSERT_EQ(view->results.size(), 1u);
    const size_t lost = view->results[0].resultItems.size();
    EXPECT_GT(lost, 0u);
    EXPECT_LT(lost, 6u);
    EXPECT_EQ(stockList("spacesuits").size(), 6 - lost);
    for (const auto& unit : squad) {
        const bool gone = std::count(stockList("spacesuits").begin(), stockList("spacesuits").end(), unit->unit) == 0;
        EXPECT_EQ(missionOf(*unit->unit, "survivedInBattles"), gone ? 0 : 1);
    }
    EXPECT_EQ(event->data()["finishedNotSuccess"], true);
    EXPECT_TRUE(event->finished());
    // The way out is taken when the result window reports completion, not by the settlement
    // itself.
    view->results[0].onComplete();
    EXPECT_EQ(view->shownViews.back().view, "GameViews.PlanetView");
}

TEST_F(BattleEnd, AnOrderlyWithdrawalWithoutLossesLeavesAtOnce)
{
    open({{"map", "hangar"}});
    crew("spacesuits", "1", {1, 1});
    settle({std::nullopt, std::nullopt, "battleFinishDeviation"});
    // With nothing lost there is no result to show, so the exit follows directly without waiting
    // for a window to close.
    EXPECT_TRUE(view->results.empty());
    ASSERT_FALSE(view->shownViews.empty());
    EXPECT_EQ(view->shownViews.back().view, "GameViews.SpaceScene");
}

TEST_F(BattleEnd, ALostHomeAttackCostsHalvesAndAProductionBuilding)
{
    GameModel& model = GameModel::instance();
    for (const char* name : {"energy", "metals", "food", "science", "bombs"}) {
        model.mainResources[name].setValue(Record(1));
    }
    // Metals is the one resource large enough to be halved visibly: 9 loses 4 and keeps 5. The
    // others stand at 1, where half rounds down to a loss of 0, so they do not appear in the
    // result.
    model.mainResources["metals"].setValue(Record(9));
    GameModuleBuildings& buildings = *ship().buildings();
    // With the list emptied, the farm added below is the only building that can be lost.
    buildings.allBuildings().clear();
    const auto farm = model.objects->gameBuildings(GameUnitsParams{Record::array({{{"id", "farm_3"}}}), "human"});
    ASSERT_EQ(farm.size(), 1u);
    farm[0]->customParams()["planetId"] = "2";
    farm[0]->customParams()["position"] = "2,2";
    buildings.addObjectForOption(farm[0], farm[0]->unitType());
    open({{"homeattack", true}});
    settle({true, UnitOwners::enemy, std::nullopt});
    ASSERT_EQ(view->results.size(), 1u);
    const BattleResultParams& result = view->results[0];
    EXPECT_TRUE(result.enemyWin);
    ASSERT_EQ(result.resultResources.size(), 1u) << "one unit of energy or science halves to nothing";
    EXPECT_EQ(result.resultResources[0].name(), "metals");
    EXPECT_EQ(mainResource("metals"), 5);
    EXPECT_EQ(mainResource("science"), 1);
    ASSERT_EQ(result.resultBuildings.size(), 1u);
    const auto left = buildings.allBuildings(BuildingsFilter{"2", std::nullopt});
    ASSERT_EQ(left.size(), 1u);
    // The lost building comes back one generation lower, farm_3 as farm_2, on the same planet and
    // at the same position.
    EXPECT_EQ(left[0]->id(), "farm_2");
    EXPECT_EQ(engine::getString(left[0]->customParams(), "position"), "2,2");

    // A generation-1 farm goes without replacement.
    open({{"homeattack", true}});
    buildings.allBuildings().clear();
    const auto small = model.objects->gameBuildings(GameUnitsParams{Record::array({{{"id", "farm_1"}}}), "human"});
    small[0]->customParams()["planetId"] = "2";
    buildings.addObjectForOption(small[0], small[0]->unitType());
    // The battle was opened anew for this second settlement, since one that is already settled
    // ignores further calls.
    settle({true, UnitOwners::enemy, std::nullopt});
    EXPECT_TRUE(buildings.allBuildings(BuildingsFilter{"2", std::nullopt}).empty());
    view->results.back().onComplete();
    EXPECT_EQ(view->shownViews.back().view, "GameViews.PlanetView");
    EXPECT_EQ(engine::getString(model.spaceLocation(), "planetId"), "2");
}

TEST_F(BattleEnd, TheWayOutFollowsTheMapAndThePump)
{
    struct Case {
        const char* map;
        const char* view;
    };
    for (const Case& c : {Case{"graypomp_mars", "GameViews.PlanetView"}, Case{"graypomp", "GameViews.SpaceScene"},
                          Case{"7", "GameViews.PlanetView"}}) {
        // Leaving can change the current location, so every case starts from home again.
        battletest::moveHome();
        open({{"map", c.map}});
        battle->leaveBattle(BattleExit::win);
        ASSERT_FALSE(view->shownViews.empty()) << c.map;
        EXPECT_EQ(view->shownViews.back().view, c.view) << c.map;
    }
    battletest::moveTo({{"planetSystemId", "1"}, {"planetId", "1"}, {"holeIds", true}, {"holeId", "1"}});
    open({{"map", "14"}});
    EXPECT_TRUE(battle->isPompPlanet());
    battle->leaveBattle(BattleExit::win);
    EXPECT_EQ(view->shownViews.back().view, "GameViews.SpaceScene");
    // The exit to space also clears the planet from the saved location, so the ship is no longer
    // on it.
    EXPECT_FALSE(engine::hasField(GameModel::instance().spaceLocation(), "planetId"));
}

TEST_F(BattleEnd, EndDataNamingNothingCostsALineAndChangesNothing)
{
    engine::LogCapture log;
    open({{"map", "7"}}, {{"cellPosition", "9,9"}, {"pompId", "77"}});
    settle({true, UnitOwners::me, std::nullopt});
    // Counts the log lines that contain the piece of text, which lets the test demand exactly one
    // line for the cell and one for the pump.
    const auto mentions = [&log](const std::string& piece) {
        return std::count_if(log.lines().begin(), log.lines().end(),
                             [&piece](const std::string& line) { return line.find(piece) != std::string::npos; });
    };
    EXPECT_EQ(mentions("9,9"), 1);
    EXPECT_EQ(mentions("77"), 1);
    EXPECT_TRUE(loadObject(LoadObjectParams("GamePlanetSystem_1"))) << "the system is saved all the same";

    // A container of an id the catalogue lacks is not collected.
    battle::TileType unknown = *battle::tileType("kontainer_1");
    // The number is changed on a copy of the tile type, so the catalogue entry itself is
    // untouched.
    unknown.containerId = 999;
    TileData box(*battle, unknown, {2, 2});
    log.clear();
    battle->collectContainerOf(box);
    EXPECT_TRUE(battle->_collectedContainers.empty());
    EXPECT_GE(log.lines().size(), 1u);

    // A win with no current planet leaves without the enemy marker.
    battletest::moveTo({{"planetSystemId", "1"}});
    open({{"map", "7"}});
    settle({true, UnitOwners::me, std::nullopt});
    ASSERT_EQ(view->results.size(), 1u);
    view->results[0].onComplete();
    EXPECT_FALSE(view->shownViews.empty());
}

TEST(BattleIcons, WeaponsWithTheirOwnDamageIcon)
{
    // The icon number does not follow the weapon id: 8 keeps its number, while 15 leads to 3 and
    // 20 to 1. A weapon without its own icon gives an empty optional, not a default name.
    EXPECT_EQ(gameui::weaponInfoIcon("8"), "info-damage-8");
    EXPECT_EQ(gameui::weaponInfoIcon("15"), "info-damage-3");
    EXPECT_EQ(gameui::weaponInfoIcon("20"), "info-damage-1");
    EXPECT_EQ(gameui::weaponInfoIcon("2"), std::nullopt);
}

} // namespace

namespace {

// What the next start reads of a battle's end: how many containers the saved stock holds, and whether the saved
// events still hold the unfinished battle at 9,9.
struct BattleFigures {
    size_t containers = 0;
    bool battleOpen = false;
    bool operator==(const BattleFigures&) const = default;
};

BattleFigures savedBattleFigures()
{
    BattleFigures figures;
    // A new ManagerObjects is used to load the ships again, so the figures do not come from the
    // ship the running game holds in memory.
    ManagerObjects fresh(GameModel::instance().objectPorts());
    const GameShipsData ships = fresh.gameShips();
    // The current id is looked up before it is used, and a missing ship, stock or list ends in a
    // count of 0 instead of an exception.
    const auto* saved = ships.ships.count(ships.currentId)
                            ? dynamic_cast<const GameShip*>(ships.ships.at(ships.currentId).get())
                            : nullptr;
    const ObjectList* containers = saved && saved->stock() ? saved->stock()->listNamed("containers") : nullptr;
    figures.containers = containers ? containers->size() : 0;
    const std::optional<Record> events = loadObject(LoadObjectParams("Events"));
    for (const Record& entry : engine::getArray(events.value_or(Record::object()), "events")) {
        const bool ours = engine::getString(engine::getRecord(entry, "initParams"), "cellPosition") == "9,9";
        // One unfinished event at this cell is enough to call the battle open; events at other
        // cells have no say.
        figures.battleOpen = figures.battleOpen || (ours && !engine::getBool(entry, "finished"));
    }
    return figures;
}

} // namespace

// A won battle killed just before each of its writes: the next start has the battle still to fight, or over with
// its containers in the stock, never over with them lost.
TEST_F(BattleEnd, AWinKilledAtEachWriteNeverEndsTheBattleWithoutItsSpoils)
{
    open({{"map", "7"}}, {{"cellPosition", "9,9"}});
    // The ship is written before the snapshot is taken, so every restored start includes its
    // stock.
    GameModel::instance().saveShip();
    const killtest::Snapshot start = killtest::snapshotDocuments();
    const BattleFigures before = savedBattleFigures();
    ASSERT_TRUE(before.battleOpen);
    const auto win = [this] {
        add(UnitOwners::enemy, "zavr", "1", {5, 5})->died = true;
        battle->_collectedContainers.push_back(GameModel::instance().generateContainerWithComponent(Record("1")));
        settle({true, UnitOwners::me, std::nullopt});
    };
    // Kill point 0 lets the win run to its end. This gives the number of writes to go through and
    // the figures of a completed win.
    const killtest::KillRun whole = killtest::runKilledAt(
        0, [] {}, win);
    ASSERT_TRUE(whole.ok);
    const BattleFigures after = savedBattleFigures();
    EXPECT_EQ(after.containers, before.containers + 1);
    EXPECT_FALSE(after.battleOpen);
    // With fewer than two writes there would be no moment between saving the stock and closing the
    // event to examine.
    ASSERT_GE(whole.writes, 2);
    for (int at = 1; at <= whole.writes; ++at) {
        // Each round starts from the same saved documents, so the traces of one kill cannot help
        // or harm the next.
        killtest::restoreDocuments(start);
        const killtest::KillRun run = killtest::runKilledAt(
            at, [] {}, win);
        ASSERT_TRUE(run.ok && run.killed) << at;
        const BattleFigures seen = savedBattleFigures();
        // If the start is n containers and an open battle, three states are accepted: n and open,
        // n + 1 and over, and n + 1 and still open. The state n and over is refused, so the stock
        // has to be saved no later than the finished event.
        EXPECT_TRUE(seen == before || seen == after || (seen.battleOpen && seen.containers == after.containers))
            << "killed before write " << at << " (" << run.file << "): " << seen.containers << " containers, battle "
            << (seen.battleOpen ? "open" : "over");
    }
}
