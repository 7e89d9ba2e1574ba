/*
 * Builds a live object by laying a saved record over its catalogue levels, answers and changes its
 * option values while the game runs, and writes the record back out. Each option has a 1-based
 * index into the levels of the object's own catalogue object: the level at that index is the
 * maximum, while the current value is kept apart in _currentOptions. Most option methods come in
 * pairs, a virtual one and a gameObject... one holding the root's code, so an override can still
 * reach it. The root's code calls the virtual names in turn, so overrides take part in it.
 */
#include "BusinessLayer/GameObjects/GameObject.hpp"

#include "Utils/Helpers.hpp"

#include <engine/random.hpp>

namespace {

Record valueRecord(const Record& value)
{
    Record data = Record::object();
    data["value"] = value;
    return data;
}

} // namespace

GameObject::GameObject(GameObjectInit init)
    : _baseObject(std::move(init.baseObject)), _baseData(std::move(init.baseData)), _ports(std::move(init.ports))
{
    // Without a catalogue object an empty one is made, because the methods below dereference
    // _baseObject without checking it.
    if (!_baseObject) {
        BaseData data;
        data.ports = _ports;
        _baseObject = std::make_unique<BaseObject>(data);
    }
    const Record* saved = init.currentParams ? &*init.currentParams : nullptr;
    if (saved) {
        if (const Record* custom = engine::findField(*saved, "customParams"); custom && custom->is_object()) {
            _customParams = *custom;
        }
    }

    // The catalogue decides which options exist: a saved option it does not list, or lists without
    // levels, gets no current option and is missing from the next save.
    for (auto& [group, options] : _baseObject->defaultOptions()) {
        const Record* savedGroup = saved ? engine::findField(*saved, group) : nullptr;
        auto& current = _currentOptions[group];
        for (auto& [option, levels] : options) {
            if (levels.empty()) {
                continue;
            }
            // Starting point when nothing usable is saved: the first level, with the current value
            // equal to that level's value.
            int64_t index = 1;
            Record value = levels.front().rawValue();
            Record converted;
            const Record* entry = savedGroup ? engine::findField(*savedGroup, option) : nullptr;
            if (entry && entry->is_object()) {
                // An index below 1 is raised to 1, but one past the last level is kept as it is;
                // such an option then has no maximum.
                index = std::max<int64_t>(1, engine::getInt(*entry, "index", 1));
                const Record* savedValue = engine::findField(*entry, "value");
                // A record entry without a value gives null here, not the value of the first
                // level.
                value = savedValue ? *savedValue : Record();
                if (const Record* conv = engine::findField(*entry, "newDefaultValue"); conv && !conv->is_null()) {
                    converted = *conv;
                    // A converted value replaces the level itself, so it also serves as the
                    // maximum after loading. With index 2 and newDefaultValue 120, levels[1]
                    // becomes 120.
                    if (index <= static_cast<int64_t>(levels.size())) {
                        levels[static_cast<size_t>(index - 1)].resource.setValue(converted);
                    }
                }
            } else if (entry && (entry->is_number() || entry->is_string())) {
                // The short form, a bare value, carries no index and so stands at level 1; it is
                // what saving writes for a single-level option without a converted value.
                value = *entry;
            }
            CurrentOption currentOption;
            currentOption.index = index;
            currentOption.resource = Resource::newWithData(ResourceTypes::type(group, option), valueRecord(value));
            currentOption.setNewDefaultValue(converted);
            current.emplace(option, std::move(currentOption));
        }
    }
}

GameObjectPtr GameObject::newWithData(GameObjectInit init)
{
    return std::make_shared<GameObject>(std::move(init));
}

Record GameObject::dataForSave() const
{
    return gameObjectDataForSave();
}

