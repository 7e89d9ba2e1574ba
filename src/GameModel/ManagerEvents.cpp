/*
 * Keeps the running events and the player's location together, because finishing a flight changes
 * both and they share one save file. Events are added, then started by the caller; finishEvent
 * applies the results, marks the event finished and hands over to checkFinishedEventsAndNotify,
 * which drops what needs no collecting. Nearly every change ends in saveEvents, so memory and file
 * stay close. Callbacks may change the list during a walk, so the walks that start or clear events
 * go over a copy. Screens read the state through dataForView.
 */
#include "GameModel/ManagerEvents.hpp"

#include "BusinessLayer/GameObjects/ActiveEvents.hpp"
#include "BusinessLayer/SideMenu.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "Utils/Globals.hpp"

#include <engine/log.hpp>

#include <algorithm>

namespace {

constexpr const char* kEventsFile = "Events";

// A location id that names something: present, and not "-1".
bool namesPlace(const Record& location, std::string_view key)
{
    const Record* value = engine::findField(location, key);
    // The id may be text or a number and is compared as text; null, a bool or a record names
    // nothing.
    if (!value || !(value->is_string() || value->is_number())) {
        return false;
    }
    const std::string id = engine::asString(*value);
    return !id.empty() && id != "-1";
}

bool isNumber(const Record& record, std::string_view key)
{
    const Record* value = engine::findField(record, key);
    return value && value->is_number();
}

// A saved event record the game can work with: a record whose type is a text, whose results are a record and
// whose times, when present, hold a numeric start and duration.
bool isSoundEventRecord(const Record& record)
{
    if (!record.is_object()) {
        return false;
    }
    if (const Record* t = engine::findField(record, "t"); t && !t->is_string()) {
        return false;
    }
    if (const Record* results = engine::findField(record, "results"); results && !results->is_object()) {
        return false;
    }
    if (const Record* times = engine::findField(record, "times")) {
        // Missing fields pass, but a times record must be complete: {startTime: 5} alone is
        // rejected because progressTime is absent.
        return times->is_object() && isNumber(*times, "startTime") && isNumber(*times, "progressTime");
    }
    return true;
}

ManagerObjects* objectsManager()
{
    GameModel* model = GameModel::existing();
    return model ? model->objects.get() : nullptr;
}

} // namespace

ManagerEvents::ManagerEvents()
{
    _storage["space"] = Record::object();
    // The live objects look up their running jobs here; a finder left behind by a gone manager answers nothing.
    infoViewEventFinder() = [this, alive = std::weak_ptr<int>(_alive)](const std::string& list,
                                                                       const std::string& uniqId) {
        std::shared_ptr<GameEvent> found;
        // The lambda holds a raw this, and _alive expires with the manager, so this check must
        // come before dataForView touches any member.
        if (alive.expired()) {
            return found;
        }
        const EventsView view = dataForView("InfoView");
        if (auto entry = view.lists.find(list); entry != view.lists.end()) {
            for (const auto& event : entry->second) {
                if (engine::getId(event->data(), "uniqId") == uniqId) {
                    return event;
                }
            }
        }
        return found;
    };
}

ManagerEvents::~ManagerEvents() = default;

const std::map<std::string, EventType>& ManagerEvents::eventTypes()
{
    // Built once and never changed afterwards, so the pointers eventType hands out stay valid.
    static const std::map<std::string, EventType> types = [] {
        std::map<std::string, EventType> table;
        for (const char* id :
             {"fly", "upgrade", "containerConverter", "upgradeConverter", "demountConverter", "unfreezeConverter",
              "repairConverter", "researchHole", "runner", "takeOffSpaceBody", "researchPlanet", "landing",
              "researchPomp", "saleShop", "flyToHoles", "endFlyToPlanet", "dialog"}) {
            table[id] = EventType{id, false, {}};
        }
        table["quest"] = EventType{"quest", true, {}};
        table["battle"] = EventType{"battle", true, {}};
        table["moneyBoxPresent"] = EventType{"moneyBoxPresent", false, {"shop"}};
        table["mailPresent"] = EventType{"mailPresent", false, {"shop"}};
        return table;
    }();
    return types;
}

const EventType* ManagerEvents::eventType(const std::string& id)
{
    const auto& types = eventTypes();
    auto found = types.find(id);
    return found == types.end() ? nullptr : &found->second;
}

std::shared_ptr<GameEvent> ManagerEvents::newEvent(Record data)
{
    // weak_from_this needs a manager owned by a shared_ptr; in the constructor, or on a manager
    // without such an owner, the event would get an empty host.
    return GameEvent::newWithData(std::move(data), weak_from_this());
}

