/*
 * Stores the objects of a module in named lists inside _capacity, next to entries of other kinds.
 * Saved lists are set aside by the constructor and become live objects only when a derived class
 * calls makeLists with its own builder. Adding, searching and removing go through the list name,
 * which is the name of a resource type. A list hides an option of the same name from
 * getCurrentObjectForOption.
 */
#include "BusinessLayer/GameObjects/GameModule.hpp"

#include <algorithm>

namespace {

Record savedCapacityOf(const GameObjectInit& init)
{
    return init.currentParams ? engine::getRecord(*init.currentParams, "capacity") : Record::object();
}

} // namespace

// Both arguments may be evaluated in either order, because the init is only bound to a reference
// here and consumed later by the base constructor.
GameModule::GameModule(GameObjectInit init) : GameModule(savedCapacityOf(init), std::move(init)) {}

GameModule::GameModule(Record savedCapacity, GameObjectInit&& init)
    : GameObject(std::move(init)), _savedCapacity(std::move(savedCapacity))
{
}

GameObjectPtr GameModule::newWithData(GameObjectInit init)
{
    return std::make_shared<GameModule>(std::move(init));
}

bool GameModule::addObjectForOption(const GameObjectPtr& object, const ResourceType* type)
{
    return gameModuleAddObjectForOption(object, type);
}

bool GameModule::gameModuleAddObjectForOption(const GameObjectPtr& object, const ResourceType* type)
{
    if (!object || !type) {
        return false;
    }
    if (!_capacity) {
        _capacity = CapacityMap{};
    }
    auto& contents = (*_capacity)[type->name];
    // An entry of another kind under this name is replaced by an empty list, so the push below has
    // a list to go to.
    auto* list = std::get_if<ObjectList>(&contents);
    if (!list) {
        contents = ObjectList{};
        list = std::get_if<ObjectList>(&contents);
    }
    list->push_back(object);
    return true;
}

ObjectList* GameModule::listNamed(const std::string& name)
{
    if (!_capacity) {
        return nullptr;
    }
    auto found = _capacity->find(name);
    return found == _capacity->end() ? nullptr : std::get_if<ObjectList>(&found->second);
}

ObjectList* GameModule::getCurrentListForOption(const ResourceType* type)
{
    return type ? listNamed(type->name) : nullptr;
}

bool GameModule::removeObject(const GameObject& object, const std::string& listName)
{
    if (!_capacity) {
        return false;
    }
    // Removes the first match only. Among components an equal entry earlier in the list goes
    // instead of the very object passed in; other lists compare by address.
    auto removeFrom = [&object](const std::string& name, ObjectList& list) {
        const bool sameKind = name == "components";
        auto match = std::find_if(list.begin(), list.end(), [&](const GameObjectPtr& entry) {
            if (entry.get() == &object) {
                return true;
            }
            return sameKind && entry && entry->id() == object.id() && entry->typeId() == object.typeId();
        });
        if (match == list.end()) {
            return false;
        }
        list.erase(match);
        return true;
    };
    // A given name limits the search to that list; there is no fallback to the others.
    if (!listName.empty()) {
        ObjectList* list = listNamed(listName);
        return list && removeFrom(listName, *list);
    }
    if (const ResourceType* kind = object.unitType(); kind && !kind->name.empty()) {
        if (ObjectList* own = listNamed(kind->name); own && removeFrom(kind->name, *own)) {
            return true;
        }
    }
    // Reached when the object lies in a list other than that of its own type. Returning right
    // after the erase removes at most one entry.
    for (auto& [name, contents] : *_capacity) {
        if (auto* list = std::get_if<ObjectList>(&contents); list && removeFrom(name, *list)) {
            return true;
        }
    }
    return false;
}

Resource* GameModule::getCurrentObjectForOption(const ResourceType* type)
{
    return gameModuleGetCurrentObjectForOption(type);
}

Resource* GameModule::gameModuleGetCurrentObjectForOption(const ResourceType* type)
{
    // An empty list hides the option just as a filled one does.
    if (getCurrentListForOption(type)) {
        return nullptr;
    }
    return gameObjectGetCurrentObjectForOption(type);
}

bool GameModule::incCurrentValueForOption(double delta, const ResourceType* type)
{
    return gameModuleIncCurrentValueForOption(delta, type);
}

bool GameModule::gameModuleIncCurrentValueForOption(double delta, const ResourceType* type)
{
    return gameObjectIncCurrentValueForOption(delta, type);
}

void GameModule::makeLists(const std::string& group,
                           const std::function<ObjectList(const Record& records, const std::string& listName)>& build)
{
    // Starts from a new map, so whatever stood in _capacity before is dropped.
    _capacity = CapacityMap{};
    if (const ResourceGroup* types = ResourceTypes::group(group)) {
        for (const auto& [name, type] : types->types) {
            (*_capacity)[name] = ObjectList{};
        }
    }
    // A saved list is kept even when the group has no type of that name. Saved values that are not
    // arrays are skipped.
    for (const auto& [name, records] : _savedCapacity.items()) {
        if (records.is_array()) {
            (*_capacity)[name] = build(records, name);
        }
    }
    // The records are used up: a second call would make only empty lists.
    _savedCapacity = Record::object();
}
