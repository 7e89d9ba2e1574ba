#pragma once
// The records of the result pop-ups and the achievement banner, and their posting as app-wide events
// ("showResourceResult", "showBattleResult", "showBattleViewResult", "showQuestResourcesResult",
// "showAchievement"); the interface kit shows them.

#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Group;
}

struct ResultPosition {
    double x = 0;
    double y = 0;

    bool operator==(const ResultPosition&) const = default;
};

struct ResultInfo {
    std::optional<std::string> title;
    std::vector<Resource> resources;
    // Where in `group` the pop-up shows; the top centre of the root group without them.
    std::optional<ResultPosition> xy;
    std::shared_ptr<engine::Group> group;
    // Shown at once instead of queued.
    std::optional<bool> showImmediately;
    std::optional<bool> showFlyAnimation;
    // Resources shown as text give their title without the amount.
    std::optional<bool> showQuestResourcesResult;
};

struct AchievementEntry {
    std::string text;
    std::optional<engine::Record> value;
    std::optional<std::string> icon;
};

using AchievementInfo = std::vector<AchievementEntry>;

// The record form of a result as the app-wide event carries it: {title?, resources [{parentType, name, value}],
// xy? {x, y}, showImmediately?, showFlyAnimation?, showQuestResourcesResult?}; the group stays out.
engine::Record resultInfoRecord(const ResultInfo& info);
// [{text, value?, icon?}]
engine::Record achievementInfoRecord(const AchievementInfo& info);

// Posts a result event of that name: the record form as its info, the ResultInfo (AchievementInfo) itself as its
// typed value.
void postResultEvent(const std::string& eventName, const ResultInfo& info);
// A result event of that name that shows only its title.
void postResultTitle(const std::string& eventName, const std::string& title);
void postAchievement(const AchievementInfo& info);
// The pop-up of a price that cannot be paid ("showBattleViewResult" unless named): the title and the resource
// that runs short (shown without an amount; left out when there is none), at `xy` when given.
void postMissingResource(const ResourceType* type, const std::string& title,
                         const std::string& eventName = "showBattleViewResult",
                         std::optional<ResultPosition> xy = std::nullopt);
