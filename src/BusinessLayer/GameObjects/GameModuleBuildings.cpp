/*
 * Keeps the player's buildings and makes them and the ship produce over time. startTimer runs
 * productionTick once a second, addIdledResources credits the time away in one step, and collect
 * moves waiting units from a producer to the caller. Both ways of producing walk the "human" list
 * through forEachRate and cap the result with cappedValue. New buildings enter through
 * addObjectForOption, which also fills in house and pvo data, while restored ones are put straight
 * into their lists by the constructor.
 */
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"

#include "BusinessLayer/GameObjects/GameBuildingHuman.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"

#include <engine/random.hpp>

#include <cmath>

namespace {

constexpr int64_t kEmbriNames = 30;
constexpr double kTickMs = 1000;
constexpr const char* kHumanList = "human";

ObjectList buildBuildings(const ObjectPorts& ports, const Record& records, const std::string& listName)
{
    // The factory is held weakly; once it is gone the result is an empty list.
    const std::shared_ptr<ObjectFactoryPort> factory = ports.factory.lock();
    return factory ? factory->gameBuildings(GameUnitsParams{records, listName}) : ObjectList{};
}

// floor(x + 0.5): halves round up.
double roundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

// The catalogue `generate` record of a building (resource -> units per minute), or nullptr.
const Record* generateRecord(const GameBuilding& building)
{
    const Record* features = building.defaultFeatures();
    const Record* generate = features ? engine::findField(*features, "generate") : nullptr;
    return generate && generate->is_object() ? generate : nullptr;
}

// A producer without a capacity counts as cap 0, so it produces nothing. A fractional capacity is
// cut to whole units.
int64_t capOf(const Producer& producer)
{
    const auto capacity = producer.maxGenerateCapacity();
    return capacity ? static_cast<int64_t>(capacity->v) : 0;
}

// min(value + units, cap, store) for a building's new generated value.
int64_t cappedValue(const GameBuilding& building, int64_t units)
{
    // With 5 units waiting, 10 new ones, a cap of 20 and a store of 8, the result is 8: a building
    // cannot offer more than it still has in store.
    return std::min({building.currentGeneratedValue() + units, capOf(building), building.currentStoreValue()});
}

// Calls `produce` with every non-zero rate (units a minute) of every producing building, in list order. The list
// is walked by index: a view hook may add or remove buildings.
void forEachRate(ObjectList& buildings, const std::function<void(GameBuilding& building, double rate)>& produce)
{
    for (size_t i = 0; i < buildings.size(); ++i) {
        // The copied pointer keeps the building alive, and its rates with it, even if a hook
        // removes it from the list during the call.
        const GameObjectPtr object = buildings[i];
        auto* building = dynamic_cast<GameBuilding*>(object.get());
        const Record* generate = building ? generateRecord(*building) : nullptr;
        if (!generate) {
            continue;
        }
        for (const auto& [resource, rate] : generate->items()) {
            if (const double perMinute = engine::asNumber(rate); perMinute != 0) {
                produce(*building, perMinute);
            }
        }
    }
}

} // namespace

GameModuleBuildings::GameModuleBuildings(GameObjectInit init) : GameModule(std::move(init))
{
    makeLists("buildings", [this](const Record& records, const std::string& listName) {
        return buildBuildings(ports(), records, listName);
    });
    // A saved index is kept so that the names continue where they stopped. A new module starts at
    // a random place from 1 to 30.
    const Record* index = engine::findField(_customParams, "embriNameIndex");
    if (!index || !(index->is_number() || index->is_string())) {
        _customParams["embriNameIndex"] = engine::random(1, kEmbriNames);
    }
}

GameModuleBuildings::~GameModuleBuildings()
{
    // The timer callback holds a bare `this`, so it must be cancelled before the module goes.
    stopTimer();
}

GameObjectPtr GameModuleBuildings::newWithData(GameObjectInit init)
{
    return std::make_shared<GameModuleBuildings>(std::move(init));
}

const ResourceType* GameModuleBuildings::unitType() const
{
    return ResourceTypes::type("ship", "buildings");
}

