#pragma once
// The catalogue galaxy: the catalogue planet systems and the table of planet types.

#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetSystem.hpp"
#include "BusinessLayer/BaseObjects/PlanetType.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

class BaseGalaxy : public BaseObject {
public:
    explicit BaseGalaxy(const BaseData& data);

    static std::unique_ptr<BaseObject> newWithData(const BaseData& data);

    // The catalogue planet systems not yet handed to the live galaxy.
    const std::map<std::string, std::unique_ptr<BaseSpaceBodyPlanetSystem>>& planetSystems() const
    {
        return _planetSystems;
    }
    // Hands the catalogue planet systems over to the live galaxy built on this one.
    std::map<std::string, std::unique_ptr<BaseSpaceBodyPlanetSystem>> takePlanetSystems();
    // The planet type of a view id or battle map, or nothing when the catalogue has none.
    std::optional<PlanetType> planetTypeForId(const std::string& id) const;

    std::map<std::string, std::unique_ptr<BaseSpaceBodyPlanetSystem>> _planetSystems;
    std::map<std::string, PlanetType> _planetTypes;
};
