#pragma once
// Catalogue class of the tiles race: a beast in all but its name.

#include "BusinessLayer/BaseObjects/BaseUnitBeast.hpp"

class BaseUnitTiles : public BaseUnitBeast {
public:
    explicit BaseUnitTiles(const BaseData& data) : BaseUnitBeast(data) {}
};