std::string GameModuleBuildings::generateEmbriName()
{
    // Steps first and then names: 7 gives "e8", and 30 wraps round to "e1". The new index goes
    // into the custom params, where the constructor looks for it.
    int64_t index = engine::getInt(_customParams, "embriNameIndex") + 1;
    if (index > kEmbriNames || index < 1) {
        index = 1;
    }
    _customParams["embriNameIndex"] = index;
    return "e" + std::to_string(index);
}

bool GameModuleBuildings::addObjectForOption(const GameObjectPtr& object, const ResourceType* type)
{
    if (!gameModuleAddObjectForOption(object, type)) {
        return false;
    }
    // Only human buildings get extra data. The object is already in its list at this point, so the
    // house generator sees a module that contains the house.
    if (auto* building = dynamic_cast<GameBuildingHuman*>(object.get())) {
        const std::optional<std::string> kind = building->buildingType();
        if (kind == "house") {
            building->generateHouseData(*this);
        } else if (kind == "pvo") {
            building->generatePvoData();
        }
    }
    return true;
}

GameObjectPtr GameModuleBuildings::generateFirstBuildings(const GenerateFirstBuildingsParams& params)
{
    // Goes through the factory like a saved building, with a record that holds nothing but the id.
    // Without a result the module stays as it was.
    ObjectList built = buildBuildings(ports(), Record::array({Record{{"id", "house_3"}}}), kHumanList);
    if (built.empty() || !built.front()) {
        return nullptr;
    }
    GameObjectPtr house = built.front();
    // Planet and position are set before the house joins the list, so it never stands there
    // without a place.
    house->customParams()["planetId"] = params.planetId;
    house->customParams()["position"] = "2,3";
    // The first house comes with its crew, not with a single embryo.
    gameModuleAddObjectForOption(house, ResourceTypes::type("buildings", kHumanList));
    // The base version of the add was used above because the override would also have run
    // generateHouseData on this house.
    if (auto* human = dynamic_cast<GameBuildingHuman*>(house.get())) {
        human->generateFirstHouseData(*this);
    }
    return house;
}

ObjectList& GameModuleBuildings::allBuildings()
{
    // Answers the live list and creates it when it is missing, so callers can rely on a valid
    // reference. Replacing the list or the map invalidates that reference.
    if (ObjectList* list = listNamed(kHumanList)) {
        return *list;
    }
    if (!_capacity) {
        _capacity = CapacityMap{};
    }
    (*_capacity)[kHumanList] = ObjectList{};
    return *listNamed(kHumanList);
}

GameObjectPtr GameModuleBuildings::getBuilding(const std::string& name)
{
    // Finds the first building of that type in list order, whatever planet it stands on.
    for (const GameObjectPtr& object : allBuildings()) {
        const auto* building = dynamic_cast<const GameBuilding*>(object.get());
        if (building && building->buildingType() == name) {
            return object;
        }
    }
    return nullptr;
}

ObjectList GameModuleBuildings::allBuildings(const BuildingsFilter& filter)
{
    const ObjectList& all = allBuildings();
    // The building type is applied only together with a planet id; without one the whole list is
    // copied.
    if (!filter.planetId) {
        return all;
    }
    ObjectList found;
    for (const GameObjectPtr& object : all) {
        if (!object || engine::getId(object->customParams(), "planetId") != *filter.planetId) {
            continue;
        }
        if (filter.buildingType) {
            const auto* building = dynamic_cast<const GameBuilding*>(object.get());
            if (!building || building->buildingType() != *filter.buildingType) {
                continue;
            }
        }
        found.push_back(object);
    }
    return found;
}

void GameModuleBuildings::startTimer()
{
    // Cancels a running timer first, since two at once would double the production. The tick count
    // restarts as well, and with it the phase of every building's period.
    stopTimer();
    _ticks = 0;
    _timer = engine::timer::performWithDelay(
        kTickMs, [this](const engine::TimerEvent&) { productionTick(++_ticks); }, 0);
}

void GameModuleBuildings::stopTimer()
{
    if (_timer) {
        engine::timer::cancel(_timer);
        _timer = {};
    }
}

void GameModuleBuildings::pauseTimer()
{
    if (_timer) {
        engine::timer::pause(_timer);
    }
}

