// The battle's end: casualties and trophies, the rewards of a win, the costs of a lost home attack, the event
// finished, the ship saved, the result window, and the way out to the planet, the shuttle or space.

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/scene.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using battle::UnitOwners;

// The gap between the decided end and its settlement. A retreat can still be settled within it,
// and then it stands in place of the decided end.
constexpr double kEndDelay = 500;

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// Null without a game model or when the current ship is not a GameShip; the stock helpers below
// then do nothing.
GameShip* playerShip()
{
    GameModel* model = GameModel::existing();
    return model ? dynamic_cast<GameShip*>(model->getShip().get()) : nullptr;
}

// Out of whichever stock list holds it: crew members in "spacesuits", soldiers and pandalorecs in "partners".
void takeOutOfStock(GameObject& unit)
{
    GameShip* ship = playerShip();
    if (GameModuleStock* stock = ship ? ship->stock() : nullptr) {
        stock->removeObject(unit);
    }
}

void addTrophy(const GameObjectPtr& unit)
{
    GameShip* ship = playerShip();
    if (GameModuleStock* stock = ship ? ship->stock() : nullptr) {
        stock->addObjectForOption(unit, ResourceTypes::type("stock", "trophies"));
    }
}

// A lost unit keeps nothing of its armour and life.
void emptyPools(GameObject& unit)
{
    // Only pools the unit already has are set to 0, so a unit without armour does not gain an
    // armour entry.
    for (const char* pool : {"armor", "life"}) {
        if (unit.getCurrentObjectForOption(feature(pool))) {
            unit.setCurrentValueForOption(engine::Record(0), feature(pool));
        }
    }
}

// Adds to the counter whatever the unit's race, and accepts a negative amount, which the panic
// retreat uses to take a count back.
void countMission(GameObject& unit, const char* name, double amount)
{
    unit.incCurrentValueForOption(amount, ResourceTypes::type("missions", name));
}

void logDesign(const char* eventId)
{
    GameModel* model = GameModel::existing();
    if (model && model->analytics) {
        model->analytics->logParams(
            AnalyticsEvent{ManagerAnalytics::eventTypes.designEvent.id, engine::Record{{"eventId", eventId}}});
    }
}

// After a battle on one of these maps leaveBattle goes to the space scene and not to a planet.
const std::set<std::string>& spaceMaps()
{
    static const std::set<std::string> maps = {"hangar", "graypomp", "platform", "empty", "sea", "upiter"};
    return maps;
}

} // namespace

// The battle counts as finished at once, while casualties and rewards wait for the timer.
void BattleViewModel::showEndGameMessageWithWinner(int winner)
{
    _gameFinished = true;
    timers.performWithDelay(kEndDelay, [this, winner](const engine::TimerEvent&) {
        finishGameWithParams({true, winner, std::nullopt});
    });
}

