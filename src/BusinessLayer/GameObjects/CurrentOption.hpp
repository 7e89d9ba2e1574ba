#pragma once
// Where a live object stands on one option: its level and its current value.

#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <cstdint>

struct CurrentOption {
    // The level, from 1.
    int64_t index = 1;
    // The current value, typed by the option's group and name.
    Resource resource;
    // The value a converter or implant wrote into the object's levels; null when none.
    engine::Record newDefaultValue;
};
