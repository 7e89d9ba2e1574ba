#pragma once
// Catalogue class of the iglun race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitIglun : public BaseUnit {
public:
    explicit BaseUnitIglun(const BaseData& data) : BaseUnit(data) {}
};
