/*
 * Matches what the player does against event templates and keeps count of how often each may still
 * fire. Starting a game merges the overrides into the loaded templates; a search then picks a
 * template, and eventRecord stamps its list position, type and planet system into initParams.
 * countDown reads those stamps back to find the template and lowers its count both in the
 * overrides and in the loaded list. Overrides address templates by position, so reordering a
 * shipped list would attach them to other templates. Changes stay in memory until save is called.
 */
#include "GameModel/CircsEvents.hpp"

#include "Utils/FileUtils.hpp"
#include "Utils/Helpers.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

#include <utility>

namespace {

// A template without a count may fire without limit; one whose count has reached 0 is skipped by
// search.
bool usable(const Record& templ)
{
    const Record& count = engine::field(templ, "count");
    return count.is_null() || engine::asNumber(count) > 0;
}

// Every key of the set is in the probe's conditions with the same value, and that value is not false.
bool setMatches(const Record& set, const Record& conditions)
{
    // An empty set matches nothing, although it has no key that could fail.
    if (!set.is_object() || set.empty()) {
        return false;
    }
    for (const auto& [key, value] : set.items()) {
        const Record* given = engine::findField(conditions, key);
        if (!given || given->is_null() || (given->is_boolean() && !given->get<bool>())) {
            return false;
        }
        // Whole and fractional numbers may be compared with each other, so 3 fits 3.0, but the
        // text "3" does not fit the number 3.
        if (given->type() != value.type() && !(given->is_number() && value.is_number())) {
            return false;
        }
        if (*given != value) {
            return false;
        }
    }
    return true;
}

} // namespace

void CircsEvents::startGame(const std::string& galaxyId)
{
    std::optional<Record> templates = loadObject(LoadObjectParams(kTemplatesFile, engine::resourceDir()));
    std::optional<Record> overrides = loadObject(LoadObjectParams(kOverridesFile));
    startWithData(galaxyId, std::move(templates), std::move(overrides));
}

void CircsEvents::startWithData(const std::string& galaxyId, std::optional<Record> shipped,
                                std::optional<Record> overrides)
{
    galaxyId_ = galaxyId;
    // Without a usable template record the map is empty, and searches find nothing instead of
    // failing.
    circs = shipped && shipped->is_object() ? std::move(*shipped) : Record::object();
    if (!overrides || !overrides->is_object()) {
        userCircsData = Record{{"galaxy", {{galaxyId_, {{"planetSystems", Record::object()}}}}}};
        return;
    }
    // The whole record is kept, other galaxies included, so that save writes them back; below,
    // just the current galaxy's part is applied.
    userCircsData = std::move(*overrides);
    const Record& systems =
        engine::field(engine::field(engine::field(*userCircsData, "galaxy"), galaxyId_), "planetSystems");
    if (!systems.is_object()) {
        return;
    }
    for (const auto& [systemKey, byType] : systems.items()) {
        for (const auto& [type, byPosition] : byType.items()) {
            Record* list = templates(systemKey, type);
            if (!list || !byPosition.is_object()) {
                continue;
            }
            for (const auto& [position, override] : byPosition.items()) {
                const auto index = engine::textToNumber(position);
                // Positions count from 1: in a list of three, "1" to "3" are accepted and "0" or
                // "4" are skipped. A skipped override still stays in userCircsData.
                if (!index || *index < 1 || *index > static_cast<double>(list->size()) || !override.is_object()) {
                    continue;
                }
                Record& templ = (*list)[static_cast<size_t>(*index) - 1];
                // Fields are laid over one by one, so an override of {"count": 2} leaves the
                // template's circs and results as shipped.
                for (const auto& [key, value] : override.items()) {
                    templ[key] = value;
                }
            }
        }
    }
}

const Record* CircsEvents::templates(const std::string& planetSystemKey, const std::string& type) const
{
    const Record& list = engine::field(
        engine::field(engine::field(engine::field(engine::field(circs, "galaxy"), galaxyId_), "planetSystems"),
                      planetSystemKey),
        type);
    return list.is_array() ? &list : nullptr;
}

Record* CircsEvents::templates(const std::string& planetSystemKey, const std::string& type)
{
    // Casting const away is sound because this object is not const here and a returned list lies
    // inside its own circs.
    return const_cast<Record*>(std::as_const(*this).templates(planetSystemKey, type));
}

Record CircsEvents::eventRecord(const Record& templ, size_t position, const std::string& fromType,
                                const std::string& planetSystemKey)
{
    // countDown later uses these three values as the address of the template, so they must name
    // the list the template came from.
    Record init = Record{{"circsEventsKey", static_cast<int64_t>(position)},
                         {"fromType", fromType},
                         {"planetSystemKey", planetSystemKey}};
    // The count is copied only when the template has one; an event without it is left alone by
    // countDown.
    if (const Record* count = engine::findField(templ, "count")) {
        init["count"] = *count;
    }
    if (const Record* sets = engine::findField(templ, "circs")) {
        init["circs"] = *sets;
    }
    Record event = Record{{"initParams", std::move(init)}};
    const Record& results = engine::field(templ, "results");
    // The eventParams of all results are merged into one record, and where two results set the
    // same key the later one wins.
    for (const Record& result : results.is_array() ? results : Record::array()) {
        const Record& params = engine::field(result, "eventParams");
        if (params.is_object()) {
            for (const auto& [key, value] : params.items()) {
                event[key] = value;
            }
        }
    }
    return event;
}

