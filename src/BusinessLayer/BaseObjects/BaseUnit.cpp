/*
 * Extends the base object with walkable tiles and a generation. The shared entry is changed inside
 * the initialiser list, because the base constructor must already see the single shot when it
 * reads the features.
 */
#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

BaseUnit::BaseUnit(const BaseData& data) : BaseObject(withSingleShot(data))
{
    if (data.params && data.params->is_object()) {
        if (const Record* tiles = engine::findField(*data.params, "tiles")) {
            _tiles = *tiles;
        }
        // A missing generation, or one that is neither number nor text, stays empty.
        if (const Record* generation = engine::findField(*data.params, "generation");
            generation && (generation->is_number() || generation->is_string())) {
            _generation = engine::getInt(*data.params, "generation");
        }
    }
}

std::unique_ptr<BaseObject> BaseUnit::newWithData(const BaseData& data)
{
    return std::make_unique<BaseUnit>(data);
}

const BaseData& BaseUnit::withSingleShot(const BaseData& data)
{
    if (data.params && data.params->is_object()) {
        // The index operator adds a null member when `features` is absent, so absent and null both
        // end as an object.
        Record& features = (*data.params)["features"];
        if (features.is_null()) {
            features = Record::object();
        }
        if (features.is_object()) {
            features["shootsCount"] = 1;
        }
    }
    return data;
}

std::vector<const ResourceType*> BaseUnit::arrangeWithoutHill()
{
    return features({"armor", "life", "speed", "response", "accuracy", "damage"});
}
