// The battle's searches and a whole battle on the shipped catalogue, headless: the movement search of every unit of
// a 12-unit battle among obstacles, an attack marking with the line of fire, a seeded battle fought to its end
// through a presenter that calls every completion at once, one automatic decision, and twenty rounds of two
// automatic sides.
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "Utils/Globals.hpp"

#include <engine/random.hpp>
#include <engine/timer.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using battle::UnitOwners;
using engine::Record;

// One object placed on the grid, in the nested form a battle event carries: entry("1", "6,2")
// becomes id "1" with params holding position "6,2", which a unit later reports as GridPosition{6,
// 2}.
Record entry(const std::string& id, const std::string& position)
{
    return {{"id", id}, {"params", {{"position", position}}}};
}

// Six enemies and six units of the player's side among obstacles.
Record setUp()
{
    // The seventeen entries stand on seventeen different cells, the enemies on columns 4 to 6 and
    // the player's units on columns 1 to 3. Two benchmarks lean on this layout: one needs exactly
    // 12 units, another looks for the enemy at 6,2.
    return {{"enemies",
             {{"zavr", Record::array({entry("1", "5,1"), entry("1", "5,3"), entry("2", "5,5"), entry("1", "6,2"),
                                      entry("2", "6,4"), entry("1", "4,3")})}}},
            {"gen_army",
             {{"zavr", Record::array({entry("1", "1,1"), entry("1", "1,3"), entry("3", "1,5"), entry("2", "2,2"),
                                      entry("2", "2,4"), entry("1", "3,3")})}}},
            {"tiles", Record::array({entry("mountain_0", "3,1"), entry("mountain_1", "3,5"), entry("stones_0", "4,2"),
                                     entry("wall_0", "4,4"), entry("hole_0", "2,3")})}};
}

// Gives a benchmark a fresh model with only the objects manager and the current ship filled in, so
// nothing carries over from the benchmark before. It has to succeed before openBattle is called.
bool startModel()
{
    GameModel::resetInstance();
    resetGlobals();
    GameModel& model = GameModel::instance();
    model.objects = std::make_shared<ManagerObjects>(model.objectPorts());
    GameShipsData ships = model.objects->gameShips();
    // The current id is looked up first, so at() below is reached only with a key that exists.
    if (!ships.ships.count(ships.currentId)) {
        return false;
    }
    model.objects->ship = ships.ships.at(ships.currentId);
    return true;
}

// Opens the battle of setUp without starting it: the map, then the player's units, then the
// enemy's. Callers that need turns call beginGame themselves.
std::unique_ptr<BattleViewModel> openBattle()
{
    auto battle = std::make_unique<BattleViewModel>(GameEvent::newWithData({{"t", "battle"}, {"params", setUp()}}));
    battle->createTileMap();
    battle->createUnitsPlayer(UnitOwners::me);
    battle->createUnitsPlayer(UnitOwners::enemy);
    return battle;
}

void BM_MovementSearchPerUnit(benchmark::State& state)
{
    if (!startModel()) {
        state.SkipWithError("the start ship cannot be built");
        return;
    }
    auto battle = openBattle();
    // The throughput below is counted in units, so a battle with a unit missing would give a
    // figure that cannot be compared.
    if (battle->_units.size() != 12) {
        state.SkipWithError("the battle has not 12 units");
        return;
    }
    for (auto _ : state) {
        for (const auto& unit : battle->_units) {
            benchmark::DoNotOptimize(unit->markPossibleAction(MarkParams::move(false)));
            // Marks are cleared after each unit, so every search starts on an unmarked grid and
            // not on the reach of the unit before.
            battle->clearAllMarks();
        }
    }
    // One item is one unit's search: 100 iterations count as 1200 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(battle->_units.size()));
    // The battle goes first, so that its destructor still runs while the model instance exists.
    battle.reset();
    GameModel::resetInstance();
}
BENCHMARK(BM_MovementSearchPerUnit)->Unit(benchmark::kMicrosecond);

