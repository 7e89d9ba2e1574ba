#pragma once
// Circumstance-triggered events: templates that say "when the player does this kind of thing, in this planet
// system, under these conditions, start that event", with the player's overrides of them (how often each may
// still fire). The events manager owns one and loads it at every game start.

#include <engine/record.hpp>

#include <optional>
#include <string>

using engine::Record;

struct CircsEventsKeys {
    std::string planetSystemKey;
    std::string t;
    // The template's 1-based position in its list, as text.
    std::string id;
};

class CircsEvents {
public:
    static constexpr const char* kTemplatesFile = "initData/CircsEvents.json";
    static constexpr const char* kOverridesFile = "UserCircsEvents";

    // Reads the shipped templates and the player's overrides and lays the overrides over the templates; without
    // an overrides file (or with one that cannot be read) the overrides start empty for the galaxy.
    void startGame(const std::string& galaxyId);
    // The same with the records already read (tests, tools).
    void startWithData(const std::string& galaxyId, std::optional<Record> templates, std::optional<Record> overrides);

    // The event records of the first usable template that fits the probe {t, circs?}: searched under the player's
    // planet system, then under "any"; one entry per result of the template (all the same record); nothing when
    // no template fits.
    std::optional<Record> checkCircsForEvent(const Record& probe,
                                             const std::optional<std::string>& planetSystemId) const;
    // The event record of the first template of a type under one planet system whose condition sets hold the
    // key, whatever its count; args {planetSystemId, eventType, eventKey, fromType?}.
    std::optional<Record> getEventByParams(const Record& args) const;
    // Stores an override (replacing the template's earlier one whole) and applies its fields to the loaded
    // template; args {keys {planetSystemKey, t, id}, data}. Nothing is written here.
    void updateUserCircsEventsWithParams(const CircsEventsKeys& keys, const Record& data);
    // The count-down of an event that ended: its template may fire once less (counted from the count the event
    // was made with). Nothing for an event without a count in its initParams or one that ended unsuccessfully.
    void countDown(const Record& eventRecord);
    // Writes the overrides (nothing before the first start).
    void save() const;

    // {galaxy: {id: {planetSystems: {key: {type: [template...]}}}}}, overrides laid over.
    Record circs = Record::object();
    // {galaxy: {id: {planetSystems: {key: {type: {position: override}}}}}}; none until startGame.
    std::optional<Record> userCircsData;

private:
    // The template list of a type under a planet-system key, or nullptr.
    const Record* templates(const std::string& planetSystemKey, const std::string& type) const;
    Record* templates(const std::string& planetSystemKey, const std::string& type);
    std::optional<Record> search(const Record& probe, const std::string& planetSystemKey) const;
    static Record eventRecord(const Record& templ, size_t position, const std::string& fromType,
                              const std::string& planetSystemKey);

    std::string galaxyId_ = "1";
};
