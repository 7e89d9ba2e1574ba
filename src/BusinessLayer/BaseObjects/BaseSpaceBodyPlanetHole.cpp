/*
 * Turns the percentages of the ore record into amounts once, at construction. Without a usable
 * record the stock stays absent, which differs from a present but empty stock.
 */
#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetHole.hpp"

#include "Utils/Helpers.hpp"

BaseSpaceBodyPlanetHole::BaseSpaceBodyPlanetHole(const BaseData& data) : BaseSpaceBody(data)
{
    ensureFeature("hasBolide", 0);
    ensureFeature("researched", 0);
    const Record* stock = data.params ? engine::findField(*data.params, "holeResourcesParams") : nullptr;
    if (!stock || !stock->is_object()) {
        return;
    }
    const double maxCapacity = engine::getNumber(*stock, "maxCapacity");
    OreStock ore;
    if (const Record* oreData = engine::findField(*stock, "oreData"); oreData && oreData->is_object()) {
        for (const auto& [oreName, keys] : oreData->items()) {
            // An amount needs its resource type, so ore names without one are left out.
            const ResourceType* type = ResourceTypes::type("ore", oreName);
            if (!type || !keys.is_object()) {
                continue;
            }
            for (const auto& [key, percent] : keys.items()) {
                // With maxCapacity 5000 and percent 20 this gives 5000 / 100 x 20 = 1000. An
                // unreadable percent counts as 0 and its key is still stored.
                const double amount = maxCapacity / 100.0 * engine::readNumber(percent).value_or(0);
                ore[oreName][key] = Resource::newWithData(type, Record{{"value", numberRecord(amount)}});
            }
        }
    }
    _defaultResourceOptions = std::move(ore);
}

std::unique_ptr<BaseObject> BaseSpaceBodyPlanetHole::newWithData(const BaseData& data)
{
    return std::make_unique<BaseSpaceBodyPlanetHole>(data);
}
