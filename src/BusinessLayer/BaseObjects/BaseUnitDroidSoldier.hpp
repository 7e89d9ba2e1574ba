#pragma once
// Catalogue class of the soldier robots: they do not heal, so their arrange list has no hill.

#include "BusinessLayer/BaseObjects/BaseUnitDroid.hpp"

class BaseUnitDroidSoldier : public BaseUnitDroid {
public:
    explicit BaseUnitDroidSoldier(const BaseData& data) : BaseUnitDroid(data) {}

    std::vector<const ResourceType*> battleArrangeInfoOptions() const override { return arrangeWithoutHill(); }
};