void GameModuleBuildings::resumeTimer()
{
    if (_timer) {
        engine::timer::resume(_timer);
    }
}

void GameModuleBuildings::productionTick(int64_t tick)
{
    if (GameShip* ship = _ship) {
        const int64_t cap = capOf(*ship);
        // A full ship neither counts seconds nor sends updates.
        if (ship->currentGeneratedValue() < cap) {
            const int64_t seconds = std::min(ship->currentGeneratedSeconds() + 1, ship->maxGenerateSeconds());
            ship->setCurrentGeneratedSeconds(seconds);
            if (seconds == ship->maxGenerateSeconds()) {
                ship->setCurrentGeneratedValue(std::min(ship->currentGeneratedValue() + 1, cap));
            }
            ship->notifyResourceUpdates();
        }
    }
    forEachRate(allBuildings(), [tick](GameBuilding& building, double rate) {
        // A rate above 120 a minute rounds to a period of 0: such a building makes nothing on the timer.
        const auto period = static_cast<int64_t>(std::fabs(roundHalfUp(60 / rate)));
        // A rate of 4 a minute gives a period of 15, so a unit comes at ticks 15, 30, 45. A rate
        // of 7 gives 60 / 7 = 8.57, rounded to 9.
        if (period == 0 || tick % period != 0) {
            return;
        }
        building.setCurrentGeneratedValue(cappedValue(building, 1));
        building.notifyResourceUpdates();
    });
}

void GameModuleBuildings::addIdledResources(std::optional<int64_t> secondsAway)
{
    if (!secondsAway || *secondsAway <= 0) {
        return;
    }
    const double seconds = static_cast<double>(*secondsAway);
    if (GameShip* ship = _ship) {
        // The ship's share is rounded, not cut: with 60 seconds a bomb, 89 seconds away give 1 and
        // 90 give 2.
        const auto bombs = static_cast<int64_t>(std::fabs(roundHalfUp(seconds / ship->maxGenerateSeconds())));
        if (bombs > 0) {
            ship->setCurrentGeneratedValue(std::min(ship->currentGeneratedValue() + bombs, capOf(*ship)));
            ship->setCurrentGeneratedSeconds(ship->maxGenerateSeconds());
            ship->notifyResourceUpdates();
        }
    }
    forEachRate(allBuildings(), [seconds](GameBuilding& building, double rate) {
        // Buildings get whole units only: at 4 a minute a unit takes 15 seconds, so 100 seconds
        // away give 6 and the remaining 10 are lost. Unlike the timer, this uses the exact
        // interval, so rates above 120 a minute produce here too.
        const double units = std::fabs(std::floor(seconds / (60 / rate)));
        // Skips an absence too short for one unit, and any result that is not finite and could not
        // be converted to an integer.
        if (!(units > 0) || !std::isfinite(units)) {
            return;
        }
        // Far more units than any cap: the cap decides, without overflowing the sum.
        const int64_t whole = units > 1e15 ? static_cast<int64_t>(1e15) : static_cast<int64_t>(units);
        building.setCurrentGeneratedValue(cappedValue(building, whole));
        building.notifyResourceUpdates();
    });
}

int64_t GameModuleBuildings::collect(Producer& producer,
                                     const std::function<int64_t(const std::string& resource, int64_t amount)>& add)
{
    const int64_t waiting = producer.currentGeneratedValue();
    const auto capacity = producer.maxGenerateCapacity();
    if (waiting <= 0 || !capacity || !add) {
        return 0;
    }
    // `add` reports how much it accepted, which may be less than offered. The bound keeps a larger
    // answer from taking more than was waiting.
    const int64_t added = std::min(add(capacity->k, waiting), waiting);
    if (added <= 0) {
        return 0;
    }
    // Store and waiting amount fall together: with 10 waiting, 50 in store and 6 accepted, 4 stay
    // waiting and 44 in store. What was not accepted can be collected later.
    producer.setCurrentStoreValue(producer.currentStoreValue() - added);
    producer.setCurrentGeneratedValue(waiting - added);
    producer.notifyResourceUpdates();
    return added;
}
