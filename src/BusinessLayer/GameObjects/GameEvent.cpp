/*
 * Runs an event from its record: start registers a timer with the host's clock, a tick reports
 * progress and raises a due child event, and the tick that reaches the end time calls finish.
 * Messages go to the screen through _timerCallBack, while applying the end or dropping the event
 * is left to the host. The time left is computed from the wall clock, not from counted ticks, so a
 * paused clock does not move the end.
 */
#include "BusinessLayer/GameObjects/GameEvent.hpp"

#include <engine/clock.hpp>

namespace {

// Calls its event once a second; the clock holds it weakly and the event owns it.
class EventTick : public EventTimer {
public:
    explicit EventTick(std::weak_ptr<GameEvent> event) : event_(std::move(event)) {}
    void performTime(const EventTimerArgs&) override
    {
        // A strong pointer here would form a cycle with the event's own timer, and neither would
        // be freed.
        if (auto event = event_.lock()) {
            event->performTime();
        }
    }

private:
    std::weak_ptr<GameEvent> event_;
};

double now()
{
    return static_cast<double>(engine::wallClockSeconds());
}

// The pointer leads into the event's own record, so changing the list invalidates references taken
// from it.
const Record* childEvents(Record& data)
{
    const Record* results = engine::findField(data, "results");
    const Record* events = results ? engine::findField(*results, "events") : nullptr;
    return events && events->is_array() ? events : nullptr;
}

} // namespace

GameEvent::GameEvent(Record data, std::weak_ptr<GameEventHost> host)
    : _data(data.is_object() ? std::move(data) : Record::object()), _host(std::move(host))
{
    const Record* finished = engine::findField(_data, "finished");
    _data["finished"] = finished && finished->is_boolean() && finished->get<bool>();
}

GameEvent::~GameEvent()
{
    // Works in a destructor because stopTimer needs no shared_from_this.
    stopTimer();
}

std::shared_ptr<GameEvent> GameEvent::newWithData(Record data, std::weak_ptr<GameEventHost> host)
{
    // The constructor is private, which rules out make_shared. The event must be owned by a
    // shared_ptr because start, performTime and finish take pointers to themselves.
    return std::shared_ptr<GameEvent>(new GameEvent(std::move(data), std::move(host)));
}

std::string GameEvent::type() const
{
    return engine::getString(_data, "t");
}

bool GameEvent::finished() const
{
    return engine::getBool(_data, "finished");
}

bool GameEvent::isTimed() const
{
    const Record* times = engine::findField(_data, "times");
    return times && times->is_object();
}

double GameEvent::endTime() const
{
    const Record times = engine::getRecord(_data, "times");
    return engine::getNumber(times, "startTime") + engine::getNumber(times, "progressTime");
}

double GameEvent::leftSeconds() const
{
    return std::max(0.0, endTime() - now());
}

void GameEvent::send(EventProgressMessage message)
{
    // A copy: the screen may clear or replace its callback while it handles the message.
    if (EventProgressCallback callback = _timerCallBack) {
        callback(message);
    }
}

void GameEvent::checkResultEvents()
{
    const Record* children = childEvents(_data);
    if (!children || !_timerCallBack) {
        return;
    }
    // Iterates over a copy, since the callback may change the record. The children stay in the
    // record itself.
    const Record records = *children;
    for (const Record& child : records) {
        EventProgressMessage message;
        message.progressEvent = newWithData(child, _host);
        send(std::move(message));
    }
}

void GameEvent::start()
{
    if (!isTimed()) {
        return;
    }
    // Checked before the timer is registered: an overdue event sends no start message, only its
    // children and the finish.
    if (endTime() <= now()) {
        finish();
        return;
    }
    if (!timer) {
        timer = std::make_shared<EventTick>(weak_from_this());
        if (auto host = _host.lock(); host && host->eventClock()) {
            host->eventClock()->addToEventTimers(true, timer);
        }
    }
    EventProgressMessage started;
    started.start = Record::object();
    send(std::move(started));
    EventProgressMessage progress;
    // Reports 0 percent even for an event restored halfway; the next tick sends the real share.
    progress.progress = EventProgress{0, leftSeconds()};
    send(std::move(progress));
}

void GameEvent::performTime()
{
    // The end may drop the event from the manager's list: it stays alive until the tick is over.
    const std::shared_ptr<GameEvent> self = shared_from_this();
    // One reading serves the whole tick, so the progress and the end check agree however long the
    // callback takes.
    const double current = now();
    const double progressTime = engine::getNumber(engine::getRecord(_data, "times"), "progressTime");
    const double left = endTime() - current;
    if (_timerCallBack) {
        EventProgressMessage message;
        // With a progressTime of 60 and 45 seconds left this gives 100 - 100 * 45 / 60 = 25
        // percent. A progressTime of 0 would divide by zero, so it counts as 100.
        message.progress = EventProgress{progressTime > 0 ? 100 - 100 * left / progressTime : 100, left};
        send(std::move(message));
    }
    if (const Record* children = childEvents(_data)) {
        for (size_t i = 0; i < children->size(); ++i) {
            const Record& child = (*children)[i];
            const Record* circs = engine::findField(child, "circs");
            const Record* alarm = circs ? engine::findField(*circs, "alarmTime") : nullptr;
            if (!alarm || !alarm->is_number() || left > alarm->get<double>()) {
                continue;
            }
            const double alarmTime = alarm->get<double>();
            if (_timerCallBack) {
                // One child a tick: it leaves the list as it is raised.
                EventProgressMessage message;
                message.progressEvent = newWithData(child, _host);
                // Wrapped before the erase, because the erase invalidates `child`. The loop must
                // end after it for the same reason.
                _data["results"]["events"].erase(i);
                send(std::move(message));
                break;
            }
            // Without a callback the child stays in the list, so the exact match keeps later ticks
            // from notifying again.
            if (alarmTime == left) {
                if (auto host = _host.lock()) {
                    host->notifyButtonsOfType(type(), newWithData(child, _host));
                }
            }
        }
    }
    if (endTime() <= current) {
        finish();
    }
}

void GameEvent::stopTimer()
{
    if (!timer) {
        return;
    }
    if (auto host = _host.lock(); host && host->eventClock()) {
        host->eventClock()->addToEventTimers(false, timer);
    }
    timer.reset();
}

void GameEvent::finish()
{
    const std::shared_ptr<GameEvent> self = shared_from_this();
    // The timer goes first so that no further tick arrives, and the finish message goes last so
    // that the screen sees the state after the host has applied the end.
    stopTimer();
    if (isTimed()) {
        _data["notify"] = true;
    }
    checkResultEvents();
    if (auto host = _host.lock()) {
        host->finishEvent(self);
    }
    EventProgressMessage message;
    message.finish = Record::object();
    send(std::move(message));
}

void GameEvent::deleteEventAndSave()
{
    // Keeps the event alive while the host drops it from its list.
    const std::shared_ptr<GameEvent> self = shared_from_this();
    stopTimer();
    if (auto host = _host.lock()) {
        host->deleteEventAndSave(*this);
    }
}

Record GameEvent::dataForSave()
{
    // Only the event's own `circs` goes. Those of the children under `results` stay, and with them
    // their alarm times.
    _data.erase("circs");
    return _data;
}
