/*
 * Builds the catalogue galaxy from the capacity block of its entry: planet systems as owned
 * objects, planet types as a lookup table by id. The systems stay here until takePlanetSystems
 * moves them out, while the types remain for planetTypeForId.
 */
#include "BusinessLayer/BaseObjects/BaseGalaxy.hpp"

BaseGalaxy::BaseGalaxy(const BaseData& data) : BaseObject(data)
{
    if (!data.params || !data.params->is_object() || !data.params->contains("capacity")) {
        return;
    }
    Record& capacity = (*data.params)["capacity"];
    if (!capacity.is_object()) {
        return;
    }
    if (capacity.contains("planetSystems") && capacity["planetSystems"].is_object()) {
        for (auto& [id, params] : capacity["planetSystems"].items()) {
            BaseData system;
            system.id = id;
            // This pointer aims at the nested system record but shares ownership of the whole
            // entry, so the entry lives as long as any system holds it, and nothing is copied.
            system.params = std::shared_ptr<Record>(data.params, &params);
            system.updates = data.updates;
            system.uniqIds = data.uniqIds;
            system.ports = data.ports;
            _planetSystems[id] = std::make_unique<BaseSpaceBodyPlanetSystem>(system);
        }
    }
    if (const Record* types = engine::findField(capacity, "planetTypes"); types && types->is_object()) {
        for (const auto& [id, record] : types->items()) {
            _planetTypes.emplace(id, PlanetType(id, record));
        }
    }
}

std::unique_ptr<BaseObject> BaseGalaxy::newWithData(const BaseData& data)
{
    return std::make_unique<BaseGalaxy>(data);
}

// Meant to be called once, since the move strips the systems from this object.
std::map<std::string, std::unique_ptr<BaseSpaceBodyPlanetSystem>> BaseGalaxy::takePlanetSystems()
{
    return std::move(_planetSystems);
}

std::optional<PlanetType> BaseGalaxy::planetTypeForId(const std::string& id) const
{
    auto found = _planetTypes.find(id);
    if (found == _planetTypes.end()) {
        return std::nullopt;
    }
    return found->second;
}
