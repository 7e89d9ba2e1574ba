/*
 * Turns one catalogue entry into an object's identity, price, view data and option levels, all
 * during construction. The id is stored first because the problem report names it; then the uniqId
 * is settled, the plain fields are read and the "production" and "features" groups are built. A
 * malformed field does not stop construction: what gets noted on the way is printed as one line at
 * the end. An option's levels are built strictly in order, since a level may be computed from the
 * one before it. The uniqId stays claimed until the destructor gives it back.
 */
#include "BusinessLayer/BaseObjects/BaseObject.hpp"

#include "BusinessLayer/UniqIdSet.hpp"
#include "Utils/Helpers.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <algorithm>

namespace {

// A malformed catalogue cannot make us build millions of levels.
constexpr int64_t kMaxLevels = 1000;

// previous x N for a multiplier, previous + inc for an addend; nothing when inc reads as neither.
std::optional<double> step(double previous, const Record& inc)
{
    // The number is checked along with the kind, so a text that parses without a number falls
    // through to nothing and the caller picks its own fallback.
    const auto parsed = Resource::parseValue(inc);
    if (parsed && parsed->isMultiplier() && parsed->number) {
        return previous * *parsed->number;
    }
    if (parsed && parsed->number) {
        return previous + *parsed->number;
    }
    return std::nullopt;
}

// Decides what may become level 1 of an option; null, booleans, lists and nested records are
// refused.
bool isLevelValue(const Record& value)
{
    return value.is_number() || value.is_string();
}

// The port is held weakly, so the factory may already be gone; the result is then null and
// claimUniqId falls back to a random number.
std::shared_ptr<UniqIdSet> factoryUniqIds(const ObjectPorts& ports)
{
    const std::shared_ptr<ObjectFactoryPort> factory = ports.factory.lock();
    return factory ? factory->uniqIds() : nullptr;
}

} // namespace

BaseObject::BaseObject(const BaseData& data)
{
    // An empty id counts as absent.
    _id = data.id && !data.id->empty() ? *data.id : std::string("1");
    _typeId = data.typeId;
    claimUniqId(data);

    if (data.params) {
        const Record& entry = *data.params;
        if (!entry.is_object()) {
            noteProblem("the entry is not a record");
        } else {
            readEntryData(entry);
            static const Record noUpdates;
            // Binding a reference to a static empty record avoids copying the file's table and
            // lets buildOptionGroup run the same look-ups when there is none.
            const Record& fileUpdates = data.updates ? *data.updates : noUpdates;
            buildOptionGroup("production", entry, fileUpdates);
            buildOptionGroup("features", entry, fileUpdates);
        }
    }
    reportProblems();
}

BaseObject::~BaseObject()
{
    // The shared pointer keeps the set alive up to this point, even if the factory that supplied
    // it has been destroyed. Without a set nothing was claimed, so nothing is released.
    if (_uniqIds) {
        _uniqIds->release(_uniqId);
    }
}

std::unique_ptr<BaseObject> BaseObject::newWithData(const BaseData& data)
{
    return std::make_unique<BaseObject>(data);
}

// A set passed in the data wins over the factory's. A recorded uniqId is kept and claimed, so
// later draws can take it into account; otherwise the set draws a new one.
void BaseObject::claimUniqId(const BaseData& data)
{
    _uniqIds = data.uniqIds ? data.uniqIds : factoryUniqIds(data.ports);
    if (data.uniqId && !data.uniqId->empty()) {
        _uniqId = *data.uniqId;
        if (_uniqIds) {
            _uniqIds->claim(_uniqId);
        }
    } else if (_uniqIds) {
        _uniqId = _uniqIds->drawFresh();
    } else {
        // With no set to ask, the number is not checked against other objects, so uniqueness rests
        // on chance alone.
        _uniqId = engine::numberToText(engine::random(1, UniqIdSet::kMaxId));
    }
}

void BaseObject::setUniqId(const std::string& uniqId)
{
    // Going on with an equal id would claim it and then release it, leaving the object with an id
    // the set no longer holds.
    if (uniqId == _uniqId) {
        return;
    }
    if (_uniqIds) {
        // The new id is claimed before the old one is released, so the object holds an id in the
        // set at every moment.
        _uniqIds->claim(uniqId);
        _uniqIds->release(_uniqId);
    }
    _uniqId = uniqId;
}