Record& ManagerEvents::space()
{
    Record& location = _storage["space"];
    // A restored save can put something other than a record here; it is replaced so that callers
    // can write fields at once.
    if (!location.is_object()) {
        location = Record::object();
    }
    return location;
}

EventClock* ManagerEvents::eventClock()
{
    GameModel* model = GameModel::existing();
    return model ? model->times.get() : nullptr;
}

void ManagerEvents::notifyButtonsOfType(const std::string& type, const std::shared_ptr<GameEvent>& event)
{
    const EventType* entry = eventType(type);
    if (!entry || entry->buttons.empty() || !GLOBALS.sidemenu) {
        return;
    }
    GLOBALS.sidemenu->notifyButtonWithEvent(entry->buttons, event);
}

void ManagerEvents::startGame()
{
    // Must come before the restore: an overdue event can finish while being started, which counts
    // down the circumstances and saves the overrides.
    loadCircsEvents();
    ManagerObjects* objects = objectsManager();
    std::optional<Record> saved =
        objects ? objects->loadObject(LoadObjectParams{kEventsFile, std::nullopt, false}) : std::nullopt;
    if (saved && saved->is_object()) {
        restoreEvents(*saved);
    } else if (saved) {
        engine::logLine("Events: the save is no record; no event or location restored");
    }
    // Set last, so it replaces both the saved system and one that an overdue flight has just
    // written. Other fields, such as planetId, stay as restored.
    space()["planetSystemId"] = "1";
}

void ManagerEvents::restoreEvents(const Record& saved)
{
    if (const Record* storage = engine::findField(saved, "storage"); storage && storage->is_object()) {
        for (const auto& [key, value] : storage->items()) {
            _storage[key] = value;
        }
    }
    space();
    size_t dropped = 0;
    if (const Record* records = engine::findField(saved, "events")) {
        if (records->is_array()) {
            for (const Record& record : *records) {
                if (isSoundEventRecord(record)) {
                    _events.push_back(newEvent(record));
                } else {
                    ++dropped;
                }
            }
        } else {
            // An events field that is no array counts as one damaged record, whatever it holds.
            dropped = 1;
        }
    }
    if (dropped > 0) {
        engine::logLine("Events: " + std::to_string(dropped) + " damaged event record(s) dropped, the rest restored");
    }
    // Overdue events finish and leave the list while it is walked: the starts go over a copy.
    const EventList restored = _events;
    for (const auto& event : restored) {
        // A finished event can be in the save while its outcome waits to be collected; it stays
        // listed but is not started again.
        if (!event->finished()) {
            event->start();
        }
    }
}

void ManagerEvents::saveEvents()
{
    Record file = Record::object();
    Record records = Record::array();
    for (const auto& event : _events) {
        records.push_back(event->dataForSave());
    }
    Record storage = Record::object();
    for (const auto& [key, value] : _storage.items()) {
        // An empty location is left out here, so the planetSystemId check below finds nothing and
        // Events is not written.
        if (value.is_object() && !value.empty()) {
            storage[key] = value;
        }
    }
    if (!records.empty()) {
        file["events"] = std::move(records);
    }
    if (!storage.empty()) {
        file["storage"] = std::move(storage);
    }
    // Written also without events, so an event that was removed never comes back at the next start; during a
    // flight to a whole system the location is empty and the file keeps what it had.
    const Record* saved = engine::findField(file, "storage");
    const Record* location = saved ? engine::findField(*saved, "space") : nullptr;
    if (location && engine::findField(*location, "planetSystemId")) {
        if (ManagerObjects* objects = objectsManager()) {
            // location points into file, so it must not be read after this move.
            objects->saveObject(SaveObjectParams{kEventsFile, std::move(file), false});
        }
    }
    saveUserCircsEvents();
}

std::shared_ptr<GameEvent> ManagerEvents::addEvent(const std::shared_ptr<GameEvent>& event)
{
    if (event) {
        _events.push_back(event);
        saveEvents();
    }
    return event;
}

