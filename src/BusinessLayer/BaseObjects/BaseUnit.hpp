#pragma once
// The catalogue object of a unit (robot, crew member, embryo, creature of a race): option levels plus the
// walkable extra tiles and the generation.

#include "BusinessLayer/BaseObjects/BaseObject.hpp"

#include <cstdint>
#include <optional>
#include <vector>

class BaseUnit : public BaseObject {
public:
    explicit BaseUnit(const BaseData& data);

    static std::unique_ptr<BaseObject> newWithData(const BaseData& data);

    // Ids of the extra tile types the unit may walk on; null when the entry names none.
    const Record& tiles() const { return _tiles; }
    // Nothing when the entry has none (apart from a generation 0).
    std::optional<int64_t> generation() const { return _generation; }

    Record _tiles;
    std::optional<int64_t> _generation;

protected:
    // The arrange list of the races that do not heal.
    static std::vector<const ResourceType*> arrangeWithoutHill();

private:
    // Every unit shoots once at level 1, whatever the entry says; written into the shared entry before any
    // level is built.
    static const BaseData& withSingleShot(const BaseData& data);
};
