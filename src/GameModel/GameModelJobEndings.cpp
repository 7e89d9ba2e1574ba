// The workshop job endings of the game model: an ended container opening, revival, dismantling, birth or upgrade
// applied to the ship's stock, and the random components and containers of the rewards.
#include "GameModel/GameModel.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

namespace {

// Each job ending takes the same path: the event's data names a stock list and a uniqId,
// findInStock turns them into a live object, the "results" part is applied, and saveShip writes
// the outcome. When the ship, the object or a needed type is not found, the ending returns before
// it changes the stock. An upgrade may also hit a ship module or the first weapon, which live
// outside the stock lists. The component draw is independent of the endings and only uses buildOne
// to wrap its result in a container.
GameShip* shipOf(const GameModel& model)
{
    return dynamic_cast<GameShip*>(model.getShip().get());
}

// A missing ship gives a null stock. findInStock accepts that and finds nothing, so a handler that
// has found its object also knows its stock is not null.
GameModuleStock* stockOf(const GameModel& model)
{
    GameShip* ship = shipOf(model);
    return ship ? ship->stock() : nullptr;
}

// The first object of the stock list whose uniqId is the event's.
GameObjectPtr findInStock(GameModuleStock* stock, const std::string& category, const Record& data)
{
    // The id may be saved as text or as a number. It is compared as text, and a value of another
    // kind matches nothing.
    const Record* uniqId = engine::findField(data, "uniqId");
    ObjectList* list = stock ? stock->listNamed(category) : nullptr;
    if (!list || !uniqId || !(uniqId->is_string() || uniqId->is_number())) {
        return nullptr;
    }
    const std::string wanted = engine::asString(*uniqId);
    // The shared pointer is returned, not a raw one, so the object outlives its removal from the
    // list while the handler still works with it.
    for (const GameObjectPtr& object : *list) {
        if (object && object->uniqId() == wanted) {
            return object;
        }
    }
    return nullptr;
}

// The stock list a category name stands for: a stock type, else a unit type of that name.
const ResourceType* categoryType(const std::string& name)
{
    // The order matters for a name known to both groups: the stock type wins, and the unit type is
    // only the fallback.
    if (const ResourceType* type = ResourceTypes::type("stock", name)) {
        return type;
    }
    return ResourceTypes::type("units", name);
}

// Missing keys, records and lists all read as an empty string, which the callers treat as "not
// given".
std::string textOf(const Record& record, std::string_view key)
{
    const Record* value = engine::findField(record, key);
    return value && (value->is_string() || value->is_number()) ? engine::asString(*value) : std::string();
}

// One Resource per result entry: the feature type named by `typeKey` with its `value`.
std::vector<Resource> resultResources(const Record& entries, std::string_view typeKey)
{
    std::vector<Resource> resources;
    if (!entries.is_array()) {
        return resources;
    }
    for (const Record& entry : entries) {
        // An entry with an unknown type or without a value is skipped and the rest still count.
        // Two entries of one type stay two resources.
        const ResourceType* type = ResourceTypes::type("features", textOf(entry, typeKey));
        const Record* value = engine::findField(entry, "value");
        if (type && value) {
            resources.push_back(Resource::newWithData(type, Record{{"value", *value}}));
        }
    }
    return resources;
}

// gameUnits works on lists, so the single record is wrapped in an array and the first result is
// taken. Null means no objects manager, a record of the wrong kind, or nothing built.
GameObjectPtr buildOne(GameModel& model, const Record& record, const std::string& family)
{
    if (!model.objects || !record.is_object()) {
        return nullptr;
    }
    auto built = model.objects->gameUnits(GameUnitsParams{Record::array({record}), family});
    return built.empty() ? nullptr : built.front();
}

} // namespace

// The container is taken out of its list, its resources go to the main resources, and a pop-up
// reports the gain. The resource type stands under "t" here, while dismantling uses "key".
void GameModel::doEndContainerConverterEventData(Record& data)
{
    const std::string category = textOf(data, "unitType");
    GameModuleStock* stock = stockOf(*this);
    if (category.empty()) {
        return;
    }
    GameObjectPtr container = findInStock(stock, category, data);
    if (!container) {
        return;
    }
    stock->removeObject(*container, category);
    IncMainResourcesParams gain;
    gain.resources = resultResources(engine::getArray(engine::getRecord(data, "results"), "resources"), "t");
    // The pop-up shows what the stock took, after the capacity had its say.
    const ResourceChangeResult added = incMainResources(gain);
    // When nothing could be added there is no pop-up, but the container is used up and the ship is
    // saved all the same.
    if (added.value && !added.resultAdded.empty()) {
        ResultInfo info;
        info.resources = added.resultAdded;
        postResultEvent("showResourceResult", info);
    }
    saveShip();
}

