/*
 * Creates planet systems as base objects and reads the sun colours from the view parameters at
 * each call.
 */
#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetSystem.hpp"

std::unique_ptr<BaseObject> BaseSpaceBodyPlanetSystem::newWithData(const BaseData& data)
{
    return std::make_unique<BaseSpaceBodyPlanetSystem>(data);
}

Record BaseSpaceBodyPlanetSystem::colors() const
{
    return engine::getArray(_viewParams, "colors");
}
