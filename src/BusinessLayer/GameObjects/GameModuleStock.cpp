#include "BusinessLayer/GameObjects/GameModuleStock.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"

namespace {

// Each saved record names its own family; the list name stands in for records that name none.
ObjectList buildUnits(const Record& records, const std::string& listName)
{
    GameModel* model = GameModel::existing();
    if (!model || !model->objects) {
        return {};
    }
    return model->objects->gameUnits(GameUnitsParams{records, listName});
}

} // namespace

GameModuleStock::GameModuleStock(GameObjectInit init) : GameModule(std::move(init))
{
    makeLists("stock", buildUnits);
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
