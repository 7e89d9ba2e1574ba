#include "BusinessLayer/GameObjects/GameModuleStock.hpp"

namespace {

// Each saved record names its own family; the list name stands in for records that name none.
ObjectList buildUnits(const ObjectPorts& ports, const Record& records, const std::string& listName)
{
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
    if (object && type && type->name == "containers") {
        const Resource* fullness = object->getCurrentObjectForOption(ResourceTypes::type("features", "fullness"));
        if (!fullness || engine::asNumber(fullness->getValue()) <= 0) {
            return false;
        }
    }
    return gameModuleAddObjectForOption(object, type);
}
