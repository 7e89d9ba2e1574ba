#pragma once
// The catalogue stock module: hull armor and the capacities of the main resources.

#include "BusinessLayer/BaseObjects/BaseModule.hpp"

class BaseModuleStock : public BaseModule {
public:
    explicit BaseModuleStock(const BaseData& data) : BaseModule(data) {}
};
