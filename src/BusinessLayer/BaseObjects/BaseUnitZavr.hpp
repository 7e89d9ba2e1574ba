#pragma once
// Catalogue class of the zavr race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitZavr : public BaseUnit {
public:
    explicit BaseUnitZavr(const BaseData& data) : BaseUnit(data) {}
};
