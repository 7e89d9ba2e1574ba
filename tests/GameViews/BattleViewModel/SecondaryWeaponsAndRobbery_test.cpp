// Special actions by kind, the radiation ground after a blast, and robber mode: chances, loot, the alarm and
// the end it leads to.

#include "BattleFixture.hpp"

#include "BusinessLayer/GameObjects/GameShip.hpp"

#include <engine/log.hpp>

namespace {

using battle::UnitOwners;
using engine::Record;

// Base for the special-action tests. A test places a unit with crew, hands it to begin, which adds
// an enemy and starts the unit's turn, and then presses a slot through onActionSpec. Parts of one
// test that need a clean field call open again before placing their units.
class Specials : public BattleFixture {
protected:
    void SetUp() override
    {
        BattleFixture::SetUp();
        open();
    }
    std::shared_ptr<TileUnit> crew(GridPosition at)
    {
        auto made = add(UnitOwners::me, "spacesuits", "1", at, 9);
        battletest::setFeature(*made->unit, "speed", 2);
        return made;
    }
    std::shared_ptr<TileUnit> begin(std::shared_ptr<TileUnit> unit)
    {
        add(UnitOwners::enemy, "zavr", "1", {6, 5}, 1);
        // The unit is selected by assignment and its turn started by hand, without beginGame, so
        // the round's order plays no part in these tests.
        battle->_selectedUnit = unit;
        unit->startTurn();
        return unit;
    }
};

TEST_F(Specials, TheFourKindsOfSpecialAct)
{
    // A stance: used at once, its status on, the turn passed on.
    auto guard = begin(crew({2, 2}));
    TileWeapon& stance = addSpecial(*guard, "18");
    EXPECT_TRUE(battle->onActionSpec(1));
    EXPECT_EQ(stance.activatedCount, 1);
    EXPECT_TRUE(guard->hasTileDamageDataOption("defense").value);
    EXPECT_NE(battle->_selectedUnit, guard);

    // A blast at the own cell: previewed, and put aside by a second call with slot 1 back in use.
    open();
    auto bomber = begin(crew({3, 3}));
    // Placed after begin has already started the bomber's turn, so the neighbour counted below
    // must come from a search made later than the turn start. The enemy at 6,5 is too far away to
    // be counted.
    crew({3, 4});
    addSpecial(*bomber, "29");
    EXPECT_TRUE(battle->onActionSpec(1));
    EXPECT_TRUE(battle->tileAtPosition({3, 3})->selectedForAttack);
    EXPECT_TRUE(bomber->preparedForAttack);
    EXPECT_EQ(bomber->neighbours.size(), 1u) << "the crew member beside it";
    // The result tells whether the special is now in use, not whether the press had an effect:
    // this call returns false and still clears the mark and changes the weapon.
    EXPECT_FALSE(battle->onActionSpec(1));
    EXPECT_FALSE(battle->tileAtPosition({3, 3})->selectedForAttack);
    EXPECT_EQ(bomber->tileWeapon, bomber->tileWeaponStandarts.front().get());

    // An aimed special: its targets marked; pressed again it goes back to the standard weapon.
    open();
    auto thrower = begin(crew({3, 3}));
    add(UnitOwners::enemy, "zavr", "1", {5, 3}, 1);
    addSpecial(*thrower, "7");
    EXPECT_TRUE(battle->onActionSpec(1));
    EXPECT_EQ(thrower->getCurrentWeapon()->id(), "7");
    EXPECT_TRUE(battle->tileAtPosition({5, 3})->selectedForAttack);
    EXPECT_FALSE(battle->onActionSpec(1));
    EXPECT_EQ(thrower->tileWeapon, thrower->tileWeaponStandarts.front().get());

    // A missing slot and a busy unit answer false and change nothing.
    EXPECT_FALSE(battle->onActionSpec(3));
    // The press before this one put the special away, so another press would take it up again. The
    // false below therefore comes from the busy flag alone.
    thrower->bIsInAction = true;
    EXPECT_FALSE(battle->onActionSpec(1));
}

TEST_F(Specials, AStingingIglunReadiesItsBlastWhenSelected)
{
    auto iglun = add(UnitOwners::me, "iglun", "1", {3, 3}, 9);
    // The slot has to be filled before selectUnit, because the selection itself readies the blast
    // here; the test never calls onActionSpec.
    addSpecial(*iglun, "32");
    add(UnitOwners::enemy, "zavr", "1", {4, 3}, 1);
    battle->_selectedUnit = iglun;
    iglun->selectUnit();
    EXPECT_EQ(iglun->getCurrentWeapon()->id(), "32");
    EXPECT_TRUE(battle->tileAtPosition({3, 3})->selectedForAttack);
    EXPECT_TRUE(iglun->preparedForAttack);
    EXPECT_EQ(view->menus.back().unit, iglun.get());
    EXPECT_EQ(view->menus.back().show, true);
}

TEST_F(Specials, RadiationGroundTakesOnlyTheGrassAroundTheBlast)
{
    // Two cells next to the blast's centre get a ground other than grass, so one blast shows both
    // outcomes side by side.
    open({{"tiles", Record::array({{{"id", "mountain_0"}, {"params", {{"position", "2,1"}}}},
                                   {{"id", "kontainer_1"}, {"params", {{"position", "1,2"}}}}})}});
    // Views must be attached before the ground changes: the redraw checked below is recorded by
    // the cell's own view.
    view->attachViews();
    // Radius 1 around 1,1 takes in the diagonal, so 2,2 changes, while 3,3 is two cells away and
    // stays grass.
    battle->changeTileDataToDamageGroup({1, 1}, 1, "radiation");
    std::map<std::string, std::string> types;
    for (TileData* cell : battle->cellsInOrder()) {
        types[battle::gridPositionText(cell->position)] = cell->tileType->name;
    }
    EXPECT_EQ(types["1,1"], "radiation");
    EXPECT_EQ(types["2,2"], "radiation");
    EXPECT_EQ(types["2,1"], "mountain_0");
    EXPECT_EQ(types["1,2"], "kontainer_1");
    EXPECT_EQ(types["3,3"], "grass");
    auto* redrawn = dynamic_cast<battletest::PointView*>(battle->tileAtPosition({2, 2})->view.get());
    ASSERT_TRUE(redrawn);
    EXPECT_EQ(redrawn->redrawnTypes, std::vector<bool>{true}) << "faded in";
    // Capturing starts only after the first change, so the single line counted belongs to the
    // "lava" call, which leaves its centre cell as it was.
    engine::LogCapture log;
    battle->changeTileDataToDamageGroup({4, 4}, 1, "lava");
    EXPECT_EQ(battle->tileAtPosition({4, 4})->tileType->name, "grass");
    EXPECT_EQ(log.lines().size(), 1u);
}

Record tile(const std::string& id, const std::string& position)
{
    return {{"id", id}, {"params", {{"position", position}}}};
}

// Base for the robber-mode tests. SetUp lays out three containers with different risks and start
// puts the robber at 3,2, beside the one at 3,3, then begins the game. Tests fix the outcome with
// seedFor just before they rob.
class Robbery : public BattleFixture {
protected:
    void SetUp() override
    {
        BattleFixture::SetUp();
        start({tile("stockKontainer_1", "3,3"), tile("stockKontainer_2", "4,4"), tile("freezeKontainer_1", "5,2")});
    }
    void start(const std::vector<Record>& tiles)
    {
        Record list = Record::array();
        for (const Record& t : tiles) {
            list.push_back(t);
        }
        open({{"gameType", "robberMode"}, {"tiles", list}});
        view->attachViews();
        robber = add(UnitOwners::me, "spacesuits", "1", {3, 2}, 9);
        battletest::setFeature(*robber->unit, "speed", 3);
        add(UnitOwners::me, "spacesuits", "1", {1, 1}, 3);
        // The enemy is added with 20 against the robber's 9, yet the tests find the robber
        // selected from the start and after each move.
        sleeper = add(UnitOwners::enemy, "zavr", "1", {6, 5}, 20);
        // The first call ran when only the cells existed; this one follows the adding of the three
        // units.
        view->attachViews();
        battle->beginGame();
    }
    // Seeds the random draws so that the next robbery succeeds or fails at that chance.
    uint32_t seedFor(bool success, double chance)
    {
        for (uint32_t seed = 1; seed < 1000; ++seed) {
            engine::seedRandom(seed);
            // A draw from 1 to 100 succeeds when it is at most the chance: at 60, draws 1 to 60
            // succeed and 61 to 100 fail. The seed is of use only if the robbery's own draw is the
            // first one made after this method returns.
            if ((engine::random(1, 100) <= chance) == success) {
                // The trial draw has already moved the generator on, so it is seeded again to make
                // the robbery see the same number.
                engine::seedRandom(seed);
                return seed;
            }
        }
        // Reached when no seed fits, for example a success asked for at chance 0, since the lowest
        // draw is 1.
        ADD_FAILURE() << "no seed";
        return 0;
    }
    std::shared_ptr<TileUnit> robber;
    std::shared_ptr<TileUnit> sleeper;
};

TEST_F(Robbery, ChancesFallTenPointsARobberyLessEachContainersRisk)
{
    struct Case {
        int64_t robbed;
        const char* cell;
        double chance;
    };
    // The chance is 60 less 10 for each container robbed, less the risk of the cell (0 at 3,3, 10
    // at 4,4, 20 at 5,2), and never below 0. With two robbed, 4,4 gives 60 - 20 - 10 = 30; with
    // five robbed, 5,2 would give -10 and is held at 0.
    const Case cases[] = {{0, "3,3", 60}, {1, "3,3", 50}, {2, "3,3", 40}, {2, "4,4", 30},
                          {2, "5,2", 20}, {5, "5,2", 0},  {6, "3,3", 0},  {9, "3,3", 0}};
    for (const Case& c : cases) {
        battle->_robberContainers = c.robbed;
        const auto at = battle::parseGridPosition(c.cell);
        EXPECT_EQ(battle->robberyChance(*battle->tileAtPosition(*at)), c.chance) << c.robbed << " " << c.cell;
    }
    battle->_robberContainers = 1;
    EXPECT_TRUE(battle->updateKontainerResponse());
    auto* shown = dynamic_cast<battletest::PointView*>(battle->tileAtPosition({4, 4})->view.get());
    ASSERT_TRUE(shown);
    // One robbery and risk 10 leave 60 - 10 - 10 = 40, the latest figure sent to the cell's view.
    EXPECT_EQ(shown->shownResponses.back(), 40);
}

TEST_F(Robbery, TheRobberTargetsContainersOnlyAndRobsWithTheTool)
{
    EXPECT_EQ(battle->_selectedUnit, robber);
    ASSERT_TRUE(robber->getCurrentWeapon());
    EXPECT_EQ(robber->getCurrentWeapon()->id(), "14");
    EXPECT_TRUE(battle->tileAtPosition({3, 3})->selectedForAttack) << "the container next to it";
    EXPECT_FALSE(battle->tileAtPosition({6, 5})->selectedForAttack);
    EXPECT_TRUE(battle->tileAtPosition({3, 2})->selectedForMovement);
    EXPECT_FALSE(battle->startMollyTurn()) << "no ship phase in robber mode";
}

TEST_F(Robbery, ASuccessLeavesLootAndGrassAndTheRobberGoesOn)
{
    GameShip& ship = dynamic_cast<GameShip&>(*GameModel::instance().getShip());
    ASSERT_TRUE(ship.stock()->listNamed("containers"));
    // The stock may hold things before the robbery, so its sizes are noted first and later checks
    // count only the growth. A missing reagents list counts as 0.
    const size_t containers = ship.stock()->listNamed("containers")->size();
    const size_t reagents = ship.stock()->listNamed("reagents") ? ship.stock()->listNamed("reagents")->size() : 0;
    seedFor(true, 60);
    ASSERT_TRUE(battle->onActionRobber(battle->tileAtPosition({3, 3})));
    EXPECT_EQ(battle->_robberContainers, 1);
    ASSERT_EQ(view->loots.size(), 1u);
    ASSERT_TRUE(view->loots[0].container);
    ASSERT_EQ(ship.stock()->listNamed("containers")->size(), containers + 1);
    const GameObjectPtr& ore = ship.stock()->listNamed("containers")->back();
    EXPECT_EQ(
        engine::readNumber(ore->getCurrentObjectForOption(ResourceTypes::type("features", "fullness"))->getValue()),
        100);
    const double metals =
        engine::readNumber(ore->getCurrentObjectForOption(ResourceTypes::type("features", "metals"))->getValue())
            .value_or(0);
    // An unreadable amount was turned into 0 above, so it fails this lower bound instead of
    // passing unnoticed.
    EXPECT_GE(metals, 20);
    EXPECT_LE(metals, 40);
    EXPECT_EQ(battle->tileAtPosition({3, 3})->tileType->name, "grass");
    EXPECT_EQ(battle->_selectedUnit, robber);
    EXPECT_EQ(view->count("bombRobberContainers"), 0u);

    // The robber walks on as often as it likes; the sleeping enemy never moves.
    for (GridPosition to : {GridPosition{4, 3}, GridPosition{5, 3}}) {
        battle->onCellReleaseTouch(*battle->tileAtPosition(to));
        run(100);
        EXPECT_EQ(robber->position, to);
        EXPECT_EQ(battle->_selectedUnit, robber);
    }
    EXPECT_EQ(sleeper->position, (GridPosition{6, 5}));

    // The freezer (risk 20) at 50 % less 20.
    seedFor(true, 30);
    ASSERT_TRUE(battle->onActionRobber(battle->tileAtPosition({5, 2})));
    ASSERT_TRUE(ship.stock()->listNamed("reagents"));
    EXPECT_EQ(ship.stock()->listNamed("reagents")->size(), reagents + 2);
    // Food is set to 0 so that the 40 checked below is exactly what the crate gave.
    GameModel::instance().mainResources["food"] =
        Resource::newWithData(ResourceTypes::type("features", "food"), Record{{"value", 0}});
    // The crate (risk 10) at 40 % less 10: main resources.
    seedFor(true, 30);
    ASSERT_TRUE(battle->onActionRobber(battle->tileAtPosition({4, 4})));
    EXPECT_EQ(engine::readNumber(GameModel::instance().mainResources.at("food").getValue()), 40);
    // That was the last one: the alarm with nothing to blow up, and the dialogue at once.
    EXPECT_EQ(view->count("bombRobberContainers"), 0u);
    run(50);
    // The dialogue is looked up by name because its place among the shown views is not fixed here.
    const auto dialog = std::find_if(view->shownViews.begin(), view->shownViews.end(),
                                     [](const auto& shown) { return shown.view == "GameViews.DialogView"; });
    ASSERT_NE(dialog, view->shownViews.end());
    ASSERT_TRUE(dialog->data.objects.count("gameEvent"));
    const auto event = std::any_cast<std::shared_ptr<GameEvent>>(dialog->data.objects.at("gameEvent"));
    EXPECT_EQ(engine::getString(event->data(), "dialogId"), "31");
    EXPECT_EQ(engine::getString(event->data(), "conversationId"), "4");
    // Its default answer closes with "finish": after the alarm that is a withdrawal too.
    ASSERT_EQ(battle->finishRequests.size(), 1u);
    EXPECT_EQ(battle->finishRequests[0].transition, "battleFinishDeviation");
}

TEST_F(Robbery, AFailureBlowsUpTheRestWithoutLootAndTheDialogueEndsTheBattle)
{
    // The blast is made to last 1000 ms: after 900 ms no dialogue may be open, and after 1100 ms
    // there must be one. Held dialogues stay unanswered until the test closes this one itself.
    view->delays["bomb"] = 1000;
    view->holdDialogs = true;
    seedFor(false, 60);
    const size_t loots = view->loots.size();
    // The call returns true although the robbery fails; the result says that the attempt took
    // place, not that it paid off.
    ASSERT_TRUE(battle->onActionRobber(battle->tileAtPosition({3, 3})));
    EXPECT_EQ(view->count("bombRobberContainers"), 1u);
    EXPECT_EQ(view->loots.size(), loots) << "no loot";
    run(900);
    EXPECT_TRUE(view->shownViews.empty());
    run(200);
    ASSERT_EQ(view->shownViews.size(), 1u);
    EXPECT_TRUE(battle->robberContainers().empty()) << "all three blown up";
    // A failed attempt is not counted among the robbed containers.
    EXPECT_EQ(battle->_robberContainers, 0);
    EXPECT_FALSE(battle->onActionRobber(battle->tileAtPosition({4, 4}))) << "nothing left to rob";

    // Closing without a flag still ends it as a withdrawal.
    gameui::ViewResult closed;
    closed.fromView = "GameViews.DialogView";
    battle->handleViewResult(closed);
    ASSERT_EQ(battle->finishRequests.size(), 1u);
    EXPECT_EQ(battle->finishRequests[0].transition, "battleFinishDeviation");
}

TEST_F(Robbery, ARobbersAttackRobsAndTheBusyRobberIsRefused)
{
    view->delays["robber"] = 400;
    seedFor(true, 60);
    // One touch is enough to rob, with no preview before it. The 400 ms delay keeps the robber
    // busy, so the second request is refused, and the count of 1 below shows it was not kept for
    // later.
    battle->onCellReleaseTouch(*battle->tileAtPosition({3, 3}));
    EXPECT_TRUE(robber->bIsInAction);
    EXPECT_FALSE(battle->onActionRobber(battle->tileAtPosition({3, 3})));
    run(450);
    EXPECT_FALSE(robber->bIsInAction);
    EXPECT_EQ(battle->_robberContainers, 1);
    // With 3,3 emptied, the other two are out of reach from 3,2: 4,4 is two rows off and 5,2 two
    // columns.
    EXPECT_FALSE(battle->onActionRobber(nullptr)) << "no container in reach now";
}

} // namespace
