#pragma once
// Catalogue class of the embryos: a crew member's catalogue object without the missions group.

#include "BusinessLayer/BaseObjects/BaseUnitSpacesuit.hpp"

class BaseUnitEmbrion : public BaseUnitSpacesuit {
public:
    explicit BaseUnitEmbrion(const BaseData& data) : BaseUnitSpacesuit(data, false) {}
};
