#pragma once
// A ship model shown but not owned (the next model, a shop offer, the cloud copy): the ship base with plain
// modules, no generator, never saved.

#include "BusinessLayer/GameObjects/GameShipBase.hpp"

class ShopGameShip : public GameShipBase {
public:
    explicit ShopGameShip(GameObjectInit init);

    // The `shopship` group.
    const ResourceType* unitType() const override;
    std::string description() const override;
};
