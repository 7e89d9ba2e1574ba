#pragma once
// One level of one option of a catalogue object: the option's value at that level (its maximum while the live
// object stands there) and the price and time of reaching it.

#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <map>
#include <optional>
#include <string>

using PriceMap = std::map<std::string, Resource>;

// What a level is made from: the raw value, the price by feature name, a title key and the time in seconds.
struct OptionLevelDescription {
    engine::Record data;
    std::optional<std::map<std::string, double>> priceData;
    std::optional<std::string> titleData;
    std::optional<double> time;
};

class OptionLevel {
public:
    // The level for the option `optionName` of the group `groupName`; its resource is typed by that pair.
    static OptionLevel createUpdateOptionWithData(const OptionLevelDescription& description,
                                                  const std::string& groupName, const std::string& optionName);

    Resource resource;
    // Level 1 has none; every higher level has one, possibly empty.
    std::optional<PriceMap> priceData;
    std::optional<double> timeData;
    std::optional<std::string> titleData;

    // The raw value the level holds (null when it has none).
    const engine::Record& rawValue() const;
};