std::optional<Record> CircsEvents::search(const Record& probe, const std::string& planetSystemKey) const
{
    const Record& probeCircs = engine::field(probe, "circs");
    const Record* list = templates(planetSystemKey, engine::getString(probe, "t"));
    if (!list || !probeCircs.is_object()) {
        return std::nullopt;
    }
    // The conditions sit one level deeper, in the circs object inside the probe's circs.
    const Record* conditions = engine::findField(probeCircs, "circs");
    for (size_t i = 0; i < list->size(); ++i) {
        const Record& templ = (*list)[i];
        if (!usable(templ)) {
            continue;
        }
        const Record* sets = engine::findField(templ, "circs");
        bool fits = true;
        // If either side has no circs key, the template fits unconditionally. If both have one, a
        // single matching set is enough, while within a set every key must match; an empty list of
        // sets therefore never fits.
        if (conditions && sets) {
            fits = false;
            for (const Record& set : sets->is_array() ? *sets : Record::array()) {
                if (setMatches(set, *conditions)) {
                    fits = true;
                    break;
                }
            }
        }
        if (!fits) {
            continue;
        }
        const Record event = eventRecord(templ, i + 1, engine::getString(probe, "t"), planetSystemKey);
        Record answer = Record::array();
        // A template with three results gives three equal entries. One with no results gives an
        // empty array, which still counts as found and stops the search.
        for (size_t n = 0; n < engine::field(templ, "results").size(); ++n) {
            answer.push_back(event);
        }
        return answer;
    }
    return std::nullopt;
}

std::optional<Record> CircsEvents::checkCircsForEvent(const Record& probe,
                                                      const std::optional<std::string>& planetSystemId) const
{
    // The player's own system takes precedence; the "any" templates are tried only when it yields
    // nothing or no system is given.
    if (planetSystemId) {
        if (auto found = search(probe, *planetSystemId)) {
            return found;
        }
    }
    return search(probe, "any");
}

std::optional<Record> CircsEvents::getEventByParams(const Record& args) const
{
    const std::string systemKey = engine::getId(args, "planetSystemId");
    const Record* list = templates(systemKey, engine::getString(args, "eventType"));
    if (!list) {
        return std::nullopt;
    }
    const Record& key = engine::field(args, "eventKey");
    for (size_t i = 0; i < list->size(); ++i) {
        const Record& sets = engine::field((*list)[i], "circs");
        for (const Record& set : sets.is_array() ? sets : Record::array()) {
            // The null check matters because a set without an eventKey would otherwise compare
            // equal to a missing key.
            if (!key.is_null() && engine::field(set, "eventKey") == key) {
                return eventRecord((*list)[i], i + 1, engine::getString(args, "fromType", "quest"), systemKey);
            }
        }
    }
    return std::nullopt;
}

void CircsEvents::updateUserCircsEventsWithParams(const CircsEventsKeys& keys, const Record& data)
{
    if (!userCircsData || !userCircsData->is_object()) {
        userCircsData = Record::object();
    }
    // Indexing creates the levels that are missing, so the first override of a galaxy or system
    // needs no preparation.
    Record& systems = (*userCircsData)["galaxy"][galaxyId_]["planetSystems"];
    if (!systems.is_object()) {
        systems = Record::object();
    }
    Record& byType = systems[keys.planetSystemKey][keys.t];
    if (!byType.is_object()) {
        byType = Record::object();
    }
    // The override is stored even if no loaded template has that position; the merge below applies
    // only to a position within the list.
    byType[keys.id] = data;
    Record* list = templates(keys.planetSystemKey, keys.t);
    const auto index = engine::textToNumber(keys.id);
    if (list && index && *index >= 1 && *index <= static_cast<double>(list->size()) && data.is_object()) {
        Record& templ = (*list)[static_cast<size_t>(*index) - 1];
        for (const auto& [name, value] : data.items()) {
            templ[name] = value;
        }
    }
}

void CircsEvents::countDown(const Record& eventRecord)
{
    const Record& init = engine::field(eventRecord, "initParams");
    const Record& count = engine::field(init, "count");
    // An event that ended unsuccessfully returns here, so it does not use up one of the template's
    // firings.
    if (!count.is_number() || engine::getBool(eventRecord, "finishedNotSuccess")) {
        return;
    }
    // An event made with count 1 stores 0, after which usable rejects the template. The
    // subtraction starts from the event's own copy, so two events both made with count 3 each
    // store 2.
    updateUserCircsEventsWithParams({engine::getString(init, "planetSystemKey"), engine::getString(init, "fromType"),
                                     engine::getId(init, "circsEventsKey")},
                                    Record{{"count", numberRecord(count.get<double>() - 1)}});
}

void CircsEvents::save() const
{
    if (userCircsData) {
        saveObject(SaveObjectParams{kOverridesFile, *userCircsData});
    }
}