// Sorts the units into survivors and fallen, then settles one of three ends: a retreat (any
// transition), a win, or a defeat for everything else. After that it saves, shows the result
// window and finishes the event. The way out, leaveBattle, is handed to the window as onComplete,
// so this object must still exist when the window closes.
void BattleViewModel::finishGameWithParams(const BattleFinishParams& finish)
{
    // Each request is recorded, including one refused just below.
    finishRequests.push_back(finish);
    // Settled once: a retreat answered while the decided end waits must not book the casualties again.
    if (settled_) {
        engine::logLine("battle: the battle is already settled");
        return;
    }
    settled_ = true;
    _gameFinished = true;
    _gameIsPaused = false;
    GameModel* model = GameModel::existing();
    engine::Record& data = gameEvent->data();
    // Cleared first; the retreat and defeat branches set it to true, so only a win leaves it
    // false.
    data["finishedNotSuccess"] = false;
    if (_selectedUnit) {
        _selectedUnit->unMarkPossibleMovementAndAttack();
    }

    std::vector<GameObjectPtr> myLive;
    std::vector<GameObjectPtr> myDied;
    std::vector<GameObjectPtr> allDied;
    for (const auto& unit : _units) {
        GameObjectPtr live = unit->unit;
        if (!live) {
            continue;
        }
        const bool own = unit->owner == UnitOwners::me;
        // Immortal units of the player are neither casualties nor survivors: they get no counters
        // and take no part in the panic draw.
        if (own && isUnitImmortal(*live)) {
            continue;
        }
        // The fallen of both sides become trophies. The player's own are first taken out of their
        // stock list, so that they are not held there and among the trophies as well. The pools
        // are emptied after setBornParams so that the zeros are what remains.
        if (unit->died) {
            if (own) {
                takeOutOfStock(*live);
                live->setBornParams();
                myDied.push_back(live);
            }
            emptyPools(*live);
            addTrophy(live);
            allDied.push_back(live);
            continue;
        }
        if (own) {
            const HpValues hp = unit->getHp();
            const HpValues max = unit->maxHp();
            // Missing armour and life are added up: maxima of 10 and 20 with 7 and 15 left book 3
            // + 5 = 8. A pool without a current or maximum value adds 0.
            const double missing = (max.kHpArmor && hp.kHpArmor ? *max.kHpArmor - *hp.kHpArmor : 0) +
                                   (max.kHpLife && hp.kHpLife ? *max.kHpLife - *hp.kHpLife : 0);
            countMission(*live, "healLife", missing);
            myLive.push_back(live);
            countMission(*live, "survivedInBattles", 1);
        }
    }

    BattleResultParams result;
    result.show = true;
    bool planetChanged = false;
    // Tested before the winner, so a finish with a transition is a retreat whatever else it says.
    if (finish.transition) {
        data["finishedNotSuccess"] = true;
        if (*finish.transition == "battleFinishPanic") {
            for (const GameObjectPtr& live : myLive) {
                // Each survivor draws from 1 to 100 and gets away on 50 or less, so each has an
                // even chance of being lost.
                if (engine::random(1, 100) <= 50) {
                    continue;
                }
                live->setBornParams();
                myDied.push_back(live);
                emptyPools(*live);
                // Takes back the survival booked for this unit in the loop above.
                countMission(*live, "survivedInBattles", -1);
                takeOutOfStock(*live);
                addTrophy(live);
            }
        }
        if (!myDied.empty()) {
            result.title = LOC("battle.losses");
            result.resultItems = myDied;
            result.onComplete = [this] { leaveBattle(BattleExit::retreat); };
        } else {
            // Without losses there is no window. The exit starts right here and onComplete stays
            // empty, so the result call further down is skipped.
            leaveBattle(BattleExit::retreat);
        }
    } else if (finish.endGame && finish.winner == UnitOwners::me) {
        logDesign("battle:mewin");
        // The battle's start parameters say what was fought over: a planet cell to clear, a pump
        // to mark as researched, both or neither.
        if (initParams().is_object()) {
            if (const engine::Record* cell = engine::findField(initParams(), "cellPosition")) {
                clearBattleCell(engine::asString(*cell));
            }
            if (const engine::Record* pomp = engine::findField(initParams(), "pompId")) {
                researchPomp(engine::asString(*pomp));
            }
            planetChanged = true;
        }
        GameShip* ship = playerShip();
        // Collected containers reach the stock only on a win. They are also added to the list of
        // the fallen, which the win window shows as the spoils.
        for (const GameObjectPtr& container : _collectedContainers) {
            if (GameModuleStock* stock = ship ? ship->stock() : nullptr) {
                stock->addObjectForOption(container, ResourceTypes::type("stock", "containers"));
            }
            allDied.push_back(container);
        }
        result.title = LOC("battle.win");
        result.resultItems = allDied;
        result.onComplete = [this] { leaveBattle(BattleExit::win); };
    } else {
        logDesign("battle:enemywin");
        data["finishedNotSuccess"] = true;
        result.enemyWin = true;
        // A lost home attack costs resources and a building, and the window lists those instead of
        // the fallen units. The units were booked as lost above all the same.
        if (engine::getBool(engine::field(data, "params"), "homeattack")) {
            result.title = LOC("battle.homelose");
            result.resultResources = homeAttackLosses();
            result.resultBuildings = homeAttackBuildingLoss();
        } else {
            result.title = LOC("battle.losses");
            result.resultItems = myDied;
        }
        result.onComplete = [this] { leaveBattle(BattleExit::defeat); };
    }
    // What the player receives (the stock) is written first, then the cleared cell, then the finished event: a
    // kill between them gives the battle again, never loses its spoils.
    if (model) {
        model->saveShip();
        if (planetChanged) {
            model->savePlanetSystem();
        }
    }
    if (result.onComplete) {
        contract().battleDidFinishGameWithParams(result);
    }
    gameEvent->finish();
}

