#pragma once
// A live pump of a gas giant: visits and whether it was researched. It is addressed like a hole.

#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

class GameSpaceBodyPlanetPomp : public GameSpaceBody {
public:
    using GameSpaceBody::GameSpaceBody;

    static GameObjectPtr newWithData(GameObjectInit init);

    Record idData() const override { return Record{{"holeId", id()}}; }
};