void BM_AttackMarkingWithBarriers(benchmark::State& state)
{
    if (!startModel()) {
        state.SkipWithError("the start ship cannot be built");
        return;
    }
    auto battle = openBattle();
    auto shooter = battle->getUnits(UnitOwners::me).front();
    auto target = battle->getUnits(UnitOwners::enemy).front();
    for (auto _ : state) {
        // The pair stays the same for the whole run, and nobody moves or is hurt, so each
        // iteration repeats the same marking and the same line of fire.
        benchmark::DoNotOptimize(shooter->markPossibleAction(MarkParams::attack(false)));
        shooter->calculateBarriers(*target, true);
        battle->clearAllMarks();
    }
    battle.reset();
    GameModel::resetInstance();
}
BENCHMARK(BM_AttackMarkingWithBarriers)->Unit(benchmark::kMicrosecond);

// Both sides fight by the same rule: shoot the first target marked, else walk towards the other side and shoot,
// else skip. The game type that steers every unit as the player's marks the enemy's targets too.
void BM_WholeSeededBattle(benchmark::State& state)
{
    if (!startModel()) {
        state.SkipWithError("the start ship cannot be built");
        return;
    }
    int64_t rounds = 0;
    for (auto _ : state) {
        // Seeding inside the loop, before the battle is opened, makes each iteration replay the
        // same random sequence and so the same fight.
        engine::seedRandom(7);
        auto battle = openBattle();
        battle->_gameType = battle::gameType("multy");
        battle->beginGame();
        // One pass is one action of the selected unit. The guard caps a fight that never finishes
        // at 5000 passes.
        for (int guard = 0; guard < 5000 && !battle->_gameFinished; ++guard) {
            // Gives null when nothing is selected or when the selected actor is not a grid unit;
            // the fight then stops there.
            auto* unit = dynamic_cast<TileUnit*>(battle->selectedActor());
            if (!unit) {
                break;
            }
            // Reads the attack marks already on the cells; the first in cell order wins, and
            // nullptr means no target is in reach.
            const auto firstMarked = [&battle]() -> TileData* {
                for (TileData* cell : battle->cellsInOrder()) {
                    if (cell->selectedForAttack) {
                        return cell;
                    }
                }
                return nullptr;
            };
            TileData* target = firstMarked();
            if (!target && !unit->movedThisTurn) {
                TileData* step = nullptr;
                for (TileData* cell : battle->cellsInOrder()) {
                    if (!cell->selectedForMovement || battle->otherUnitInTile(*cell)) {
                        continue;
                    }
                    // The player's side prefers the greatest x, the enemy the smallest. The
                    // comparison is strict, so a tie keeps the earlier cell: for the player,
                    // columns 2, 4, 4 end on the first 4. The first free cell is taken without
                    // comparison, even if it leads backwards.
                    const bool better = !step || (unit->owner == UnitOwners::me ? cell->position.x > step->position.x
                                                                                : cell->position.x < step->position.x);
                    step = better ? cell : step;
                }
                if (step) {
                    unit->calculateMovementPath(*step);
                    unit->popStepAndAnimate({});
                    // Attack marks are set anew from the cell the unit has walked to, and the
                    // search for a target is repeated on them.
                    unit->markPossibleAction(MarkParams::attack());
                    target = firstMarked();
                }
            }
            if (target) {
                unit->doMarkedAttack(*target);
                unit->doMarkedAttack(*target);
            } else if (!battle->onActionSkipTurn()) {
                break;
            }
        }
        rounds += battle->_turns;
        benchmark::DoNotOptimize(battle->_gameFinished);
        battle.reset();
    }
    // The sum is divided by the iterations: 3 iterations of 10 rounds show 10.
    state.counters["rounds"] = benchmark::Counter(static_cast<double>(rounds), benchmark::Counter::kAvgIterations);
    GameModel::resetInstance();
}
BENCHMARK(BM_WholeSeededBattle)->Unit(benchmark::kMillisecond);

