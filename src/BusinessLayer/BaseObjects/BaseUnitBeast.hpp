#pragma once
// Catalogue class of the beast race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitBeast : public BaseUnit {
public:
    explicit BaseUnitBeast(const BaseData& data) : BaseUnit(data) {}
};
