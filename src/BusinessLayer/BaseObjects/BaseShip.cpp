/*
 * Builds a catalogue ship on top of the common entry data by reading its next model and creating a
 * stock and a buildings module from the `capacity` blocks. Both modules exist after construction,
 * even for an entry without capacity, until takeModule hands one over.
 */
#include "BusinessLayer/BaseObjects/BaseShip.hpp"

#include "BusinessLayer/BaseObjects/BaseModuleBuildings.hpp"
#include "BusinessLayer/BaseObjects/BaseModuleStock.hpp"

BaseShip::BaseShip(const BaseData& data) : BaseObject(data)
{
    static const Record none;
    const Record& entry = data.params ? *data.params : none;
    if (const Record* next = engine::findField(entry, "nextLevel"); next && (next->is_string() || next->is_number())) {
        _nextLevel = engine::asString(*next);
    }
    Record* capacity = data.params && data.params->is_object() && data.params->contains("capacity")
                           ? &(*data.params)["capacity"]
                           : nullptr;
    for (const char* name : {"stock", "buildings"}) {
        // The ship's own uniqId and saved params are left out, so a module does not claim the same
        // uniqId as its ship.
        BaseData block;
        block.id = _id;
        block.updates = data.updates;
        block.uniqIds = data.uniqIds;
        block.ports = data.ports;
        if (capacity && capacity->is_object() && capacity->contains(name) && (*capacity)[name].is_object()) {
            // The block stays part of the cached catalogue entry.
            block.params = std::shared_ptr<Record>(data.params, &(*capacity)[name]);
        } else {
            // An empty record stands in for a missing or malformed block.
            block.params = std::make_shared<Record>(Record::object());
        }
        if (std::string(name) == "stock") {
            modules[name] = std::make_unique<BaseModuleStock>(block);
        } else {
            modules[name] = std::make_unique<BaseModuleBuildings>(block);
        }
    }
}

std::unique_ptr<BaseObject> BaseShip::newWithData(const BaseData& data)
{
    return std::make_unique<BaseShip>(data);
}

std::unique_ptr<BaseModule> BaseShip::takeModule(const std::string& name)
{
    auto found = modules.find(name);
    // The key stays in the map with a null pointer, so a second take and module() both give
    // nullptr afterwards.
    return found == modules.end() ? nullptr : std::move(found->second);
}

BaseModule* BaseShip::module(const std::string& name) const
{
    auto found = modules.find(name);
    return found == modules.end() ? nullptr : found->second.get();
}
