#pragma once
// The ship's hold: one list per type of the stock group (crew, partners, trophies, containers, reagents,
// components, embryos) plus a list per unit type added; its options are the hull armor and the resource caps.

#include "BusinessLayer/GameObjects/GameModule.hpp"

class GameModuleStock : public GameModule {
public:
    explicit GameModuleStock(GameObjectInit init);

    static GameObjectPtr newWithData(GameObjectInit init);

    // The `stock` type of the ship group.
    const ResourceType* unitType() const override;
    // Refuses (false) an empty container for "containers"; anything else is appended to its list.
    bool addObjectForOption(const GameObjectPtr& object, const ResourceType* type) override;
};
