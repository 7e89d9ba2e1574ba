#pragma once
// Catalogue class of the polzun race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitPolzun : public BaseUnit {
public:
    explicit BaseUnitPolzun(const BaseData& data) : BaseUnit(data) {}
};
