/*
 * Holds the state behind the planet screen: tile records built from the planet's cells, and the
 * units standing on them, tied together by grid position. A touch on a tile or unit is sorted by
 * tile type and cell data and passed on through the touchCellFor callbacks; an unset callback is
 * skipped. createTileMap has to run before createUnitsPlayer, which recolours the ship's tile.
 * Tiles and units point back to the model without owning it, so they must not be used after it is
 * gone. Adding or removing a building changes both the unit list and the ship's buildings.
 */
#include "GameViews/PlanetView/PlanetViewModel.hpp"

#include "BusinessLayer/BaseObjects/BaseDialog.hpp"
#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/Resource.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/BattleTables.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/PlanetView/PlanetGrid.hpp"

#include <engine/log.hpp>

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

PlanetTileType tileType(std::string name, int id, std::string group, std::string imageName,
                        std::optional<double> durability, bool counted)
{
    PlanetTileType type;
    type.name = std::move(name);
    type.id = id;
    type.group = std::move(group);
    type.imageName = std::move(imageName);
    type.durability = durability;
    // Types that are not counted keep the default maxCount of PlanetTileType.
    if (counted) {
        type.maxCount = 2;
    }
    return type;
}

// The armour to show as a number; a value object that holds none counts as absent.
std::optional<double> roundedValue(const Resource* value)
{
    if (!value) {
        return std::nullopt;
    }
    const std::optional<double> number = engine::readNumber(value->getValue());
    if (!number) {
        return std::nullopt;
    }
    // Halves round away from zero, so 12.5 is shown as 13.
    return std::round(*number);
}

} // namespace

// Null without a game model, and also when the model's ship is not a GameShip, so callers have to
// check before using it.
std::shared_ptr<GameShip> currentShip()
{
    GameModel* model = GameModel::existing();
    return model ? std::dynamic_pointer_cast<GameShip>(model->getShip()) : nullptr;
}

// The table is built on the first call and stays unchanged, so pointers into it, such as
// PlanetTileData::tileType, remain valid while the program runs.
const std::map<std::string, PlanetTileType>& planetTileTypes()
{
    static const std::map<std::string, PlanetTileType> table = [] {
        std::map<std::string, PlanetTileType> types;
        // Names are what the code tells types apart by: nelegal uses the grass image but is not
        // handled as grass. The durability of kontainer_1, 20, becomes a tile's starting armour in
        // createTileData.
        for (PlanetTileType type : {
                 tileType("grass", 1, "grass", "grass", std::nullopt, false),
                 tileType("mountain_0", 2, "mountain", "mountain_0", std::nullopt, true),
                 tileType("mountain_1", 3, "mountain", "mountain_1", std::nullopt, true),
                 tileType("mountain_2", 4, "mountain", "mountain_2", std::nullopt, true),
                 tileType("stones_0", 5, "mountain", "stones_0", std::nullopt, true),
                 tileType("hole_0", 6, "mountain", "hole_0", std::nullopt, true),
                 tileType("kontainer_1", 7, "kontainer", "kontainer_1", 20, true),
                 tileType("nelegal", 8, "nelegal", "grass", std::nullopt, false),
                 tileType("radiation", 11, "damage", "hangar_battle-hole_0", std::nullopt, false),
             }) {
            const std::string name = type.name;
            types.emplace(name, std::move(type));
        }
        return types;
    }();
    return table;
}

