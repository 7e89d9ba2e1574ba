#pragma once
// Catalogue class of the flora race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitFlora : public BaseUnit {
public:
    explicit BaseUnitFlora(const BaseData& data) : BaseUnit(data) {}
};
