#pragma once
// The arguments and results of the ways a live object's options change besides plain setting: converter
// values, repairs, and what a converter or implant would make of an option.

#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <optional>
#include <string>

class GameObject;

struct ConverterChange {
    const ResourceType* option = nullptr;
    // A number or a text (a range such as 15~30 for damage).
    engine::Record updateValue;
};

struct RepairRequest {
    const ResourceType* option = nullptr;
    // The amount to add (its absolute value is used); nothing for a full repair.
    std::optional<double> value;
};

struct ConverterInput {
    // The feature of the implant component or reagent: its type and amount.
    Resource feature;
    // The amount is a percentage of the option's value (damage amounts always are).
    bool calculateWithPercent = false;
    // The unit that holds the weapon whose option is computed.
    GameObject* _parent = nullptr;
};

struct ConverterResult {
    // The option's value after the change.
    std::string updateValueString;
    // The change itself: a number, or a range text for damage.
    engine::Record updateValue;
};
