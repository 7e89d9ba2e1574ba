/*
 * Keeps the tile and the cell record; a record that is not an object becomes an empty one.
 */
#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetCell.hpp"

BaseSpaceBodyPlanetCell::BaseSpaceBodyPlanetCell(const BaseData& data, std::string tileId, Record cellParams)
    : BaseSpaceBody(data), _tileId(std::move(tileId)),
      _params(cellParams.is_object() ? std::move(cellParams) : Record::object())
{
}