// Writes the form the constructor reads. Id, type id, unique id and class stand beside "params",
// which holds the custom record, one record per option group, and the contents.
Record GameObject::gameObjectDataForSave() const
{
    Record record = Record::object();
    record["id"] = id();
    if (const auto type = typeId()) {
        record["typeId"] = *type;
    }
    record["uniqId"] = uniqId();
    // unitType is virtual; for an object whose kind is null or nameless the record has no "class".
    const ResourceType* kind = unitType();
    if (kind && !kind->name.empty()) {
        record["class"] = kind->name;
    }
    Record params = Record::object();
    params["customParams"] = _customParams;

    for (const auto& [group, options] : _currentOptions) {
        Record saved = Record::object();
        for (const auto& [option, current] : options) {
            const std::vector<OptionLevel>* levels = _baseObject->levelsForOption(group, option);
            const bool manyLevels = levels && levels->size() > 1;
            const Record& raw = current.resource.rawValue();
            // A bare value is enough only when the level cannot be in doubt. A value of 40 on a
            // single-level option is saved as 40; on an option with three levels, standing at the
            // second, it is saved as {index: 2, value: 40}.
            if (!current.newDefaultValue.is_null() || manyLevels) {
                // A null value drops the whole entry, index and converted value included, so
                // loading starts the option again from its first level.
                if (raw.is_null()) {
                    continue;
                }
                Record entry = Record::object();
                entry["index"] = current.index > 0 ? current.index : 1;
                entry["value"] = raw;
                if (!current.newDefaultValue.is_null()) {
                    entry["newDefaultValue"] = CurrentOption::savedForm(current.newDefaultValue);
                }
                saved[option] = std::move(entry);
            } else if (!raw.is_null()) {
                saved[option] = raw;
            }
        }
        params[group] = std::move(saved);
    }

    if (_capacity) {
        Record capacity = Record::object();
        for (const auto& [list, contents] : *_capacity) {
            // An ordered list is saved as an array and a keyed one as a record under the same
            // keys. Null objects are left out, which shortens the array and drops the key from the
            // record. Each object saves itself through the virtual dataForSave, so contents nest
            // to any depth.
            if (const auto* ordered = std::get_if<std::vector<GameObjectPtr>>(&contents)) {
                Record records = Record::array();
                for (const auto& object : *ordered) {
                    if (object) {
                        records.push_back(object->dataForSave());
                    }
                }
                capacity[list] = std::move(records);
            } else if (const auto* keyed = std::get_if<std::map<std::string, GameObjectPtr>>(&contents)) {
                Record records = Record::object();
                for (const auto& [key, object] : *keyed) {
                    if (object) {
                        records[key] = object->dataForSave();
                    }
                }
                capacity[list] = std::move(records);
            }
        }
        params["capacity"] = std::move(capacity);
    }
    record["params"] = std::move(params);
    return record;
}

std::shared_ptr<SkeletonObject> GameObject::loadSpineObject()
{
    // spineData is virtual, so a subclass changes what is loaded by overriding that alone.
    return loadSkeletonObject(spineData(), nullptr);
}

Record GameObject::viewParams() const
{
    return _baseObject->viewParams();
}

Record GameObject::soundParams() const
{
    return _baseObject->soundParams();
}

const std::string& GameObject::id() const
{
    return _baseObject->id();
}

std::optional<std::string> GameObject::typeId() const
{
    return _baseObject->typeId();
}

const std::string& GameObject::uniqId() const
{
    return _baseObject->uniqId();
}

const PriceMap& GameObject::price() const
{
    return _baseObject->price();
}

std::string GameObject::name() const
{
    return id();
}

std::vector<const ResourceType*> GameObject::shopUnitInfoOptions() const
{
    return _baseObject->shopUnitInfoOptions();
}

std::vector<const ResourceType*> GameObject::battleArrangeInfoOptions() const
{
    return _baseObject->battleArrangeInfoOptions();
}

CurrentOption* GameObject::currentOptionFor(const ResourceType* type)
{
    // Shares the const lookup below; removing const is allowed because this object is not const
    // here.
    return const_cast<CurrentOption*>(std::as_const(*this).currentOptionFor(type));
}

const CurrentOption* GameObject::currentOptionFor(const ResourceType* type) const
{
    if (!type) {
        return nullptr;
    }
    auto group = _currentOptions.find(type->parentType);
    if (group == _currentOptions.end()) {
        return nullptr;
    }
    auto option = group->second.find(type->name);
    return option == group->second.end() ? nullptr : &option->second;
}

std::optional<double> GameObject::avaliableIncrementValueForOption(const ResourceType* type)
{
    return gameObjectAvaliableIncrementValueForOption(type);
}

// The result goes negative when the current value exceeds the maximum: 100 against 130 gives -30.
// No maximum gives nothing rather than 0, so callers can tell a full option from an unlimited one.
std::optional<double> GameObject::gameObjectAvaliableIncrementValueForOption(const ResourceType* type)
{
    Resource* max = getMaxObjectForOption(type);
    if (!max) {
        return std::nullopt;
    }
    Resource* current = getCurrentObjectForOption(type);
    const double now = current ? engine::asNumber(current->getValue()) : 0;
    return engine::asNumber(max->getValue()) - now;
}

Resource* GameObject::getCurrentObjectForOption(const ResourceType* type)
{
    return gameObjectGetCurrentObjectForOption(type);
}

Resource* GameObject::gameObjectGetCurrentObjectForOption(const ResourceType* type)
{
    CurrentOption* option = currentOptionFor(type);
    return option ? &option->resource : nullptr;
}

