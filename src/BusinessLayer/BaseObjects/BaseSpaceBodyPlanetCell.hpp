#pragma once
// A catalogue cell of a planet's 5 by 3 surface: its obstacle tile and its content (a quest, a battle set-up
// or a wall) at its grid position.

#include "BusinessLayer/BaseObjects/BaseSpaceBody.hpp"

#include <string>

class BaseSpaceBodyPlanetCell : public BaseSpaceBody {
public:
    // `cellParams` is the cell's record {position, questData | battleData | wallsData}.
    BaseSpaceBodyPlanetCell(const BaseData& data, std::string tileId, Record cellParams);

    const std::string& tileId() const { return _tileId; }
    const Record& cellParams() const { return _params; }

    // "grass", "mountain_0", "mountain_1", "mountain_2", "stones_0" or "hole_0".
    std::string _tileId;
    Record _params;
};
