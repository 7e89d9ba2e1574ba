/*
 * Turns a level description into a level, wrapping the raw value and each price amount in a small
 * record under "value" that a typed Resource then holds.
 */
#include "BusinessLayer/BaseObjects/OptionLevel.hpp"

OptionLevel OptionLevel::createUpdateOptionWithData(const OptionLevelDescription& description,
                                                    const std::string& groupName, const std::string& optionName)
{
    OptionLevel level;
    engine::Record data = engine::Record::object();
    data["value"] = description.data;
    level.resource = Resource::newWithData(ResourceTypes::type(groupName, optionName), std::move(data));
    // A description without a price leaves priceData unset, while an empty price map still yields
    // an empty PriceMap, so the two cases stay distinguishable.
    if (description.priceData) {
        PriceMap price;
        for (const auto& [feature, amount] : *description.priceData) {
            engine::Record value = engine::Record::object();
            value["value"] = amount;
            price.emplace(feature, Resource::newWithData(ResourceTypes::type("features", feature), std::move(value)));
        }
        level.priceData = std::move(price);
    }
    level.titleData = description.titleData;
    level.timeData = description.time;
    return level;
}

const engine::Record& OptionLevel::rawValue() const
{
    return resource.rawValue();
}
