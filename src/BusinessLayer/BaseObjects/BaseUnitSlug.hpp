#pragma once
// Catalogue class of the slug race.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitSlug : public BaseUnit {
public:
    explicit BaseUnitSlug(const BaseData& data) : BaseUnit(data) {}
};
