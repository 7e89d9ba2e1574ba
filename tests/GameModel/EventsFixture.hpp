#pragma once
// Game events on a virtual clock: a headless engine whose wall clock is its frame time plus the seconds the game
// spent closed, the game clock, an events manager, and a side menu that records its badges.

#include "BusinessLayer/SideMenu.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ModelFixture.hpp"

#include <engine/clock.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eventsfixture {

using engine::Record;

constexpr int64_t kEpoch = 1'800'000'000;

class BadgeLog : public SideMenu {
public:
    void show(const SideMenuShowParams&) override {}
    void hide() override {}
    void notifyButtonWithEvent(const std::vector<std::string>& keys, const std::shared_ptr<GameEvent>& event) override
    {
        const bool shown = event && !engine::getBool(event->data(), "checked");
        for (const auto& key : keys) {
            badges.push_back(key + (shown ? ":on" : ":off"));
        }
        lastEvent = event;
    }
    std::vector<std::string> badges;
    std::shared_ptr<GameEvent> lastEvent;
};

// Every message an event sent, in a line each: "start", "progress 25 450", "child <id>", "finish".
struct MessageLog {
    EventProgressCallback callback()
    {
        return [this](EventProgressMessage& message) {
            if (message.start) {
                lines.push_back("start");
            } else if (message.progress) {
                lines.push_back("progress " + engine::numberToText(message.progress->percents) + " " +
                                engine::numberToText(message.progress->leftSeconds));
            } else if (message.progressEvent) {
                lines.push_back("child " + engine::getString(message.progressEvent->data(), "id"));
            } else if (message.finish) {
                lines.push_back("finish");
            }
        };
    }
    std::vector<std::string> lines;
};

class EventsTest : public fixture::ModelTest {
protected:
    void SetUp() override
    {
        fixture::ModelTest::SetUp();
        engine::setWallClock([this] { return now(); });
        badges = std::make_shared<BadgeLog>();
        GLOBALS.sidemenu = badges;
        model().times = std::make_shared<ManagerTimes>();
        model().events = std::make_shared<ManagerEvents>();
    }
    void TearDown() override
    {
        fixture::ModelTest::TearDown();
        engine::resetWallClock();
    }

    int64_t now() const { return kEpoch + closedSeconds + static_cast<int64_t>(driver.timeMs() / 1000); }
    // Runs the game for whole seconds of the clock.
    void run(int seconds) { driver.advanceMs(1000.0 * seconds); }
    ManagerEvents& events() { return *model().events; }
    ManagerTimes& clock() { return *model().times; }

    // A timed event of `type` that started `ago` seconds ago and lasts `duration`.
    Record timed(const std::string& type, int64_t ago, int64_t duration, const Record& more = Record::object())
    {
        Record data = more;
        data["t"] = type;
        data["times"] = Record{{"startTime", now() - ago}, {"progressTime", duration}};
        return data;
    }
    // The game stops, the wall clock moves on, and a fresh clock and events manager start in the same documents.
    void restartAfter(int64_t seconds)
    {
        model().events.reset();
        model().times.reset();
        closedSeconds += seconds;
        model().times = std::make_shared<ManagerTimes>();
        model().events = std::make_shared<ManagerEvents>();
        events().startGame();
    }

    engine::testing::TestDriver driver;
    int64_t closedSeconds = 0;
    std::shared_ptr<BadgeLog> badges;
};

} // namespace eventsfixture
