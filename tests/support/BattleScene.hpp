#pragma once
// The battle scene on the shipped data: the game started at home with a crew, a battle event made from the home
// planet's battle cell as the planet scene makes it, and the scene opened with it as the other scenes open it.

#include "support/BattleGame.hpp"
#include "support/SpaceGame.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameViews/BattleView.hpp"
#include "GameViews/BattleView/BattlePresenter.hpp"

#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <memory>
#include <string>

namespace battlescene {

inline const engine::Record kHome = {{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}};

// The game at home with two crew members in the stock; false when the shipped data lacks them.
inline bool startAtHome()
{
    if (!spacegame::startGame(kHome)) {
        return false;
    }
    engine::modules::registerModule(BattleView::kPath, [] { return std::make_shared<BattleView>(); });
    GameModel& model = GameModel::instance();
    auto* ship = dynamic_cast<GameShip*>(model.getShip().get());
    if (!ship || !ship->stock()) {
        return false;
    }
    for (const char* id : {"2", "1"}) {
        const auto built = model.objects->gameUnits(
            GameUnitsParams{engine::Record::array({engine::Record{{"id", id}}}), "spacesuits"});
        if (built.empty()) {
            return false;
        }
        ship->stock()->addObjectForOption(built.front(), ResourceTypes::type("stock", "spacesuits"));
    }
    return true;
}

// The set-up of the home planet's first battle cell and the cell's position, or a null record.
inline std::pair<engine::Record, std::string> homeBattleCell()
{
    auto home = std::dynamic_pointer_cast<GameSpaceBodyPlanet>(GameModel::instance().getGalaxy()->planet);
    if (!home) {
        return {};
    }
    for (const auto& [key, cell] : std::get<std::map<std::string, GameObjectPtr>>(*home->cells())) {
        if (const engine::Record* data = engine::findField(cell->customParams(), "battleData");
            data && data->is_object()) {
            return {*data, dynamic_cast<GameSpaceBodyPlanetCell&>(*cell).position()};
        }
    }
    return {};
}

using battletest::battleEvent;

// A crew member of the catalogue carrying more standard weapons (catalogue ids, type 1) after its own.
inline GameObjectPtr crewWithWeapons(const std::string& id, const std::vector<std::string>& extra)
{
    GameObjectPtr unit = battletest::liveUnit("spacesuits", id);
    auto* live = dynamic_cast<GameUnit*>(unit.get());
    if (!live) {
        return nullptr;
    }
    engine::Record entries = engine::Record::array();
    for (const std::string& weapon : extra) {
        entries.push_back(engine::Record{{"id", weapon}, {"typeId", "1"}});
    }
    for (auto& weapon : GameUnit::buildWeapons(live->ports(), entries, nullptr, false)) {
        live->_weaponsStandart.push_back(std::move(weapon));
    }
    return unit;
}

// The crew member joins the ship's stock.
inline void addToStock(const GameObjectPtr& unit)
{
    auto* ship = dynamic_cast<GameShip*>(GameModel::instance().getShip().get());
    ship->stock()->addObjectForOption(unit, ResourceTypes::type("stock", "spacesuits"));
}

// A hit from one unit at another with the shooter's current weapon.
inline ShotParams shotAt(TileUnit& shooter, TileUnit& target)
{
    ShotParams shot;
    shot.weapon = shooter.getCurrentWeapon();
    shot.unitAttacker = &shooter;
    shot.attackedObject = &target;
    shot.coordinatesFrom = shooter.coordinatesView();
    shot.coordinatesTo = target.coordinatesView();
    shot.willDamage = true;
    return shot;
}

// Opens the battle scene without a fade; nullptr when it did not open.
inline std::shared_ptr<BattleView> open(const std::shared_ptr<GameEvent>& event)
{
    engine::SceneOptions options;
    gameui::SceneParams params;
    params.objects["gameEvent"] = event;
    options.data = params;
    if (!engine::scenes::gotoScene(BattleView::kPath, options)) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<BattleView>(engine::scenes::getScene(BattleView::kPath));
}

// Places every own unit off the grid on the first cell offered to it, then ends placement.
inline void placeSquad(BattleView& scene)
{
    BattleViewModel& battle = *scene.model();
    for (const auto& unit : battle.getUnits(battle::UnitOwners::me)) {
        if (unit->position.onGrid()) {
            continue;
        }
        const auto offered = battle.selectArrangeTilesForUnit(*unit);
        if (!offered.empty()) {
            battle.placeUnit(*unit, *offered.front());
        }
    }
    scene.endPlacement();
}

} // namespace battlescene
