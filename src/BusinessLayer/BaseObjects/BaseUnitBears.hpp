#pragma once
// Catalogue class of the bears race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitBears : public BaseUnit {
public:
    explicit BaseUnitBears(const BaseData& data) : BaseUnit(data) {}
};
