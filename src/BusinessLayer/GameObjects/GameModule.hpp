#pragma once
// A live module of the ship: its options from its catalogue block and named, ordered lists of live objects.

#include "BusinessLayer/GameObjects/GameObject.hpp"

#include <functional>
#include <string>
#include <vector>

using ObjectList = std::vector<GameObjectPtr>;

class GameModule : public GameObject {
public:
    explicit GameModule(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    // Appends the object to the list named by the type's name; true when it was added.
    virtual bool addObjectForOption(const GameObjectPtr& object, const ResourceType* type);
    bool gameModuleAddObjectForOption(const GameObjectPtr& object, const ResourceType* type);
    // Removes one entry; without a list name the object's own list is searched first, then every list. In
    // "components" an entry of the same id and type id also matches. True when something was removed.
    bool removeObject(const GameObject& object, const std::string& listName = {});

    // The live list named by the type's name (not a copy), or nullptr when there is none.
    ObjectList* getCurrentListForOption(const ResourceType* type);
    ObjectList* listNamed(const std::string& name);
    // The option of that type, unless a list of the type's name stands in its place.
    Resource* getCurrentObjectForOption(const ResourceType* type) override;
    Resource* gameModuleGetCurrentObjectForOption(const ResourceType* type);
    bool incCurrentValueForOption(double delta, const ResourceType* type) override;
    bool gameModuleIncCurrentValueForOption(double delta, const ResourceType* type);

protected:
    // The saved lists are kept aside before the init is handed on, for makeLists.
    GameModule(Record savedCapacity, GameObjectInit&& init);

    // Makes an empty list of each type of a vocabulary group, then lets every saved list of `params.capacity`
    // replace its empty one, built by `build` (records, list name).
    void makeLists(const std::string& group,
                   const std::function<ObjectList(const Record& records, const std::string& listName)>& build);

    // `params.capacity` of the saved module; consumed by makeLists.
    Record _savedCapacity;
};
