#pragma once
// Where a live object stands on one option: its level and its current value.

#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <cstdint>
#include <optional>
#include <string>

struct CurrentOption {
    // The level, from 1.
    int64_t index = 1;
    // The current value, typed by the option's group and name.
    Resource resource;
    // The value a converter or implant wrote into the object's levels; null when none.
    engine::Record newDefaultValue;

    // Keeps a converter value as it is saved: a text that reads as a number as that number.
    void setNewDefaultValue(const engine::Record& value) { newDefaultValue = savedForm(value); }
    static engine::Record savedForm(const engine::Record& value)
    {
        const std::optional<double> number =
            value.is_string() ? engine::textToNumber(value.get_ref<const std::string&>()) : std::nullopt;
        return number ? engine::Record(*number) : value;
    }
};
