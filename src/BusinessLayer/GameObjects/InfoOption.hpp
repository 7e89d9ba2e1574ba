#pragma once
// The view model of one option of one live object: the value a screen shows, its icon, and what a converter
// or implant would make of it. Made afresh on every createInfoOption call; it keeps nothing of its own.

#include "BusinessLayer/GameObjects/OptionChanges.hpp"
#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <optional>
#include <string>
#include <utility>

class GameObject;

// The two ends of a range text a~b (a number, or the text of one, is both ends); nothing for any other value.
std::optional<std::pair<double, double>> rangeEnds(const engine::Record& raw);

struct InfoOptionContext {
    // The unit holding this weapon.
    GameObject* _parent = nullptr;
};

struct OptionIconParams {
    std::string icon;
    std::optional<PaletteColor> tint;
};

class InfoOption {
public:
    InfoOption(GameObject& object, const ResourceType* type) : object_(&object), type_(type) {}

    // The object's current value, or a new Resource of the type holding 0 when the object lacks it.
    Resource currentObjectForOption() const;
    std::string currentOptionName() const;
    // The raw value of the current maximum, rounded when it reads as a number (a range text stays); null
    // without a level.
    engine::Record defaultAtCurrentOptionValue() const;
    // The value to show.
    engine::Record currentOptionValue(const InfoOptionContext& context = {}) const;
    // "repair", "hill" or "" (only the damage option of a weapon that repairs armor or heals life).
    std::string weaponRepairOrHill() const;
    OptionIconParams optionIconParams() const;
    ConverterResult converterUpdateValue(const ConverterInput& input) const;

    GameObject& object() const { return *object_; }
    const ResourceType* type() const { return type_; }

private:
    GameObject* object_;
    const ResourceType* type_;
};
