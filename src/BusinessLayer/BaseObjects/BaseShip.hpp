#pragma once
// The catalogue ship: a ship model with its next model and its two catalogue modules (stock and buildings),
// each built from the entry's `capacity` block of that name.

#include "BusinessLayer/BaseObjects/BaseModule.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

class BaseShip : public BaseObject {
public:
    explicit BaseShip(const BaseData& data);

    static std::unique_ptr<BaseObject> newWithData(const BaseData& data);

    const std::optional<std::string>& nextLevel() const { return _nextLevel; }
    // "stock" and "buildings"; nullptr for any other name.
    BaseModule* module(const std::string& name) const;
    // Hands a catalogue module over to the live module built on it (once; nullptr afterwards).
    std::unique_ptr<BaseModule> takeModule(const std::string& name);

    std::optional<std::string> _nextLevel;
    std::map<std::string, std::unique_ptr<BaseModule>> modules;
};
