// Robber mode: the robber's attempts on the containers with their falling chances, the loot, and the alarm that
// blows up what is left and asks how the battle ends.

#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <algorithm>

namespace {

constexpr double kStartChance = 60;
constexpr double kChanceStep = 10;

// Wraps the record in a one-element array, because the object factory takes lists, and returns the
// first result. Null means there is no game, no object manager or nothing built, and callers have
// to check for it.
GameObjectPtr buildOne(const engine::Record& entry, const std::string& family)
{
    GameModel* game = GameModel::existing();
    if (!game || !game->objects) {
        return nullptr;
    }
    const auto built = game->objects->gameUnits(GameUnitsParams{engine::Record::array({entry}), family});
    return built.empty() ? nullptr : built.front();
}

// The ore container a robbed stock container gives.
GameObjectPtr oreContainer()
{
    GameObjectPtr container = buildOne({{"id", "1"}, {"typeId", "1"}}, "containers");
    if (!container) {
        return nullptr;
    }
    // Finds each feature's type by name, so the amounts below can be listed by key. Minerals,
    // metals and food are drawn anew for each container.
    const auto set = [&container](const char* feature, engine::Record value) {
        container->setCurrentValueForOption(std::move(value), ResourceTypes::type("features", feature));
    };
    set("minerals", std::to_string(engine::random(5, 15)));
    set("metals", std::to_string(engine::random(20, 40)));
    set("food", std::to_string(engine::random(10, 30)));
    set("crash", 0);
    set("fullness", 100);
    set("capacity", engine::Record{{"index", 1}, {"value", 100}});
    return container;
}

// Null when there is no game or the ship is not a GameShip; the cast also passes a null ship
// through.
GameModuleStock* shipStock()
{
    GameModel* game = GameModel::existing();
    auto* ship = game ? dynamic_cast<GameShip*>(game->getShip().get()) : nullptr;
    return ship ? ship->stock() : nullptr;
}

} // namespace

// The chance in percent for one attempt. After two robbed containers the start is 60 - 20 = 40,
// and an added risk of 15 leaves 25. From the sixth container on the start is 0, and the clamp
// keeps the result within 0 to 100 whatever the cell adds.
double BattleViewModel::robberyChance(const TileData& cell) const
{
    const double start = std::max(0.0, kStartChance - kChanceStep * static_cast<double>(_robberContainers));
    return std::clamp(start - static_cast<double>(cell.tileType->addRisk), 0.0, 100.0);
}

// Lists the cells that can still be robbed. destroyRobberContainer takes a cell off this list by
// marking it died.
std::vector<TileData*> BattleViewModel::robberContainers() const
{
    std::vector<TileData*> cells;
    for (TileData* cell : cellsInOrder()) {
        if (cell->tileType->response && !cell->died) {
            cells.push_back(cell);
        }
    }
    return cells;
}

// Shows the present chance on each remaining container and returns false when none is left, which
// robbed takes as the end of the robbery.
bool BattleViewModel::updateKontainerResponse()
{
    const std::vector<TileData*> cells = robberContainers();
    for (TileData* cell : cells) {
        if (cell->view) {
            cell->view->updateResponse(robberyChance(*cell));
        }
    }
    return !cells.empty();
}

// Starts an attempt on the given cell or, when it is null, on the first marked cell within the
// robber's attack range. True means only that the attempt has begun; robbed decides its outcome
// once the scene reports back.
bool BattleViewModel::onActionRobber(TileData* attackedObject)
{
    if (!_selectedUnit || _selectedUnit->bIsInAction) {
        return false;
    }
    TileUnit& robber = *_selectedUnit;
    TileData* target = attackedObject;
    if (!target) {
        for (TileData* cell : getTilesFromPositionToRange(robber.position, static_cast<int>(robber.attackRange()))) {
            if (cell->selectedForAttack) {
                target = cell;
                break;
            }
        }
    }
    if (!target || !target->tileType->response) {
        return false;
    }
    // Blocks a second attempt until the scene calls back, where the flag is lowered before the
    // outcome is worked out.
    robber.bIsInAction = true;
    std::weak_ptr<TileUnit> self = robber.weak_from_this();
    contract().shootRobber(robber, *target, [self, target] {
        const auto unit = self.lock();
        if (!unit) {
            return;
        }
        unit->bIsInAction = false;
        unit->model().robbed(*unit, *target);
    });
    return true;
}

