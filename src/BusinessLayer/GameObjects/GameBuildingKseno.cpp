/*
 * Makes shared live buildings of the kseno family and looks up their type by name.
 */
#include "BusinessLayer/GameObjects/GameBuildingKseno.hpp"

GameObjectPtr GameBuildingKseno::newWithData(GameObjectInit init)
{
    return std::make_shared<GameBuildingKseno>(std::move(init));
}

const ResourceType* GameBuildingKseno::unitType() const
{
    return ResourceTypes::type("buildings", "kseno");
}
