#pragma once
// The robot units: the common base of soldiers and workers (no family builds a plain droid).

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitDroid : public GameUnit {
public:
    explicit GameUnitDroid(GameObjectInit init) : GameUnit(std::move(init)) {}
};
