#pragma once
// A catalogue module of a ship: the options of one block of the ship entry's `capacity`.

#include "BusinessLayer/BaseObjects/BaseObject.hpp"

class BaseModule : public BaseObject {
public:
    explicit BaseModule(const BaseData& data) : BaseObject(data) {}
};
