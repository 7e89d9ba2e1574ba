#pragma once
// The game's clock: a one-second master timer that drives every registered event timer, the wall clock in whole
// seconds, the stored time the game last stopped running, and two one-record backend requests.

#include "BusinessLayer/EventClock.hpp"

#include <engine/record.hpp>
#include <engine/timer.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using engine::Record;

struct TimesStartArgs {
    // Runs once, at once; cleared after it ran.
    std::function<void()> timeSyncedBlock;
};

struct ParseRequestResult {
    // True only when the backend answered successfully with a JSON body.
    bool value = false;
    // The decoded record (fetch only).
    Record data;
    // On failure: the backend's `error` text (an error answer) or "network error", and the backend's code.
    std::string error;
    long code = 0;
    // An answer record with an `error` field came back.
    bool errorAnswer = false;
    // The request surely never reached the backend.
    bool notSent = false;
};

struct ParseRequestArgs {
    // The backend collection and the record id; the id travels as one escaped path segment.
    std::string className;
    std::string objectId;
    std::function<void(const ParseRequestResult&)> callBack;
    // How long the transfer may take.
    long timeoutMs = 30000;
};

class ManagerTimes : public EventClock {
public:
    // Captures the idle-time origin and starts the endless 1000 ms master timer.
    ManagerTimes();
    // The clock owns its master timer for its whole life.
    ~ManagerTimes() override;
    ManagerTimes(const ManagerTimes&) = delete;
    ManagerTimes& operator=(const ManagerTimes&) = delete;

    // Sets the current time to the wall clock; runs the block of the arguments once and clears it.
    void startGame(TimesStartArgs* args = nullptr);
    // The wall clock in whole seconds.
    static int64_t ostime();

    // Appends (duplicates allowed) or removes the first registration of this very timer. The clock holds the
    // timer weakly: one whose owner is gone is never called.
    void addToEventTimers(bool add, const std::shared_ptr<EventTimer>& timer) override;
    size_t eventTimersCount() const { return _eventTimers.size(); }

    void saveSuspendTime();
    // The preference "suspendTime" as a number; now - 3600 when it is absent; nothing when it is no number.
    std::optional<int64_t> savedSuspendTime() const;
    // Seconds since the game last stopped running (may be negative when the clock was set back), or nothing.
    std::optional<int64_t> secondsFromLastSession();

    // "applicationSuspend": stores the time and pauses the master timer; "applicationExit": stores the time.
    void applicationDidSuspend(const std::string& t);
    // "applicationResume": resumes the master timer, then startGame(args); anything else does nothing.
    void applicationDidResume(const std::string& t, TimesStartArgs* args = nullptr);
    // Cancels the master timer and forgets it.
    void cleanManager();

    void getParseRequest(ParseRequestArgs args);
    void clearParseRequest(ParseRequestArgs args);

    // One tick of the master timer (the timer calls it every second).
    void tick();

    int64_t currentTime() const { return _currentTime; }
    const engine::Timer& timerManager() const { return _timerManager; }

private:
    struct Registration {
        std::weak_ptr<EventTimer> timer;
        bool registered = true;
    };
    void sendParseRequest(const std::string& method, ParseRequestArgs args, bool wantsData);

    int64_t _currentTime = 0;
    std::vector<std::shared_ptr<Registration>> _eventTimers;
    std::optional<int64_t> _exitTime;
    engine::Timer _timerManager;
};
