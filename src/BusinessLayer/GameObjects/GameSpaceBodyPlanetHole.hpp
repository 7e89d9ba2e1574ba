#pragma once
// A live hole: visits, a bolide, whether it was researched, and the ore left in it.

#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetHole.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

#include <optional>

class GameSpaceBodyPlanetHole : public GameSpaceBody {
public:
    explicit GameSpaceBodyPlanetHole(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    // The save record with `currentResourceOptions` {ore type: {key: amount}}.
    Record dataForSave() const override;
    Record idData() const override { return Record{{"holeId", id()}}; }

    // The ore left: the saved amount of a type and key, else the full amount; absent when the hole has no stock.
    std::optional<OreStock> _currentResourceOptions;

private:
    GameSpaceBodyPlanetHole(Record savedOre, GameObjectInit&& init);
};
