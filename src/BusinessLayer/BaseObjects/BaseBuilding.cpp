/*
 * Fills a catalogue building from its entry on top of what BaseObject takes from the same data;
 * without an entry object the members keep their defaults.
 */
#include "BusinessLayer/BaseObjects/BaseBuilding.hpp"

BaseBuilding::BaseBuilding(const BaseData& data) : BaseObject(data)
{
    if (!data.params || !data.params->is_object()) {
        return;
    }
    const Record& entry = *data.params;
    if (const Record* tiles = engine::findField(entry, "tiles")) {
        _tiles = *tiles;
    }
    _generation = engine::getInt(entry, "generation");
    // A block that is no object is dropped, so the member stays null.
    if (const Record* next = engine::findField(entry, "nextLevelData"); next && next->is_object()) {
        _nextLevelData = *next;
    }
    if (const Record* features = engine::findField(entry, "defaultFeatures"); features && features->is_object()) {
        _defaultFeatures = *features;
    }
}

std::unique_ptr<BaseObject> BaseBuilding::newWithData(const BaseData& data)
{
    return std::make_unique<BaseBuilding>(data);
}