void BattleViewModel::robbed(TileUnit& robber, TileData& cell)
{
    // The battle may have ended, or the container gone, while the shot was playing.
    if (_gameFinished || cell.died) {
        return;
    }
    // With a chance of 40, draws of 1 to 40 succeed and 41 or more raise the alarm. A chance of 0
    // cannot succeed, as the lowest draw is 1.
    if (static_cast<double>(engine::random(1, 100)) > robberyChance(cell)) {
        soundRobberAlarm();
        return;
    }
    // A container yields one kind of loot: the ore container for the named type, otherwise its
    // reagents if it lists any, otherwise its resources. Reagents that cannot be built and unknown
    // resource names are left out.
    RobberLoot loot;
    if (cell.tileType->name == "stockKontainer_1") {
        loot.container = oreContainer();
    } else if (!cell.tileType->reagents.empty()) {
        for (const auto& [id, typeId] : cell.tileType->reagents) {
            if (GameObjectPtr reagent =
                    buildOne({{"id", id}, {"typeId", typeId}, {"params", engine::Record::object()}}, "reagents")) {
                loot.reagents.push_back(std::move(reagent));
            }
        }
    } else {
        for (const auto& [name, amount] : cell.tileType->resources) {
            if (const ResourceType* type = ResourceTypes::type("features", name)) {
                loot.resources.push_back(Resource::newWithData(type, engine::Record{{"value", amount}}));
            }
        }
    }
    contract().collectRobberContainer(loot);
    // Counted before the chances are shown again below, so the remaining containers already
    // display the value lowered by ten.
    ++_robberContainers;
    DamageShowParams shown;
    shown.willDamage = true;
    shown.willKilled = true;
    shown.attackedObject = &cell;
    shown.attacker = &robber;
    contract().doDamageToObject(shown, {});
    destroyRobberContainer(cell);
    robber.selectUnit();
    if (!updateKontainerResponse()) {
        soundRobberAlarm();
    }
}

// Turns the cell into plain grass and marks it died. The colour is updated last, when the new type
// is in place.
void BattleViewModel::destroyRobberContainer(TileData& cell)
{
    cell.clearTileData();
    cell.died = true;
    cell.tileType = battle::tileType("grass");
    cell.kHpArmor.reset();
    cell.updateColorForAction();
}

// Moves the loot into the ship's stock or the main resources and announces each kind. Containers
// and reagents need a stock, resources only a game. The ship is saved once at the end, after all
// additions, so the save includes them.
void BattleViewModel::storeRobberLoot(const RobberLoot& loot)
{
    GameModuleStock* stock = shipStock();
    GameModel* game = GameModel::existing();
    if (loot.container && stock) {
        stock->addObjectForOption(loot.container, ResourceTypes::type("stock", "containers"));
        postResultTitle("showBattleViewResult", LOC("main.container") + " " + LOC("ship.stockAdded"));
    }
    if (!loot.reagents.empty() && stock) {
        for (const GameObjectPtr& reagent : loot.reagents) {
            stock->addObjectForOption(reagent, ResourceTypes::type("stock", "reagents"));
        }
        postResultTitle("showBattleViewResult", LOC("shop-reagents-bought_dscrp"));
    }
    if (!loot.resources.empty() && game) {
        game->incMainResources(IncMainResourcesParams{loot.resources, {}});
        ResultInfo info;
        info.resources = loot.resources;
        postResultEvent("showResourceResult", info);
    }
    if (game) {
        game->saveShip();
    }
}

// Ends the robbery, after a failed attempt or when nothing is left to rob. The flag is set before
// anything else happens, so a repeated call cannot play the bombing or ask the question twice.
void BattleViewModel::soundRobberAlarm()
{
    if (robberAlarm_) {
        return;
    }
    robberAlarm_ = true;
    audio::playSound("battle", "robAlarm");
    // One snapshot serves both the scene's explosions and the clearing afterwards, so the same
    // cells are handled in both.
    const std::vector<TileData*> left = robberContainers();
    const auto ask = [this, left] {
        // Whatever the scene did with the bangs, nothing of them is left to rob.
        for (TileData* cell : left) {
            if (!cell->died) {
                destroyRobberContainer(*cell);
            }
        }
        showQuestDialog("31", "4");
    };
    // With no containers there is nothing to blow up, so the question follows at once.
    if (left.empty()) {
        ask();
        return;
    }
    contract().bombRobberContainers(left, ask);
}
