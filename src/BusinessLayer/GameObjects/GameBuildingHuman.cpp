/*
 * Creates human buildings and fixes their unit type, which the inherited kindName() reads for
 * names and paths.
 */
#include "BusinessLayer/GameObjects/GameBuildingHuman.hpp"

GameObjectPtr GameBuildingHuman::newWithData(GameObjectInit init)
{
    return std::make_shared<GameBuildingHuman>(std::move(init));
}

const ResourceType* GameBuildingHuman::unitType() const
{
    return ResourceTypes::type("buildings", "human");
}
