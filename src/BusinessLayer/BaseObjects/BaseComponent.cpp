/*
 * Builds an implant component in two steps: the base reads the type record through
 * typeRecordAsEntry, then the body takes the remaining fields from the entry itself.
 */
#include "BusinessLayer/BaseObjects/BaseComponent.hpp"

#include "BusinessLayer/BaseObjects/BaseContainer.hpp"

BaseComponent::BaseComponent(const BaseData& data) : BaseObject(typeRecordAsEntry(data))
{
    static const Record none;
    const Record& entry = data.params ? *data.params : none;
    calculateWithPercent = engine::getBool(entry, "percent");
    _title = engine::getString(entry, "title");
    // The base was then built from the type record, so its view parameters must give way to the
    // entry's.
    if (data.typeInfo) {
        const Record* view = engine::findField(entry, "viewParams");
        _viewParams = view && view->is_object() ? *view : Record();
        _coordinates.reset();
    }
}
