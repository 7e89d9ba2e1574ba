/*
 * Fills the hold with live objects built from saved records, decides what may join its lists and
 * answers questions about them. The constructor gives makeLists a callback that turns one list's
 * records into objects through the factory port. The counts and the trophy list are built afresh
 * by walking the stock, so a result kept by a caller does not follow later changes.
 */
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"

namespace {

// Each saved record names its own family; the list name stands in for records that name none.
ObjectList buildUnits(const ObjectPorts& ports, const Record& records, const std::string& listName)
{
    // The port is held weakly and locked just for this call; with the factory gone the list comes
    // out empty.
    const std::shared_ptr<ObjectFactoryPort> factory = ports.factory.lock();
    return factory ? factory->gameUnits(GameUnitsParams{records, listName}) : ObjectList{};
}

} // namespace

GameModuleStock::GameModuleStock(GameObjectInit init) : GameModule(std::move(init))
{
    makeLists("stock", [this](const Record& records, const std::string& listName) {
        return buildUnits(ports(), records, listName);
    });
}

GameObjectPtr GameModuleStock::newWithData(GameObjectInit init)
{
    return std::make_shared<GameModuleStock>(std::move(init));
}

const ResourceType* GameModuleStock::unitType() const
{
    return ResourceTypes::type("ship", "stock");
}

bool GameModuleStock::addObjectForOption(const GameObjectPtr& object, const ResourceType* type)
{
    // A container without a fullness option is refused like one at 0. A null object or type skips
    // this test and goes on to the shared method.
    if (object && type && type->name == "containers") {
        const Resource* fullness = object->getCurrentObjectForOption(ResourceTypes::type("features", "fullness"));
        if (!fullness || engine::asNumber(fullness->getValue()) <= 0) {
            return false;
        }
    }
    return gameModuleAddObjectForOption(object, type);
}

ComponentCounts GameModuleStock::componentCounts(int maxClass)
{
    ComponentCounts counts;
    const ObjectList* components = listNamed("components");
    if (!components) {
        return counts;
    }
    // With maxClass 6, id "6" is counted and "7" is passed over; an id "x" reads as 7 and is
    // passed over too.
    for (const GameObjectPtr& component : *components) {
        // ids are numbers in text; one that is not counts as above every class
        if (!component || engine::asNumber(Record(component->id()), maxClass + 1.0) > maxClass) {
            continue;
        }
        // Indexing creates the entry at count 0, and a component without a type id is counted
        // under "".
        ComponentCount& kind = counts[component->id()][component->typeId().value_or("")];
        if (kind.count++ == 0) {
            kind.first = component;
        }
    }
    return counts;
}

int64_t countOf(const ComponentCounts& counts, const std::string& id, const std::string& typeId)
{
    // Looks up with find, since indexing would add entries and the counts are const.
    const auto byId = counts.find(id);
    if (byId == counts.end()) {
        return 0;
    }
    const auto byType = byId->second.find(typeId);
    return byType == byId->second.end() ? 0 : byType->second.count;
}

bool GameModuleStock::isFactoryTrophy(const GameObject& trophy)
{
    const ResourceType* kind = trophy.unitType();
    // A trophy without a kind goes to the factory as well.
    return !(kind && kind->name == "spacesuits" && !engine::getBool(trophy._customParams, "drawAsEnemy"));
}

std::vector<GameObjectPtr> GameModuleStock::factoryTrophies()
{
    std::vector<GameObjectPtr> listed;
    if (const ObjectList* trophies = listNamed("trophies")) {
        for (const GameObjectPtr& trophy : *trophies) {
            if (trophy && isFactoryTrophy(*trophy)) {
                listed.push_back(trophy);
            }
        }
    }
    return listed;
}
