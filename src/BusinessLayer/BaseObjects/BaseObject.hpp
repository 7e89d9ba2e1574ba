#pragma once
// The root of the catalogue classes: one entry of a catalogue file turned into identity, price, view data,
// workshop data and, for every option, its list of levels.

#include "BusinessLayer/BaseObjects/Coordinates.hpp"
#include "BusinessLayer/BaseObjects/OptionLevel.hpp"
#include "BusinessLayer/Ports.hpp"
#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using engine::Record;

class UniqIdSet;

// What a factory hands to a catalogue constructor (the live object keeps it as its base data).
struct BaseData {
    // The entry's key in its catalogue file; "1" stands in when absent.
    std::optional<std::string> id;
    std::optional<std::string> typeId;
    // Present when a saved object is restored.
    std::optional<std::string> uniqId;
    // The catalogue file's own top-level `updates` table.
    std::shared_ptr<const Record> updates;
    // The `params` of the saved record, when restoring.
    std::optional<Record> currentParams;
    // The catalogue entry itself, shared with the cached file (not a copy).
    std::shared_ptr<Record> params;
    // For typed families, the entry's record for the type id. Kept here rather than written into the shared
    // entry, so building one object never changes what another one sees.
    std::shared_ptr<const Record> typeInfo;
    // The family key the object is built for ("reagents", "components", ...), empty when built directly.
    std::string family;
    // The live uniqIds to draw against; the factory's when null.
    std::shared_ptr<UniqIdSet> uniqIds;
    // What the object may ask of the game model.
    ObjectPorts ports = {};
};

struct ConvertationData {
    std::vector<Resource> repairResources;
    std::vector<Resource> lootResources;
    Record updateComponents;
    Record medals;
    Record evolution;
};

// Option name -> its levels 1..N in order.
using OptionLevelsMap = std::map<std::string, std::vector<OptionLevel>>;
// Group name ("features", "production", ...) -> its options.
using DefaultOptions = std::map<std::string, OptionLevelsMap>;

class BaseObject {
public:
    explicit BaseObject(const BaseData& data);
    virtual ~BaseObject();
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    static std::unique_ptr<BaseObject> newWithData(const BaseData& data);
    // A level of the option `optionName` of the group `groupName` (subclasses add levels of their own with it).
    static OptionLevel createUpdateOptionWithData(const OptionLevelDescription& description,
                                                  const std::string& groupName, const std::string& optionName)
    {
        return OptionLevel::createUpdateOptionWithData(description, groupName, optionName);
    }

    virtual const std::string& id() const;
    virtual const std::optional<std::string>& typeId() const;
    // Null when the entry has none.
    virtual Record viewParams() const;
    // An empty record when the entry has none.
    virtual Record soundParams() const;
    virtual const PriceMap& price() const;
    virtual DefaultOptions& defaultOptions();
    const DefaultOptions& defaultOptions() const { return _defaultOptions; }
    virtual bool hasDefaultOption(const ResourceType* type) const;
    virtual std::vector<const ResourceType*> shopUnitInfoOptions() const;
    virtual std::vector<const ResourceType*> battleArrangeInfoOptions() const;

    const std::string& uniqId() const { return _uniqId; }
    // Gives the object another uniqId (a restored partner keeps its recorded one).
    void setUniqId(const std::string& uniqId);

    // The levels of one option, or nullptr when the catalogue has none.
    const std::vector<OptionLevel>* levelsForOption(const std::string& group, const std::string& option) const;
    std::vector<OptionLevel>* levelsForOption(const std::string& group, const std::string& option);

    std::string _id;
    std::optional<std::string> _typeId;
    std::optional<ConvertationData> convertationData;
    Record convertationDataLootComponents;
    PriceMap _price;
    Record _viewParams;
    Record _soundParams;
    Record _drawParams;
    std::optional<Coordinates> _coordinates;
    DefaultOptions _defaultOptions;

    // Feature types by name, in the order given.
    static std::vector<const ResourceType*> features(std::initializer_list<const char*> names);

protected:
    // Builds the level tables of one group from an entry and the file-wide `updates` table; subclasses that
    // read their options from another record (a type entry, a module block) call it themselves.
    void buildOptionGroup(const std::string& group, const Record& entry, const Record& fileUpdates);
    // Price, view, sound, drawing and workshop data of an entry.
    void readEntryData(const Record& entry);

    // Notes a malformed field of the entry; the constructor prints them as one console line.
    void noteProblem(const std::string& problem);
    void reportProblems();

private:
    void claimUniqId(const BaseData& data);

    std::string _uniqId;
    std::shared_ptr<UniqIdSet> _uniqIds;
    std::vector<std::string> _problems;
};
