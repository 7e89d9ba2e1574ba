// Setting a battle up from its event: the squad, the generated army, the enemy with its handicaps, the save into
// the event when the fight begins, the resume from it, and what the set-up does with entries it cannot use.

#include "BattleFixture.hpp"

#include "Utils/FileUtils.hpp"

#include <engine/log.hpp>

namespace {

using battle::UnitOwners;
using engine::Record;

const ResourceType* stockType(const char* name)
{
    return ResourceTypes::type("stock", name);
}

// The reference cast throws if the current ship is not a GameShip, so a broken set-up stops the
// test at once. The result refers to the live stock of the game model, which the fixture resets
// after each test; fetch it again rather than keep it.
GameModuleStock& stock()
{
    return *dynamic_cast<GameShip&>(*GameModel::instance().getShip()).stock();
}

// This is the stock's own list and not a copy: clearing it changes the ship, and a test sees any
// reordering the battle does.
ObjectList& crewList()
{
    return *stock().listNamed("spacesuits");
}

// Gives the ship a crew of `n` spacesuits of the catalogue id "1".
void crewOf(size_t n)
{
    // Partners are cleared too, because they join the player's squad along with the spacesuits and
    // would upset the unit counts.
    crewList().clear();
    stock().listNamed("partners")->clear();
    for (size_t i = 0; i < n; ++i) {
        stock().addObjectForOption(battletest::liveUnit("spacesuits", "1"), stockType("spacesuits"));
    }
}

// No hit points are given, so a unit built from this entry starts with the values of its catalogue
// entry.
Record enemy(const std::string& id, const std::string& position)
{
    return {{"id", id}, {"params", {{"position", position}, {"drawAsEnemy", true}}}};
}

// The presence of the army key does not make a battle a resumed one; its lists must hold
// something. The empty army is also removed from the event, so later code cannot mistake it for a
// save.
TEST_F(BattleFixture, AnArmyOfEmptyListsIsAFreshBattle)
{
    open({{"army", {{"spacesuits", Record::array()}}}, {"enemies", {{"zavr", Record::array({enemy("1", "5,3")})}}}});
    EXPECT_FALSE(battle->isResumed());
    EXPECT_FALSE(event->data()["params"].contains("army"));
}

TEST_F(BattleFixture, AnEmptySquadBeginsAtOnceWithTheGeneratedArmySortedAndSaved)
{
    crewOf(0);
    open({{"gen_army",
           {{"gray", Record::array({{{"id", "1"}, {"params", {{"position", "2,2"}}}},
                                    {{"id", "2"}, {"params", {{"position", "2,4"}}}}})}}},
          {"enemies", {{"zavr", Record::array({enemy("1", "5,3")})}}}});
    battle->createUnitsPlayer(UnitOwners::unittiles);
    battle->createUnitsPlayer(UnitOwners::ship);
    battle->createUnitsPlayer(UnitOwners::me);
    // Generated units bring their positions with them, so there is nothing left for the player to
    // place.
    EXPECT_TRUE(battle->squadPlaced());
    ASSERT_EQ(battle->getUnits(UnitOwners::me).size(), 2u);
    // The test never creates the zavr itself, yet three units stand afterwards: in a fresh battle
    // beginFight builds the enemies. It then sorts the units and saves the event.
    battle->beginFight();
    // Gray "2" answers faster than gray "1" and the zavr.
    ASSERT_EQ(battle->_units.size(), 3u);
    EXPECT_EQ(battle->_units.front()->catalogueId(), "2");
    // Read only after beginFight, since the save rewrites the parameters.
    const Record& saved = event->data()["params"];
    EXPECT_EQ(saved["army"]["gray"].size(), 2u);
    EXPECT_EQ(saved["gen_army"]["gray"].size(), 2u);
    // The army is written in turn order, so gray "2" now precedes gray "1" although the event
    // listed them the other way round.
    EXPECT_EQ(saved["army"]["gray"][0]["id"], "2");
}

TEST_F(BattleFixture, StartingAfterTwoOfFivePlacedLeavesThreeInTheStock)
{
    crewOf(5);
    open({{"enemies", {{"zavr", Record::array({enemy("1", "5,3")})}}}});
    battle->createUnitsPlayer(UnitOwners::me);
    const auto squad = battle->getUnits(UnitOwners::me);
    ASSERT_EQ(squad.size(), 5u);
    // A cell accepts a unit only after selectArrangeTilesForUnit has marked it, so this first
    // attempt is refused even though the cell is free.
    EXPECT_FALSE(battle->placeUnit(*squad[0], *battle->tileAtPosition({1, 1}))) << "not offered";
    auto offered = battle->selectArrangeTilesForUnit(*squad[0]);
    EXPECT_EQ(offered.size(), 15u);
    EXPECT_TRUE(battle->placeUnit(*squad[0], *battle->tileAtPosition({1, 1})));
    offered = battle->selectArrangeTilesForUnit(*squad[1]);
    EXPECT_EQ(offered.size(), 14u) << "a cell with a unit is not offered";
    EXPECT_TRUE(battle->placeUnit(*squad[1], *battle->tileAtPosition({3, 5})));
    // Placing a unit ends the offer and takes the arrange marks off the cells. The next unit needs
    // its own call to selectArrangeTilesForUnit.
    EXPECT_FALSE(battle->tileAtPosition({2, 2})->selectedForPlayerArrange);
    EXPECT_FALSE(battle->squadPlaced());
    // Three units still lack a position, which keeps squadPlaced false. Dropping them from the
    // battle is what lets the fight start with two.
    battle->removeUnplacedUnits();
    EXPECT_TRUE(battle->squadPlaced());
    battle->beginFight();
    EXPECT_EQ(event->data()["params"]["army"]["spacesuits"].size(), 2u);
    // Unplaced units leave the battle but not the ship: two are saved in the army and all five are
    // still in the stock.
    EXPECT_EQ(crewList().size(), 5u);
}

TEST_F(BattleFixture, TheCrewIsSortedInTheStockByCatalogueIdNumbersFirst)
{
    crewOf(0);
    // Added out of order on purpose, so that the order found later can only come from sorting.
    for (const char* id : {"3", "1", "2"}) {
        stock().addObjectForOption(battletest::liveUnit("spacesuits", id), stockType("spacesuits"));
    }
    open();
    battle->createUnitsPlayer(UnitOwners::me);
    std::vector<std::string> ids;
    // Creating the squad sorts the ship's own list in place, and the squad follows the same order.
    for (const auto& live : crewList()) {
        ids.push_back(live->id());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(battle->getUnits(UnitOwners::me).front()->catalogueId(), "1");
}

// The handicap edits the event's enemy list before the units are built. Of grays 1, 28 and 40 only
// 28 is taken out, so the entry at index 1 is then 40.
TEST_F(BattleFixture, TheTurretHandicapTakesTheFirstListedTurretOnly)
{
    open({{"enemies", {{"gray", Record::array({enemy("1", "5,1"), enemy("28", "5,2"), enemy("40", "5,3")})}}},
          {"receivedBattleData", {{"enemy_turrel_-1", true}}}});
    battle->createUnitsPlayer(UnitOwners::enemy);
    const Record& grays = event->data()["params"]["enemies"]["gray"];
    ASSERT_EQ(grays.size(), 2u);
    EXPECT_EQ(grays[1]["id"], "40");

    // With no turret in the list the same handicap changes nothing; it must not fall back to
    // removing an ordinary enemy.
    open({{"enemies", {{"zavr", Record::array({enemy("1", "5,1")})}}},
          {"receivedBattleData", {{"enemy_turrel_-1", true}}}});
    battle->createUnitsPlayer(UnitOwners::enemy);
    EXPECT_EQ(event->data()["params"]["enemies"]["zavr"].size(), 1u);
}

TEST_F(BattleFixture, EnemiesAreScaledByVisitsAndHandicaps)
{
    // The handicap sits in the battle's parameters and the visit count in initParams, and both
    // affect the same armour.
    open({{"enemies", {{"zavr", Record::array({enemy("1", "5,1")})}}},
          {"receivedBattleData", {{"enemy_armor_-10", true}}}},
         {{"pompVisits", 3}});
    battle->createUnitsPlayer(UnitOwners::enemy);
    ASSERT_EQ(battle->_units.size(), 1u);
    // armour 70: min(70 + 70 x 10 % x 2, 140) - 10 % of 70 = 77
    EXPECT_EQ(battle->_units.front()->getHp().kHpArmor, 77);
    // The maximum moves with the current value, so the unit starts the fight at full armour.
    // Taking the 10 % from the scaled 84 instead of the catalogue's 70 would give 75.6, not 77.
    EXPECT_EQ(battle->_units.front()->maxHp().kHpArmor, 77);
}

TEST_F(BattleFixture, AFreshBattleWithTileUnitsBeginsWithTheFirstTileUnit)
{
    crewOf(1);
    open({{"enemies", {{"zavr", Record::array({enemy("3", "5,1")})}}},
          {"unittiles", {{"tiles", Record::array({{{"id", "2"}, {"params", {{"position", "4,4"}}}}})}}}});
    battle->createUnitsPlayer(UnitOwners::unittiles);
    battle->createUnitsPlayer(UnitOwners::me);
    // Only the crew member has been created so far, so it is both the first of _units and the
    // first of the player's units. The offer has to be made before the cell can be used.
    battle->placeUnit(*battle->getUnits(UnitOwners::me)[0], *battle->selectArrangeTilesForUnit(*battle->_units[0])[0]);
    battle->beginFight();
    // Tile units are kept in a list of their own, and its first entry acts before anyone in
    // _units.
    EXPECT_EQ(battle->selectedActor(), battle->_unittiles.front().get());
    EXPECT_EQ(view->started, 1);
}

TEST_F(BattleFixture, TheSaveRewritesTheParametersOnceTheFightBegins)
{
    crewOf(1);
    const Record initParams = {{"cellPosition", "4,3"}};
    open({{"text", "ps1_p2_b1"},
          {"map", "7"},
          {"homeattack", true},
          {"receivedBattleData", {{"enemy_life_-10", true}}},
          {"enemies", {{"zavr", Record::array({enemy("1", "5,3")})}}},
          {"tiles",
           Record::array({{{"id", "hole_0"}, {"params", {{"position", "3,1"}}}},
                          {{"id", "mountain_0"}, {"params", {{"position", "3,2"}, {"hp", {{"kHpArmor", 4}}}}}}})}},
         initParams);
    battle->createUnitsPlayer(UnitOwners::ship);
    battle->createUnitsPlayer(UnitOwners::me);
    auto crew = battle->getUnits(UnitOwners::me).front();
    battle->placeUnit(*crew, *battle->selectArrangeTilesForUnit(*crew).front());
    battle->beginFight();
    const Record& data = event->data();
    const Record& saved = data["params"];
    // The save drops the text and the received handicaps, while the map, the home attack flag and
    // the tiles are carried over.
    EXPECT_FALSE(saved.contains("text"));
    EXPECT_FALSE(saved.contains("receivedBattleData"));
    // initParams stays beside the parameters, not inside them, and is unchanged.
    EXPECT_EQ(data["initParams"], initParams);
    EXPECT_EQ(data["finishedNotSuccess"], true);
    EXPECT_EQ(saved["map"], "7");
    EXPECT_EQ(saved["homeattack"], true);
    EXPECT_EQ(saved["gameType"], "single");
    EXPECT_EQ(saved["turns"], 0);
    // Hit points are written only for a cell that has them: the mountain keeps its 4 and the hole
    // gets no hp entry.
    EXPECT_EQ(saved["tiles"],
              Record::array({{{"id", "hole_0"}, {"params", {{"position", "3,1"}}}},
                             {{"id", "mountain_0"}, {"params", {{"position", "3,2"}, {"hp", {{"kHpArmor", 4}}}}}}}));
    const Record& zavr = saved["enemies"]["zavr"][0];
    EXPECT_EQ(zavr["params"]["position"], "5,3");
    EXPECT_EQ(zavr["params"]["drawAsEnemy"], true);
    // A living unit is saved without the died key at all, so readers must treat its absence as
    // alive.
    EXPECT_FALSE(zavr["params"].contains("died"));
    // The crew member is saved with its unique id, because a resume looks it up in the ship's
    // stock by that id.
    EXPECT_EQ(saved["army"]["spacesuits"][0]["uniqId"], crew->uniqId());
    EXPECT_EQ(saved["currentUnitUniqId"], battle->_units.front()->uniqId());
    // The events file holds the rewritten event.
    const auto written = loadObject(LoadObjectParams("Events"));
    ASSERT_TRUE(written);
    EXPECT_NE(engine::dumpRecord(*written).find("\"currentUnitUniqId\""), std::string::npos);
}

// A resumed battle of one crew member against one zavr carrying a status.
Record resumedSetUp(const std::string& crewUniqId)
{
    // The crew id must belong to a unit in the stock, or the entry is dropped on resume. The hit
    // points differ from the catalogue's, so a test can tell restored values from fresh ones, and
    // the status has 2 in turnsInActive against 3 turns. The current unit is the zavr, "777".
    return {{"army",
             {{"spacesuits",
               Record::array({{{"id", "1"},
                               {"uniqId", crewUniqId},
                               {"params", {{"position", "2,2"}, {"hp", {{"kHpArmor", 5}, {"kHpLife", 9}}}}}}})}}},
            {"enemies",
             {{"zavr", Record::array({{{"id", "1"},
                                       {"uniqId", "777"},
                                       {"params",
                                        {{"position", "5,2"},
                                         {"movedThisTurn", true},
                                         {"hp", {{"kHpArmor", 3}, {"kHpLife", 4}}},
                                         {"currentTilesDamageData",
                                          Record::array({{{"damageData", {{"option", "defense"}, {"turns", 3}}},
                                                          {"turnsInActive", 2}}})}}}}})}}},
            {"turns", 4},
            {"currentUnitUniqId", "777"},
            {"gameType", "single"}};
}

TEST_F(BattleFixture, AResumedBattleRestoresItsStatusesHalfASecondLaterAndASecondResumeKeepsThem)
{
    crewOf(1);
    const std::string crewId = crewList().front()->uniqId();
    open(resumedSetUp(crewId));
    ASSERT_TRUE(battle->isResumed());
    battle->createUnitsPlayer(UnitOwners::ship);
    battle->createUnitsPlayer(UnitOwners::me);
    // The enemies are created explicitly here, and beginFight must not add them again: the count
    // below stays at two.
    battle->createUnitsPlayer(UnitOwners::enemy);
    battle->beginFight();
    ASSERT_EQ(battle->_units.size(), 2u);
    auto zavr = battle->getUnits(UnitOwners::enemy).front();
    EXPECT_EQ(battle->selectedActor(), zavr.get());
    EXPECT_EQ(battle->_turns, 4);
    EXPECT_EQ(zavr->getHp().kHpArmor, 3);
    // The status is held back at first, so the list is empty even though the event carries one.
    EXPECT_TRUE(zavr->currentTilesDamageData.empty());
    // Saved at once: the status still waiting is written as it was saved.
    const Record resaved = event->data()["params"];
    // A save made in this gap must write the waiting status as well, or closing the battle within
    // the first half second would lose it.
    EXPECT_EQ(resaved["enemies"]["zavr"][0]["params"]["currentTilesDamageData"],
              resumedSetUp(crewId)["enemies"]["zavr"][0]["params"]["currentTilesDamageData"]);
    run(300);
    EXPECT_TRUE(zavr->currentTilesDamageData.empty());
    // 300 ms and 250 ms make 550, just past the half second at which the status arrives.
    run(250);
    ASSERT_EQ(zavr->currentTilesDamageData.size(), 1u);
    // The counter continues from its saved value and does not start again.
    EXPECT_EQ(zavr->currentTilesDamageData.front()->turnsInActive, 2);
    EXPECT_EQ(zavr->currentTilesDamageData.front()->option(), "defense");

    // Opened a second time from what the first opening saved.
    battle.reset();
    // Built by hand on the same event, because open() would make a new event and discard what the
    // first opening saved.
    battle = std::make_unique<BattleViewModel>(event);
    view = battletest::RecordingBattleView::installOn(*battle);
    battle->createTileMap();
    battle->createUnitsPlayer(UnitOwners::me);
    battle->createUnitsPlayer(UnitOwners::enemy);
    battle->beginFight();
    run(600);
    zavr = battle->getUnits(UnitOwners::enemy).front();
    // Exactly one status after the second resume: it was neither lost nor doubled by being saved
    // while it waited.
    ASSERT_EQ(zavr->currentTilesDamageData.size(), 1u);
    EXPECT_EQ(zavr->currentTilesDamageData.front()->turnsInActive, 2);
    EXPECT_EQ(battle->getUnits(UnitOwners::me).front()->getHp().kHpLife, 9);
}

// A gray partner is saved under its race "gray" and found again among the partners: a squad of grays alone
// comes back whole from a restart, while a generated army's grays are still rebuilt from their entries.
TEST_F(BattleFixture, AResumedSquadOfGrayPartnersFindsThemAmongThePartners)
{
    crewOf(0);
    // The unit is stocked under "partners" but will be saved under "gray", so the resume cannot
    // simply search the stock list with the name used in the save.
    stock().addObjectForOption(battletest::liveUnit("gray", "1"), stockType("partners"));
    const std::string grayId = stock().listNamed("partners")->front()->uniqId();
    open({{"enemies", {{"zavr", Record::array({enemy("1", "5,3")})}}}});
    battle->createUnitsPlayer(UnitOwners::ship);
    battle->createUnitsPlayer(UnitOwners::me);
    auto gray = battle->getUnits(UnitOwners::me).front();
    battle->placeUnit(*gray, *battle->selectArrangeTilesForUnit(*gray).front());
    battle->beginFight();
    ASSERT_EQ(event->data()["params"]["army"]["gray"].size(), 1u);
    EXPECT_EQ(event->data()["params"]["army"]["gray"][0]["uniqId"], grayId);

    // Each pass saves again in beginFight, so the second restart reads what the first one wrote. A
    // gray lost or duplicated by the resave would show up only then.
    for (int restart = 0; restart < 2; ++restart) {
        battle.reset();
        battle = std::make_unique<BattleViewModel>(event);
        view = battletest::RecordingBattleView::installOn(*battle);
        battle->createTileMap();
        ASSERT_TRUE(battle->isResumed()) << restart;
        battle->createUnitsPlayer(UnitOwners::me);
        battle->createUnitsPlayer(UnitOwners::enemy);
        battle->beginFight();
        const auto squad = battle->getUnits(UnitOwners::me);
        ASSERT_EQ(squad.size(), 1u) << restart;
        EXPECT_EQ(squad.front()->uniqId(), grayId) << restart;
        EXPECT_EQ(event->data()["params"]["army"]["gray"].size(), 1u) << restart;
    }
}

TEST_F(BattleFixture, BadEntriesCostOneLineEachAndTheRestFights)
{
    crewOf(1);
    const std::string crewId = crewList().front()->uniqId();
    Record setUp = resumedSetUp(crewId);
    // The catalogue id is valid but the unique id is not in the stock. Such an entry is dropped
    // and not replaced by a new unit from the catalogue.
    setUp["army"]["spacesuits"].push_back({{"id", "1"}, {"uniqId", "no-such"}, {"params", {{"position", "1,1"}}}});
    setUp["army"]["robots"] = Record::array({{{"id", "1"}, {"params", {{"position", "1,2"}}}}});
    Record& zavrs = setUp["enemies"]["zavr"];
    zavrs.push_back({{"id", "999"}, {"params", {{"position", "5,5"}}}});
    zavrs.push_back({{"id", "1"}, {"params", {{"position", "9,9"}}}});
    zavrs.push_back({{"id", "1"}, {"params", {{"position", "five"}}}});
    // Unlike the entries before it, this one still yields a unit: the position is good, so only
    // the hit points are ignored and the catalogue's armour is used.
    zavrs.push_back({{"id", "1"}, {"params", {{"position", "6,1"}, {"hp", {{"kHpArmor", "x"}}}}}});
    setUp["enemies"]["dragons"] = Record::array({enemy("1", "6,5")});
    setUp["turns"] = "many";
    setUp["gameType"] = "chess";
    setUp["currentUnitUniqId"] = "nobody";
    engine::LogCapture log;
    open(setUp);
    battle->createUnitsPlayer(UnitOwners::me);
    battle->createUnitsPlayer(UnitOwners::enemy);
    battle->beginFight();
    // An unknown game type falls back to "single", and the unreadable round count to 0.
    EXPECT_EQ(battle->_gameType->name, "single");
    EXPECT_EQ(battle->_turns, 0);
    EXPECT_EQ(battle->getUnits(UnitOwners::me).size(), 1u);
    // The two survivors are the original zavr and the one at 6,1, whose armour of 70 is checked
    // next.
    ASSERT_EQ(battle->getUnits(UnitOwners::enemy).size(), 2u);
    EXPECT_EQ(battle->getUnits(UnitOwners::enemy)[1]->getHp().kHpArmor, 70);
    // game type, missing stock unit, unknown race list, unknown id, two bad positions, unknown family, hit points,
    // rounds, current unit
    EXPECT_EQ(log.lines().size(), 10u);
    for (const std::string& line : log.lines()) {
        SCOPED_TRACE(line);
    }
    // Three seconds of automatic turns, to show that the battle goes on with what is left and does
    // not end early.
    run(3000);
    EXPECT_FALSE(battle->_gameFinished);
}

TEST_F(BattleFixture, EnemiesThatAllFailToBuildAreBeatenAtTheFirstTurnsEnd)
{
    crewOf(1);
    open({{"enemies", {{"zavr", Record::array({enemy("999", "5,1")})}}}});
    battle->createUnitsPlayer(UnitOwners::me);
    auto crew = battle->getUnits(UnitOwners::me).front();
    battle->placeUnit(*crew, *battle->selectArrangeTilesForUnit(*crew).front());
    battle->beginFight();
    // An enemy side that came out empty does not end the battle when the fight begins; the outcome
    // is looked at when a turn ends.
    EXPECT_FALSE(battle->_gameFinished);
    EXPECT_TRUE(battle->onActionSkipTurn());
    EXPECT_TRUE(battle->_gameFinished);
    // The finished flag is set at once but the request to close follows later, between 450 and 550
    // ms. Code reacting to the end must not expect both together.
    run(450);
    EXPECT_TRUE(battle->finishRequests.empty());
    run(100);
    ASSERT_EQ(battle->finishRequests.size(), 1u);
    EXPECT_EQ(battle->finishRequests.front().winner, UnitOwners::me);
}

// With neither side present no turn can end, so beginFight itself has to decide the battle.
// Compare the test above, where a crew member is there to take the turn.
TEST_F(BattleFixture, NoUnitAtAllIsDecidedAtOnce)
{
    crewOf(0);
    open();
    battle->createUnitsPlayer(UnitOwners::me);
    battle->beginFight();
    EXPECT_TRUE(battle->_gameFinished);
    run(600);
    // One request and no more, even with time left to run after it.
    EXPECT_EQ(battle->finishRequests.size(), 1u);
}

} // namespace