// Looks through the current planet's cells by their position and not by their key in the map, and
// clears the first match. Without a planet, a map of cells or a match, it only writes to the log.
void BattleViewModel::clearBattleCell(const std::string& cellPosition)
{
    GameModel* model = GameModel::existing();
    const auto cursor = model ? model->getGalaxy() : nullptr;
    const CapacityContents* cells = cursor && cursor->planet ? cursor->planet->cells() : nullptr;
    if (cells) {
        if (const auto* map = std::get_if<std::map<std::string, GameObjectPtr>>(cells)) {
            for (const auto& [key, cell] : *map) {
                auto* planetCell = dynamic_cast<GameSpaceBodyPlanetCell*>(cell.get());
                if (planetCell && planetCell->position() == cellPosition) {
                    planetCell->clearCell();
                    return;
                }
            }
        }
    }
    engine::logLine("battle: no cell at " + cellPosition + " on the current planet; nothing cleared");
}

// Searches the current planet's pumps by id and sets "researched" to 1 on the match; a pump that
// is not found only leaves a log line.
void BattleViewModel::researchPomp(const std::string& pompId)
{
    GameModel* model = GameModel::existing();
    const auto cursor = model ? model->getGalaxy() : nullptr;
    const CapacityContents* pomps = cursor && cursor->planet ? cursor->planet->pomps() : nullptr;
    if (pomps) {
        if (const auto* map = std::get_if<std::map<std::string, GameObjectPtr>>(pomps)) {
            for (const auto& [key, pomp] : *map) {
                if (pomp->id() == pompId) {
                    pomp->setCurrentValueForOption(engine::Record(1), feature("researched"));
                    return;
                }
            }
        }
    }
    engine::logLine("battle: no pump " + pompId + " on the current planet; nothing researched");
}

// Takes a share of each listed resource and returns the same negative amounts for the result
// window, so what is shown is what was deducted.
std::vector<Resource> BattleViewModel::homeAttackLosses()
{
    GameModel* model = GameModel::existing();
    std::vector<Resource> losses;
    if (!model) {
        return losses;
    }
    for (const auto& [name, share] : {std::pair{"energy", 0.5}, std::pair{"metals", 0.5}, std::pair{"food", 0.5},
                                      std::pair{"science", 0.1}, std::pair{"bombs", 0.5}}) {
        const Resource* held = model->mainResourceWithType(feature(name));
        const double amount = held ? engine::asNumber(held->getValue()) : 0;
        // Rounded down in the player's favour: 101 energy loses 50 and 19 science loses 1. A loss
        // that rounds to 0 is left out, so a single unit of food is kept. A resource that is not
        // held counts as 0.
        const double loss = std::floor(amount * share);
        if (loss > 0) {
            losses.push_back(Resource::newWithData(feature(name), engine::Record{{"value", -loss}}));
        }
    }
    if (!losses.empty()) {
        model->incMainResources(IncMainResourcesParams{losses, {}});
    }
    return losses;
}

// Destroys one random farm, plant or energy building on the current planet. A building above
// generation 1 is replaced by the same type one generation lower, so generation 3 of a farm
// becomes "farm_2"; generation 1 is simply lost. Returns the destroyed building, or nothing if
// none was at risk.
std::vector<GameObjectPtr> BattleViewModel::homeAttackBuildingLoss()
{
    std::vector<GameObjectPtr> lost;
    GameModel* model = GameModel::existing();
    GameShip* ship = playerShip();
    GameModuleBuildings* buildings = ship ? ship->buildings() : nullptr;
    const auto cursor = model ? model->getGalaxy() : nullptr;
    if (!buildings || !cursor || !cursor->planet) {
        return lost;
    }
    std::vector<GameObjectPtr> atRisk;
    for (const GameObjectPtr& object : buildings->allBuildings(BuildingsFilter{cursor->planet->id(), std::nullopt})) {
        const auto* building = dynamic_cast<const GameBuilding*>(object.get());
        const std::string type = building ? building->buildingType().value_or("") : "";
        if (type == "farm" || type == "plant" || type == "energy") {
            atRisk.push_back(object);
        }
    }
    if (atRisk.empty()) {
        return lost;
    }
    // The draw runs from 1 to the size of the list, hence the -1 for the index. The list must not
    // be empty, which the return above ensures. The reference cast below holds because only
    // objects that proved to be GameBuilding got a type and entered the list.
    GameObjectPtr picked = atRisk[static_cast<size_t>(engine::random(1, static_cast<int64_t>(atRisk.size()))) - 1];
    const auto& building = dynamic_cast<const GameBuilding&>(*picked);
    const int64_t generation = building.generation();
    if (generation > 1) {
        const std::string lower = building.buildingType().value_or("") + "_" + std::to_string(generation - 1);
        const auto built =
            model->objects->gameBuildings(GameUnitsParams{engine::Record::array({{{"id", lower}}}), "human"});
        if (built.empty()) {
            engine::logLine("battle: the catalogue has no building " + lower + "; the lost building is not replaced");
        } else {
            // The replacement comes from the catalogue without a place, so it takes over the
            // planet and the position of the building it stands in for.
            for (const char* kept : {"planetId", "position"}) {
                if (const engine::Record* value = engine::findField(picked->customParams(), kept)) {
                    built.front()->customParams()[kept] = *value;
                }
            }
            buildings->addObjectForOption(built.front(), built.front()->unitType());
        }
    }
    // Runs with or without a replacement: a missing catalogue entry does not save the building.
    buildings->removeObject(*picked);
    lost.push_back(picked);
    return lost;
}

