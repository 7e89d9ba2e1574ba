/*
 * Design events go straight to the installed sink on each call. Level and shop events must first
 * match a milestone id, and the flag it maps to in the "app" preferences then holds back repeats.
 * The debug print is a separate path that touches neither the flags nor the sink.
 */
#include "GameModel/ManagerAnalytics.hpp"

#include "Utils/Globals.hpp"

#include <engine/log.hpp>
#include <engine/prefs.hpp>

const ManagerAnalytics::EventTypes ManagerAnalytics::eventTypes{};

ManagerAnalytics::ManagerAnalytics() = default;

std::optional<std::string> ManagerAnalytics::milestoneFlag(const std::string& t, const std::string& eventId)
{
    if (t == "level" && eventId == "level:firstFlyAway") {
        return "anal_level_firstFlyAway";
    }
    if (t == "level" && eventId == "level:firstRaid") {
        return "anal_level_firstRaid";
    }
    if (t == "shop" && eventId == "store:firstVisit") {
        return "anal_store_firstVisit";
    }
    return std::nullopt;
}

void ManagerAnalytics::logGA(const AnalyticsEvent& event)
{
    if (event.t == "design") {
        sendDesignEvent(event.data);
        return;
    }
    const auto flag = milestoneFlag(event.t, engine::getString(event.data, "eventId"));
    // An unset flag reads as false, so the first level:firstRaid sets anal_level_firstRaid and
    // goes out, while a second one stops here.
    if (!flag || engine::prefs::getBool("app", *flag).value_or(false)) {
        return;
    }
    // The milestone counts as sent even where no service runs.
    engine::prefs::setBool("app", *flag, true);
    sendDesignEvent(event.data);
}

void ManagerAnalytics::logParams(const AnalyticsEvent& event)
{
    if (GLOBALS.debugMode) {
        engine::logLine("-" + event.t + "-");
        if (event.data.is_object()) {
            for (const auto& [key, value] : event.data.items()) {
                engine::logLine(key + " " + (value.is_string() ? value.get<std::string>() : engine::dumpRecord(value)));
            }
        }
        engine::logLine("---");
    }
    // The attribution service (tutorialEvent) does not run on this platform either.
}
