/*
 * Builds the worker's own containers once, in the constructor, by joining the list in the base
 * data with the saved one. The base list decides which records are built, and the saved list only
 * adds params to them. Afterwards capacity updates are routed to the first container, and all of
 * them are written back for saving.
 */
#include "BusinessLayer/GameObjects/GameUnitDroidWorker.hpp"

GameUnitDroidWorker::GameUnitDroidWorker(GameObjectInit init) : GameUnitDroid(std::move(init))
{
    const Record entries =
        _baseData && _baseData->params ? engine::getArray(*_baseData->params, "containersStandart") : Record::array();
    const Record saved = _baseData && _baseData->currentParams
                             ? engine::getArray(*_baseData->currentParams, "containersStandart")
                             : Record::array();
    Record records = Record::array();
    for (const Record& entry : entries) {
        if (!entry.is_object()) {
            continue;
        }
        // Just id, typeId and params are carried over; other fields of the entry are dropped.
        Record record = Record::object();
        const auto id = idOf(entry, "id");
        const auto typeId = idOf(entry, "typeId");
        if (id) {
            record["id"] = *id;
        }
        if (typeId) {
            record["typeId"] = *typeId;
        }
        // The last saved container of the same id and type id gives its values.
        for (const Record& container : saved) {
            // Ids are compared as optionals, so an id missing on both sides counts as equal. A
            // saved container that matches no base entry is ignored.
            if (!container.is_object() || idOf(container, "id") != id || idOf(container, "typeId") != typeId) {
                continue;
            }
            if (const Record* params = engine::findField(container, "params")) {
                record["params"] = *params;
            }
        }
        records.push_back(std::move(record));
    }
    if (!records.empty()) {
        _containersStandart = buildFamily(records, "containers");
    }
}

GameObject* GameUnitDroidWorker::containerStandart(size_t index) const
{
    return index >= 1 && index <= _containersStandart.size() ? _containersStandart[index - 1].get() : nullptr;
}

GameObject* GameUnitDroidWorker::selfUpdateObjectForType(const ResourceType* type)
{
    if (type && type->parentType == "features" && type->name == "capacity") {
        // A worker without containers falls through to the droid's own choice.
        if (GameObject* container = containerStandart(1)) {
            return container;
        }
    }
    return GameUnitDroid::selfUpdateObjectForType(type);
}

SkeletonAnimationType GameUnitDroidWorker::attackAnimationType(std::optional<int64_t> btnkey) const
{
    (void)btnkey;
    return spineAnimationTypes().at("attack2");
}

std::optional<Record> GameUnitDroidWorker::containersStandartForSave() const
{
    // Without containers this returns an empty array, not an empty optional.
    Record records = Record::array();
    for (const auto& container : _containersStandart) {
        records.push_back(container->dataForSave());
    }
    return records;
}
