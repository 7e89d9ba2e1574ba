#pragma once
// Usage events of the game. This build runs no outside service: the calls keep their once-per-install flags and
// the debug print, and send nothing.

#include <engine/record.hpp>

#include <functional>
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

    // Where design events go ({eventId, value?} as they came). No analytics service runs on this platform, so
    // by default they go nowhere; tests put a recorder here.
    using DesignEventSink = std::function<void(const Record& data)>;
    void setDesignEventSink(DesignEventSink sink) { designEventSink_ = std::move(sink); }

private:
    void sendDesignEvent(const Record& data)
    {
        if (designEventSink_) {
            designEventSink_(data);
        }
    }
    DesignEventSink designEventSink_{};
};
