// What a house does when it comes to the buildings module: the crew of the first house and the embryo of every
// later one. Breeding is built with the crew; until then a house brings nobody.
#include "BusinessLayer/GameObjects/GameBuildingHuman.hpp"

#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"

void GameBuildingHuman::generateFirstHouseData(GameModuleBuildings& buildings)
{
    (void)buildings;
}

void GameBuildingHuman::generateHouseData(GameModuleBuildings& buildings)
{
    (void)buildings;
}
