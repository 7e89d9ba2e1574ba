#pragma once
// The game's list of events, the player's location on the space map (`storage.space`) and the circumstance
// templates: restored at the start of a game, saved in `Events` and `UserCircsEvents`, and the end of every
// event type applied when an event finishes.

#include "BusinessLayer/GameEventHost.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "GameModel/CircsEvents.hpp"

#include <engine/record.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using engine::Record;

using EventList = std::vector<std::shared_ptr<GameEvent>>;

struct EventType {
    std::string id;
    // The running story or battle the main menu resumes.
    bool uniq = false;
    // The side-menu buttons badged for a finished event of the type.
    std::vector<std::string> buttons;
};

// What dataForView answers; only the parts of the asked kind are set.
struct EventsView {
    // "SpaceScene": a copy of the location and the last flight.
    std::optional<Record> viewInfo;
    std::shared_ptr<GameEvent> flyEvent;
    // "InfoView": upgradeEvents, upgradeConverterEvents, ... ; "Mails": mailPresent.
    std::map<std::string, EventList> lists;
    // "ShipView": the first unfinished quest or battle.
    std::shared_ptr<GameEvent> activeEvent;
};

class ManagerEvents : public GameEventHost, public std::enable_shared_from_this<ManagerEvents> {
public:
    // Empty list, empty location; installs the finder of the live objects' running jobs.
    ManagerEvents();
    ~ManagerEvents() override;
    ManagerEvents(const ManagerEvents&) = delete;
    ManagerEvents& operator=(const ManagerEvents&) = delete;

    static const std::map<std::string, EventType>& eventTypes();
    // The type of that id, or nullptr.
    static const EventType* eventType(const std::string& id);

    // A new event that reports to this manager; neither added nor started.
    std::shared_ptr<GameEvent> newEvent(Record data = Record::object());

    // Loads the templates, the overrides and the `Events` file, starts the restored unfinished events and puts
    // the player into planet system "1".
    void startGame();
    EventList& events() { return _events; }
    // Writes `Events` (whenever the location names a planet system) and `UserCircsEvents`.
    void saveEvents();
    // Appends and saves; the caller starts the event.
    std::shared_ptr<GameEvent> addEvent(const std::shared_ptr<GameEvent>& event);
    void finishEvent(const std::shared_ptr<GameEvent>& event) override;
    // Copies every field of params into the event's record, then saves.
    void updateEventWithParams(GameEvent& event, const Record& params);
    // Removes the first entry that is this very event and saves; nothing when it is not listed.
    void deleteEventAndSave(const GameEvent& event) override;
    // Removes the finished events whose outcome needs no collecting, badges waiting presents, saves when
    // something went or when asked.
    void checkFinishedEventsAndNotify(bool forceSave = false);
    EventsView dataForView(const std::string& kind) const;

    // {space: the location, other restored records}.
    Record& storage() { return _storage; }
    // The player's location {planetSystemId, planetId, holeIds, holeId}; screens write it directly.
    Record& space();

    EventClock* eventClock() override;
    void notifyButtonsOfType(const std::string& type, const std::shared_ptr<GameEvent>& event) override;

    // Circumstance templates (ManagerEventsCircs.cpp): the decoded templates with the player's overrides laid
    // over them, loaded at every startGame.
    CircsEvents circsEvents;
    // The event records of the first template that fits the probe {t, circs?}, searched under the player's
    // planet system and then "any"; nothing when none fits.
    std::optional<Record> checkCircsForEvent(const Record& probe) const;
    // The event record of the template with the key; args {planetSystemId, eventType, eventKey, fromType?}.
    std::optional<Record> getEventByParams(const Record& args) const;
    // Stores an override {keys: {planetSystemKey, t, id}, data}; the next saveEvents writes it.
    void updateUserCircsEventsWithParams(const Record& args);

private:
    // Reads `initData/CircsEvents.json` and `UserCircsEvents` and lays the overrides over the templates.
    void loadCircsEvents();
    // Writes the overrides to `UserCircsEvents`.
    void saveUserCircsEvents();
    // Records that are no event record are dropped with one console line.
    void restoreEvents(const Record& saved);

    EventList _events;
    Record _storage = Record::object();
    // Lets the installed finder know whether this manager still exists.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};
