#pragma once
// One occurrence the game tracks between screens and across restarts (a flight, a quest, a battle, a birth in
// the house, a gift present, ...). A timed event (a record with `times`) runs on the game clock and finishes by
// itself when its wall-clock time is up; an untimed one ends when a screen finishes it.

#include "BusinessLayer/EventClock.hpp"
#include "BusinessLayer/GameEventHost.hpp"

#include <engine/record.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

using engine::Record;

struct EventProgress {
    // 100 - 100 x left / progressTime; above 100 after a pause of the clock.
    double percents = 0;
    // startTime + progressTime - now; negative after a pause of the clock.
    double leftSeconds = 0;
};

// One message to the screen that shows an event; exactly one of the four parts is set.
struct EventProgressMessage {
    std::optional<Record> start;
    std::optional<EventProgress> progress;
    // A child event whose alarm time has come (or that is still waiting when the parent ends).
    std::shared_ptr<GameEvent> progressEvent;
    std::optional<Record> finish;
    // Whatever a screen adds while handling the message.
    Record extra = Record::object();
};

using EventProgressCallback = std::function<void(EventProgressMessage& message)>;

class GameEvent : public std::enable_shared_from_this<GameEvent> {
public:
    // Wraps the record (anything but a record: a new empty one); `finished` stays true only when it is true.
    // The event is neither started nor added to the manager.
    static std::shared_ptr<GameEvent> newWithData(Record data = Record::object(),
                                                  std::weak_ptr<GameEventHost> host = {});

    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;
    ~GameEvent();

    // The record itself; callers read and write it in place.
    Record& data() { return _data; }
    const Record& data() const { return _data; }
    // The type id `t`, "" when absent.
    std::string type() const;
    bool finished() const;
    // A `times` record {startTime, progressTime}.
    bool isTimed() const;
    // startTime + progressTime.
    double endTime() const;

    // Sends every child of `results.events`, wrapped, to the callback (nothing without one).
    void checkResultEvents();
    // Registers a timed event with the clock (once) and reports {start} and 0 %; an overdue one finishes at once;
    // an untimed one is left alone.
    void start();
    // max(0, startTime + progressTime - now); only asked of timed events.
    double leftSeconds() const;
    // Stops the timer, marks `notify` on a timed event, sends the remaining children, has the manager apply the
    // end, then reports {finish}.
    void finish();
    // Stops the timer and has the manager drop the event without applying its end.
    void deleteEventAndSave();
    // Removes `circs` from the record for good and answers the record.
    Record dataForSave();

    // One second of the clock (the clock calls it through the event's timer).
    void performTime();

    bool running() const { return static_cast<bool>(timer); }
    const std::weak_ptr<GameEventHost>& host() const { return _host; }

    // Registered with the clock while the event runs.
    std::shared_ptr<EventTimer> timer;
    // Set by the screen that shows the event before it starts it, cleared when the screen closes.
    EventProgressCallback _timerCallBack;

private:
    GameEvent(Record data, std::weak_ptr<GameEventHost> host);

    void send(EventProgressMessage message);
    void stopTimer();

    Record _data;
    std::weak_ptr<GameEventHost> _host;
};
