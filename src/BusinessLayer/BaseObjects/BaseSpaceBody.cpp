/*
 * Adds title keys, a guaranteed visits option and transferable child lists to the common catalogue
 * object.
 */
#include "BusinessLayer/BaseObjects/BaseSpaceBody.hpp"

#include "Utils/Helpers.hpp"

BaseSpaceBody::BaseSpaceBody(const BaseData& data) : BaseObject(data)
{
    if (data.params) {
        if (const Record* title = engine::findField(*data.params, "title"); title && title->is_object()) {
            _titleData = *title;
        }
    }
    // Every space body counts the player's visits.
    ensureFeature("visits", 0);
}

void BaseSpaceBody::ensureFeature(const std::string& name, double value)
{
    // Indexing creates the group and option if needed; levels that came from the entry are left
    // untouched.
    auto& levels = _defaultOptions["features"][name];
    if (levels.empty()) {
        OptionLevelDescription first;
        first.data = numberRecord(value);
        levels.push_back(createUpdateOptionWithData(first, "features", name));
    }
}

const BaseSpaceBody::Children* BaseSpaceBody::capacityForType(const ResourceType* type) const
{
    if (!type) {
        return nullptr;
    }
    auto found = _capacity.find(type->name);
    return found == _capacity.end() ? nullptr : &found->second;
}

BaseSpaceBody::Children BaseSpaceBody::takeChildren(const std::string& listName)
{
    auto found = _capacity.find(listName);
    if (found == _capacity.end()) {
        return {};
    }
    // The list's key remains after the move, so capacityForType then finds an emptied list instead
    // of returning nullptr.
    return std::move(found->second);
}
