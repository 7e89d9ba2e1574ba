/*
 * Builds a live pump as a shared game object through the inherited constructor.
 */
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetPomp.hpp"

GameObjectPtr GameSpaceBodyPlanetPomp::newWithData(GameObjectInit init)
{
    return std::make_shared<GameSpaceBodyPlanetPomp>(std::move(init));
}
