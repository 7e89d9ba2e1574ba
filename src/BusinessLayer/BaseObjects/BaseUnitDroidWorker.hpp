#pragma once
// Catalogue class of the worker robots.

#include "BusinessLayer/BaseObjects/BaseUnitDroid.hpp"

class BaseUnitDroidWorker : public BaseUnitDroid {
public:
    explicit BaseUnitDroidWorker(const BaseData& data) : BaseUnitDroid(data) {}
};
