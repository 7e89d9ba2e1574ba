/*
 * Keeps a planet cell's state in its custom params, starting from the catalogue layout when no
 * position is saved. Clearing removes the contents and usually turns the tile to grass.
 */
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"

#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"

GameSpaceBodyPlanetCell::GameSpaceBodyPlanetCell(GameObjectInit init) : GameSpaceBody(std::move(init))
{
    // A cell seen for the first time takes the catalogue layout.
    if (!engine::hasField(_customParams, "position")) {
        if (const auto* cell = dynamic_cast<const BaseSpaceBodyPlanetCell*>(_baseObject.get())) {
            // This replaces the custom params as a whole, so the tile id must be added afterwards.
            _customParams = cell->cellParams();
            _customParams["_tileId"] = cell->tileId();
        }
    }
}

GameObjectPtr GameSpaceBodyPlanetCell::newWithData(GameObjectInit init)
{
    return std::make_shared<GameSpaceBodyPlanetCell>(std::move(init));
}

std::string GameSpaceBodyPlanetCell::tileType() const
{
    // A tile id in the params wins over the catalogue's, so a cleared cell reads as grass.
    if (const Record* tile = engine::findField(_customParams, "_tileId"); tile && tile->is_string()) {
        return tile->get<std::string>();
    }
    const auto* cell = dynamic_cast<const BaseSpaceBodyPlanetCell*>(_baseObject.get());
    return cell ? cell->tileId() : "grass";
}

void GameSpaceBodyPlanetCell::clearCell()
{
    for (const char* content : {"questData", "wallsData", "battleData"}) {
        _customParams.erase(content);
    }
    // A "hole_0" tile on the home planet survives clearing. A cell without an owner cannot pass
    // this test and becomes grass.
    const bool lake = _owner && _owner->homeplanet() && tileType() == "hole_0";
    if (!lake) {
        _customParams["_tileId"] = "grass";
    }
}

std::string GameSpaceBodyPlanetCell::position() const
{
    return engine::getString(_customParams, "position");
}