void BaseObject::readEntryData(const Record& entry)
{
    if (const Record* convertation = engine::findField(entry, "convertation")) {
        if (!convertation->is_object()) {
            noteProblem("convertation is not a record");
        } else {
            ConvertationData conv;
            // Shared by both resource lists. A null map means the list is absent and passes
            // silently; another non-record is noted, and one bad amount drops that feature only.
            auto readResources = [this](const Record& map, const char* name, std::vector<Resource>& out) {
                if (map.is_null()) {
                    return;
                }
                if (!map.is_object()) {
                    noteProblem(std::string("convertation.") + name + " is not a record");
                    return;
                }
                for (const auto& [feature, amount] : map.items()) {
                    const auto number = engine::readNumber(amount);
                    if (!number) {
                        noteProblem(std::string("convertation.") + name + "." + feature + " is not a number");
                        continue;
                    }
                    Record value = Record::object();
                    // A number is stored as it stands, keeping its own numeric type; an amount
                    // that merely reads as a number, such as a numeric text, is converted first.
                    value["value"] = amount.is_number() ? amount : numberRecord(*number);
                    out.push_back(Resource::newWithData(ResourceTypes::type("features", feature), std::move(value)));
                }
            };
            readResources(engine::field(*convertation, "repairResources"), "repairResources", conv.repairResources);
            readResources(engine::field(*convertation, "lootResources"), "lootResources", conv.lootResources);
            conv.updateComponents = engine::field(*convertation, "updateComponents");
            conv.medals = engine::field(*convertation, "medals");
            conv.evolution = engine::field(*convertation, "evolution");
            // Set only when the block is a record, so an empty optional means there is no usable
            // workshop data, while empty lists inside it mean the block named no resources.
            convertationData = std::move(conv);
            convertationDataLootComponents = engine::field(*convertation, "lootComponents");
        }
    }

    if (const Record* price = engine::findField(entry, "price")) {
        if (!price->is_object()) {
            noteProblem("price is not a record");
        } else {
            for (const auto& [feature, amount] : price->items()) {
                const auto number = engine::readNumber(amount);
                if (!number) {
                    noteProblem("price." + feature + " is not a number");
                    continue;
                }
                Record value = Record::object();
                value["value"] = amount.is_number() ? amount : numberRecord(*number);
                _price.emplace(feature,
                               Resource::newWithData(ResourceTypes::type("features", feature), std::move(value)));
            }
        }
    }

    if (const Record* view = engine::findField(entry, "viewParams")) {
        if (!view->is_object()) {
            noteProblem("viewParams is not a record");
        } else {
            // Stored before the position is looked at, so a malformed position costs only the
            // coordinates and not the rest of the view data.
            _viewParams = *view;
            if (const Record* position = engine::findField(*view, "position")) {
                if (position->is_array()) {
                    // Missing or unreadable parts are filled in one by one: [5, 7] gives (5, 7,
                    // 100) and an empty list gives (0, 0, 100). With no position at all,
                    // _coordinates stays empty.
                    auto at = [&](size_t i, double fallback) {
                        return i < position->size() ? engine::readNumber((*position)[i]).value_or(fallback) : fallback;
                    };
                    _coordinates = Coordinates(at(0, 0), at(1, 0), at(2, 100));
                } else {
                    noteProblem("viewParams.position is not a list");
                }
            }
        }
    }
    if (const Record* sound = engine::findField(entry, "soundParams")) {
        _soundParams = *sound;
    }
    if (const Record* draw = engine::findField(entry, "drawParams")) {
        _drawParams = *draw;
    }
}

