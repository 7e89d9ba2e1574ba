#pragma once
// Catalogue class of the hodun race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitHodun : public BaseUnit {
public:
    explicit BaseUnitHodun(const BaseData& data) : BaseUnit(data) {}
};
