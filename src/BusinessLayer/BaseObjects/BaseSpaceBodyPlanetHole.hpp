#pragma once
// A catalogue hole: an ore deposit of a planet where the shuttle lands, with the planet's full ore stock.

#include "BusinessLayer/BaseObjects/BaseSpaceBody.hpp"

#include <map>
#include <optional>
#include <string>

// Ore type name -> key -> amount.
using OreStock = std::map<std::string, std::map<std::string, Resource>>;

class BaseSpaceBodyPlanetHole : public BaseSpaceBody {
public:
    explicit BaseSpaceBodyPlanetHole(const BaseData& data);

    static std::unique_ptr<BaseObject> newWithData(const BaseData& data);

    // One amount per key of `oreData`: maxCapacity / 100 x percent; absent without `holeResourcesParams`.
    std::optional<OreStock> _defaultResourceOptions;
};
