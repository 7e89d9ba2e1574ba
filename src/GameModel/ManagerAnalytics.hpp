#pragma once
// Usage events of the game. This build runs no outside service: the calls keep their once-per-install flags and
// the debug print, and send nothing.

#include <engine/record.hpp>

#include <optional>
#include <string>

using engine::Record;

struct AnalyticsEventType {
    std::string id;
};

struct AnalyticsEvent {
    // logGA: "design", "level" or "shop"; logParams: the id of an eventTypes entry.
    std::string t;
    // {eventId, value?} for logGA; any record (or null) for logParams.
    Record data;
};

class ManagerAnalytics {
public:
    struct EventTypes {
        AnalyticsEventType system{"v_2.0_0_System"};
        AnalyticsEventType resourceEvent{"resourceEvent"};
        AnalyticsEventType designEvent{"designEvent"};
        AnalyticsEventType videoEvent{"videoEvent"};
        AnalyticsEventType tutorialEvent{"tutorial_completion"};
    };
    static const EventTypes eventTypes;

    ManagerAnalytics();

    void startGame() {}
    void logGA(const AnalyticsEvent& event);
    void logParams(const AnalyticsEvent& event);
    bool applicationDidSuspend() { return true; }
    void applicationDidResume(const std::string& t) { (void)t; }

    // The flag preference of a once-per-install milestone, or nothing for any other id.
    static std::optional<std::string> milestoneFlag(const std::string& t, const std::string& eventId);

private:
    // No analytics service runs on this platform.
    void sendDesignEvent(const Record& data) { (void)data; }
};
