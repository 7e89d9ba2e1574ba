/*
 * Builds a pump as a space body and asks for a `researched` feature with the value 0.
 */
#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetPomp.hpp"

BaseSpaceBodyPlanetPomp::BaseSpaceBodyPlanetPomp(const BaseData& data) : BaseSpaceBody(data)
{
    ensureFeature("researched", 0);
}

std::unique_ptr<BaseObject> BaseSpaceBodyPlanetPomp::newWithData(const BaseData& data)
{
    return std::make_unique<BaseSpaceBodyPlanetPomp>(data);
}
