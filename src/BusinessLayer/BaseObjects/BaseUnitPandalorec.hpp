#pragma once
// Catalogue class of the pandalorec race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitPandalorec : public BaseUnit {
public:
    explicit BaseUnitPandalorec(const BaseData& data) : BaseUnit(data) {}
};
