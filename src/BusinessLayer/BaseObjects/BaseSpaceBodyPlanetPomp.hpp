#pragma once
// A catalogue pump: one station of a gas giant, researched once the player has been there.

#include "BusinessLayer/BaseObjects/BaseSpaceBody.hpp"

class BaseSpaceBodyPlanetPomp : public BaseSpaceBody {
public:
    explicit BaseSpaceBodyPlanetPomp(const BaseData& data);

    static std::unique_ptr<BaseObject> newWithData(const BaseData& data);
};
