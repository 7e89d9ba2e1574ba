#pragma once
// A live cell of a planet's surface: its custom params are the cell's record (position, tile, and a quest,
// battle set-up or wall), copied from the catalogue layout when the cell is first seen.

#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

class GameSpaceBodyPlanet;

class GameSpaceBodyPlanetCell : public GameSpaceBody {
public:
    explicit GameSpaceBodyPlanetCell(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    // The custom `_tileId`, else the catalogue tile.
    std::string tileType() const;
    // Removes the quest, battle and wall; the tile becomes grass, except the home planet's lake.
    void clearCell();
    // The custom `position` ("3,2"); empty without one.
    std::string position() const;
    Record idData() const override { return Record{{"cellId", id()}}; }

    // The planet the cell belongs to (set by the planet, cleared when it goes).
    GameSpaceBodyPlanet* _owner = nullptr;
};