// One decision of an enemy that finds nobody in its first reach: marking, both reaches, the target sort, the path
// and its cut.
void BM_EnemyDecisionStep(benchmark::State& state)
{
    if (!startModel()) {
        state.SkipWithError("the start ship cannot be built");
        return;
    }
    auto battle = openBattle();
    std::shared_ptr<TileUnit> enemy;
    for (const auto& unit : battle->getUnits(UnitOwners::enemy)) {
        if (unit->position == GridPosition{6, 2}) {
            enemy = unit;
        }
    }
    if (!enemy) {
        state.SkipWithError("no enemy at 6,2");
        return;
    }
    enemy->unit->setCurrentValueForOption(Record(1), ResourceTypes::type("features", "speed"));
    // The battle is never begun here, so the enemy is made the selected unit by hand.
    battle->_selectedUnit = enemy;
    for (auto _ : state) {
        // Both flags are lowered so that each iteration decides as at the start of a turn.
        enemy->movedThisTurn = false;
        enemy->attackedThisTurn = false;
        battle->enemyDecisionStep(*enemy, 0);
        benchmark::DoNotOptimize(enemy->steps.movementPath.size());
        // Clean-up stays out of the measured time. Cancelling the timers drops whatever the
        // decision has queued, so it is not carried out later.
        state.PauseTiming();
        engine::timer::cancelAll();
        battle->clearAllMarks();
        state.ResumeTiming();
    }
    // The path is the one left by the last decision; if it is empty, the path and its cut were not
    // measured.
    if (enemy->steps.movementPath.empty()) {
        state.SkipWithError("the enemy found no way");
    }
    battle.reset();
    GameModel::resetInstance();
}
BENCHMARK(BM_EnemyDecisionStep)->Unit(benchmark::kMicrosecond);

// Twenty rounds in which both sides decide by the enemy's rules, in as many seeded battles as it takes (one side
// falls after about ten); every completion comes at once and the clock jumps from wait to wait.
void BM_TwentyAutomaticRounds(benchmark::State& state)
{
    if (!startModel()) {
        state.SkipWithError("the start ship cannot be built");
        return;
    }
    int64_t battles = 0;
    // Kept outside the loop, so the time handed to the timers only rises, across battles and
    // iterations alike.
    double now = 0;
    for (auto _ : state) {
        int64_t played = 0;
        // Seeds start at 11 again in each iteration, so the same series of battles is fought. If
        // the first lasts 12 rounds, the second is stopped at 8.
        for (uint64_t seed = 11; played < 20; ++seed) {
            engine::seedRandom(seed);
            // Timers of the previous battle, already destroyed, must not fire during this one.
            engine::timer::cancelAll();
            auto battle = openBattle();
            battle->beginGame();
            for (int guard = 0; guard < 20000 && !battle->_gameFinished && played + battle->_turns < 20; ++guard) {
                auto* unit = dynamic_cast<TileUnit*>(battle->selectedActor());
                if (!unit) {
                    break;
                }
                // Only the player's units are decided here; the enemy's turns advance through the
                // timers run below. A unit still in action is left to finish.
                if (unit->owner == UnitOwners::me && !unit->bIsInAction) {
                    // The count tells a unit that stayed selected from one that was selected
                    // again, which the pointer alone cannot. If nothing new was selected and the
                    // unit has both moved and attacked, it is unselected by hand so that the
                    // battle can go on.
                    const uint64_t selection = battle->selectionCount();
                    battle->enemyDecisionStep(*unit, 0);
                    if (battle->selectionCount() == selection && battle->selectedActor() == unit &&
                        !unit->bIsInAction && unit->movedThisTurn && unit->attackedThisTurn) {
                        battle->unselectUnit();
                    }
                }
                now += 1000;
                engine::timer::runDue(now);
            }
            // A battle that ends with no turn counted still adds one, otherwise the seed loop
            // might never reach 20.
            played += std::max<int64_t>(1, battle->_turns);
            ++battles;
            benchmark::DoNotOptimize(battle->_gameFinished);
        }
    }
    engine::timer::cancelAll();
    state.counters["battles"] = benchmark::Counter(static_cast<double>(battles), benchmark::Counter::kAvgIterations);
    GameModel::resetInstance();
}
BENCHMARK(BM_TwentyAutomaticRounds)->Unit(benchmark::kMillisecond);

} // namespace
