/*
 * Adds a missions group to a unit. After the unit part is built, the constructor fetches the
 * shared missions table through the factory and turns each mission's thresholds into a sorted list
 * of levels. Without a live factory or a table the unit simply has no such group.
 */
#include "BusinessLayer/BaseObjects/BaseUnitSpacesuit.hpp"

#include <algorithm>
#include <cmath>

BaseUnitSpacesuit::BaseUnitSpacesuit(const BaseData& data) : BaseUnitSpacesuit(data, true) {}

BaseUnitSpacesuit::BaseUnitSpacesuit(const BaseData& data, bool withMissions) : BaseUnit(data)
{
    if (!withMissions) {
        return;
    }
    const std::shared_ptr<ObjectFactoryPort> factory = data.ports.factory.lock();
    if (!factory) {
        return;
    }
    // Read once per objects manager and shared by every crew member.
    if (std::shared_ptr<Record> table = factory->getJsonData(DataFileRef{"Resources/Missions", false})) {
        buildMissions(*table);
    }
}

void BaseUnitSpacesuit::buildMissions(const Record& table)
{
    if (!table.is_object()) {
        return;
    }
    // The group is created here even if the table then holds no usable mission.
    OptionLevelsMap& missions = _defaultOptions["missions"];
    for (const auto& [mission, spec] : table.items()) {
        if (!spec.is_object()) {
            continue;
        }
        const Record values = engine::getRecord(spec, "values");
        const Record titles = engine::getRecord(spec, "titles");
        std::vector<std::pair<int64_t, Record>> levels;
        for (const auto& [key, threshold] : values.items()) {
            const auto number = engine::textToNumber(key);
            // Keys must be whole numbers from 1 to 1000; others are skipped.
            if (!number || *number < 1 || *number > 1000 || std::floor(*number) != *number) {
                continue;
            }
            levels.emplace_back(static_cast<int64_t>(*number), threshold);
        }
        // Keys are sorted as numbers, because as text "10" would come before "2".
        std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        std::vector<OptionLevel>& list = missions[mission];
        // A second call with the same mission replaces its levels instead of appending to them.
        list.clear();
        // The list needs a first level even when the table has no key 1. Values {2: 10, 5: 30}
        // give 0, 10, 30, so gaps close up and a position is not the key; values {1: 5, 2: 10}
        // give 5, 10.
        OptionLevelDescription first;
        first.data = 0;
        list.push_back(OptionLevel::createUpdateOptionWithData(first, "missions", mission));
        for (const auto& [level, threshold] : levels) {
            OptionLevelDescription description;
            description.data = threshold;
            const std::string key = std::to_string(level);
            // The level's own title wins, then the mission's "default" text; with neither, no
            // title is set.
            if (const Record* title = engine::findField(titles, key); title && title->is_string()) {
                description.titleData = title->get<std::string>();
            } else if (const Record* fallback = engine::findField(titles, "default");
                       fallback && fallback->is_string()) {
                description.titleData = fallback->get<std::string>();
            }
            OptionLevel built = OptionLevel::createUpdateOptionWithData(description, "missions", mission);
            if (level == 1) {
                // Level 1 never has a title: only the threshold is replaced.
                built.titleData.reset();
                list.front() = std::move(built);
            } else {
                list.push_back(std::move(built));
            }
        }
    }
}

std::vector<const ResourceType*> BaseUnitSpacesuit::shopUnitInfoOptions() const
{
    return features({"armor", "speed", "damage", "hill", "shootsCount", "attackDistance"});
}
