#pragma once
// A catalogue ore container: everything it has comes from its type record (the resource amounts inside,
// capacity, fullness, price).

#include "BusinessLayer/BaseObjects/BaseObject.hpp"

// The record of a typed item built from its type record: the same BaseData with the type record as the entry
// (unchanged without a type record). Components and containers are built this way.
BaseData typeRecordAsEntry(const BaseData& data);

class BaseContainer : public BaseObject {
public:
    explicit BaseContainer(const BaseData& data);
};
