#pragma once
// A typed value: a type of the vocabulary and a value record whose `value` is a number or a pattern text
// (a,b,c one at random; a:b a random whole number; a~b the mean; xN or Nx a multiplier).

#include "BusinessLayer/ResourceTypes.hpp"

#include <engine/record.hpp>

#include <memory>
#include <optional>
#include <string>

// What a raw value reads as: a number (with pattern "x" for a multiplier), or no number for a text that is
// no pattern.
struct ParsedValue {
    std::optional<double> number;
    std::string pattern;

    bool isMultiplier() const { return pattern == "x"; }
};

class Resource {
public:
    // A Resource holding a copy of `data` (by default a record with `value` 0).
    static Resource newWithData(const ResourceType* type, engine::Record data = {{"value", 0}});
    // A Resource sharing `data` with whoever else holds it (a null pointer gives a record with `value` 0).
    static Resource newWithSharedData(const ResourceType* type, std::shared_ptr<engine::Record> data);

    // A Resource with no type holding `value` 0.
    Resource();

    // The type's name; empty without a type.
    std::string name() const;
    // The type's group name; empty without a type.
    std::string parentType() const;
    // The text of the key "<group>.<name>"; empty without a type.
    std::string title() const;
    // The value read now: a number, the raw text when it is no pattern, or null when no value is stored.
    engine::Record getValue() const;
    // The value as stored, a pattern unread (null when none is stored).
    const engine::Record& rawValue() const;
    // Stores the raw value unchanged (a pattern stays a pattern).
    void setValue(const engine::Record& raw);
    // title + " = " + the text of getValue().
    std::string info() const;

    // Reads a raw value; nothing for a null value. Colon and comma patterns draw anew at every call.
    static std::optional<ParsedValue> parseValue(const engine::Record& raw);

    const ResourceType* _resourceType = nullptr;
    std::shared_ptr<engine::Record> _data;
};
