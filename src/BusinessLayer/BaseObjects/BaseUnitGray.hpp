#pragma once
// Catalogue class of the grays: they do not heal, so their arrange list has no hill.

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"

class BaseUnitGray : public BaseUnit {
public:
    explicit BaseUnitGray(const BaseData& data) : BaseUnit(data) {}

    std::vector<const ResourceType*> battleArrangeInfoOptions() const override { return arrangeWithoutHill(); }
};