// Level 1 comes from the entry's own group and the higher levels from its updates, completed by
// the file's table. Levels are appended to what _defaultOptions already holds, so running this
// twice for the same group and option would add a second level 1 behind the existing ones.
void BaseObject::buildOptionGroup(const std::string& group, const Record& entry, const Record& fileUpdates)
{
    const Record* values = engine::findField(entry, group);
    if (!values) {
        return;
    }
    if (!values->is_object()) {
        noteProblem(group + " is not a record");
        return;
    }
    OptionLevelsMap& options = _defaultOptions[group];
    for (const auto& [option, value] : values->items()) {
        if (!isLevelValue(value)) {
            noteProblem(group + "." + option + " is neither a number nor a text");
            continue;
        }
        OptionLevelDescription first;
        first.data = value;
        options[option].push_back(OptionLevel::createUpdateOptionWithData(first, "features", option));
    }

    const Record& entryUpdates = engine::field(entry, "updates");
    if (!entryUpdates.is_null() && !entryUpdates.is_object()) {
        noteProblem("updates is not a record");
        // The level 1 values are already in place here, so bad or missing updates leave options
        // with a single level rather than none.
        return;
    }
    const Record& optionEntries = engine::field(entryUpdates, group);
    if (optionEntries.is_null()) {
        return;
    }
    if (!optionEntries.is_object()) {
        noteProblem("updates." + group + " is not a record");
        return;
    }

    const Record& fileGroup = engine::field(fileUpdates, group);
    const bool fileHasGroup = fileGroup.is_object();
    const Record& fileTime = engine::field(fileUpdates, "time");

    for (const auto& [option, optionEntry] : optionEntries.items()) {
        auto found = options.find(option);
        if (found == options.end()) {
            // Levels above an option that has no level 1 have nothing to stand on.
            continue;
        }
        if (!optionEntry.is_object()) {
            noteProblem("updates." + group + "." + option + " is not a record");
            continue;
        }
        std::vector<OptionLevel>& levels = found->second;
        // Once the file's table has this group, it alone is the template, even if it lacks the
        // option; only without the group does the entry serve as its own template.
        const Record& templ = fileHasGroup ? engine::field(fileGroup, option) : optionEntry;

        // The count is the number of levels above the first, taken from the entry, then the
        // template, else 0. A count of 3 gives a total of 4, so the loop builds levels 2, 3 and 4;
        // a negative count builds none, and 2.7 is cut to 2.
        double countValue = 0;
        if (const auto own = engine::readNumber(engine::field(optionEntry, "count"))) {
            countValue = *own;
        } else if (const auto fromTemplate = engine::readNumber(engine::field(templ, "count"))) {
            countValue = *fromTemplate;
        }
        // Limited while still a double, because converting one too large for int64_t is undefined.
        // A count of 1000 or more becomes 999, which makes exactly kMaxLevels levels with the
        // first.
        if (countValue >= static_cast<double>(kMaxLevels)) {
            noteProblem("updates." + group + "." + option + ".count is too large");
            countValue = static_cast<double>(kMaxLevels - 1);
        }
        const int64_t total = static_cast<int64_t>(std::max(countValue, 0.0)) + 1;

        const Record& ownPrice = engine::field(optionEntry, "price");
        // The entry's price replaces the template's as a whole; the two are not merged feature by
        // feature.
        const Record& price = ownPrice.is_object() ? ownPrice : engine::field(templ, "price");
        const Record& ownTimes = engine::field(engine::field(optionEntry, "time"), "times");

        for (int64_t i = 2; i <= total; ++i) {
            const std::string key = std::to_string(i);
            // This reference dies when push_back below grows the vector, so it is taken anew in
            // each round and must not be used after the push.
            const OptionLevel& previous = levels.back();

            std::optional<double> time;
            if (const Record* start = engine::findField(fileTime, "start")) {
                // A previous level without a time starts the series at `start`; after that each
                // time is stepped from the one before. A previous time of 60 with an addend of 30
                // gives 90, and an unreadable inc repeats 60.
                if (previous.timeData) {
                    time = step(*previous.timeData, engine::field(fileTime, "inc")).value_or(*previous.timeData);
                } else {
                    time = engine::readNumber(*start);
                }
            } else if (const Record* times = engine::findField(fileTime, "times")) {
                time = engine::readNumber(engine::field(*times, key));
            }
            // The entry's own times override whatever the file gave, gaps included: a level
            // missing from this table ends up with no time.
            if (ownTimes.is_object()) {
                time = engine::readNumber(engine::field(ownTimes, key));
            }

            std::map<std::string, double> levelPrice;
            if (const Record* starts = engine::findField(price, "start"); starts && starts->is_object()) {
                const Record& incs = engine::field(price, "inc");
                for (const auto& [feature, startValue] : starts->items()) {
                    const auto s = engine::readNumber(startValue);
                    if (!s) {
                        continue;
                    }
                    const Record& inc = engine::field(incs, feature);
                    // A plain number is applied directly from the start price: start 100 and inc
                    // 20 give 100 at level 2, 120 at level 3 and 140 at level 4.
                    if (const auto addend = engine::readNumber(inc)) {
                        levelPrice[feature] = *s + *addend * static_cast<double>(i - 2);
                    } else if (i == 2 || !previous.priceData || !previous.priceData->count(feature)) {
                        levelPrice[feature] = *s;
                    } else {
                        // Other increments build on the previous level's price: start 100 with a
                        // multiplier of 2 gives 100, 200, 400. An increment that cannot be read
                        // keeps the price unchanged.
                        const double before = engine::asNumber(previous.priceData->at(feature).getValue(), *s);
                        levelPrice[feature] = step(before, inc).value_or(before);
                    }
                }
            } else if (const Record* prices = engine::findField(price, "prices"); prices && prices->is_object()) {
                for (const auto& [feature, byLevel] : prices->items()) {
                    // These tables are keyed by feature first and then by level number as text; a
                    // feature without an amount for this level is left out of its price.
                    if (const auto amount = engine::readNumber(engine::field(byLevel, key))) {
                        levelPrice[feature] = *amount;
                    }
                }
            }

            Record value;
            // The increment is read from the entry alone, never from the template. From a value of
            // 5, an addend of 2 gives 7, then 9; when the previous value is not a number or the
            // increment is unreadable, the new value stays null.
            if (const Record* inc = engine::findField(optionEntry, "inc")) {
                const Record before = previous.resource.getValue();
                if (before.is_number()) {
                    if (const auto next = step(before.get<double>(), *inc)) {
                        value = numberRecord(*next);
                    }
                }
            } else if (const Record* byLevel = engine::findField(optionEntry, "values")) {
                value = engine::field(*byLevel, key);
            }

            OptionLevelDescription description;
            // The level is added even when its value is null, so the position in the vector keeps
            // matching the level number: level i sits at index i - 1.
            description.data = std::move(value);
            description.priceData = std::move(levelPrice);
            description.time = time;
            levels.push_back(OptionLevel::createUpdateOptionWithData(description, "features", option));
        }
    }
}

