#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"

#include <engine/random.hpp>

namespace {

constexpr int64_t kEmbriNames = 30;

ObjectList buildBuildings(const ObjectPorts& ports, const Record& records, const std::string& listName)
{
    const std::shared_ptr<ObjectFactoryPort> factory = ports.factory.lock();
    return factory ? factory->gameBuildings(GameUnitsParams{records, listName}) : ObjectList{};
}

} // namespace

GameModuleBuildings::GameModuleBuildings(GameObjectInit init) : GameModule(std::move(init))
{
    makeLists("buildings", [this](const Record& records, const std::string& listName) {
        return buildBuildings(ports(), records, listName);
    });
    const Record* index = engine::findField(_customParams, "embriNameIndex");
    if (!index || !(index->is_number() || index->is_string())) {
        _customParams["embriNameIndex"] = engine::random(1, kEmbriNames);
    }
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
    int64_t index = engine::getInt(_customParams, "embriNameIndex") + 1;
    if (index > kEmbriNames || index < 1) {
        index = 1;
    }
    _customParams["embriNameIndex"] = index;
    return "e" + std::to_string(index);
}

void GameModuleBuildings::startTimer() {}
