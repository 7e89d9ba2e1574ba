/*
 * Gives the buildings module its own catalogue type, adding nothing to BaseModule.
 */
#pragma once
// The catalogue buildings module.

#include "BusinessLayer/BaseObjects/BaseModule.hpp"

class BaseModuleBuildings : public BaseModule {
public:
    explicit BaseModuleBuildings(const BaseData& data) : BaseModule(data) {}
};