bool BattleViewModel::isPompPlanet() const
{
    GameModel* model = GameModel::existing();
    const auto cursor = model && model->objects ? model->objects->galaxyObjects : nullptr;
    return cursor && cursor->pomps.has_value();
}

// The map named in the battle's parameters decides if there is one, even when the player's
// location has another type. Otherwise the current location's type is used, and without a location
// there is none.
std::optional<PlanetType> BattleViewModel::planetType() const
{
    GameModel* model = GameModel::existing();
    const auto cursor = model ? model->getGalaxy() : nullptr;
    if (!cursor) {
        return std::nullopt;
    }
    const engine::Record& map = engine::field(engine::field(gameEvent->data(), "params"), "map");
    if (!map.is_null() && cursor->galaxy) {
        return cursor->galaxy->planetTypeForId(engine::asString(map));
    }
    return cursor->planetType;
}

// Chooses the next scene: a defeat leads to a fixed planet, a space battle to the space scene, a
// generated system to the shuttle view, and all the rest to the planet view.
void BattleViewModel::leaveBattle(BattleExit exit)
{
    GameModel* model = GameModel::existing();
    const auto cursor = model ? model->getGalaxy() : nullptr;
    // Only a win changes the planet's mark, from "enemy" to "enemyWas"; after a retreat or defeat
    // the enemy is still there.
    if (exit == BattleExit::win && cursor && cursor->planet &&
        engine::hasField(cursor->planet->customParams(), "enemy")) {
        cursor->planet->customParams().erase("enemy");
        cursor->planet->customParams()["enemyWas"] = true;
    }
    // Worked out before anything moves the player, because toSpace and the defeat branch change
    // the location and refresh the galaxy.
    const bool spaceBattle =
        isPompPlanet() || spaceMaps().count(engine::getString(engine::field(gameEvent->data(), "params"), "map"));
    const auto changeScene = [this](const std::string& view) {
        gameui::ShowViewParams show;
        show.view = view;
        show.isModal = false;
        show.time = 200;
        contract().gameModelShowView(show);
    };
    if (!model) {
        return;
    }
    if (exit == BattleExit::defeat) {
        // The location is fixed, wherever the battle took place, and is refreshed before the
        // planet view opens so that the view finds the new planet.
        model->setSpaceLocation({{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}});
        model->updateGalaxy();
        changeScene("GameViews.PlanetView");
        return;
    }
    // Drops the planet and hole marks from the location and keeps the rest, so the player stays in
    // the same system but off the planet. It captures nothing and fetches the model again, because
    // the shuttle view calls it after this object may be gone.
    const auto toSpace = [] {
        GameModel* game = GameModel::existing();
        if (!game) {
            return;
        }
        engine::Record location = game->spaceLocation();
        location.erase("holeIds");
        location.erase("planetId");
        game->setSpaceLocation(location);
        game->updateGalaxy();
    };
    if (spaceBattle) {
        toSpace();
        changeScene("GameViews.SpaceScene");
        return;
    }
    // Here the location is left alone until the take-off callback, while the space battle above
    // moves the player before changing the scene.
    if (cursor && cursor->planetSystem && cursor->planetSystem->isGenerated()) {
        gameui::ShowViewParams show;
        show.view = "GameViews.ShuttleLandingView";
        show.isModal = false;
        // The take-off ends long after the battle scene has gone: the space map opens without it.
        show.data.showLaunchAnimation = [toSpace] {
            toSpace();
            engine::SceneOptions options;
            options.effect = "fade";
            options.time = 200;
            engine::scenes::gotoScene("GameViews.SpaceScene", options);
        };
        contract().gameModelShowView(show);
        return;
    }
    // Reached by wins and retreats outside space and generated systems; the location is unchanged,
    // so the player returns to the planet the battle was on.
    changeScene("GameViews.PlanetView");
}