bool GameObject::incCurrentValueForOption(double delta, const ResourceType* type)
{
    return gameObjectIncCurrentValueForOption(delta, type);
}

bool GameObject::gameObjectIncCurrentValueForOption(double delta, const ResourceType* type)
{
    CurrentOption* option = currentOptionFor(type);
    if (!option) {
        return false;
    }
    // A pattern is read first: a range counts as its mean.
    const double now = engine::asNumber(option->resource.getValue());
    const double next = now + delta;
    // Goes through the virtual setter, so its lower bound and panel refresh apply. On an
    // onlyPositive option at 5, a delta of -8 gives -3 and is stored as 0; the missing 3 is not
    // reported, and the answer is still true.
    return setCurrentValueForOption(numberRecord(next), type);
}

bool GameObject::setCurrentValueForOption(const Record& value, const ResourceType* type)
{
    return gameObjectSetCurrentValueForOption(value, type);
}

// Answers false only when the object lacks the option. The maximum is not checked here, so a
// caller that must respect it has to compare first, for example with
// avaliableIncrementValueForOption.
bool GameObject::gameObjectSetCurrentValueForOption(const Record& value, const ResourceType* type)
{
    CurrentOption* option = currentOptionFor(type);
    if (!option) {
        return false;
    }
    Record stored = value;
    // Negative text is caught as well and becomes the number 0; text that does not read as a
    // number is stored unchanged.
    if (type->onlyPositive) {
        if (value.is_number() && value.get<double>() < 0) {
            stored = 0;
        } else if (value.is_string()) {
            if (const auto number = engine::textToNumber(value.get_ref<const std::string&>()); number && *number < 0) {
                stored = 0;
            }
        }
    }
    // Stored before the panel is told, so a refresh that reads this option finds the new value.
    option->resource.setValue(stored);
    // Without a game model there is no panel to refresh; a setter never creates one.
    const std::shared_ptr<MainResourcesPort> resources = _ports.resources.lock();
    if (resources && resources->isMainResourceOption(type)) {
        resources->updateGamePanelValues(true, {type});
    }
    return true;
}

int64_t GameObject::totalLevelsInDefaultOption(const ResourceType* type)
{
    return gameObjectTotalLevelsInDefaultOption(type);
}

int64_t GameObject::gameObjectTotalLevelsInDefaultOption(const ResourceType* type)
{
    if (!type) {
        return 0;
    }
    const std::vector<OptionLevel>* levels = _baseObject->levelsForOption(type->parentType, type->name);
    return levels ? static_cast<int64_t>(levels->size()) : 0;
}

int64_t GameObject::defaultOptionsIndexForOption(const ResourceType* type) const
{
    const CurrentOption* option = currentOptionFor(type);
    // 0 means the object lacks the option, as real indexes start at 1.
    return option ? option->index : 0;
}

bool GameObject::hasCurrentOption(const ResourceType* type) const
{
    return gameObjectHasCurrentOption(type);
}

bool GameObject::gameObjectHasCurrentOption(const ResourceType* type) const
{
    return currentOptionFor(type) != nullptr;
}

bool GameObject::hasDefaultOption(const ResourceType* type) const
{
    return gameObjectHasDefaultOption(type);
}

bool GameObject::gameObjectHasDefaultOption(const ResourceType* type) const
{
    return _baseObject->hasDefaultOption(type);
}

Resource* GameObject::getMaxObjectForOption(const ResourceType* type)
{
    return gameObjectGetMaxObjectForOption(type);
}

// The pointer leads into the object's own levels: writing through it changes the maximum, and it
// must not be kept across a change in the number of levels.
Resource* GameObject::gameObjectGetMaxObjectForOption(const ResourceType* type)
{
    if (!type) {
        return nullptr;
    }
    std::vector<OptionLevel>* levels = _baseObject->levelsForOption(type->parentType, type->name);
    const CurrentOption* option = currentOptionFor(type);
    // The index can lie past the last level after loading a save, so both ends are checked before
    // it is turned into a 0-based position.
    if (!levels || !option || option->index < 1 || option->index > static_cast<int64_t>(levels->size())) {
        return nullptr;
    }
    return &(*levels)[static_cast<size_t>(option->index - 1)].resource;
}

Record GameObject::spineData() const
{
    return Record::object();
}

const ResourceType* GameObject::unitType() const
{
    return nullptr;
}

double GameObject::spineRandomIdleTime() const
{
    return engine::random() * 0.7 + 0.2;
}

GameObject* GameObject::selfUpdateObjectForType(const ResourceType* type)
{
    (void)type;
    return this;
}