void ManagerEvents::finishEvent(const std::shared_ptr<GameEvent>& event)
{
    if (!event) {
        return;
    }
    // A second call for a finished event applies no results and counts nothing down; it only runs
    // the clean-up, without forcing a save.
    const bool ending = !event->finished();
    if (ending) {
        Record& data = event->data();
        const std::string type = event->type();
        GameModel* model = GameModel::existing();
        const Record* results = engine::findField(data, "results");
        const Record* destination = results ? engine::findField(*results, "space") : nullptr;
        if ((type == "fly" || type == "landing") && destination && destination->is_object()) {
            // The destination replaces the whole location, so fields it lacks are gone. A landing
            // ends here; only a flight goes on to the galaxy.
            _storage["space"] = *destination;
            const Record& location = _storage["space"];
            if (type == "fly" && namesPlace(location, "planetSystemId") && model) {
                const std::string systemId = engine::getId(location, "planetSystemId");
                // With the cursor on system "1", a flight to {planetSystemId: "4"} updates the
                // galaxy and counts a visit. Adding planetId "2" still updates the galaxy but
                // counts none.
                if (model->galaxyCursorPlanetSystemId() != systemId) {
                    model->updateGalaxy();
                }
                if (!namesPlace(location, "planetId")) {
                    model->countPlanetSystemVisit();
                }
            }
        }
        // The handlers run while the event still reads as unfinished. Without a model they are
        // skipped, yet the event is marked finished all the same.
        if (model) {
            if (type == "upgrade") {
                model->doEndUpgradeEvent(*event);
            } else if (type == "upgradeConverter") {
                model->doEndUpgradeConverterEvent(*event);
            } else if (type == "containerConverter") {
                model->doEndContainerConverterEvent(*event);
            } else if (type == "repairConverter") {
                model->doEndRepairConverterEvent(*event);
            }
        }
        // Has to precede the clean-up, which passes over unfinished events and would leave this
        // one in the list.
        event->data()["finished"] = true;
        circsEvents.countDown(event->data());
    }
    checkFinishedEventsAndNotify(ending);
}

void ManagerEvents::updateEventWithParams(GameEvent& event, const Record& params)
{
    if (params.is_object()) {
        for (const auto& [key, value] : params.items()) {
            event.data()[key] = value;
        }
    }
    // Runs even when params is no record and nothing was copied.
    saveEvents();
}

void ManagerEvents::deleteEventAndSave(const GameEvent& event)
{
    auto found = std::find_if(_events.begin(), _events.end(), [&](const auto& entry) { return entry.get() == &event; });
    if (found == _events.end()) {
        return;
    }
    // The list may hold the last owner, so event must not be used after the erase.
    _events.erase(found);
    saveEvents();
}

void ManagerEvents::checkFinishedEventsAndNotify(bool forceSave)
{
    bool removed = false;
    // Over a copy: a badge may reach back into the list.
    const EventList pass = _events;
    for (const auto& event : pass) {
        if (!event->finished()) {
            continue;
        }
        const std::string type = event->type();
        const bool checked = engine::getBool(event->data(), "checked");
        // By default a finished event goes at once, as a fly does. The types below stay until
        // checked is true: an unfreezeConverter with checked false survives this pass and leaves
        // in a later one.
        bool remove = true;
        if (type == "mailPresent") {
            // Repeated on each pass while the present is listed, including the pass that removes
            // it.
            notifyButtonsOfType(type, event);
            remove = checked;
        } else if (type == "moneyBoxPresent" || type == "demountConverter" || type == "unfreezeConverter" ||
                   type == "repairConverter") {
            remove = checked;
        }
        if (remove) {
            // Looked up afresh, because positions in the copy may no longer match the list after
            // earlier removals or a badge call.
            auto found = std::find(_events.begin(), _events.end(), event);
            if (found != _events.end()) {
                _events.erase(found);
                removed = true;
            }
        }
    }
    // One save covers all removals of the pass; forceSave also records an event that finished but
    // stays listed.
    if (removed || forceSave) {
        saveEvents();
    }
}

EventsView ManagerEvents::dataForView(const std::string& kind) const
{
    EventsView view;
    if (kind == "SpaceScene") {
        view.viewInfo = engine::getRecord(_storage, "space");
        for (const auto& event : _events) {
            if (event->type() == "fly") {
                // No break, so with several flights the one added last wins.
                view.flyEvent = event;
            }
        }
    } else if (kind == "InfoView") {
        for (const char* type : {"upgrade", "upgradeConverter", "containerConverter", "demountConverter",
                                 "unfreezeConverter", "repairConverter"}) {
            // The entry is created even when no event matches, so all six keys, such as
            // "upgradeEvents", exist with possibly empty lists. Finished events are included.
            EventList& list = view.lists[std::string(type) + "Events"];
            for (const auto& event : _events) {
                if (event->type() == type) {
                    list.push_back(event);
                }
            }
        }
    } else if (kind == "ShipView") {
        for (const auto& event : _events) {
            const EventType* type = eventType(event->type());
            // Types missing from the table give a null entry and are passed over; of several
            // matches the earliest in the list is taken.
            if (type && type->uniq && !event->finished()) {
                view.activeEvent = event;
                break;
            }
        }
    } else if (kind == "Mails") {
        EventList& list = view.lists["mailPresent"];
        for (const auto& event : _events) {
            if (event->type() == "mailPresent") {
                list.push_back(event);
            }
        }
    }
    // An unknown kind gets here with every part of the view empty.
    return view;
}
