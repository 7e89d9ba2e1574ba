#pragma once
// The running jobs about one live object (upgrades, converter jobs, container openings), as checkActiveEvents
// answers them.

#include <functional>
#include <memory>
#include <string>

class GameEvent;

struct ActiveEvents {
    std::shared_ptr<GameEvent> upgradeEvent;
    std::shared_ptr<GameEvent> upgradeConverterEvent;
    std::shared_ptr<GameEvent> demountConverterEvent;
    std::shared_ptr<GameEvent> repairConverterEvent;
    std::shared_ptr<GameEvent> containerConverterEvent;
};

// The first event of an "InfoView" list of the events manager ("upgradeEvents", "containerConverterEvents", ...)
// whose record's uniqId equals the given one, or null. The events manager installs it; without one nothing runs.
using InfoViewEventFinder =
    std::function<std::shared_ptr<GameEvent>(const std::string& list, const std::string& uniqId)>;
InfoViewEventFinder& infoViewEventFinder();
// The installed finder's answer, or null without a finder.
std::shared_ptr<GameEvent> findInfoViewEvent(const std::string& list, const std::string& uniqId);