// The unit is always looked for among the trophies. The event's "unitType" is not where it lies
// but the list it moves to once its features are updated.
void GameModel::doEndRepairConverterEventData(Record& data)
{
    GameModuleStock* stock = stockOf(*this);
    GameObjectPtr unit = findInStock(stock, "trophies", data);
    if (!unit) {
        return;
    }
    // Taken by reference, so an "updateValue" filled in below stays in the event's own data.
    Record& results = data["results"];
    if (results.is_object() && results.contains("resultFeatures") && results["resultFeatures"].is_array()) {
        for (Record& entry : results["resultFeatures"]) {
            const ResourceType* type = ResourceTypes::type("features", textOf(entry, "optionName"));
            GameObject* target = type ? unit->selfUpdateObjectForType(type) : nullptr;
            if (!target || !entry.is_object()) {
                continue;
            }
            // Without a given value the option's maximum is used if the target has a default for
            // it, else its current value, and 0 when neither exists.
            if (!engine::findField(entry, "updateValue")) {
                const Resource* value = target->hasDefaultOption(type) ? target->getMaxObjectForOption(type) : nullptr;
                if (!value) {
                    value = target->getCurrentObjectForOption(type);
                }
                entry["updateValue"] = value ? value->getValue() : Record(0);
            }
            target->finishUpdateConverter({type, entry["updateValue"]});
        }
    }
    if (auto* live = dynamic_cast<GameUnit*>(unit.get())) {
        live->demounting = false;
    }
    const std::string category = textOf(data, "unitType");
    // The target list is resolved before the unit leaves the trophies, so an unknown category
    // cannot make it vanish from both.
    if (const ResourceType* type = categoryType(category)) {
        stock->removeObject(*unit, "trophies");
        stock->addObjectForOption(unit, type);
    } else {
        engine::logLine("revival: no stock category '" + category + "'; the unit stays in the trophies");
    }
    saveShip();
}

// The yield is handed out first and the trophy is removed last. Resources and components are both
// optional, and a component that cannot be built is passed over without stopping the others.
void GameModel::doEndDemountConverterEventData(Record& data)
{
    GameModuleStock* stock = stockOf(*this);
    GameObjectPtr trophy = findInStock(stock, "trophies", data);
    if (!trophy) {
        return;
    }
    const Record results = engine::getRecord(data, "results");
    if (const Record* resources = engine::findField(results, "resources")) {
        IncMainResourcesParams gain;
        gain.resources = resultResources(*resources, "key");
        incMainResources(gain);
    }
    if (const Record* components = engine::findField(results, "componentsData"); components && components->is_array()) {
        for (const Record& entry : *components) {
            GameObjectPtr component = buildOne(*this, entry, "components");
            if (!component) {
                continue;
            }
            stock->addObjectForOption(component, ResourceTypes::type("stock", "components"));
            postResultTitle("showBattleResult", LOC("main.component") + " " + LOC("ship.stockAdded") + "!");
        }
    }
    stock->removeObject(*trophy, "trophies");
    saveShip();
}

// Two "unitType" values are in play: the one in the data is the list holding the embryo, the one
// under "born" is the family the new unit is built from. If the unit cannot be built, the embryo
// stays.
void GameModel::doEndUpgradeConverterEventData(Record& data)
{
    GameModuleStock* stock = stockOf(*this);
    GameObjectPtr embryo = findInStock(stock, textOf(data, "unitType"), data);
    const Record results = engine::getRecord(data, "results");
    const Record born = engine::getRecord(results, "born");
    const std::string race = textOf(born, "unitType");
    GameObjectPtr unit = embryo && !race.empty() ? buildOne(*this, Record{{"id", textOf(born, "id")}}, race) : nullptr;
    if (!unit) {
        return;
    }
    if (auto* crew = dynamic_cast<GameUnitSpacesuit*>(unit.get())) {
        crew->newBornUnitParamsFromEmbrion(*embryo);
    }
    if (const Record* components = engine::findField(results, "components"); components && components->is_array()) {
        for (const Record& entry : *components) {
            if (GameObjectPtr component = buildOne(*this, entry, "components")) {
                unit->implementComponent(*component);
            }
        }
    }
    // These values belong to the individual, not to its kind, so they move from the embryo to the
    // unit. A key the embryo lacks leaves the unit's own value alone.
    for (const char* key : {"planetId", "name", "houseUniqId"}) {
        if (const Record* value = engine::findField(embryo->customParams(), key)) {
            unit->customParams()[key] = *value;
        }
    }
    stock->addObjectForOption(unit, unit->unitType());
    stock->removeObject(*embryo, textOf(data, "unitType"));
    saveShip();
}