const PlanetTileType* planetTileType(const std::string& name)
{
    const auto& table = planetTileTypes();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

// Flattens the two shapes the contents can have, a list or a map by key, into one list. Null
// entries and objects that are not planet cells are dropped; a planet without contents gives an
// empty list.
std::vector<std::shared_ptr<GameSpaceBodyPlanetCell>> planetCells(const GameSpaceBody& planet)
{
    std::vector<std::shared_ptr<GameSpaceBodyPlanetCell>> cells;
    const CapacityContents* contents = planet.cells();
    if (!contents) {
        return cells;
    }
    auto add = [&cells](const GameObjectPtr& object) {
        if (auto cell = std::dynamic_pointer_cast<GameSpaceBodyPlanetCell>(object)) {
            cells.push_back(std::move(cell));
        }
    };
    if (const auto* list = std::get_if<std::vector<GameObjectPtr>>(contents)) {
        for (const GameObjectPtr& object : *list) {
            add(object);
        }
    } else {
        // The variant is taken to hold the map whenever it is not the list; std::get would throw
        // for a third kind.
        for (const auto& [key, object] : std::get<std::map<std::string, GameObjectPtr>>(*contents)) {
            add(object);
        }
    }
    return cells;
}

// x 3 and y 2 give "3,2". This text is the key of the tile map and also the position stored with a
// building, which readPosition parses back, so changing the format affects saved ships.
std::string positionKey(GridPosition position)
{
    return std::to_string(position.x) + "," + std::to_string(position.y);
}

// ---- cell records

const Record& PlanetTileData::cellParams() const
{
    // The method returns a reference, so a tile without a cell needs an empty record that outlives
    // the call.
    static const Record empty = Record::object();
    return cell ? cell->customParams() : empty;
}

std::string PlanetTileData::confirmationTileType() const
{
    const PlanetTileType* type = getTileType();
    return type ? type->name : std::string();
}

std::string PlanetTileData::confirmationTileImage() const
{
    const PlanetTileType* type = getTileType();
    return type ? type->imageName : std::string();
}

// Reads the type from the cell at each call and not from the stored tileType. A missing cell or an
// unknown name reads as grass, so the result is not null as long as the table has grass;
// onReleaseTouch relies on that.
const PlanetTileType* PlanetTileData::getTileType() const
{
    const PlanetTileType* type = cell ? planetTileType(cell->tileType()) : nullptr;
    return type ? type : planetTileType("grass");
}

// Sorts the touch and hands it to one callback at most. The answer is true in every case, also
// when no callback is set or nothing on the tile reacts.
bool PlanetTileData::onReleaseTouch()
{
    if (!model) {
        return true;
    }
    const PlanetTileType* type = getTileType();
    PlanetCellTouch touch;
    touch.tileData = this;
    // Grass is the ground that can be built on. A living unit on the cell is looked for first,
    // then the ship, and a cell with neither asks for the build panel.
    if (type->name == "grass") {
        if (PlanetTileUnitPtr unit = model->otherUnitInTile(*this)) {
            touch.tileUnit = std::move(unit);
            if (model->touchCellForBuildingInfo) {
                model->touchCellForBuildingInfo(touch);
            }
        } else if (model->tileUnitShip && model->tileAtPosition(model->tileUnitShip->position) == this) {
            touch.tileUnit = model->tileUnitShip;
            if (model->touchCellForBuildingInfo) {
                model->touchCellForBuildingInfo(touch);
            }
        } else if (model->touchCellForArrange) {
            model->touchCellForArrange(touch);
        }
        return true;
    }
    const Record& params = cellParams();
    // The first record that is there and not null wins, in the order quest, battle, walls: a cell
    // with questData and battleData opens the quest, but with questData null it opens the battle.
    // The lake is reached when none of the three is set.
    if (const Record* quest = engine::findField(params, "questData"); quest && !quest->is_null()) {
        touch.questData = *quest;
        if (model->touchCellForQuest) {
            model->touchCellForQuest(touch);
        }
    } else if (const Record* battle = engine::findField(params, "battleData"); battle && !battle->is_null()) {
        touch.battleData = *battle;
        if (model->touchCellForBattle) {
            model->touchCellForBattle(touch);
        }
    } else if (const Record* walls = engine::findField(params, "wallsData"); walls && !walls->is_null()) {
        touch.wallsData = *walls;
        if (model->touchCellForWalls) {
            model->touchCellForWalls(touch);
        }
    } else if (type->name == "hole_0" && model->isHomePlanet()) {
        if (model->touchCellForLake) {
            model->touchCellForLake(touch);
        }
    }
    return true;
}

PlanetHp PlanetTileData::maxHp() const
{
    PlanetHp hp;
    // The maximum comes from the cell's wallsData alone. A tile without it has no maximum,
    // whatever armour its type gave it, and totalMaxHp then answers 0.
    if (const Record* walls = engine::findField(cellParams(), "wallsData")) {
        hp.kHpArmor = engine::readNumber(engine::field(*walls, "maxarmor"));
    }
    return hp;
}

PlanetHp PlanetTileData::getHp() const
{
    return PlanetHp{kHpArmor, std::nullopt};
}

double PlanetTileData::totalMaxHp() const
{
    const PlanetHp hp = maxHp();
    return hp.kHpArmor.value_or(0) + hp.kHpLife.value_or(0);
}

double PlanetTileData::totalHp() const
{
    const PlanetHp hp = getHp();
    return hp.kHpArmor.value_or(0) + hp.kHpLife.value_or(0);
}

double PlanetTileData::hpPercent() const
{
    const double most = totalMaxHp();
    // Armour 30 with maxarmor 40 gives 75. A maximum of 0 answers 0, which avoids the division.
    return most > 0 ? 100 * totalHp() / most : 0;
}

void PlanetTileData::setHp(const PlanetHp& hp)
{
    // Armour is the one part a tile takes; a missing or non-finite value leaves the tile as it
    // was, and life is ignored.
    if (!hp.kHpArmor || !std::isfinite(*hp.kHpArmor)) {
        return;
    }
    // Rounded and kept at 0 or above: 12.6 becomes 13 and -3 becomes 0.
    kHpArmor = std::max(0.0, std::round(*hp.kHpArmor));
    if (cell) {
        Record& params = cell->customParams();
        // The new armour is written into the cell's own record, where createTileData reads it when
        // the map is built again. A cell without wallsData is not given any, so there the change
        // lives in this tile alone.
        if (params.contains("wallsData") && params["wallsData"].is_object()) {
            params["wallsData"]["armor"] = static_cast<int64_t>(*kHpArmor);
        }
    }
}

// Unset armour and armour worn down to 0 both answer false.
bool PlanetTileData::isDestroyable() const
{
    return kHpArmor && *kHpArmor > 0;
}

engine::Point PlanetTileData::coordinatesView() const
{
    return view ? engine::Point{view->x, view->y} : engine::Point{};
}

void PlanetTileData::updateColorForAction()
{
    if (!model || !model->setColorForObject) {
        return;
    }
    if (selectedForBuildingInfo || selectedForPlayerArrange) {
        model->setColorForObject(pColor.yellow, *this);
    } else {
        model->setColorForObject(model->pcolornormal, *this);
    }
    // Set last so that the ship's cell keeps its own colour even while it is selected. The
    // components run from 0 to 1, hence the division by 255.
    if (model->tileUnitShip && model->tileAtPosition(model->tileUnitShip->position) == this) {
        model->setColorForObject({65 / 255.0, 120 / 255.0, 35 / 255.0, 1}, *this);
    }
}

void PlanetTileData::clearTileData()
{
    // Both flags have to be cleared before the recolouring, which picks yellow from them.
    selectedForBuildingInfo = false;
    selectedForPlayerArrange = false;
    updateColorForAction();
}

// ---- tile units

bool PlanetTileUnit::onReleaseTouch()
{
    if (!model) {
        return true;
    }
    PlanetTileData* cell = model->tileAtPosition(position);
    if (!cell) {
        return true;
    }
    // A building hands the touch to its cell, which finds the unit again by position and tile
    // type. The ship goes straight to the building information, whatever tile it stands on.
    if (!isShip) {
        cell->onReleaseTouch();
        return true;
    }
    if (model->touchCellForBuildingInfo) {
        PlanetCellTouch touch;
        touch.tileData = cell;
        // The touch carries a shared pointer, so this is matched against the model's own pointer
        // to obtain it.
        touch.tileUnit = model->tileUnitShip.get() == this ? model->tileUnitShip : nullptr;
        if (!touch.tileUnit) {
            // a ship unit that was replaced still answers for itself
            for (const PlanetTileUnitPtr& unit : model->getUnits(planetOwners::ship)) {
                if (unit.get() == this) {
                    touch.tileUnit = unit;
                }
            }
        }
        model->touchCellForBuildingInfo(touch);
    }
    return true;
}

PlanetHp PlanetTileUnit::getHp() const
{
    if (isShip) {
        return PlanetHp{1000, std::nullopt};
    }
    // The fields point to resources set by createTileUnit, so the numbers are read anew at each
    // call. A resource that was not found leaves its part unset.
    return PlanetHp{roundedValue(kHpArmor), roundedValue(kHpLife)};
}

// The ship is placed by the view of the tile it stands on, a building by its own view. Without
// that view the answer is a default point.
engine::Point PlanetTileUnit::coordinatesView() const
{
    if (isShip) {
        PlanetTileData* cell = model ? model->tileAtPosition(position) : nullptr;
        return cell ? cell->coordinatesView() : engine::Point{};
    }
    return view ? engine::Point{view->x, view->y} : engine::Point{};
}

// ---- the model

PlanetViewModel::PlanetViewModel() : pcolornormal(pColor.bnormal)
{
    startHomeAttackCounter();
}

PlanetViewModel::~PlanetViewModel()
{
    // finishView may have stopped the counter already, so stopping must work a second time.
    stopHomeAttackCounter();
}

// The planet is asked from the game model at each call and not stored, so isHomePlanet and
// planetId follow the galaxy's current planet. It is null without a model, a galaxy or a planet.
std::shared_ptr<GameSpaceBody> PlanetViewModel::planet() const
{
    GameModel* model = GameModel::existing();
    const std::shared_ptr<GalaxyObjects> cursor = model ? model->getGalaxy() : nullptr;
    return cursor ? cursor->planet : nullptr;
}

bool PlanetViewModel::isHomePlanet() const
{
    const std::shared_ptr<GameSpaceBody> current = planet();
    return current && engine::getBool(current->customParams(), "homeplanet");
}

std::string PlanetViewModel::planetId() const
{
    const std::shared_ptr<GameSpaceBody> current = planet();
    return current ? current->id() : std::string();
}

std::optional<GridPosition> PlanetViewModel::readPosition(const std::string& text, const std::string& what)
{
    const std::optional<battle::GridPosition> read = battle::parseGridPosition(text);
    // Columns and rows count from 1 up to and including kColumns and kRows, so a position with x 0
    // is refused and logged.
    if (!read || read->x < 1 || read->x > planetgrid::kColumns || read->y < 1 || read->y > planetgrid::kRows) {
        engine::logLine("planet: " + what + " stands at \"" + text + "\", which is no cell of the grid; left out");
        return std::nullopt;
    }
    return GridPosition{read->x, read->y};
}

void PlanetViewModel::createTileMap()
{
    // The map is rebuilt from nothing, so pointers taken earlier from tileAtPosition must be
    // fetched again. Without a planet it stays empty.
    _tileDataArray.clear();
    const std::shared_ptr<GameSpaceBody> current = planet();
    if (!current) {
        return;
    }
    for (const std::shared_ptr<GameSpaceBodyPlanetCell>& cell : planetCells(*current)) {
        const std::optional<GridPosition> position = readPosition(cell->position(), "a cell");
        if (!position) {
            continue;
        }
        const PlanetTileType* type = planetTileType(cell->tileType());
        if (!type) {
            engine::logLine("planet: the cell at " + cell->position() + " has the unknown tile type \"" +
                            cell->tileType() + "\"; it reads as grass");
            type = planetTileType("grass");
        }
        // Each position has one record: a later cell at the same position replaces the earlier
        // one.
        _tileDataArray[positionKey(*position)] = createTileData(type, *position, cell);
    }
}

PlanetTileDataPtr PlanetViewModel::createTileData(const PlanetTileType* type, GridPosition position,
                                                  std::shared_ptr<GameSpaceBodyPlanetCell> cell)
{
    auto data = std::make_shared<PlanetTileData>();
    data->tileType = type;
    data->position = position;
    data->cell = std::move(cell);
    data->model = this;
    // The type's durability is just the starting value. A number in wallsData's armor overrides
    // it: kontainer_1 starts at 20, but with armor 8 it starts at 8.
    if (type && type->durability) {
        data->kHpArmor = type->durability;
    }
    // cellParams reads data->cell, so the cell has to be assigned before this line.
    if (const Record* walls = engine::findField(data->cellParams(), "wallsData")) {
        if (const std::optional<double> armor = engine::readNumber(engine::field(*walls, "armor"))) {
            data->kHpArmor = armor;
        }
    }
    return data;
}

// Null when no cell was read for the position. The map keeps ownership of the record, so the
// pointer lasts until the map is rebuilt.
PlanetTileData* PlanetViewModel::tileAtPosition(GridPosition position) const
{
    const auto found = _tileDataArray.find(positionKey(position));
    return found == _tileDataArray.end() ? nullptr : found->second.get();
}

// Goes through the tile units and then the player's buildings. The ship is not among them, which
// is why PlanetTileData::onReleaseTouch checks for it separately. Dead units are passed over, so
// their cell counts as free.
PlanetTileUnitPtr PlanetViewModel::otherUnitInTile(const PlanetTileData& cell) const
{
    for (const PlanetTileUnitPtr& unit : getUnits()) {
        if (!unit->died && unit->position == cell.position) {
            return unit;
        }
    }
    return nullptr;
}

PlanetTileWeapon PlanetViewModel::createTileWeapon(PlanetTileUnit* owner,
                                                   const std::shared_ptr<GameWeapon>& weapon) const
{
    return PlanetTileWeapon{owner, weapon, 0};
}

// Makes the record only; setting the position and adding it to _units is left to the caller.
PlanetTileUnitPtr PlanetViewModel::createTileUnit(int owner, const GameObjectPtr& building)
{
    auto unit = std::make_shared<PlanetTileUnit>();
    unit->owner = owner;
    unit->unit = building;
    unit->model = this;
    // An object that is not a GameBuilding still gets a unit, but one without weapons, armour or
    // life.
    if (auto* live = dynamic_cast<GameBuilding*>(building.get())) {
        // Each weapon gets a plain pointer to this unit as its owner, so it must not be used once
        // the unit is gone.
        for (const auto& weapon : live->weaponsSpecial()) {
            unit->tileWeaponSpecials.push_back(createTileWeapon(unit.get(), weapon));
        }
        for (const auto& weapon : live->weaponsStandart()) {
            unit->tileWeaponStandarts.push_back(createTileWeapon(unit.get(), weapon));
        }
        unit->kHpArmor = live->getCurrentObjectForOption(ResourceTypes::type("features", "armor"));
        unit->kHpLife = live->getCurrentObjectForOption(ResourceTypes::type("features", "life"));
    }
    return unit;
}

// No armour or life resources are looked up here, since getHp answers a fixed value for a ship. Of
// the weapons, the standard ones alone are taken over.
PlanetTileUnitPtr PlanetViewModel::createTileShip(int owner, const GameObjectPtr& ship)
{
    auto unit = std::make_shared<PlanetTileUnit>();
    unit->owner = owner;
    unit->unit = ship;
    unit->isShip = true;
    unit->model = this;
    if (auto* live = dynamic_cast<GameShip*>(ship.get())) {
        for (const auto& weapon : live->weaponsStandart()) {
            unit->tileWeaponStandarts.push_back(createTileWeapon(unit.get(), weapon));
        }
    }
    return unit;
}

// For the player this appends to _units without clearing it, so a second call for the same planet
// would list each building twice. For the ship it replaces tileUnitShip. Another owner, or a
// missing ship, adds nothing.
void PlanetViewModel::createUnitsPlayer(int owner, const std::function<void()>& done)
{
    const std::shared_ptr<GameShip> ship = currentShip();
    if (owner == planetOwners::me && ship && ship->buildings()) {
        const std::string here = planetId();
        for (const GameObjectPtr& building : ship->buildings()->allBuildings()) {
            // The test for an empty id matters when there is no planet: a building with an empty
            // planetId would otherwise match it.
            if (!building || engine::getString(building->customParams(), "planetId") != here || here.empty()) {
                continue;
            }
            const Record* position = engine::findField(building->customParams(), "position");
            // A building of this planet without a position is skipped, as there is no cell to show
            // it on.
            if (!position || position->is_null()) {
                continue;
            }
            const std::optional<GridPosition> at =
                readPosition(engine::asString(*position), "the building " + building->id());
            if (!at) {
                continue;
            }
            PlanetTileUnitPtr unit = createTileUnit(owner, building);
            unit->diedByRocket = false;
            unit->setPosition(at->x, at->y);
            _units.push_back(std::move(unit));
        }
    } else if (owner == planetOwners::ship && ship) {
        tileUnitShip = createTileShip(owner, ship);
        tileUnitShip->setPosition(3, 2);
        // The tile is there only if createTileMap has run. The ship has to be in place first,
        // because the colouring compares the tile with the ship's position.
        if (PlanetTileData* cell = tileAtPosition({3, 2})) {
            cell->updateColorForAction();
        }
    }
    // Called before this method returns, and also when no unit was made, so the caller's next step
    // is not lost.
    if (done) {
        done();
    }
}

std::vector<PlanetTileUnitPtr> PlanetViewModel::getUnits(std::optional<int> owner) const
{
    // An empty optional compared with an int is false, so a call without an owner passes both
    // special cases. It then gets the tile units followed by all of _units, but not the ship.
    if (owner == planetOwners::ship) {
        return tileUnitShip ? std::vector<PlanetTileUnitPtr>{tileUnitShip} : std::vector<PlanetTileUnitPtr>{};
    }
    if (owner == planetOwners::unittiles) {
        return _unittiles;
    }
    std::vector<PlanetTileUnitPtr> units;
    if (!owner) {
        units = _unittiles;
    }
    for (const PlanetTileUnitPtr& unit : _units) {
        if (!owner || unit->owner == *owner) {
            units.push_back(unit);
        }
    }
    return units;
}

// Starts from a fixed offer for the kind of planet and takes out what may stand only once. With a
// citadel anywhere and a factory on this home planet, house_1, energy_1, farm_1 and plant_1
// remain.
std::vector<GameObjectPtr> PlanetViewModel::avaliableBuildings() const
{
    std::vector<std::string> offer =
        isHomePlanet() ? std::vector<std::string>{"citadel_1", "factory_1", "house_1", "energy_1", "farm_1", "plant_1"}
                       : std::vector<std::string>{"fort_1", "factory_1", "energy_1", "farm_1", "plant_1"};
    GameModel* model = GameModel::existing();
    const std::shared_ptr<GameShip> ship = currentShip();
    if (!model || !model->objects) {
        return {};
    }
    const std::string here = planetId();
    if (ship && ship->buildings()) {
        for (const GameObjectPtr& object : ship->buildings()->allBuildings()) {
            auto* building = dynamic_cast<GameBuilding*>(object.get());
            const std::optional<std::string> type = building ? building->buildingType() : std::nullopt;
            if (!type) {
                continue;
            }
            // A citadel counts wherever it stands, a fort or factory only on this planet. Other
            // types can be built again and again.
            const bool onlyOne =
                *type == "citadel" || ((*type == "fort" || *type == "factory") &&
                                       engine::getString(building->customParams(), "planetId") == here);
            if (!onlyOne) {
                continue;
            }
            // The offer lists first levels, so the type "factory" is looked up as "factory_1". A
            // type that is not on offer, such as a fort at home, removes nothing.
            const auto found = std::find(offer.begin(), offer.end(), *type + "_1");
            if (found != offer.end()) {
                offer.erase(found);
            }
        }
    }
    Record ids = Record::array();
    for (const std::string& id : offer) {
        ids.push_back(Record{{"id", id}});
    }
    return model->objects->gameBuildings(GameUnitsParams{std::move(ids), "human"});
}

// Puts a building on a tile, both in the ship's buildings and in _units, and saves. If oldUnit is
// given, its tile unit is still in _units afterwards; this method does not take it out.
PlanetTileUnitPtr PlanetViewModel::addUnitPlayer(const AddUnitPlayerParams& params)
{
    auto* building = dynamic_cast<GameBuilding*>(params.unit.get());
    GameModel* model = GameModel::existing();
    const std::shared_ptr<GameShip> ship = currentShip();
    // Nothing has been changed yet when this returns null. Having a ship also means there is a
    // model, since currentShip takes it from there, so the save below needs no check.
    if (!building || !params.tileData || !ship || !ship->buildings()) {
        return nullptr;
    }
    // Both values are set before the building is handed over and saved, because createUnitsPlayer
    // finds a building's planet and cell by them the next time.
    building->customParams()["planetId"] = planetId();
    building->customParams()["position"] = positionKey(params.tileData->position);
    // A replacement takes over the old building's id and its generated amount, so what was waiting
    // to be collected is carried over.
    if (auto* old = dynamic_cast<GameBuilding*>(params.oldUnit.get())) {
        building->baseObject().setUniqId(old->uniqId());
        building->setCurrentGeneratedValue(old->currentGeneratedValue());
    }
    ship->buildings()->addObjectForOption(params.unit, building->unitType());
    PlanetTileUnitPtr unit = createTileUnit(params.player, params.unit);
    unit->setPosition(params.tileData->position.x, params.tileData->position.y);
    _units.push_back(unit);
    model->saveShip();
    return unit;
}

// Takes the unit off the planet and its building out of the ship. With save false the change stays
// unsaved, and the caller has to save the ship later.
void PlanetViewModel::removeUnitFromArray(const PlanetTileUnitPtr& tileUnit, bool save)
{
    if (!tileUnit) {
        return;
    }
    _units.erase(std::remove(_units.begin(), _units.end(), tileUnit), _units.end());
    GameModel* model = GameModel::existing();
    const std::shared_ptr<GameShip> ship = currentShip();
    if (ship && ship->buildings() && tileUnit->unit) {
        ship->buildings()->removeObject(*tileUnit->unit);
    }
    if (model && save) {
        model->saveShip();
    }
}

// qType names the quest book and questId the conversation in it; the answer holds the ids of both.
// An unknown book answers nothing without a log line, while an unknown conversation is logged.
std::optional<CellQuest> PlanetViewModel::getQuestForCell(const Record& questData) const
{
    GameModel* model = GameModel::existing();
    if (!model || !model->objects) {
        return std::nullopt;
    }
    const BaseDialogPtr book = model->objects->getQuestsById(engine::getId(questData, "qType"));
    if (!book) {
        return std::nullopt;
    }
    const BaseConversation* conversation = book->conversationAtIndex(engine::field(questData, "questId"));
    if (!conversation) {
        engine::logLine("planet: the quest book \"" + book->id() + "\" has no conversation \"" +
                        engine::getId(questData, "questId") + "\"");
        return std::nullopt;
    }
    return CellQuest{book->id(), conversation->id()};
}

// Stops the counter and the timers while the model still exists, so that none of them fires after
// the view is finished.
void PlanetViewModel::finishView()
{
    stopHomeAttackCounter();
    timers_.cancelAll();
}

// A ship is known by its flag alone, without looking at its object. The text is empty for a unit
// that is no building and for a building without a type.
std::string buildingTypeOf(const PlanetTileUnit& unit)
{
    if (unit.isShip) {
        return "ship";
    }
    const auto* building = dynamic_cast<const GameBuilding*>(unit.unit.get());
    return building ? building->buildingType().value_or("") : std::string();
}
