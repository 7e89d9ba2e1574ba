#pragma once
// The common parent of the two robot catalogue classes.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitDroid : public BaseUnit {
public:
    explicit BaseUnitDroid(const BaseData& data) : BaseUnit(data) {}
};
