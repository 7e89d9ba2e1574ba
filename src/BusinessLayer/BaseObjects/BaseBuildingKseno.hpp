#pragma once
// Catalogue class of the alien buildings (family "kseno"); the same as the player's.

#include "BusinessLayer/BaseObjects/BaseBuilding.hpp"

class BaseBuildingKseno : public BaseBuilding {
public:
    explicit BaseBuildingKseno(const BaseData& data) : BaseBuilding(data) {}
};
