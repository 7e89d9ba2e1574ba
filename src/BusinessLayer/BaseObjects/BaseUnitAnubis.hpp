#pragma once
// Catalogue class of the anubis race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitAnubis : public BaseUnit {
public:
    explicit BaseUnitAnubis(const BaseData& data) : BaseUnit(data) {}
};