void BaseObject::noteProblem(const std::string& problem)
{
    _problems.push_back(problem);
}

// Clearing the list lets a subclass note more problems and report again without repeating these.
// Anything noted after the base constructor has finished is printed only by such a further call.
void BaseObject::reportProblems()
{
    if (_problems.empty()) {
        return;
    }
    std::string line = "catalogue entry " + _id + ": ignored ";
    for (size_t i = 0; i < _problems.size(); ++i) {
        line += (i ? "; " : "") + _problems[i];
    }
    engine::logLine(line);
    _problems.clear();
}

const std::string& BaseObject::id() const
{
    return _id;
}

const std::optional<std::string>& BaseObject::typeId() const
{
    return _typeId;
}

Record BaseObject::viewParams() const
{
    return _viewParams;
}

Record BaseObject::soundParams() const
{
    // Callers can look up fields without first testing for null.
    return _soundParams.is_null() ? Record::object() : _soundParams;
}

const PriceMap& BaseObject::price() const
{
    return _price;
}

DefaultOptions& BaseObject::defaultOptions()
{
    return _defaultOptions;
}

// Uses find instead of indexing, so asking about an unknown group or option does not create an
// empty one. The pointer refers into _defaultOptions and is valid only while the object and that
// option exist.
const std::vector<OptionLevel>* BaseObject::levelsForOption(const std::string& group, const std::string& option) const
{
    auto g = _defaultOptions.find(group);
    if (g == _defaultOptions.end()) {
        return nullptr;
    }
    auto o = g->second.find(option);
    return o == g->second.end() ? nullptr : &o->second;
}

std::vector<OptionLevel>* BaseObject::levelsForOption(const std::string& group, const std::string& option)
{
    // as_const selects the const overload, without which this would call itself forever. Casting
    // the const away is legal because the object is not const here.
    return const_cast<std::vector<OptionLevel>*>(std::as_const(*this).levelsForOption(group, option));
}

bool BaseObject::hasDefaultOption(const ResourceType* type) const
{
    // The type's parent names the group and its own name the option; a null type answers false.
    return type && levelsForOption(type->parentType, type->name) != nullptr;
}

std::vector<const ResourceType*> BaseObject::features(std::initializer_list<const char*> names)
{
    std::vector<const ResourceType*> list;
    list.reserve(names.size());
    for (const char* name : names) {
        list.push_back(ResourceTypes::type("features", name));
    }
    return list;
}

std::vector<const ResourceType*> BaseObject::shopUnitInfoOptions() const
{
    return features({"armor", "speed", "response", "accuracy", "damage", "attackDistance"});
}

std::vector<const ResourceType*> BaseObject::battleArrangeInfoOptions() const
{
    return features({"armor", "life", "speed", "response", "accuracy", "damage", "hill"});
}
