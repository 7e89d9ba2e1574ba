#pragma once
// The catalogue object of a building: option levels plus its extra tiles, its generation (level), the record of
// its next level with the price of building it, and its production features (capacity, store, rates).

#include "BusinessLayer/BaseObjects/BaseObject.hpp"

#include <cstdint>

class BaseBuilding : public BaseObject {
public:
    explicit BaseBuilding(const BaseData& data);

    static std::unique_ptr<BaseObject> newWithData(const BaseData& data);

    // Null when the entry names none.
    const Record& tiles() const { return _tiles; }
    // 0 when the entry has none.
    int64_t generation() const { return _generation; }
    // {nextLevel, price}; null when the entry has none.
    const Record& nextLevelData() const { return _nextLevelData; }
    // {capacity, store, generate, maxarmy}; null when the entry has none.
    const Record& defaultFeatures() const { return _defaultFeatures; }

    Record _tiles;
    int64_t _generation = 0;
    Record _nextLevelData;
    Record _defaultFeatures;
};
