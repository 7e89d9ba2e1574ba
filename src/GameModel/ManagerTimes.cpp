/*
 * Runs the game clock, measures how long the game was away and sends requests for single backend
 * records. A timer ticks once a second and passes the counted time to the registered event timers;
 * startGame sets that count to the wall clock, and a resume does so again after the pause. The
 * suspend time goes through a preference, from which the idle seconds are worked out. The record
 * requests are independent of the clock and go through the account service's client when a game
 * has one.
 */
#include "GameModel/ManagerTimes.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ParseClient.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Helpers.hpp"

#include <engine/backend_settings.hpp>
#include <engine/clock.hpp>
#include <engine/http.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>
#include <optional>

#include <cmath>
#include <exception>

namespace {

constexpr double kTickMs = 1000;
// Idle time credited when no suspend time was ever saved, so a first session is treated as
// following an hour away.
constexpr int64_t kFirstIdleSeconds = 3600;

// Empty for text that is no number or is too large. The limit lies just below 2^53, so a double
// still holds each whole second exactly and the cast fits. Fractions round down: "12.9" gives 12.
std::optional<int64_t> wholeSeconds(const std::string& text)
{
    const auto number = engine::textToNumber(text);
    if (!number || std::fabs(*number) > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<int64_t>(std::floor(*number));
}

// One path segment: every byte but letters, digits, "-", "_" and "~" travels as %XX, "." too, so "." and ".."
// stay one record id instead of being folded away by the client.
std::string escapeSegment(std::string_view text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are read unsigned so that those above 127 give valid table indexes. A dot is 0x2E: the
    // high half 2 and the low half 14 pick "2" and "E", giving "%2E".
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

} // namespace

ManagerTimes::ManagerTimes()
{
    // Read now, before a suspend in this session can overwrite the preference;
    // secondsFromLastSession uses it on its first call.
    _exitTime = savedSuspendTime();
    // The callback holds a bare this, so the timer must be cancelled before the object goes, which
    // the destructor does.
    _timerManager = engine::timer::performWithDelay(
        kTickMs, [this](const engine::TimerEvent&) { tick(); }, 0);
}

ManagerTimes::~ManagerTimes()
{
    cleanManager();
}

int64_t ManagerTimes::ostime()
{
    return engine::wallClockSeconds();
}

void ManagerTimes::startGame(TimesStartArgs* args)
{
    _currentTime = ostime();
    if (args && args->timeSyncedBlock) {
        // The block is taken out of the arguments before it runs, so it fires once even if the
        // same arguments are passed again, and it may set a new block itself.
        auto block = std::move(args->timeSyncedBlock);
        args->timeSyncedBlock = nullptr;
        block();
    }
}

void ManagerTimes::addToEventTimers(bool add, const std::shared_ptr<EventTimer>& timer)
{
    if (!timer) {
        return;
    }
    if (add) {
        // Registrations hold the timer weakly, so its owner must keep it alive. Adding the same
        // timer twice makes two entries, and a removal takes away one.
        auto registration = std::make_shared<Registration>();
        registration->timer = timer;
        _eventTimers.push_back(std::move(registration));
        return;
    }
    for (auto it = _eventTimers.begin(); it != _eventTimers.end(); ++it) {
        if ((*it)->timer.lock() == timer) {
            (*it)->registered = false;
            _eventTimers.erase(it);
            return;
        }
    }
}

void ManagerTimes::tick()
{
    // The time is counted, not read from the device, so between starts each tick moves it by
    // exactly one second.
    _currentTime += 1;
    const EventTimerArgs args{_currentTime};
    // Removals during the tick only mark their entry, so nobody after it misses this tick.
    const auto snapshot = _eventTimers;
    try {
        for (const auto& registration : snapshot) {
            if (!registration->registered) {
                continue;
            }
            if (auto timer = registration->timer.lock()) {
                timer->performTime(args);
            }
        }
    } catch (const std::exception& error) {
        engine::logLine(std::string("game clock: an event timer failed: ") + error.what());
    } catch (...) {
        engine::logLine("game clock: an event timer failed");
    }
    // Entries whose timer has died are dropped after the loop, so owners need not unregister
    // before they let go.
    std::erase_if(_eventTimers, [](const auto& registration) { return registration->timer.expired(); });
}

void ManagerTimes::saveSuspendTime()
{
    engine::prefs::setString("app", "suspendTime", engine::numberToText(ostime()));
}

std::optional<int64_t> ManagerTimes::savedSuspendTime() const
{
    // A missing preference and an unreadable one differ: the first yields an hour ago, the second
    // no value, and then no idle time can be told.
    const auto stored = engine::prefs::getString("app", "suspendTime");
    if (!stored) {
        return ostime() - kFirstIdleSeconds;
    }
    return wholeSeconds(*stored);
}

std::optional<int64_t> ManagerTimes::secondsFromLastSession()
{
    std::optional<int64_t> origin = savedSuspendTime();
    // The time read at construction serves once, later calls use the preference. Read as 1000 and
    // asked at 1600 it gives 600; after a suspend at 2000, a call at 2300 gives 300.
    if (_exitTime) {
        origin = _exitTime;
        _exitTime.reset();
    }
    if (!origin) {
        return std::nullopt;
    }
    return ostime() - *origin;
}

void ManagerTimes::applicationDidSuspend(const std::string& t)
{
    if (t == "applicationSuspend") {
        saveSuspendTime();
        if (_timerManager) {
            // The clock stands still while suspended; startGame on resume makes up the gap by
            // reading the wall clock.
            engine::timer::pause(_timerManager);
        }
    } else if (t == "applicationExit") {
        // The idle time counts from the moment the game stopped running, whether it slept or ended.
        saveSuspendTime();
    }
}

void ManagerTimes::applicationDidResume(const std::string& t, TimesStartArgs* args)
{
    if (t != "applicationResume") {
        return;
    }
    if (_timerManager) {
        engine::timer::resume(_timerManager);
    }
    startGame(args);
}

void ManagerTimes::cleanManager()
{
    // Clearing the handle makes repeated calls harmless, and suspend and resume then skip the
    // timer.
    if (_timerManager) {
        engine::timer::cancel(_timerManager);
        _timerManager = {};
    }
}

void ManagerTimes::sendParseRequest(const std::string& method, ParseRequestArgs args, bool wantsData)
{
    auto callBack = std::move(args.callBack);
    auto reply = [callBack, wantsData](const ParseAnswer& answer) {
        if (!callBack) {
            return;
        }
        ParseRequestResult result;
        result.value = answer.success;
        if (wantsData && result.value) {
            result.data = answer.data;
        }
        if (!answer.success) {
            result.error = answer.error;
            result.code = answer.code;
            // Tells a backend that answered with an error from one whose answer never came; with
            // notSent, a caller can judge whether the request may have been carried out.
            result.errorAnswer = engine::findField(answer.data, "error") != nullptr;
            result.notSent = answer.notSent;
        }
        callBack(result);
    };
    // The account service's client carries the session token; without a game a client of the settings alone.
    GameModel* model = GameModel::existing();
    std::optional<ParseClient> own;
    ParseClient* client = model && model->server ? &model->server->parse() : &own.emplace();
    // An empty id would name the whole collection.
    if (args.className.empty() || args.objectId.empty()) {
        client->refuse("the record id is empty", std::move(reply));
        return;
    }
    // Both names are escaped as single segments, so a slash inside an id cannot change which
    // record the request names.
    client->send(method, "classes/" + escapeSegment(args.className) + "/" + escapeSegment(args.objectId), "",
                 std::nullopt, std::move(reply), args.timeoutMs);
}

void ManagerTimes::getParseRequest(ParseRequestArgs args)
{
    sendParseRequest("GET", std::move(args), true);
}

void ManagerTimes::clearParseRequest(ParseRequestArgs args)
{
    // A deletion reports its outcome without data, even when the answer carried some.
    sendParseRequest("DELETE", std::move(args), false);
}
