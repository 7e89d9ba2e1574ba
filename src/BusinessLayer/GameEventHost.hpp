#pragma once
// What a game event asks of the keeper of the event list (the events manager): the clock it ticks on, the end
// of its type applied, its removal, and the side-menu badges of its type.

#include "BusinessLayer/EventClock.hpp"

#include <memory>
#include <string>

class GameEvent;

class GameEventHost {
public:
    virtual ~GameEventHost() = default;

    // The clock that ticks timed events; nullptr when none runs.
    virtual EventClock* eventClock() = 0;
    // Applies the end of the event's type, marks it finished, tidies the list and saves it.
    virtual void finishEvent(const std::shared_ptr<GameEvent>& event) = 0;
    // Drops the event from the list and saves; nothing of its end is applied.
    virtual void deleteEventAndSave(const GameEvent& event) = 0;
    // Badges the side-menu buttons of an event type with an event.
    virtual void notifyButtonsOfType(const std::string& type, const std::shared_ptr<GameEvent>& event) = 0;
};
