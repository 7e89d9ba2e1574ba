#include "BusinessLayer/BaseObjects/BaseContainer.hpp"

BaseData typeRecordAsEntry(const BaseData& data)
{
    BaseData built = data;
    if (data.typeInfo) {
        // Read only while building; the shared catalogue is not written.
        built.params = std::const_pointer_cast<Record>(data.typeInfo);
    }
    return built;
}

BaseContainer::BaseContainer(const BaseData& data) : BaseObject(typeRecordAsEntry(data)) {}
