#pragma once
// Catalogue class of the player's buildings (family "human").

#include "BusinessLayer/BaseObjects/BaseBuilding.hpp"

class BaseBuildingHuman : public BaseBuilding {
public:
    explicit BaseBuildingHuman(const BaseData& data) : BaseBuilding(data) {}
};
