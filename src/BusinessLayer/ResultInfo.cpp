/*
 * Turns result and achievement structs into records and dispatches both forms as runtime events.
 * Both record builders write an optional field only when it is set, so a reader can tell an absent
 * key from a false or empty one. The title and missing-resource variants just fill a ResultInfo
 * and go through postResultEvent, so they produce the same record layout as a full result.
 */
#include "BusinessLayer/ResultInfo.hpp"

#include <engine/runtime.hpp>

engine::Record resultInfoRecord(const ResultInfo& info)
{
    engine::Record record = engine::Record::object();
    if (info.title) {
        record["title"] = *info.title;
    }
    // The array is stored even when there are no resources, so the record has this key whatever
    // the result holds.
    engine::Record resources = engine::Record::array();
    for (const Resource& resource : info.resources) {
        resources.push_back(
            {{"parentType", resource.parentType()}, {"name", resource.name()}, {"value", resource.getValue()}});
    }
    record["resources"] = std::move(resources);
    if (info.xy) {
        record["xy"] = {{"x", info.xy->x}, {"y", info.xy->y}};
    }
    // This and the next two checks test whether the flag is set, not its value: a flag set to
    // false is written as false.
    if (info.showImmediately) {
        record["showImmediately"] = *info.showImmediately;
    }
    if (info.showFlyAnimation) {
        record["showFlyAnimation"] = *info.showFlyAnimation;
    }
    if (info.showQuestResourcesResult) {
        record["showQuestResourcesResult"] = *info.showQuestResourcesResult;
    }
    return record;
}

engine::Record achievementInfoRecord(const AchievementInfo& info)
{
    engine::Record list = engine::Record::array();
    for (const AchievementEntry& entry : info) {
        engine::Record record{{"text", entry.text}};
        if (entry.value) {
            record["value"] = *entry.value;
        }
        if (entry.icon) {
            record["icon"] = *entry.icon;
        }
        list.push_back(std::move(record));
    }
    return list;
}

void postResultEvent(const std::string& eventName, const ResultInfo& info)
{
    engine::runtime::dispatchEvent(eventName, resultInfoRecord(info), info);
}

void postResultTitle(const std::string& eventName, const std::string& title)
{
    ResultInfo info;
    info.title = title;
    postResultEvent(eventName, info);
}

void postMissingResource(const ResourceType* type, const std::string& title, const std::string& eventName,
                         std::optional<ResultPosition> xy)
{
    ResultInfo info;
    info.title = title;
    info.xy = xy;
    // With a null type the list stays empty and the event carries just the title and, if given,
    // the position.
    if (type) {
        info.resources.push_back(Resource::newWithData(type, engine::Record::object()));
    }
    postResultEvent(eventName, info);
}

void postAchievement(const AchievementInfo& info)
{
    engine::runtime::dispatchEvent("showAchievement", achievementInfoRecord(info), info);
}