// The kind is resolved in a fixed order: a ship module of that name, then "weapon" for standard
// weapon 1, then a stock list searched by uniqId.
void GameModel::doEndUpgradeEventData(Record& data)
{
    GameShip* ship = shipOf(*this);
    const ResourceType* type =
        ResourceTypes::type("features", textOf(engine::getRecord(data, "results"), "optionName"));
    const std::string kind = textOf(data, "unitType");
    if (!ship || !type) {
        return;
    }
    // Keeps a stock object alive while the raw target pointer is in use. For modules and weapons
    // it stays empty.
    GameObjectPtr held;
    GameObject* target = nullptr;
    if (const ResourceType* module = ResourceTypes::type("ship", kind); module && ship->moduleWithType(module)) {
        target = ship->moduleWithType(module);
    } else if (kind == "weapon") {
        target = ship->weaponStandart(1);
    } else {
        held = findInStock(ship->stock(), kind, data);
        target = held.get();
    }
    if (!target) {
        return;
    }
    // The option may belong to a part of the target, so the target is asked which object carries
    // it. An action other than "update" changes nothing.
    if (GameObject* holder = target->selfUpdateObjectForType(type);
        holder && textOf(engine::getRecord(data, "results"), "action") == "update") {
        holder->finishUpdateForOptionType(type);
    }
    saveShip();
}

// Each id has one chance in ten. Ids 1 to 6 take their type from the rarity table: 1 in seven of
// ten rolls, 2 in two, 3 in one. Ids 9, 10 and 11 get type 1 or 2 evenly, and 15 has type 2. For
// example, a first roll of 3 gives id 3, and a rarity roll of 9 then reads rarity[8], type 2.
ComponentDraw GameModel::generateComponent()
{
    static const int64_t ids[] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 15};
    static const int64_t rarity[] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 3};
    ComponentDraw draw;
    draw.id = ids[engine::random(1, 10) - 1];
    draw.typeId = engine::random(1, 2);
    if (draw.id == 15) {
        draw.typeId = 2;
    }
    if (draw.id <= 6) {
        draw.typeId = rarity[engine::random(1, 10) - 1];
    }
    return draw;
}

// The content is drawn when the container is made, not when it is opened, and travels in its
// custom parameters as text. The "1" is the container's own type, unrelated to the drawn one. The
// caller has to put the container somewhere; here it joins no list.
GameObjectPtr GameModel::generateContainerWithComponent(const Record& containerId)
{
    const ComponentDraw draw = generateComponent();
    const std::string id = containerId.is_string() || containerId.is_number() ? engine::asString(containerId) : "";
    GameObjectPtr container = buildOne(*this, Record{{"id", id}, {"typeId", "1"}}, "containers");
    if (container) {
        container->customParams()["componentsData"] = {{"id", std::to_string(draw.id)},
                                                       {"typeId", std::to_string(draw.typeId)}};
    }
    return container;
}

// This and the wrappers below pass the event's own record by reference, so what an ending writes
// into the data remains in the event.
void GameModel::doEndUpgradeEvent(GameEvent& event)
{
    doEndUpgradeEventData(event.data());
}

void GameModel::doEndUpgradeConverterEvent(GameEvent& event)
{
    doEndUpgradeConverterEventData(event.data());
}

void GameModel::doEndContainerConverterEvent(GameEvent& event)
{
    doEndContainerConverterEventData(event.data());
}

void GameModel::doEndRepairConverterEvent(GameEvent& event)
{
    doEndRepairConverterEventData(event.data());
}

void GameModel::doEndDemountConverterEvent(GameEvent& event)
{
    doEndDemountConverterEventData(event.data());
}
